#pragma once

#include "EngineContext.h"
#include "ReadingOrder.h"

#include <QString>

#include <string>
#include <vector>

namespace folion {

// The text of a structured-text page folded for search as common::TextFold folds it:
// compatibility forms to base letters, Arabic letter variants to the Persian ones,
// Persian and Arabic-Indic digits to Latin digits, case folded; joiners, tatweel and
// harakat dropped; every run of white space (line ends included) one space. A non-joiner
// typed in the query matches a non-joiner, nothing, or one space or gap on the page, as
// writers store it in any of these ways. Each folded
// character remembers the page characters it came from, so a hit gets the quads of
// exactly those characters. Lines are read in reading order (ReadingOrder), so that a typed
// word meets runs stored out of place or in visual order as a reader sees them.
// Plain data: one thread at a time, on the context that owns the page.
class FoldedText
{
public:
    // Does not keep the page; its characters must outlive search().
    FoldedText(fz_stext_page* page, ReadingOrder::Source source);

    // The needle as the page text is folded, without leading and trailing spaces.
    static std::u32string foldQuery(const QString& text);

    // Hits of a folded needle that do not overlap, in page order; quads as MuPDF's own
    // search joins them (adjacent characters of a line, left to right, share one quad).
    // Returns the number of quads written, at most maxQuads; marks[i] is 1 where quad i
    // starts a hit, 0 where it continues one.
    int search(const std::u32string& needle, fz_quad* quads, int* marks, int maxQuads) const;

private:
    // Marks a typed non-joiner in a folded needle.
    static const char32_t NonJoiner = 0x200C;

    struct Unit
    {
        char32_t c;
        int first; // range in m_order
        int last;
    };

    void addLine(const fz_stext_line* line, ReadingOrder::Source source);
    void addChar(const fz_stext_char* ch);
    void addBreak();
    // End (unit index) of a match of needle[k..] that starts at unit at; -1 when none.
    // Units that a typed non-joiner matched go to gaps.
    int match(const std::u32string& needle, size_t k, size_t at, std::vector<size_t>* gaps) const;

    std::vector<const fz_stext_char*> m_order; // page characters in search order; null at line ends
    std::vector<const fz_stext_line*> m_lines; // line of each entry of m_order
    std::vector<Unit> m_units;
};

} // namespace folion
