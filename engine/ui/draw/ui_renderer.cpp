/*
 * Draws a world's canvases as textured quads and measures texts with the same fonts and layouter.
 * Each draw walks the object tree into items_, sorts that list, then turns the items into quads
 * through a local-to-screen map; images and texts take separate paths that both end in quad.
 * Rotation travels apart from the placement, as an Xform handed down from parent to child. Text
 * layouts live in texts_ from frame to frame. Because draw sets frame_, stretch_ and screenHeight_
 * first, the later steps depend on it.
 */
#include "engine/ui/draw/ui_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/selectable.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace mt {

namespace {

// How a control's own image looks while pressed, and while it takes no presses.
constexpr float kPressedShade = 200.0f / 255.0f;
constexpr Color kDisabledTint{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};

// Alpha is multiplied as well: kDisabledTint takes an opacity of 1 to about 0.5, while the pressed
// shade is passed with alpha 1 and leaves the opacity alone.
Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A driving control held down lights up: its dark, see-through pad turns towards white and
// nearly opaque, so that the thumb on it can tell it took.
Color heldLook(const Color& c) {
    constexpr float kToWhite = 0.45f;
    // Each channel covers 45% of its remaining way to 1, so 0.2 becomes 0.56 and 1 stays 1.
    auto up = [](float v) { return v + (1 - v) * kToWhite; };
    return {up(c.r), up(c.g), up(c.b), std::max(c.a, 0.8f)};
}

// The turn about z of a rotation, in degrees counter-clockwise (canvas y up).
float zTurn(const Quat& q) {
    // Follows where the x axis lands in the xy plane; when it points along z, the turn counts as
    // 0.
    const Vec3 x = q * Vec3(1, 0, 0);
    if (std::abs(x.x) + std::abs(x.y) < 1e-6f) return 0;
    return std::atan2(x.y, x.x) * kRad2Deg;
}

// Relies on Anchor counting in rows of three: value 5 gives column 2 (right) and, in verticalOf,
// row 1 (middle), the numbers TextLayoutParams expects.
int horizontalOf(Text::Anchor a) { return static_cast<int>(a) % 3; }
int verticalOf(Text::Anchor a) { return static_cast<int>(a) / 3; }

unsigned styleBits(Text::FontStyle s, bool embolden) {
    unsigned bits = embolden ? kGlyphEmbolden : kGlyphRegular;
    if (s == Text::FontStyle::Italic || s == Text::FontStyle::BoldAndItalic) bits |= kGlyphSlant;
    return bits;
}

bool wantsBold(Text::FontStyle s) { return s == Text::FontStyle::Bold || s == Text::FontStyle::BoldAndItalic; }

int pixelSizeFor(int fontSize, float pixelsPerUnit) {
    // Font size 14 at 1.5 pixels per unit gives 21. A final size of 0 means too small to show: the
    // callers then draw or measure nothing.
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit)), 0, 512);
}

}  // namespace

UiRenderer::UiRenderer(RenderBackend* backend, std::shared_ptr<FontLibrary> fonts, std::filesystem::path resourceRoot)
    : backend_(backend), fonts_(fonts ? std::move(fonts) : std::make_shared<FontLibrary>()) {
    if (backend_) {
        atlas_ = std::make_unique<GlyphAtlas>(*backend_);
        pictures_ = std::make_unique<PictureLibrary>(*backend_, std::move(resourceRoot));
    }
    items_.reserve(256);
}

UiRenderer::~UiRenderer() {
    // The overlay's callback refers to this object, so it has to be taken out here; the renderer
    // must therefore still be alive at this point.
    if (renderer_ && overlay_) renderer_->removeOverlay(overlay_);
}

