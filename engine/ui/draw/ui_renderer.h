// Draws the world's canvases over the 3D picture, through the renderer's 2D batch.
//
// Order: root canvases (and nested canvases that override sorting) by sort order, lowest first,
// equal orders in hierarchy order; inside a canvas every object in hierarchy order, a parent
// before its children: the reverse of the order hit-testing picks in, so what is hit is what is
// on top. Inactive objects, disabled canvases and disabled graphics are not drawn.
//
// Geometry is the UI model's (the rectangles hit-testing uses, in the model's screen size, which
// is stretched onto the batch when the two differ); the rotation about z of each object's
// Transform turns what it and its children draw about its pivot. A Selectable's own image looks
// darker while pressed and faded while not interactable; an Outline draws four copies of its
// object's graphic, offset by its distance, behind it.
//
// Texts are laid out and rasterised at the pixel size they appear at (font size × canvas scale ×
// object scale), so they stay crisp at any screen size; layouts are kept while their text, size
// and rectangle stay the same.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/service.h"
#include "engine/math/math.h"
#include "engine/render/batch_2d.h"
#include "engine/ui/draw/font_library.h"
#include "engine/ui/draw/glyph_atlas.h"
#include "engine/ui/draw/picture_library.h"
#include "engine/ui/draw/text_layout.h"
#include "engine/ui/rect_transform.h"

namespace mt {

class GameObject;
class Graphic;
class Image;
class Outline;
class Renderer;
class RenderBackend;
class Text;
class World;

struct UiDrawSettings {
    // The font for texts (the --font option); empty: the Chinese font fontconfig finds.
    std::filesystem::path fontFile;
    // content/resources: PNG pictures and font files by name.
    std::filesystem::path resourceRoot;
    // Fonts made already (opened on another thread while the window opens, say); null: made here.
    std::shared_ptr<FontLibrary> fonts;
};

class UiRenderer : public Service {
public:
    // Draws through `backend`; without one it only measures texts. Fonts may be shared.
    UiRenderer(RenderBackend* backend, std::shared_ptr<FontLibrary> fonts, std::filesystem::path resourceRoot = {});
    ~UiRenderer() override;

    // Adds a UiRenderer to the world that draws after the renderer's 3D pass (nothing when the
    // renderer is headless), and the world's text measure (TextMetrics). Logs a line when the
    // fonts are not what was asked for. Installing twice returns the first.
    static UiRenderer& install(World& w, Renderer& renderer, const UiDrawSettings& settings = {});

    // Every canvas of the world into `batch`, whose size is the screen's in pixels.
    void draw(World& w, Batch2D& batch);
    // A text's size in canvas units, unwrapped or wrapped at `wrapWidth` canvas units.
    Vec2 measure(const Text& t, std::optional<float> wrapWidth);

    FontLibrary& fonts() { return *fonts_; }
    GlyphAtlas* atlas() { return atlas_.get(); }
    PictureLibrary* pictures() { return pictures_.get(); }

    struct Stats {
        int graphics = 0;  // drawn in the last frame
        int glyphs = 0;
        int layouts = 0;   // texts laid out anew
    };
    const Stats& stats() const { return stats_; }

private:
    // A 2D affine map: p ↦ t + p.x × ex + p.y × ey.
    struct Xform {
        Vec2 t{0, 0}, ex{1, 0}, ey{0, 1};
        Vec2 operator()(Vec2 p) const { return t + p.x * ex + p.y * ey; }
        Vec2 linear(Vec2 v) const { return v.x * ex + v.y * ey; }
    };
    struct Item {
        GameObject* object;
        Graphic* graphic;
        int sortingOrder;
        int sequence;
        CanvasPlacement placement;
        Xform turn;  // rotations of the object and its parents, in root canvas units
    };
    struct CachedText {
        std::string text, font;
        int pixelSize = 0;
        unsigned style = 0;
        float lineSpacing = 0, width = 0, height = 0;
        int alignment = 0, wrap = 0, truncate = 0, bestFit = 0, minSize = 0, maxSize = 0;
        FontFace* face = nullptr;
        TextLayout layout;
        long long usedInFrame = 0;
    };

    void collect(GameObject& o, const CanvasPlacement& parent, int sortingOrder, bool underCanvas, const Xform& turn,
                 int& sequence);
    void drawItem(const Item& item, Batch2D& b);
    Xform localToScreen(const Item& item) const;
    void drawImage(const Image& img, const CanvasPlacement& pl, const Xform& m, Vec2 offset, Color c, Batch2D& b);
    void drawText(const Text& t, const CachedText& laid, const Xform& m, Vec2 offset, Color c, Batch2D& b);
    const CachedText& layoutFor(const Text& t, const CanvasPlacement& pl, float pixelsPerUnit);
    void quad(Batch2D& b, const Xform& m, Vec2 offset, const Vec2 (&p)[4], const Vec2 (&uv)[4], Color c, TextureHandle tex);

    RenderBackend* backend_;
    std::shared_ptr<FontLibrary> fonts_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<PictureLibrary> pictures_;
    TextLayouter layouter_;
    TextLayout measured_;
    std::vector<Item> items_;
    std::vector<const Outline*> outlines_;
    std::unordered_map<const Text*, CachedText> texts_;
    // Stretch from the model's screen to the batch, and the model's screen height.
    Vec2 stretch_{1, 1};
    float screenHeight_ = 720;
    long long frame_ = 0;
    Stats stats_;
    Renderer* renderer_ = nullptr;
    int overlay_ = 0;
};

}  // namespace mt
