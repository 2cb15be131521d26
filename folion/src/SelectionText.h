#pragma once

#include "EngineContext.h"
#include "ReadingOrder.h"

#include <QString>

#include <vector>

namespace folion {

// A selection as a person reads it. The page's characters are put in reading order (lines
// in the engine's order, each line's runs as ReadingOrder gives them, as the search reads
// them); a selection is everything in that order from the character nearest to one point to
// the one nearest to the other, whichever comes first. So a drag over a line stored in
// visual order selects and copies what the reader sees, in the order it is read.
// The text has lines joined by line ends; presentation forms of Arabic letters (and
// ligatures such as lam-alef) are written as their plain letters, every other character as
// the page has it.
// Plain data over the page, which must outlive it; on the context that owns the page.
class SelectionText
{
public:
    struct Result
    {
        QString text;
        std::vector<fz_rect> rects; // one for each stretch of a run, page units
        fz_point start{0, 0};       // the first and last characters' places
        fz_point end{0, 0};
        int first = -1;             // their indices in the page's reading order
        int last = -1;
    };

    SelectionText(const fz_stext_page* page, ReadingOrder::Source source);

    // words: both ends grow to whole words.
    Result select(fz_point a, fz_point b, bool words) const;
    // The characters first to last of the reading order (kept within the page), as select
    // gives them: what a kept highlight or a selection by keys knows.
    Result range(int first, int last) const;

    // The plain letters of a presentation form, or c itself.
    static QString plain(int c);

private:
    struct Entry
    {
        const fz_stext_char* ch;
        int line;         // index of its line
        bool gapBefore;   // a run that does not go on from the previous one starts here
    };

    int nearest(fz_point p) const;
    // from to to, both in the reading order, spaces at the ends left out.
    Result build(int from, int to) const;

    std::vector<Entry> m_entries; // in reading order
    std::vector<fz_rect> m_lines; // bounds of each line
};

} // namespace folion
