#include "FoldedText.h"
#include "ReadingOrder.h"

#include <QChar>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace folion {

namespace {

// MuPDF's search joins a character to the quad before it within these fractions of its size.
const float JoinAlong = 0.2f;
const float JoinAcross = 0.1f;

bool isSpace(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029 || (c < 0x10000 && QChar::isSpace(uint(c)));
}

// Marks and controls a reader never types, or types at will: joiners, direction marks,
// tatweel, harakat and Quranic marks.
bool isIgnorable(char32_t c)
{
    return c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || c == 0x061C || c == 0xFEFF
        || c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670
        || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8
        || (c >= 0x06EA && c <= 0x06ED) || (c >= 0x08D3 && c <= 0x08FF && c != 0x08E2);
}

// One letter after compatibility decomposition: the Persian letter for its Arabic
// variant, Latin digits for Persian and Arabic-Indic ones, case folded.
char32_t equivalent(char32_t c)
{
    switch (c) {
    case 0x064A: // ي
    case 0x0649: // ى
        return 0x06CC;
    case 0x0643: // ك
        return 0x06A9;
    case 0x0629: // ة
        return 0x0647;
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0671: // ٱ
        return 0x0627;
    default:
        break;
    }
    if (c >= 0x0660 && c <= 0x0669)
        return U'0' + (c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return U'0' + (c - 0x06F0);
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    return char32_t(QChar::toCaseFolded(uint(c)));
}

std::u32string compatibility(char32_t c)
{
    const uint u = uint(c);
    const QVector<uint> parts = QString::fromUcs4(&u, 1).normalized(QString::NormalizationForm_KC).toUcs4();
    return std::u32string(parts.begin(), parts.end());
}

// Presentation forms fill whole pages of some books: their decompositions are kept.
class PresentationForms
{
public:
    PresentationForms()
    {
        for (char32_t c = FirstA; c <= LastA; ++c)
            m_a.push_back(compatibility(c));
        for (char32_t c = FirstB; c <= LastB; ++c)
            m_b.push_back(compatibility(c));
    }
    const std::u32string* find(char32_t c) const
    {
        if (c >= FirstA && c <= LastA)
            return &m_a[c - FirstA];
        if (c >= FirstB && c <= LastB)
            return &m_b[c - FirstB];
        return nullptr;
    }

private:
    static const char32_t FirstA = 0xFB50, LastA = 0xFDFF, FirstB = 0xFE70, LastB = 0xFEFF;
    std::vector<std::u32string> m_a;
    std::vector<std::u32string> m_b;
};

const PresentationForms& presentationForms()
{
    static const PresentationForms forms; // built once, thread-safe
    return forms;
}

// Appends what c stands for in a search: nothing, one space, or letters.
void fold(char32_t c, std::u32string& out)
{
    if (isSpace(c)) {
        out.push_back(U' ');
        return;
    }
    if (isIgnorable(c))
        return;
    auto append = [&out](char32_t part) {
        // A spacing form of a mark (ﹰ is space + fathatan) folds to nothing.
        if (!isSpace(part) && !isIgnorable(part))
            out.push_back(equivalent(part));
    };
    if (c < 0x80 || (c < 0x10000 && QChar::decompositionTag(uint(c)) == QChar::NoDecomposition)) {
        append(c);
        return;
    }
    if (const std::u32string* known = presentationForms().find(c)) {
        for (char32_t part : *known)
            append(part);
        return;
    }
    for (char32_t part : compatibility(c))
        append(part);
}

float along(fz_point dir, fz_point a, fz_point b)
{
    return std::fabs((b.x - a.x) * dir.x + (b.y - a.y) * dir.y);
}

float across(fz_point dir, fz_point a, fz_point b)
{
    return std::fabs((b.x - a.x) * dir.y + (b.y - a.y) * dir.x);
}

struct Hits
{
    fz_quad* quads;
    int* marks;
    int count;
    int max;

    void add(const fz_stext_line* line, const fz_stext_char* ch, bool startsHit)
    {
        const float joinAlong = ch->size * JoinAlong;
        const float joinAcross = ch->size * JoinAcross;
        if (count > 0 && !startsHit) {
            fz_quad& end = quads[count - 1];
            if (along(line->dir, end.lr, ch->quad.ll) < joinAlong && across(line->dir, end.lr, ch->quad.ll) < joinAcross
                && along(line->dir, end.ur, ch->quad.ul) < joinAlong && across(line->dir, end.ur, ch->quad.ul) < joinAcross) {
                end.ur = ch->quad.ur;
                end.lr = ch->quad.lr;
                return;
            }
        }
        if (count < max) {
            marks[count] = startsHit ? 1 : 0;
            quads[count++] = ch->quad;
        }
    }
};

} // namespace

FoldedText::FoldedText(fz_stext_page* page, ReadingOrder::Source source)
{
    for (fz_stext_block* block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            addLine(line, source);
            addBreak();
        }
        addBreak();
    }
}

