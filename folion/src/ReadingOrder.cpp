#include "ReadingOrder.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace folion {

namespace {

// Two characters stand next to each other when the gap between their edges is below this
// share of their size: kerning, rounding and thin spaces stay inside it, a word space or a
// jump to the other end of the line do not.
const float NextTo = 0.35f;

struct Placed
{
    const fz_stext_char* ch;
    int index; // in the engine's order
    float lo;  // extent along the line
    float hi;
};

struct Piece
{
    std::vector<Placed> chars;
    int group = 0;   // the stretch of the engine's order it was cut from
    int segment = 0; // its place within that stretch
    float lo = 0;
    float hi = 0;
    int first = 0; // engine indices, lowest and highest
    int last = 0;
};

float project(fz_point p, fz_point dir)
{
    return p.x * dir.x + p.y * dir.y;
}

Placed place(const fz_stext_char* ch, int index, fz_point dir)
{
    const float a = project(ch->quad.ul, dir), b = project(ch->quad.ur, dir);
    const float c = project(ch->quad.ll, dir), d = project(ch->quad.lr, dir);
    return Placed{ch, index, std::min({a, b, c, d}), std::max({a, b, c, d})};
}

bool isSpace(int c)
{
    return c == 0x20 || c == 0xA0 || (c < 0x10000 && QChar::isSpace(uint(c)));
}

bool isRightToLeft(int c)
{
    return ReadingOrder::isArabicLetter(c) || (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F);
}

bool isLeftToRight(int c)
{
    return c < 0x10000 && QChar::direction(uint(c)) == QChar::DirL;
}

// The stretches of the engine's order whose characters follow each other on the page in one
// direction.
std::vector<std::vector<Placed>> stretches(const std::vector<Placed>& chars)
{
    std::vector<std::vector<Placed>> out;
    int direction = 0; // +1 along the line, -1 against it, 0 not known yet
    float lo = 0, hi = 0; // extent of the current stretch
    for (const Placed& p : chars) {
        if (!out.empty()) {
            const Placed& prev = out.back().back();
            const float tolerance = NextTo * std::max({p.ch->size, prev.ch->size, 1.0f});
            const bool inside = p.lo >= prev.lo - tolerance && p.hi <= prev.hi + tolerance
                && (p.hi - p.lo) <= (prev.hi - prev.lo) + tolerance;
            const bool forward = std::fabs(p.lo - hi) <= tolerance;
            const bool backward = std::fabs(lo - p.hi) <= tolerance;
            bool goesOn = false;
            if (inside)
                goesOn = true; // a mark over its letter, a zero-width character
            else if (direction == 0 && (forward || backward)) {
                direction = forward ? 1 : -1;
                goesOn = true;
            } else
                goesOn = (direction > 0 && forward) || (direction < 0 && backward);
            if (goesOn) {
                out.back().push_back(p);
                lo = std::min(lo, p.lo);
                hi = std::max(hi, p.hi);
                continue;
            }
        }
        out.push_back({p});
        direction = 0;
        lo = p.lo;
        hi = p.hi;
    }
    return out;
}

bool advancesAlong(const std::vector<Placed>& s)
{
    // First and last letter that are not spaces.
    const Placed* first = nullptr;
    const Placed* last = nullptr;
    for (const Placed& p : s) {
        if (isSpace(p.ch->c))
            continue;
        if (!first)
            first = &p;
        last = &p;
    }
    return first && last && first != last && last->lo > first->lo;
}

// A stretch that runs along the line holds Arabic letters stored left to right: each span of
// them (with the spaces between) becomes a piece of its own, turned round; what lies between
// them (digits, Latin) keeps its order.
void cut(std::vector<Placed> s, int group, std::vector<Piece>& pieces)
{
    auto add = [&](std::vector<Placed> chars, int segment) {
        Piece piece;
        piece.chars = std::move(chars);
        piece.group = group;
        piece.segment = segment;
        piece.lo = piece.chars.front().lo;
        piece.hi = piece.chars.front().hi;
        piece.first = piece.last = piece.chars.front().index;
        for (const Placed& p : piece.chars) {
            piece.lo = std::min(piece.lo, p.lo);
            piece.hi = std::max(piece.hi, p.hi);
            piece.first = std::min(piece.first, p.index);
            piece.last = std::max(piece.last, p.index);
        }
        pieces.push_back(std::move(piece));
    };
    int arabic = 0;
    for (const Placed& p : s)
        arabic += ReadingOrder::isArabicLetter(p.ch->c) ? 1 : 0;
    if (arabic < 2 || !advancesAlong(s)) {
        add(std::move(s), 0);
        return;
    }
    int segment = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t end = i;
        if (ReadingOrder::isArabicLetter(s[i].ch->c)) {
            size_t lastLetter = i;
            while (end < s.size() && (ReadingOrder::isArabicLetter(s[end].ch->c) || isSpace(s[end].ch->c))) {
                if (!isSpace(s[end].ch->c))
                    lastLetter = end;
                ++end;
            }
            end = lastLetter + 1;
            std::vector<Placed> part(s.begin() + long(i), s.begin() + long(end));
            std::reverse(part.begin(), part.end());
            add(std::move(part), segment++);
        } else {
            while (end < s.size() && !ReadingOrder::isArabicLetter(s[end].ch->c))
                ++end;
            add(std::vector<Placed>(s.begin() + long(i), s.begin() + long(end)), segment++);
        }
        i = end;
    }
}

} // namespace