UiRenderer& UiRenderer::install(World& w, Renderer& renderer, const UiDrawSettings& settings) {
    if (UiRenderer* existing = w.service<UiRenderer>()) return *existing;
    auto fonts = settings.fonts ? settings.fonts
                                : std::make_shared<FontLibrary>(FontSettings{settings.fontFile, settings.resourceRoot});
    // Headless, the fonts open with the first text measured, and say then what went wrong.
    if (!renderer.headless() && !fonts->problem().empty()) w.log().write(fonts->problem());
    UiRenderer& ui = w.addService<UiRenderer>(renderer.headless() ? nullptr : &renderer.backend(), fonts, settings.resourceRoot);
    if (!renderer.headless()) {
        ui.renderer_ = &renderer;
        // This callback and the text measure below hold a reference to ui, so it must stay at its
        // address for as long as either can be called.
        ui.overlay_ = renderer.addOverlay([&ui](World& world, Batch2D& b) { ui.draw(world, b); });
    }
    if (!w.service<TextMetrics>())
        w.addService<TextMetrics>([&ui](const Text& t, std::optional<float> wrap) { return ui.measure(t, wrap); });
    return ui;
}

// ---------------------------------------------------------------- the walk

void UiRenderer::draw(World& w, Batch2D& b) {
    if (!backend_) return;
    // Unknown pictures and fonts are logged to the world being drawn.
    CurrentWorld current(w);
    // Stamps the layouts used in this draw. The sweep at the end runs on every 600th frame: at
    // frame 1200 it drops entries last used before frame 600, so a layout outlives its last use by
    // 601 to 1200 frames.
    ++frame_;
    stats_ = {};
    atlas_->beginFrame();
    const Vec2 screen = uiScreenSize(w);
    stretch_ = {screen.x > 0 ? b.width() / screen.x : 1, screen.y > 0 ? b.height() / screen.y : 1};
    screenHeight_ = screen.y;

    items_.clear();
    // Counts graphics in the order the walk meets them; std::sort is not stable, so this number is
    // what keeps equal sorting orders in hierarchy order.
    int sequence = 0;
    const CanvasPlacement screenArea = screenPlacement(w);
    for (const auto& o : w.objects())
        if (o && !o->transform().parent()) collect(*o, screenArea, 0, false, Xform{}, sequence);
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.sequence < b.sequence;
    });
    for (const Item& item : items_) drawItem(item, b);

    // Forget the layouts of texts not drawn for a while (destroyed, or hidden for long).
    if (frame_ % 600 == 0) std::erase_if(texts_, [&](const auto& e) { return e.second.usedInFrame < frame_ - 600; });
}

void UiRenderer::collect(GameObject& o, const CanvasPlacement& parent, int sortingOrder, bool underCanvas, const Xform& turn,
                         int& sequence) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    bool rootCanvas = false;
    if (const Canvas* c = o.getComponent<Canvas>()) {
        if (!c->isActiveAndEnabled()) return;
        if (!underCanvas || c->overrideSorting) sortingOrder = c->sortingOrder;
        rootCanvas = !underCanvas;
        underCanvas = true;
    }
    Xform mine = turn;
    const CanvasPlacement pl = canvasPlacementOf(o, parent);
    if (underCanvas) {
        // A root canvas covers the screen whatever its transform says.
        const float degrees = rootCanvas ? 0 : zTurn(o.transform().localRotation());
        if (degrees != 0) {
            const float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
            // A rotation about the pivot: t is the origin minus its turned self, which leaves the
            // origin in place. For origin (10, 0) and 90°, t is (10, -10), and adding the turned
            // origin (0, 10) gives (10, 0) again.
            const Xform about{pl.origin - Vec2(c * pl.origin.x - s * pl.origin.y, s * pl.origin.x + c * pl.origin.y), {c, s}, {-s, c}};
            // The object's own turn applies first and its parents' after it; the axes go through
            // linear, because a direction must not pick up the translation.
            mine = {turn(about.t), turn.linear(about.ex), turn.linear(about.ey)};
        }
        for (const auto& comp : o.components()) {
            auto* g = componentCast<Graphic>(comp.get());
            // Only images and texts get in; drawItem relies on this when it casts what is not an
            // Image to Text.
            if (!g || !g->isActiveAndEnabled() || (!componentCast<Image>(g) && !componentCast<Text>(g))) continue;
            items_.push_back({&o, g, sortingOrder, sequence++, pl, mine});
        }
    }
    for (Transform* child : o.transform().children()) collect(child->gameObject(), pl, sortingOrder, underCanvas, mine, sequence);
}

