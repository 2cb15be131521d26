/*
 * Turns a page's structured text into folded units that can be compared one by one, and maps
 * matches back to quads on the page. The constructor appends each character to m_order and its
 * line to m_lines, which run in parallel, and the folded form to m_units, whose first and last are
 * indexes into m_order. Line ends, block ends and gaps between runs become spaces with null
 * entries. foldQuery brings a query to the same form for search. The stored pointers lead into the
 * fz_stext_page, which must outlive their use.
 */
#include "FoldedText.h"
#include "ReadingOrder.h"

#include <common/TextFold.h>

#include <QVector>

#include <algorithm>
#include <cmath>

namespace folion {

namespace {

// MuPDF's search joins a character to the quad before it within these fractions of its size.
const float JoinAlong = 0.2f;
const float JoinAcross = 0.1f;

// Absolute distance, so a gap and an overlap of the same length count alike.
float along(fz_point dir, fz_point a, fz_point b)
{
    return std::fabs((b.x - a.x) * dir.x + (b.y - a.y) * dir.y);
}

float across(fz_point dir, fz_point a, fz_point b)
{
    return std::fabs((b.x - a.x) * dir.y + (b.y - a.y) * dir.x);
}

// Fills the caller's arrays, which need room for max entries. A mark of 1 opens a hit; 0 is a
// further quad of the same hit.
struct Hits
{
    fz_quad* quads;
    int* marks;
    int count;
    int max;

    void add(const fz_stext_line* line, const fz_stext_char* ch, bool startsHit)
    {
        // At size 10 both left corners of the character must lie within 2 units along the line and
        // 1 across it from the previous quad's right corners.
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
        // Once the arrays are full new quads are dropped, though the last one can still grow
        // above.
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
        // This second break only widens the space unit left by the last line, so a block end also
        // matches a single space.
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
        common::TextFold::fold(char32_t(c), folded);
        if (folded.size() == before + 1 && folded.back() == U' ') {
            // A non-joiner before a space is removed first: "a", non-joiner, space becomes "a" and
            // a space.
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

// Expects ch to be the last entry of m_order. A character that folds to several code points gives
// several units with the same index, so matching one of them outlines the whole character.
void FoldedText::addChar(const fz_stext_char* ch)
{
    const int at = int(m_order.size()) - 1;
    std::u32string folded;
    common::TextFold::fold(char32_t(ch->c), folded);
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

// Returns the index after the last matched unit, or -1. For "a", non-joiner, "b" against "a",
// space, "b", the try without a space fails, the one with it returns 3, and gaps holds 1. Failed
// tries add nothing to gaps.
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

// Returns the number of quads, not of hits. needle must come from foldQuery: it then ends in a
// real character, so each match moves from forward.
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
        // Walks the characters behind the matched units; null entries are breaks and have no quad.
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
