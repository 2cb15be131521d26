#pragma once

#include "EngineContext.h"

#include <functional>

namespace folion {

// The characters of a laid-out page that count for a place in its chapter: every character
// but white space, joiners and marks a layout may add or drop at a line end. The count of
// them from the chapter's start names the same character at any page size and font size.
// Plain functions over a structured-text page; any thread.
class CountedText
{
public:
    static bool isCounted(int c);
    // Counted characters on the page.
    static int count(const fz_stext_page* page);
    // Calls visit for every character of the page's text blocks in the engine's order, with
    // the index of the counted character it is or, for one not counted, of the next counted
    // one; lineStart is true for the first character of each line.
    static void forEach(const fz_stext_page* page,
                        const std::function<void(const fz_stext_char* ch, int index, bool counted, bool lineStart)>& visit);
};

} // namespace folion