UiRenderer::Xform UiRenderer::localToScreen(const Item& item) const {
    const CanvasPlacement& pl = item.placement;
    const float f = pl.pixelsPerUnit;
    // Canvas units (y up) to screen pixels (y down), stretched onto the batch.
    const auto toScreen = [&](Vec2 c) { return Vec2(c.x * f * stretch_.x, (screenHeight_ - c.y * f) * stretch_.y); };
    const auto toScreenDir = [&](Vec2 v) { return Vec2(v.x * f * stretch_.x, -v.y * f * stretch_.y); };
    const Xform& g = item.turn;
    // The pivot goes through as a point and the scaled axes as directions, so a local point (x, y)
    // lands at t + x·ex + y·ey in batch pixels.
    return {toScreen(g(pl.origin)), toScreenDir(g.linear({pl.scale.x, 0})), toScreenDir(g.linear({0, pl.scale.y}))};
}

void UiRenderer::drawItem(const Item& item, Batch2D& b) {
    const Rect& r = item.placement.local;
    // Past this check width, height and scale are non-zero, which the divisions by r.width and
    // r.height in drawImage need.
    if (r.width <= 0 || r.height <= 0 || item.placement.scale.x == 0 || item.placement.scale.y == 0) return;
    Color color = item.graphic->color;
    auto* img = componentCast<Image>(item.graphic);
    if (img) {
        if (const Selectable* s = item.object->getComponent<Selectable>(); s && s->isActiveAndEnabled()) {
            if (!s->interactable) color = color * kDisabledTint;
            else if (s->isPressed()) color = color * Color(kPressedShade, kPressedShade, kPressedShade, 1);
        } else if (const EventTrigger* t = item.object->getComponent<EventTrigger>(); t && t->isHeld()) {
            color = heldLook(color);
        }
    }
    outlines_.clear();
    for (const auto& comp : item.object->components())
        if (auto* o = componentCast<Outline>(comp.get()); o && o->isActiveAndEnabled()) outlines_.push_back(o);
    // A fully transparent graphic still goes on when it has outlines, since an outline that
    // ignores the graphic's alpha can show by itself.
    if (color.a <= 0 && outlines_.empty()) return;
    const Xform m = localToScreen(item);
    ++stats_.graphics;

    if (img) {
        for (const Outline* o : outlines_) {
            Color oc = o->effectColor;
            if (o->useGraphicAlpha) oc.a *= color.a;
            const Vec2 d = o->effectDistance;
            for (Vec2 off : {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)})
                drawImage(*img, item.placement, m, off, oc, b);
        }
        drawImage(*img, item.placement, m, {0, 0}, color, b);
        return;
    }

    const auto& text = static_cast<const Text&>(*item.graphic);
    // Laid out in pixels of the size the text shows at: one layout unit is one screen pixel
    // along the text's vertical.
    const float ppu = glm::length(m.ey);
    if (ppu <= 0 || text.text.empty()) return;
    // The reference stays good through the drawing below, as entries are erased only at the end of
    // draw.
    const CachedText& laid = layoutFor(text, item.placement, ppu);
    if (laid.pixelSize <= 0) return;
    // Layout pixels (y down from the rectangle's top-left) to the screen.
    Xform t{m({r.x, r.y + r.height}), m.ex / ppu, -m.ey / ppu};
    // Upright and unscaled on the screen: start on a whole pixel so the glyphs stay sharp.
    const bool pixelAligned = std::abs(t.ex.x - 1) < 1e-3f && std::abs(t.ex.y) < 1e-3f && std::abs(t.ey.x) < 1e-3f &&
                              std::abs(t.ey.y - 1) < 1e-3f;
    if (pixelAligned) t.t = glm::round(t.t);
    for (const Outline* o : outlines_) {
        Color oc = o->effectColor;
        if (o->useGraphicAlpha) oc.a *= color.a;
        // The distance is in the text's own units; layout y runs down.
        const Vec2 d(o->effectDistance.x * ppu, -o->effectDistance.y * ppu);
        for (Vec2 off : {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)})
            drawText(text, laid, t, pixelAligned ? glm::round(off) : off, oc, b);
    }
    drawText(text, laid, t, {0, 0}, color, b);
    stats_.glyphs += static_cast<int>(laid.layout.glyphs.size());
}