bool ReadingOrder::isArabicLetter(int c)
{
    if ((c >= 0x0660 && c <= 0x066C) || (c >= 0x06F0 && c <= 0x06F9))
        return false;
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
        || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

std::vector<ReadingOrder::Run> ReadingOrder::runs(const fz_stext_line* line, Source source)
{
    std::vector<Placed> chars;
    int rightToLeft = 0, leftToRight = 0;
    int index = 0;
    for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
        chars.push_back(place(ch, index++, line->dir));
        rightToLeft += isRightToLeft(ch->c) ? 1 : 0;
        leftToRight += isLeftToRight(ch->c) ? 1 : 0;
    }
    if (source == Source::Layout) {
        std::vector<Run> out;
        for (const std::vector<Placed>& s : stretches(chars)) {
            Run run;
            for (const Placed& p : s)
                run.chars.push_back(p.ch);
            run.continuesPrevious = !out.empty();
            out.push_back(std::move(run));
        }
        return out;
    }

    std::vector<Piece> pieces;
    int group = 0;
    for (std::vector<Placed>& s : stretches(chars))
        cut(std::move(s), group++, pieces);

    // Pieces in the order a reader meets them along the line, when the writer wrote them in
    // visual order (each piece after the last one against the reading direction); otherwise
    // the writer's order is the text's, even where it placed a piece oddly.
    const bool rtl = rightToLeft > leftToRight;
    auto center = [](const Piece& p) { return (p.lo + p.hi) / 2; };
    int against = 0, along = 0;
    const Piece* before = nullptr;
    for (const Piece& piece : pieces) {
        if (std::all_of(piece.chars.begin(), piece.chars.end(), [](const Placed& p) { return isSpace(p.ch->c); }))
            continue;
        if (before) {
            const bool forward = center(piece) > center(*before);
            (forward == rtl ? against : along) += 1;
        }
        before = &piece;
    }
    if (against >= 1 && along == 0)
        std::stable_sort(pieces.begin(), pieces.end(), [rtl, &center](const Piece& a, const Piece& b) {
            return rtl ? center(a) > center(b) : center(a) < center(b);
        });

    std::vector<Run> out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Run run;
        for (const Placed& p : pieces[i].chars)
            run.chars.push_back(p.ch);
        if (i > 0) {
            const Piece& before = pieces[i - 1];
            const Piece& piece = pieces[i];
            run.continuesPrevious = piece.group == before.group ? std::abs(piece.segment - before.segment) == 1
                                                                : piece.first == before.last + 1;
        }
        out.push_back(std::move(run));
    }
    return out;
}

} // namespace folion
