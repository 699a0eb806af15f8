// Glyphs rasterised on demand into atlas textures of the renderer, one entry per face, pixel
// size, synthetic style and code point. Pages are added as they fill; once the last allowed
// page is full the atlas starts over at the next frame (the glyphs of that one frame that found
// no room are not drawn). A code point the face lacks gets the box glyph, drawn by our own code.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/batch_2d.h"
#include "engine/ui/draw/font_library.h"

namespace mt {

class RenderBackend;

class GlyphAtlas {
public:
    struct Glyph {
        TextureHandle texture = 0;  // 0: nothing to draw (a space, or no room this frame)
        Rect2D uv;
        // The bitmap's size and its top-left corner relative to the pen on the baseline, in
        // pixels, y down.
        float left = 0, top = 0, width = 0, height = 0;
        bool box = false;  // the face has no glyph for the code point
    };

    explicit GlyphAtlas(RenderBackend& backend, int pageSize = 1024, int maxPages = 8);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // `face` may be null (no font at all): every code point is a box then.
    const Glyph& glyph(FontFace* face, char32_t c, int pixelSize, unsigned style);
    // Starts over if the atlas ran out of room during the last frame.
    void beginFrame();

    int pageCount() const { return static_cast<int>(pages_.size()); }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    int pageSize() const { return pageSize_; }
    const std::vector<TextureHandle>& pages() const;

private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        TextureHandle texture;
        std::vector<Shelf> shelves;
        int bottom = 0;
    };

    bool place(int w, int h, Page*& page, int& x, int& y);
    // Puts the bitmap in scratch_ into a page; false when there is no room.
    bool upload(bool box, Glyph& out);
    void clear();

    RenderBackend& backend_;
    int pageSize_;
    int maxPages_;
    std::vector<Page> pages_;
    mutable std::vector<TextureHandle> handles_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    GlyphBitmap scratch_;
    Glyph none_;
    bool full_ = false;
};

// The box drawn for a code point no face has: an outlined rectangle a little narrower than an em,
// and the pen advance that goes with it.
void drawMissingGlyphBox(int pixelSize, GlyphBitmap& out);
float missingGlyphAdvance(int pixelSize);

}  // namespace mt