void UiRenderer::quad(Batch2D& b, const Xform& m, Vec2 offset, const Vec2 (&p)[4], const Vec2 (&uv)[4], Color c,
                      TextureHandle tex) {
    const Vec2 corners[4] = {m(p[0] + offset), m(p[1] + offset), m(p[2] + offset), m(p[3] + offset)};
    const Color colors[4] = {c, c, c, c};
    b.quad(corners, uv, colors, tex);
}

// ---------------------------------------------------------------- images

void UiRenderer::drawImage(const Image& img, const CanvasPlacement& pl, const Xform& m, Vec2 off, Color c, Batch2D& b) {
    Rect r = pl.local;
    // When pic is null the special cases below are passed over, and the last line of the method
    // fills the rectangle with the colour alone.
    const Picture* pic = img.sprite.empty() ? nullptr : pictures_->find(img.sprite);
    const TextureHandle tex = pic ? pic->texture : 0;
    // Local points of the rectangle, and the texture coordinates there (v runs down).
    auto rectQuad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        if (x1 <= x0 || y1 <= y0) return;
        const Vec2 p[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        quad(b, m, off, p, uv, c, tex);
    };

    // Filling needs a picture and comes before slicing, so a picture with borders shown as Filled
    // is stretched whole and then cut.
    if (pic && img.type == Image::Type::Filled) {
        const float t = clamp01(img.fillAmount);
        if (t <= 0) return;
        if (img.fillMethod == Image::FillMethod::Horizontal) {
            // Cuts the picture rather than squeezing it: t = 0.25 from the right on a rectangle
            // from -50 to 50 covers x 25 to 50 with u 0.75 to 1.
            if (img.fillOrigin == 1) rectQuad(r.x + r.width * (1 - t), r.y, r.x + r.width, r.y + r.height, 1 - t, 1, 1, 0);
            else rectQuad(r.x, r.y, r.x + r.width * t, r.y + r.height, 0, 1, t, 0);
        } else if (img.fillMethod == Image::FillMethod::Vertical) {
            if (img.fillOrigin == 1) rectQuad(r.x, r.y + r.height * (1 - t), r.x + r.width, r.y + r.height, 0, t, 1, 0);
            else rectQuad(r.x, r.y, r.x + r.width, r.y + r.height * t, 0, 1, 1, 1 - t);
        } else {
            // Clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left), in triangles
            // from the centre; corners split the sweep so every edge lies on the rectangle.
            const float start = std::array<float, 4>{-90, 0, 90, 180}[static_cast<std::size_t>(img.fillOrigin & 3)];
            const float sweep = t * 360;
            const Vec2 centre = r.center(), half = r.size() * 0.5f;
            auto edgePoint = [](float deg) {
                const Vec2 d(std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad));
                // Dividing by the larger component pushes the point from the circle out to the
                // square of half-size 1: 45° gives (1, 1), 30° about (1, 0.58).
                return d / std::max(std::abs(d.x), std::abs(d.y));
            };
            // Degrees already swept, clockwise from start. Example from the top (start 90) with t
            // = 0.25: the first pass goes from 90° to the corner at 45°, the second on to 0°, the
            // middle of the right side, and the sweep of 90 is used up.
            float a0 = 0;
            while (a0 < sweep - 1e-4f) {
                // The next corner (at 45° + k·90° from +x) or the sweep's end.
                const float at = start - a0;
                float toCorner = std::fmod(at - 45 + 3600, 90.0f);
                // Already at a corner, so the next one is a full 90 on; a step of 0 would never
                // end the loop.
                if (toCorner < 1e-4f) toCorner = 90;
                const float a1 = std::min(sweep, a0 + toCorner);
                const Vec2 q0 = edgePoint(start - a0), q1 = edgePoint(start - a1);
                const Vec2 p[4] = {centre, centre + q0 * half, centre + q1 * half, centre + q1 * half};
                const Vec2 uv[4] = {{0.5f, 0.5f}, {0.5f + q0.x * 0.5f, 0.5f - q0.y * 0.5f}, {0.5f + q1.x * 0.5f, 0.5f - q1.y * 0.5f},
                                    {0.5f + q1.x * 0.5f, 0.5f - q1.y * 0.5f}};
                quad(b, m, off, p, uv, c, tex);
                a0 = a1;
            }
        }
        return;
    }

    if (pic && pic->sliced()) {
        // Nine slices: the corners keep their size on the canvas, shrunk together when the
        // rectangle is too small for them.
        const float ppu = pic->pixelsPerUnit > 0 ? pic->pixelsPerUnit : 1;
        // Borders are in picture pixels, in the order left, bottom, right, top; a border of 32 at
        // 2 pixels per unit is 16 canvas units.
        float bl = pic->border.x / ppu, bb = pic->border.y / ppu, br = pic->border.z / ppu, bt = pic->border.w / ppu;
        if (bl + br > r.width) {
            // Each axis shrinks alone: borders of 30 and 30 on a width of 40 become 20 and 20, and
            // the middle column, with no width left, is skipped by rectQuad.
            const float s = r.width / (bl + br);
            bl *= s, br *= s;
        }
        if (bb + bt > r.height) {
            const float s = r.height / (bb + bt);
            bb *= s, bt *= s;
        }
        const float W = static_cast<float>(pic->width), H = static_cast<float>(pic->height);
        const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
        const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
        // Texture cuts use the full borders, not the shrunk ones, so a squeezed corner still shows
        // all of its picture. As v runs down, vs starts at 1 for the bottom row.
        const float us[4] = {0, pic->border.x / W, 1 - pic->border.z / W, 1};
        const float vs[4] = {1, 1 - pic->border.y / H, pic->border.w / H, 0};
        // A plain middle first, without the texture; then the rim, all from the texture.
        if (pic->plainMiddle && xs[2] > xs[1] && ys[2] > ys[1]) {
            const Vec2 p[4] = {{xs[1], ys[2]}, {xs[2], ys[2]}, {xs[2], ys[1]}, {xs[1], ys[1]}};
            const Vec2 uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
            quad(b, m, off, p, uv, c, 0);
        }
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (!(pic->plainMiddle && i == 1 && j == 1))
                    rectQuad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
        return;
    }

    if (pic && img.preserveAspect && pic->width > 0 && pic->height > 0) {
        // The largest rectangle of the picture's shape inside, kept at the pivot's side.
        const float aspect = static_cast<float>(pic->width) / static_cast<float>(pic->height);
        // r is relative to the pivot, so -r.x / r.width is the pivot as a fraction. A square
        // picture in 200 × 100 with r.x = -100 gets width 100 and r.x = -50: the pivot stays at
        // half.
        const Vec2 pivot(-r.x / r.width, -r.y / r.height);
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    rectQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 1, 1, 0);
}

