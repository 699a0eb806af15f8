#include "engine/ui/draw/picture_library.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render_backend.h"
#include "engine/render/texture.h"

namespace mt {

namespace {

// ---- signed distances in texels (negative inside), y up from the picture's centre

float sdCircle(Vec2 p, float r) { return glm::length(p) - r; }

float sdRoundBox(Vec2 p, Vec2 half, float r) {
    const Vec2 q = glm::abs(p) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A capsule along +y from the origin (radius r1) to (0, h) (radius r2).
float sdUnevenCapsule(Vec2 p, float r1, float r2, float h) {
    p.x = std::abs(p.x);
    const float b = (r1 - r2) / h, a = std::sqrt(1 - b * b);
    const float k = glm::dot(p, Vec2(-b, a));
    if (k < 0) return glm::length(p) - r1;
    if (k > a * h) return glm::length(p - Vec2(0, h)) - r2;
    return glm::dot(p, Vec2(a, b)) - r1;
}

Vec2 rotate(Vec2 p, float degrees) {
    const float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// A ring of radius `ra` and half-thickness `rb` over the angles `from` … `to` (degrees,
// counter-clockwise from +x), with round ends.
float sdArc(Vec2 p, float from, float to, float ra, float rb) {
    const float mid = (from + to) * 0.5f, half = (to - from) * 0.5f;
    p = rotate(p, 90 - mid);
    p.x = std::abs(p.x);
    const Vec2 sc(std::sin(half * kDeg2Rad), std::cos(half * kDeg2Rad));
    return ((sc.y * p.x > sc.x * p.y) ? glm::length(p - sc * ra) : std::abs(glm::length(p) - ra)) - rb;
}

// A bar from radius r0 to r1 along the direction at `degrees`, half as wide as `halfWidth`.
float sdTick(Vec2 p, float degrees, float r0, float r1, float halfWidth) {
    const Vec2 d = rotate(Vec2(1, 0), degrees);
    const Vec2 q(glm::dot(p, d) - (r0 + r1) * 0.5f, glm::dot(p, Vec2(-d.y, d.x)));
    return sdRoundBox(q, Vec2((r1 - r0) * 0.5f, halfWidth), std::min(halfWidth, 1.5f));
}

float coverage(float d) { return clamp01(0.5f - d); }

// Straight-alpha "over" compositing of layers into a float RGBA canvas. The layers are kept and
// composited band by band of rows when the picture is made: a whole float canvas of the dial is
// 4 MB, a band a few hundred kB, and every texel comes out the same.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {}

    // Covers the picture with `color` wherever `sd` (texel distance, y up from the centre) is
    // inside; only texels within `reach` of the centre-relative box lo … hi are looked at.
    void layer(std::function<float(Vec2)> sd, Color color, Vec2 lo = Vec2(-1e9f), Vec2 hi = Vec2(1e9f)) {
        Layer l{std::move(sd), color};
        l.x0 = std::max(0, static_cast<int>(std::floor(lo.x + w_ * 0.5f)) - 2);
        l.x1 = std::min(w_, static_cast<int>(std::ceil(hi.x + w_ * 0.5f)) + 2);
        l.y0 = std::max(0, static_cast<int>(std::floor(h_ * 0.5f - hi.y)) - 2);
        l.y1 = std::min(h_, static_cast<int>(std::ceil(h_ * 0.5f - lo.y)) + 2);
        layers_.push_back(std::move(l));
    }

    void into(Texture& t) const {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w_) * h_ * 4);
        // A band and the row above and below it, which the empty texels at its edges look at.
        std::vector<float> band(static_cast<std::size_t>(kBandRows + 2) * w_ * 4);
        for (int top = 0; top < h_; top += kBandRows) {
            const int bottom = std::min(h_, top + kBandRows);
            const Rows rows{std::max(0, top - 1), std::min(h_, bottom + 1), band.data()};
            std::fill(band.begin(), band.end(), 0.0f);
            for (const Layer& l : layers_) paint(l, rows);
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < w_; ++x) {
                    const float* q = rows.at(x, y, w_);
                    Vec3 rgb(q[0], q[1], q[2]);
                    // An empty texel takes the colour of its neighbours, so that filtering at an
                    // edge blends towards the shape's own colour and never leaves a fringe.
                    if (q[3] <= 0) rgb = neighbourColour(rows, x, y);
                    const std::size_t i = (static_cast<std::size_t>(y) * w_ + x) * 4;
                    for (int c = 0; c < 3; ++c) bytes[i + c] = static_cast<std::uint8_t>(std::lround(clamp01(rgb[c]) * 255));
                    bytes[i + 3] = static_cast<std::uint8_t>(std::lround(clamp01(q[3]) * 255));
                }
        }
        t.setPixels(w_, h_, std::move(bytes));
    }

private:
    static constexpr int kBandRows = 32;

