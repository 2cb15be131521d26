/*
 * Turns a structured-text page into one flat list of characters in reading order and answers
 * selections as index ranges over it. The constructor builds that list and the bounds of the text
 * lines; the other methods only read them. A selection by points takes the character nearest to
 * each and may widen the range to words, while one by indices clamps them. Both end in the same
 * step, which trims spaces and gathers text, rectangles and end points.
 */
#include "SelectionText.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace folion {

namespace {

bool isSpace(int c)
{
    return c == ' ' || c == 0xA0 || (c < 0x10000 && QChar::isSpace(uint(c)));
}

// Distance from p to r along one axis (0 inside).
float gap(float p, float lo, float hi)
{
    return p < lo ? lo - p : p > hi ? p - hi : 0;
}

} // namespace

SelectionText::SelectionText(const fz_stext_page* page, ReadingOrder::Source source)
{
    if (!page)
        return;
    for (const fz_stext_block* block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            const int index = int(m_lines.size());
            // Letters are counted over the whole line before its runs are walked, since each run
            // is treated by the line's direction. Equal counts do not make it right-to-left.
            int arabic = 0, latin = 0;
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                arabic += ReadingOrder::isArabicLetter(ch->c) ? 1 : 0;
                latin += ch->c < 0x10000 && QChar::direction(uint(ch->c)) == QChar::DirL ? 1 : 0;
            }
            for (const ReadingOrder::Run& run : ReadingOrder::runs(line, source)) {
                std::vector<const fz_stext_char*> chars = run.chars;
                // In a right-to-left line the space stored after a left-to-right run (digits)
                // stands on its right: between it and the run read before it.
                const bool ltrRun = std::none_of(chars.begin(), chars.end(), [](const fz_stext_char* c) {
                    return ReadingOrder::isArabicLetter(c->c);
                });
                if (arabic > latin && ltrRun) {
                    size_t spaces = 0;
                    while (spaces < chars.size() && isSpace(chars[chars.size() - 1 - spaces]->c))
                        ++spaces;
                    // Moves the trailing spaces to the front: the characters 1, 2, space become
                    // space, 1, 2. A run of nothing but spaces is left as it is.
                    if (spaces > 0 && spaces < chars.size())
                        std::rotate(chars.begin(), chars.end() - long(spaces), chars.end());
                }
                bool first = true;
                for (const fz_stext_char* ch : chars) {
                    m_entries.push_back(Entry{ch, index, first && !run.continuesPrevious});
                    first = false;
                }
            }
            m_lines.push_back(line->bbox);
        }
    }
}

int SelectionText::nearest(fz_point p) const
{
    if (m_entries.empty())
        return -1;
    // The line nearest up and down (then sideways), then its character nearest sideways.
    int bestLine = -1;
    float bestDy = std::numeric_limits<float>::max();
    float bestDx = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const fz_rect& r = m_lines[i];
        const float dy = gap(p.y, r.y0, r.y1);
        const float dx = gap(p.x, r.x0, r.x1);
        // Height decides first; sideways distance only settles ties, such as two columns side by
        // side whose lines both hold p.y. On a full tie the earlier line stays.
        if (dy < bestDy || (dy == bestDy && dx < bestDx)) {
            bestDy = dy;
            bestDx = dx;
            bestLine = int(i);
        }
    }
    // Beyond the line's end: its first or last character in reading order, whichever the
    // reader meets on that side (digits inside a right-to-left line are read the other way).
    const fz_rect& r = m_lines[size_t(bestLine)];
    if (p.x < r.x0 || p.x > r.x1) {
        int first = -1, last = -1, rtl = 0, ltr = 0;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].line != bestLine)
                continue;
            if (first < 0)
                first = int(i);
            last = int(i);
            const int c = m_entries[i].ch->c;
            rtl += ReadingOrder::isArabicLetter(c) ? 1 : 0;
            ltr += c < 0x10000 && QChar::direction(uint(c)) == QChar::DirL ? 1 : 0;
        }
        if (first >= 0) {
            const bool leftEnd = p.x < r.x0;
            // Left of a right-to-left line gives its last character and right of it the first; for
            // other lines it is the other way round. Equal letter counts are taken as left to
            // right.
            return leftEnd == (rtl > ltr) ? last : first;
        }
    }
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].line != bestLine)
            continue;
        const fz_rect r = fz_rect_from_quad(m_entries[i].ch->quad);
        const float d = gap(p.x, r.x0, r.x1) + 0.01f * gap(p.y, r.y0, r.y1);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