// ---------------------------------------------------------------- texts

const UiRenderer::CachedText& UiRenderer::layoutFor(const Text& t, const CanvasPlacement& pl, float ppu) {
    const FontLibrary::Choice choice = fonts_->face(t.font, wantsBold(t.fontStyle));
    const unsigned style = styleBits(t.fontStyle, choice.embolden);
    const float w = pl.local.width * ppu;
    const float h = pl.local.height * ppu;
    const int px = pixelSizeFor(t.fontSize, ppu);
    // Keyed by address, which a later Text may take over; the comparison of contents below decides
    // whether the old entry still fits.
    CachedText& c = texts_[&t];
    c.usedInFrame = frame_;
    const bool same = c.text == t.text && c.font == t.font && c.pixelSize == px && c.style == style && c.face == choice.face &&
                      c.lineSpacing == t.lineSpacing && c.width == w && c.height == h &&
                      c.alignment == static_cast<int>(t.alignment) && c.wrap == static_cast<int>(t.horizontalOverflow) &&
                      c.truncate == static_cast<int>(t.verticalOverflow) && c.bestFit == t.resizeTextForBestFit &&
                      c.minSize == t.resizeTextMinSize && c.maxSize == t.resizeTextMaxSize;
    if (same) return c;
    ++stats_.layouts;
    c.text = t.text;
    c.font = t.font;
    c.style = style;
    c.face = choice.face;
    c.lineSpacing = t.lineSpacing;
    c.width = w;
    c.height = h;
    c.alignment = static_cast<int>(t.alignment);
    c.wrap = static_cast<int>(t.horizontalOverflow);
    c.truncate = static_cast<int>(t.verticalOverflow);
    c.bestFit = t.resizeTextForBestFit;
    c.minSize = t.resizeTextMinSize;
    c.maxSize = t.resizeTextMaxSize;

    TextLayoutParams p;
    p.face = choice.face;
    p.style = style;
    p.lineSpacing = t.lineSpacing;
    p.width = w;
    p.height = h;
    p.wrap = t.horizontalOverflow == Text::HorizontalOverflow::Wrap;
    p.truncate = t.verticalOverflow == Text::VerticalOverflow::Truncate;
    p.horizontal = horizontalOf(t.alignment);
    p.vertical = verticalOf(t.alignment);
    if (t.resizeTextForBestFit) {
        // The largest size from min to max at which every line fits the rectangle.
        int lo = std::max(1, t.resizeTextMinSize), hi = std::max(lo, t.resizeTextMaxSize);
        // Sizes are tried with no line dropped, as the test is whether the whole text fits. From
        // 10 to 20 the tries might go 15 (fits), 18 (too big), 16 (fits), 17 (too big), ending at
        // 16.
        p.truncate = false;
        while (lo < hi) {
            // Rounding up keeps mid above lo, so lo = mid makes progress; rounding down would loop
            // forever at hi = lo + 1.
            const int mid = (lo + hi + 1) / 2;
            p.pixelSize = std::max(1, pixelSizeFor(mid, ppu));
            layouter_.layout(t.text, p, c.layout);
            if (c.layout.overflows) hi = mid - 1;
            else lo = mid;
        }
        // The minimum is taken even when it does not fit. The layout is made again below, because
        // c.layout holds the last try, not the chosen size.
        c.pixelSize = pixelSizeFor(lo, ppu);
        p.truncate = t.verticalOverflow == Text::VerticalOverflow::Truncate;
    } else {
        c.pixelSize = px;
    }
    p.pixelSize = std::max(1, c.pixelSize);
    if (c.pixelSize > 0) layouter_.layout(t.text, p, c.layout);
    else c.layout = {};
    return c;
}

