#pragma once

#include "EngineContext.h"

#include <QString>

#include <string>
#include <vector>

namespace folion {

// The text of a structured-text page folded for search the way a Persian reader types:
// compatibility forms to base letters, Arabic letter variants to the Persian ones,
// Persian and Arabic-Indic digits to Latin digits, case folded; joiners, tatweel and
// harakat dropped; every run of white space (line ends included) one space. Each folded
// character remembers the page characters it came from, so a hit gets the quads of
// exactly those characters. Right-to-left runs stored in visual order (left to right on
// the page) are read backwards, so that a typed word meets them in reading order.
// Plain data: one thread at a time, on the context that owns the page.
class FoldedText
{
public:
    // Does not keep the page; its characters must outlive search().
    explicit FoldedText(fz_stext_page* page);

    // The needle as the page text is folded, without leading and trailing spaces.
    static std::u32string foldQuery(const QString& text);

    // Hits of a folded needle that do not overlap, in page order; quads as MuPDF's own
    // search joins them (adjacent characters of a line, left to right, share one quad).
    // Returns the number of quads written, at most maxQuads; marks[i] is 1 where quad i
    // starts a hit, 0 where it continues one.
    int search(const std::u32string& needle, fz_quad* quads, int* marks, int maxQuads) const;

private:
    struct Unit
    {
        char32_t c;
        int first; // range in m_order
        int last;
    };

    void addLine(const fz_stext_line* line);
    void addChar(const fz_stext_char* ch);
    void addBreak();

    std::vector<const fz_stext_char*> m_order; // page characters in search order; null at line ends
    std::vector<const fz_stext_line*> m_lines; // line of each entry of m_order
    std::vector<Unit> m_units;
};

} // namespace folion
