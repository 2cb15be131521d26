/*
 * Copies a page's characters, and on request the boxes of its pictures, out of the engine's
 * structured text into vectors that outlive it. A caller asks kept() first and calls read() only
 * on null, since read() extracts anew each time. The plain and the picture reading fill separate
 * slots, and clear() empties both.
 */
#include "PageGlyphs.h"

#include "CountedText.h"

#include <QDebug>

#include <atomic>

namespace folion {

namespace {

// Shared by all pages, while each page locks only its own mutex, hence atomic.
std::atomic<int> readCount{0};

// The page's characters; false for an engine error (logged).
bool readText(fz_context* ctx, fz_display_list* list, bool withImages, PageGlyphs::Text* text)
{
    fz_stext_page* page = nullptr;
    fz_stext_options options = {};
    options.flags = withImages ? FZ_STEXT_PRESERVE_IMAGES : 0;
    // Counted before the attempt, so a failed extraction counts too.
    ++readCount;
    fz_var(page);
    fz_try(ctx)
        page = fz_new_stext_page_from_display_list(ctx, list, &options);
    fz_catch(ctx)
    {
        CaughtError err;
        err.take(ctx);
        qCritical().noquote() << "the text of a page can not be read (7638198)" << err.text();
        return false;
    }
    // No engine call below: nothing can jump over the C++ objects.
    int line = -1;
    CountedText::forEach(page, [&](const fz_stext_char* ch, int index, bool counted, bool lineStart) {
        if (lineStart)
            ++line;
        PageGlyphs::Glyph g;
        g.quad = ch->quad;
        g.index = index;
        g.counted = counted;
        g.line = line;
        text->glyphs.push_back(g);
    });
    if (withImages) {
        for (const fz_stext_block* block = page->first_block; block; block = block->next) {
            if (block->type != FZ_STEXT_BLOCK_TEXT)
                text->images.push_back(block->bbox);
        }
    }
    fz_drop_stext_page(ctx, page);
    return true;
}

} // namespace

const PageGlyphs::Text* PageGlyphs::kept(bool withImages) const
{
    const std::optional<Text>& slot = withImages ? m_withImages : m_plain;
    // Points into the slot, so it dangles after clear().
    return slot ? &*slot : nullptr;
}

const PageGlyphs::Text& PageGlyphs::read(fz_context* ctx, fz_display_list* list, bool withImages)
{
    if (!ctx || !list)
        return m_none;
    Text text;
    if (!readText(ctx, list, withImages, &text))
        return m_none;
    std::optional<Text>& slot = withImages ? m_withImages : m_plain;
    // Reached only on success: a failed read leaves an earlier reading in its slot.
    slot = std::move(text);
    return *slot;
}

void PageGlyphs::clear()
{
    m_plain.reset();
    m_withImages.reset();
}

int PageGlyphs::reads()
{
    return readCount.load();
}

} // namespace folion