void UiRenderer::drawText(const Text&, const CachedText& laid, const Xform& m, Vec2 off, Color c, Batch2D& b) {
    // Rounding the pens helps only when origin and offset are whole as well, since the three add
    // up to the glyph's place.
    const bool aligned = off == glm::round(off) && m.t == glm::round(m.t);
    for (const LaidGlyph& lg : laid.layout.glyphs) {
        const GlyphAtlas::Glyph& g = atlas_->glyph(laid.face, lg.codepoint, laid.pixelSize, laid.style);
        if (!g.texture) continue;
        Vec2 pen(lg.x, lg.y);
        if (aligned) pen = glm::round(pen);
        const float x0 = pen.x + g.left, y0 = pen.y + g.top, x1 = x0 + g.width, y1 = y0 + g.height;
        const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const Vec2 uv[4] = {{g.uv.x, g.uv.y}, {g.uv.x + g.uv.width, g.uv.y}, {g.uv.x + g.uv.width, g.uv.y + g.uv.height},
                            {g.uv.x, g.uv.y + g.uv.height}};
        quad(b, m, off, p, uv, c, g.texture);
    }
}

Vec2 UiRenderer::measure(const Text& t, std::optional<float> wrapWidth) {
    const CanvasPlacement pl = canvasPlacementOf(t.gameObject());
    const float ppu = pl.pixelsPerUnit * std::abs(pl.scale.y);
    const int px = pixelSizeFor(t.fontSize, ppu);
    if (ppu <= 0 || px <= 0) return {0, 0};
    CurrentWorld current(t.world());
    if (!fonts_->loaded() && !fonts_->problem().empty()) t.world().log().write(fonts_->problem());
    const FontLibrary::Choice choice = fonts_->face(t.font, wantsBold(t.fontStyle));
    TextLayoutParams p;
    p.face = choice.face;
    p.pixelSize = px;
    p.style = styleBits(t.fontStyle, choice.embolden);
    p.lineSpacing = t.lineSpacing;
    p.wrap = wrapWidth.has_value();
    p.width = wrapWidth ? *wrapWidth * ppu : 0;
    p.truncate = false;
    // Works in measured_, so the layouts kept for drawing stay untouched; the wrap width went in
    // as pixels, and the size comes back divided by ppu.
    layouter_.layout(t.text, p, measured_);
    return {measured_.width / ppu, measured_.height / ppu};
}

}  // namespace mt