    struct Layer {
        std::function<float(Vec2)> sd;
        Color color;
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    };
    // Rows first … last − 1 of the picture, held in `px`.
    struct Rows {
        int first, last;
        float* px;
        float* at(int x, int y, int w) const { return px + (static_cast<std::size_t>(y - first) * w + x) * 4; }
    };

    void paint(const Layer& l, const Rows& rows) const {
        const int y0 = std::max(l.y0, rows.first), y1 = std::min(l.y1, rows.last);
        for (int y = y0; y < y1; ++y)
            for (int x = l.x0; x < l.x1; ++x) {
                const Vec2 p(x + 0.5f - w_ * 0.5f, h_ * 0.5f - (y + 0.5f));
                const float a = coverage(l.sd(p)) * l.color.a;
                if (a <= 0) continue;
                float* d = rows.at(x, y, w_);
                const float da = d[3] * (1 - a), out = a + da;
                d[0] = (l.color.r * a + d[0] * da) / out;
                d[1] = (l.color.g * a + d[1] * da) / out;
                d[2] = (l.color.b * a + d[2] * da) / out;
                d[3] = out;
            }
    }

    Vec3 neighbourColour(const Rows& rows, int x, int y) const {
        Vec3 sum(0);
        float n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                const float* q = rows.at(nx, ny, w_);
                if (q[3] <= 0) continue;
                sum += Vec3(q[0], q[1], q[2]);
                n += 1;
            }
        return n > 0 ? sum / n : Vec3(1);
    }

    int w_, h_;
    std::vector<Layer> layers_;
};

// The needle's angle for an engine speed, as the dashboard turns it.
float dialAngle(float rpm) { return 175 - rpm / 20; }

}  // namespace

bool PictureLibrary::generate(std::string_view name, Texture& out, Picture& info) {
    const Color white = Color::white();
    info = {};
    if (name == "rounded" || name == "rounded_small") {
        const bool small = name == "rounded_small";
        const int size = small ? 64 : 128;
        const float r = small ? 16 : 40;
        Canvas c(size, size);
        // One texel inside the edge, so that the straight sides are soft as well.
        c.layer([=](Vec2 p) { return sdRoundBox(p, Vec2(size * 0.5f - 1), r); }, white);
        c.into(out);
        info.pixelsPerUnit = 2;
        info.border = Vec4(r + 1);
    } else if (name == "bar") {
        Canvas c(96, 48);
        c.layer([](Vec2 p) { return sdRoundBox(p, Vec2(47, 23), 23); }, white);
        c.into(out);
        info.pixelsPerUnit = 2;
        info.border = Vec4(24);
    } else if (name == "circle") {
        Canvas c(256, 256);
        c.layer([](Vec2 p) { return sdCircle(p, 127); }, white);
        c.into(out);
    } else if (name == "needle") {
        Canvas c(256, 256);
        c.layer([](Vec2 p) { return std::min(sdUnevenCapsule(Vec2(p.y, p.x + 34), 9, 2.5f, 152), sdCircle(p, 16)); }, white);
        c.layer([](Vec2 p) { return sdCircle(p, 6); }, Color(0.25f, 0.25f, 0.25f, 1));
        c.into(out);
    } else if (name == "gauge") {
        Canvas c(512, 512);
        c.layer([](Vec2 p) { return sdCircle(p, 250); }, Color(0.07f, 0.08f, 0.10f, 0.72f));
        c.layer([](Vec2 p) { return std::abs(sdCircle(p, 248)) - 2; }, Color(1, 1, 1, 0.3f));
        c.layer([](Vec2 p) { return sdArc(p, dialAngle(5300), dialAngle(0), 228, 3); }, Color(1, 1, 1, 0.9f));
        c.layer([](Vec2 p) { return sdArc(p, dialAngle(5300), dialAngle(4500), 212, 9); }, Color(0.95f, 0.2f, 0.15f, 0.95f));
        for (int rpm = 0; rpm <= 5000; rpm += 500) {
            const bool major = rpm % 1000 == 0;
            const float angle = dialAngle(static_cast<float>(rpm)), r0 = major ? 188.0f : 204.0f, half = major ? 4.5f : 2.5f;
            const Vec2 a = rotate(Vec2(r0, 0), angle), b = rotate(Vec2(226, 0), angle);
            c.layer([=](Vec2 p) { return sdTick(p, angle, r0, 226, half); }, white, glm::min(a, b) - half, glm::max(a, b) + half);
        }
        c.into(out);
    } else {
        return false;
    }
    info.width = out.width();
    info.height = out.height();
    return true;
}

