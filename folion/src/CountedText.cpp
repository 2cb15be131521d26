/*
 * Sorts characters by code point and walks a structured-text page block by block and line by line,
 * numbering those that count. count() uses the same walk as other callers of forEach(), so totals
 * and indexes agree. A null page gives no visits and a count of 0.
 */
#include "CountedText.h"

namespace folion {

bool CountedText::isCounted(int c)
{
    if (c <= 0x20 || c == 0xA0 || c == 0xAD || c == 0xFEFF || c == 0xFFFD)
        return false;
    // Zero-width spaces, joiners and direction marks; line and paragraph separators.
    if ((c >= 0x200B && c <= 0x200F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E))
        return false;
    return !(c >= 0x2066 && c <= 0x2069);
}

int CountedText::count(const fz_stext_page* page)
{
    int n = 0;
    forEach(page, [&n](const fz_stext_char*, int, bool counted, bool) {
        if (counted)
            ++n;
    });
    return n;
}

void CountedText::forEach(const fz_stext_page* page,
                          const std::function<void(const fz_stext_char*, int, bool, bool)>& visit)
{
    if (!page)
        return;
    int index = 0;
    for (const fz_stext_block* block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            bool first = true;
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                const bool counted = isCounted(ch->c);
                // The index moves on after the visit, so a character that is not counted carries
                // the number of the next one that is: "a b" is visited with 0, 1, 1.
                visit(ch, index, counted, first);
                first = false;
                if (counted)
                    ++index;
            }
        }
    }
}

} // namespace folion
