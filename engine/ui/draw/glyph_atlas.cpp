/*
 * Answers glyph requests from a hash map, rasterising a bitmap or drawing a box into scratch_ on a
 * miss. upload then finds it a slot through place and copies it into a page's texture. Running out
 * of room sets full_, and the next beginFrame destroys all pages and entries, so call it before a
 * frame's first lookup and keep no Glyph reference across it.
 */
#include "engine/ui/draw/glyph_atlas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_backend.h"

namespace mt {

namespace {
// Empty texels kept around each glyph, so that filtering never picks up a neighbour.
constexpr int kPad = 1;

// Code point in bits 0–20, px in 21–32, style in 33–34, face id from 35 up. A px above 4095 would
// wrap onto another size's key; glyph clamps it first.
std::uint64_t glyphKey(int faceId, char32_t c, int px, unsigned style) {
    return static_cast<std::uint64_t>(c) | (static_cast<std::uint64_t>(px & 0xFFF) << 21) |
           (static_cast<std::uint64_t>(style & 3) << 33) | (static_cast<std::uint64_t>(faceId & 0xFFFF) << 35);
}
}  // namespace

// At px 28 the box is 14 by 20 with a stroke of 2, starting 2 right of the pen. top equals the
// height, so it stands on the baseline.
void drawMissingGlyphBox(int px, GlyphBitmap& out) {
    const float em = static_cast<float>(std::max(px, 1));
    out.width = std::max(3, static_cast<int>(std::lround(em * 0.5f)));
    out.height = std::max(4, static_cast<int>(std::lround(em * 0.7f)));
    out.left = static_cast<int>(std::lround(em * 0.08f));
    out.top = out.height;
    const int stroke = std::max(1, static_cast<int>(std::lround(em / 14.0f)));
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (x < stroke || y < stroke || x >= out.width - stroke || y >= out.height - stroke)
                out.coverage[static_cast<std::size_t>(y) * out.width + x] = 255;
}

GlyphAtlas::GlyphAtlas(RenderBackend& backend, int pageSize, int maxPages)
    : backend_(backend), pageSize_(pageSize), maxPages_(std::max(1, maxPages)) {}

GlyphAtlas::~GlyphAtlas() { clear(); }

void GlyphAtlas::clear() {
    for (Page& p : pages_) backend_.destroyTexture(p.texture);
    pages_.clear();
    glyphs_.clear();
    full_ = false;
}

void GlyphAtlas::beginFrame() {
    if (full_) clear();
}

const std::vector<TextureHandle>& GlyphAtlas::pages() const {
    handles_.clear();
    for (const Page& p : pages_) handles_.push_back(p.texture);
    return handles_;
}

// Shelf packing: for h = 20, shelves 20 to 28 high qualify (20 + 6 + 2), else a new one opens at
// the page's bottom. Use the returned page before the next call, since adding a page may
// reallocate pages_.
bool GlyphAtlas::place(int w, int h, Page*& page, int& x, int& y) {
    if (w > pageSize_ || h > pageSize_) return false;
    auto tryPage = [&](Page& p) {
        // The lowest shelf that is tall enough but not wastefully so, with room left on it.
        Shelf* best = nullptr;
        for (Shelf& s : p.shelves)
            if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= pageSize_ && (!best || s.height < best->height)) best = &s;
        if (!best && p.bottom + h <= pageSize_) {
            p.shelves.push_back({p.bottom, h, 0});
            p.bottom += h;
            best = &p.shelves.back();
        }
        if (!best) return false;
        x = best->x;
        y = best->y;
        best->x += w;
        page = &p;
        return true;
    };
    for (Page& p : pages_)
        if (tryPage(p)) return true;
    if (static_cast<int>(pages_.size()) >= maxPages_) return false;
    // upload writes only the bitmap, not its padding, so the padding is empty only because the
    // page starts zeroed.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
    pages_.push_back({backend_.createTexture(pageSize_, pageSize_, TextureFormat::Alpha8, zeros), {}, 0});
    return tryPage(pages_.back());
}

float missingGlyphAdvance(int px) { return std::round(static_cast<float>(std::max(px, 1)) * 0.66f); }

const GlyphAtlas::Glyph& GlyphAtlas::glyph(FontFace* face, char32_t c, int px, unsigned style) {
    px = std::clamp(px, 1, 512);
    const std::uint64_t key = glyphKey(face ? face->id() : 0, c, px, style);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    if (!face || !face->hasGlyph(c)) {
        // All boxes of one size look alike, whichever face and code point they stand for.
        const std::uint64_t boxKey = glyphKey(0, 0x110000, px, 0);
        // 0x110000 lies just past the last Unicode code point, so the shared box cannot collide
        // with a real character's key.
        auto box = glyphs_.find(boxKey);
        if (box == glyphs_.end()) {
            drawMissingGlyphBox(px, scratch_);
            Glyph g;
            if (!upload(true, g)) return none_;
            box = glyphs_.emplace(boxKey, g).first;
        }
        return glyphs_.emplace(key, box->second).first->second;
    }
    // A failed rasterisation becomes an empty bitmap, which upload accepts with texture 0; the
    // cached entry prevents another try until the atlas is cleared.
    if (!face->rasterize(c, px, style, scratch_)) scratch_.width = scratch_.height = 0;
    Glyph g;
    // none_ is not cached, so the character is tried again on its next request.
    if (!upload(false, g)) return none_;
    return glyphs_.emplace(key, g).first->second;
}

bool GlyphAtlas::upload(bool box, Glyph& g) {
    g = {};
    g.box = box;
    if (scratch_.width > 0 && scratch_.height > 0) {
        Page* page = nullptr;
        int x = 0, y = 0;
        if (!place(scratch_.width + 2 * kPad, scratch_.height + 2 * kPad, page, x, y)) {
            // No room this frame: draw nothing now, start over next frame.
            full_ = true;
            return false;
        }
        backend_.updateTexture(page->texture, x + kPad, y + kPad, scratch_.width, scratch_.height, scratch_.coverage);
        const float s = 1.0f / static_cast<float>(pageSize_);
        g.texture = page->texture;
        g.uv = {(x + kPad) * s, (y + kPad) * s, scratch_.width * s, scratch_.height * s};
        g.left = static_cast<float>(scratch_.left);
        // GlyphBitmap measures top upwards, Glyph downwards: 12 above the baseline becomes -12.
        g.top = static_cast<float>(-scratch_.top);
        g.width = static_cast<float>(scratch_.width);
        g.height = static_cast<float>(scratch_.height);
    }
    return true;
}

}  // namespace mt