std::unordered_map<std::string, DrawnPicture> drawOwnPictures() {
    std::unordered_map<std::string, DrawnPicture> out;
    for (const char* name : {"rounded", "rounded_small", "bar", "circle", "needle", "gauge"}) {
        DrawnPicture d{std::make_shared<Texture>(), {}};
        if (PictureLibrary::generate(name, *d.texture, d.info)) out.emplace(name, std::move(d));
    }
    return out;
}

PictureLibrary::PictureLibrary(RenderBackend& backend, std::filesystem::path resourceRoot)
    : backend_(backend), root_(std::move(resourceRoot)) {}

PictureLibrary::~PictureLibrary() {
    for (auto& [name, p] : pictures_)
        if (p) backend_.destroyTexture(p->texture);
}

namespace {

// Whether the texels a sliced picture's middle slice reads (its own and one round them, which
// filtering at its edges reaches) are all opaque white.
bool plainMiddle(const Texture& tex, const Vec4& border) {
    const int w = tex.width(), h = tex.height();
    const int x0 = std::max(0, static_cast<int>(border.x) - 1), x1 = std::min(w, w - static_cast<int>(border.z) + 1);
    const int y0 = std::max(0, static_cast<int>(border.w) - 1), y1 = std::min(h, h - static_cast<int>(border.y) + 1);
    if (x1 <= x0 || y1 <= y0) return false;
    const auto px = tex.pixels();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int k = 0; k < 4; ++k)
                if (px[(static_cast<std::size_t>(y) * w + x) * 4 + k] != 255) return false;
    return true;
}

}  // namespace

const Picture* PictureLibrary::find(std::string_view name) {
    if (auto it = pictures_.find(std::string(name)); it != pictures_.end()) return it->second.get();
    std::unique_ptr<Picture> pic;
    std::shared_ptr<Texture> tex;
    if (!root_.empty()) {
        tex = Texture::loadResource(root_, name);
        if (!tex && name.find('/') == std::string_view::npos) tex = Texture::loadResource(root_, "ui/" + std::string(name));
    }
    Picture info;
    if (tex) {
        info.width = tex->width();
        info.height = tex->height();
    } else if (auto drawn = drawn_.find(std::string(name)); drawn != drawn_.end()) {
        tex = std::move(drawn->second.texture);
        info = drawn->second.info;
        drawn_.erase(drawn);
    } else {
        tex = std::make_shared<Texture>();
        if (!generate(name, *tex, info)) tex.reset();
    }
    if (tex && tex->width() > 0) {
        pic = std::make_unique<Picture>(info);
        pic->texture = backend_.createTexture(tex->width(), tex->height(), TextureFormat::Rgba8, tex->pixels());
        if (pic->sliced()) pic->plainMiddle = plainMiddle(*tex, pic->border);
    } else {
        Log::line("UI picture \"" + std::string(name) + "\" not found");
    }
    return pictures_.emplace(std::string(name), std::move(pic)).first->second.get();
}

}  // namespace mt
