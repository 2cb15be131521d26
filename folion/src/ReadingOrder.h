#pragma once

#include "EngineContext.h"

#include <vector>

namespace folion {

// The characters of one structured-text line in reading order, for search and selection.
//
// Writers store a line's text in pieces: MuPDF's HTML layout puts the part of a word after
// a zero-width non-joiner at the far end of the line, cairo writes the runs of a mixed line
// in visual order (left to right), old converters write whole Persian words left to right.
// The line is cut into runs of characters that stand next to each other on the page in the
// order the engine gives them; a run of Arabic letters stored left to right is turned
// round, on its own, so that one run out of place leaves the others intact. A line whose
// runs were all written against the reading direction (visual order) has its runs put in
// the order a reader reads them (right to left on a line of mostly right-to-left letters);
// otherwise the writer's order of runs is the text's, though a piece may stand elsewhere
// (MuPDF's layout puts the part of a word after a non-joiner at the line's start).
// Text that the engine laid out itself keeps the engine's order (see Source).
// Plain data over the line's characters, which must outlive the result.
class ReadingOrder
{
public:
    struct Run
    {
        std::vector<const fz_stext_char*> chars; // in reading order
        // The run goes on from the one before it without a gap: they were cut apart only
        // because their direction or their kind of letters changed.
        bool continuesPrevious = false;
    };

    // How the runs of a line are put in order.
    enum class Source {
        // A fixed page (PDF): the writer's order of runs is anybody's guess, the page's
        // placing is what a reader sees.
        Page,
        // A book the engine lays out itself (EPUB): its order is the book's own text, and
        // the placing of runs after a non-joiner is the layout's fault, not the text's.
        Layout
    };

    static std::vector<Run> runs(const fz_stext_line* line, Source source);

    // Letters of the Arabic script (digits excluded: they run left to right).
    static bool isArabicLetter(int c);
};

} // namespace folion
