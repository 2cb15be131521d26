#pragma once

#include "EngineContext.h"

#include <optional>
#include <vector>

namespace folion {

// The characters of a page's text blocks, copied out of the engine's structured text once
// and kept until the page's display list changes: highlights are drawn again at every
// render, and reading the text each time would cost a text extraction per highlight.
// Under the page's data mutex (InternalFzData).
class PageGlyphs
{
public:
    struct Glyph
    {
        fz_quad quad;
        int index = 0; // counted: its own; else that of the next counted character
        bool counted = false;
        int line = 0;  // lines of the page, counted from 0
    };
    struct Text
    {
        std::vector<Glyph> glyphs;  // in the engine's order
        std::vector<fz_rect> images; // the pictures' places, read withImages only
    };

    // The kept reading, or null before the first read since the last clear(). withImages:
    // the reading that keeps the pictures (they split the engine's blocks, so it is another one).
    const Text* kept(bool withImages) const;
    // Reads the list's text and keeps it. No list, or an engine error (logged): an empty text,
    // not kept, so that the next call tries again.
    const Text& read(fz_context* ctx, fz_display_list* list, bool withImages);
    // The page's text changed (a new display list, or none).
    void clear();

    // Any thread: text readings made by all pages of the process so far (a diagnostic).
    static int reads();

private:
    std::optional<Text> m_plain;
    std::optional<Text> m_withImages;
    Text m_none;
};

} // namespace folion