SelectionText::Result SelectionText::select(fz_point a, fz_point b, bool words) const
{
    Result out;
    // A drag that touches no line (over a picture, on a page without text) selects nothing;
    // a little room beside the lines lets a drag start in the margin.
    const fz_rect span{std::min(a.x, b.x) - 36, std::min(a.y, b.y) - 1, std::max(a.x, b.x) + 36, std::max(a.y, b.y) + 1};
    // The search for the nearest character finds a line however far away it is, so this test has
    // to come first. A click at (100, 200) reaches from 64 to 136 across and 199 to 201 down.
    if (std::none_of(m_lines.begin(), m_lines.end(), [&span](const fz_rect& r) {
            return r.x0 <= span.x1 && r.x1 >= span.x0 && r.y0 <= span.y1 && r.y1 >= span.y0;
        }))
        return out;
    int from = nearest(a);
    int to = nearest(b);
    if (from < 0 || to < 0)
        return out;
    if (from > to)
        std::swap(from, to);
    if (words) {
        // Called with neighbours, where the later one's flag tells whether a gap parts them. A
        // change of direction without a gap does not end a word.
        const auto sameWord = [this](int i, int j) {
            return m_entries[size_t(i)].line == m_entries[size_t(j)].line && !m_entries[size_t(std::max(i, j))].gapBefore
                && !isSpace(m_entries[size_t(i)].ch->c) && !isSpace(m_entries[size_t(j)].ch->c);
        };
        while (from > 0 && sameWord(from - 1, from))
            --from;
        while (to + 1 < int(m_entries.size()) && sameWord(to, to + 1))
            ++to;
    }
    return build(from, to);
}

SelectionText::Result SelectionText::range(int first, int last) const
{
    if (m_entries.empty() || last < 0 || first >= int(m_entries.size()))
        return Result();
    // With 10 entries, -3 to 4 becomes 0 to 4 and 8 to 20 becomes 8 to 9. A reversed pair gives an
    // empty result; it is not swapped as in select.
    first = std::max(0, first);
    last = std::min(last, int(m_entries.size()) - 1);
    if (first > last)
        return Result();
    return build(first, last);
}

SelectionText::Result SelectionText::build(int from, int to) const
{
    Result out;
    // Spaces at the ends are not part of what a person meant.
    while (from < to && isSpace(m_entries[size_t(from)].ch->c))
        ++from;
    while (to > from && isSpace(m_entries[size_t(to)].ch->c))
        --to;
    // Both loops stop when the ends meet, so a range of spaces alone comes down to one space and
    // gives the empty result, with indices -1.
    if (isSpace(m_entries[size_t(from)].ch->c))
        return out;
    QString line;
    int lineIndex = m_entries[size_t(from)].line;
    bool firstLine = true;
    // The line end goes before each line but the first, so the text never ends in one, and a line
    // of spaces alone adds no blank line.
    const auto flush = [&]() {
        line = line.trimmed();
        if (line.isEmpty())
            return;
        if (!firstLine)
            out.text += QLatin1Char('\n');
        firstLine = false;
        out.text += line;
        line.clear();
    };
    bool open = false; // a rectangle is growing
    for (int i = from; i <= to; ++i) {
        const Entry& e = m_entries[size_t(i)];
        if (e.line != lineIndex) {
            flush();
            lineIndex = e.line;
            open = false;
        } else if (e.gapBefore) {
            // Words set apart on the page without a stored space get one: ab and cd across a gap
            // copy as ab cd.
            if (!line.isEmpty() && !line.back().isSpace() && !isSpace(e.ch->c))
                line += QLatin1Char(' ');
            open = false;
        }
        line += plain(e.ch->c);
        const fz_rect r = fz_rect_from_quad(e.ch->quad);
        if (open)
            out.rects.back() = fz_union_rect(out.rects.back(), r);
        else
            out.rects.push_back(r);
        open = true;
    }
    flush();
    const fz_rect first = fz_rect_from_quad(m_entries[size_t(from)].ch->quad);
    const fz_rect last = fz_rect_from_quad(m_entries[size_t(to)].ch->quad);
    out.start = fz_make_point((first.x0 + first.x1) / 2, (first.y0 + first.y1) / 2);
    out.end = fz_make_point((last.x0 + last.x1) / 2, (last.y0 + last.y1) / 2);
    out.first = from;
    out.last = to;
    return out;
}

QString SelectionText::plain(int c)
{
    if (c >= 0x10000) {
        const uint u = uint(c);
        return QString::fromUcs4(&u, 1);
    }
    const QString one = QString(QChar(ushort(c)));
    if (c == 0xFEFF)
        return QString();
    // Only these blocks are folded, because compatibility normalization would change other
    // characters too. U+FEFB becomes the two letters U+0644 and U+0627, so the text can be longer
    // than the index range.
    const bool presentation = (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
    if (!presentation)
        return one;
    const QString folded = one.normalized(QString::NormalizationForm_KC);
    return folded.isEmpty() ? one : folded;
}

} // namespace folion
