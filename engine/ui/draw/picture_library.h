// The pictures images show, by name: PNG files among the resources ("ui/arrow" is
// content/resources/ui/arrow.png; a bare name is also looked for under ui/), else one of the
// pictures our own code draws, white with anti-aliased edges so that an image's colour tints them:
//
//   "rounded"        rectangle with 20-unit corners     "rounded_small"  the same with 8-unit corners
//   "circle"         disc filling its rectangle         "bar"            capsule for bars and gauges
//   "needle"         dial needle pointing right from the centre of a square, with a hub
//   "gauge"          tachometer dial: translucent face, ring and ticks from 0 (left) clockwise over
//                    the top to 5300 (bottom) in steps of 500, red from 4500 (needle z = 175 − rpm / 20)
//
// The rounded pictures and the bar keep their corners at any size (they are drawn nine-sliced).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/math.h"
#include "engine/render/batch_2d.h"

namespace mt {

class RenderBackend;
class Texture;

struct Picture {
    TextureHandle texture = 0;
    int width = 0, height = 0;  // texels
    // Texels per canvas unit: the corners of a sliced picture keep this size on the canvas.
    float pixelsPerUnit = 1;
    // The part kept unstretched when sliced, in texels: left, bottom, right, top.
    Vec4 border{0};
    bool sliced() const { return border != Vec4(0); }
    // The middle slice, and a texel round it, is opaque white: it is drawn as plain colour, without
    // reading the texture, which costs a software renderer most of an overlay's time.
    bool plainMiddle = false;
};

// One of our own pictures drawn ahead of its first use.
struct DrawnPicture {
    std::shared_ptr<Texture> texture;
    Picture info;
};

// Every one of our own pictures, drawn (the gauge alone takes about 9 ms, most of a HUD's first
// frame). Safe on any thread, so they can be drawn while the window opens and handed to a
// library with `adopt`.
std::unordered_map<std::string, DrawnPicture> drawOwnPictures();

class PictureLibrary {
public:
    PictureLibrary(RenderBackend& backend, std::filesystem::path resourceRoot);
    ~PictureLibrary();
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    // Null for a name that is neither a resource nor one of ours (logged once).
    const Picture* find(std::string_view name);

    // One of our own pictures, drawn into `out` (RGBA); false for other names.
    static bool generate(std::string_view name, Texture& out, Picture& info);
    // Our own pictures drawn elsewhere (drawOwnPictures): `find` takes them instead of drawing its own.
    void adopt(std::unordered_map<std::string, DrawnPicture> drawn) { drawn_ = std::move(drawn); }

private:
    RenderBackend& backend_;
    std::filesystem::path root_;
    std::unordered_map<std::string, std::unique_ptr<Picture>> pictures_;
    std::unordered_map<std::string, DrawnPicture> drawn_;
};

}  // namespace mt