std::u32string FoldedText::foldQuery(const QString& text)
{
    std::u32string folded;
    for (uint c : text.toUcs4()) {
        if (c == 0x200C) {
            // Typed between two parts of a word; next to a space it adds nothing.
            if (!folded.empty() && folded.back() != U' ' && folded.back() != NonJoiner)
                folded.push_back(NonJoiner);
            continue;
        }
        size_t before = folded.size();
        fold(char32_t(c), folded);
        if (folded.size() == before + 1 && folded.back() == U' ') {
            if (before > 0 && folded[before - 1] == NonJoiner) {
                folded.erase(before - 1, 1);
                --before;
            }
            // Runs of spaces count as one, as on the page.
            if (before == 0 || folded[before - 1] == U' ')
                folded.pop_back();
        }
    }
    while (!folded.empty() && (folded.back() == U' ' || folded.back() == NonJoiner))
        folded.pop_back();
    const size_t start = folded.find_first_not_of(U' ');
    return start == std::u32string::npos ? std::u32string() : folded.substr(start);
}

void FoldedText::addLine(const fz_stext_line* line, ReadingOrder::Source source)
{
    bool first = true;
    for (const ReadingOrder::Run& run : ReadingOrder::runs(line, source)) {
        // Runs that were apart in the engine's order meet here: a gap, as between words.
        if (!first && !run.continuesPrevious)
            addBreak();
        first = false;
        for (const fz_stext_char* ch : run.chars) {
            m_order.push_back(ch);
            m_lines.push_back(line);
            addChar(ch);
        }
    }
}

void FoldedText::addChar(const fz_stext_char* ch)
{
    const int at = int(m_order.size()) - 1;
    std::u32string folded;
    fold(char32_t(ch->c), folded);
    for (char32_t c : folded) {
        if (c == U' ' && !m_units.empty() && m_units.back().c == U' ')
            m_units.back().last = at;
        else
            m_units.push_back(Unit{c, at, at});
    }
}

void FoldedText::addBreak()
{
    m_order.push_back(nullptr);
    m_lines.push_back(nullptr);
    const int at = int(m_order.size()) - 1;
    if (!m_units.empty() && m_units.back().c == U' ')
        m_units.back().last = at;
    else
        m_units.push_back(Unit{U' ', at, at});
}

int FoldedText::match(const std::u32string& needle, size_t k, size_t at, std::vector<size_t>* gaps) const
{
    for (; k < needle.size(); ++k, ++at) {
        if (needle[k] == NonJoiner) {
            // Nothing on the page (its own non-joiner folds away), or one space or gap.
            const int without = match(needle, k + 1, at, gaps);
            if (without >= 0)
                return without;
            if (at < m_units.size() && m_units[at].c == U' ') {
                const int with = match(needle, k + 1, at + 1, gaps);
                if (with >= 0)
                    gaps->push_back(at);
                return with;
            }
            return -1;
        }
        if (at >= m_units.size() || m_units[at].c != needle[k])
            return -1;
    }
    return int(at);
}

int FoldedText::search(const std::u32string& needle, fz_quad* quads, int* marks, int maxQuads) const
{
    Hits hits{quads, marks, 0, maxQuads};
    if (needle.empty())
        return 0;
    size_t from = 0;
    std::vector<size_t> gaps;
    while (hits.count < maxQuads && from < m_units.size()) {
        gaps.clear();
        const int end = match(needle, 0, from, &gaps);
        if (end < 0) {
            ++from;
            continue;
        }
        // The space that stands for a typed non-joiner is no part of the word's outline.
        auto inGap = [this, &gaps](int k) {
            return std::any_of(gaps.begin(), gaps.end(), [this, k](size_t u) {
                return k >= m_units[u].first && k <= m_units[u].last;
            });
        };
        bool starts = true;
        for (int k = m_units[from].first; k <= m_units[size_t(end) - 1].last; ++k) {
            if (!m_order[size_t(k)] || inGap(k))
                continue;
            hits.add(m_lines[size_t(k)], m_order[size_t(k)], starts);
            starts = false;
        }
        from = size_t(end);
    }
    return hits.count;
}

} // namespace folion
