#pragma once

#include "EngineContext.h"
#include "ReadingOrder.h"

#include <QString>

#include <vector>

namespace folion {

// The text of a selection as a person reads it, for the clipboard: the characters that the
// selection's quads cover, each line in reading order (ReadingOrder, as the search reads it),
// lines joined by line ends; presentation forms of Arabic letters (and ligatures such as
// lam-alef) are written as their plain letters, every other character as the page has it.
// Plain data, on the context that owns the page.
class SelectionText
{
public:
    static QString text(const fz_stext_page* page, const fz_quad* quads, int count, ReadingOrder::Source source);
    // The plain letters of a presentation form, or c itself.
    static QString plain(int c);
};

} // namespace folion
