// Flat quads in screen pixels (origin top left, y down), drawn after the 3D pass: the UI's canvases
// draw through this. Quads keep their order; each may use a texture made by the renderer, and a
// scissor rectangle clips everything added while it is set.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/math.h"

namespace mt {

// A texture made by the renderer for 2D drawing; 0 draws plain colour.
using TextureHandle = std::uint32_t;

enum class TextureFormat {
    Rgba8,   // 4 bytes a pixel
    Alpha8,  // 1 byte a pixel, used as coverage (glyph atlases): white with that alpha
};

struct Rect2D {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect2D&) const = default;
};

struct Vertex2D {
    Vec2 position;
    Vec2 uv;
    Color color;
};

class Batch2D {
public:
    struct Command {
        TextureHandle texture = 0;
        std::optional<Rect2D> scissor;
        int first = 0;  // first vertex; six vertices a quad
        int count = 0;
    };

    // Starts an empty batch for a screen of the given size in pixels.
    void begin(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    void setScissor(std::optional<Rect2D> clip);
    const std::optional<Rect2D>& scissor() const { return scissor_; }

    // An axis-aligned quad; `uv` is the part of the texture it shows (0 … 1, v down).
    void quad(const Rect2D& r, const Color& c, TextureHandle texture = 0, const Rect2D& uv = {0, 0, 1, 1});
    // Any four corners in order around the quad (a rotated needle, a skewed bar), each with its own
    // texture coordinate and colour.
    void quad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color (&colors)[4], TextureHandle texture = 0);

    const std::vector<Vertex2D>& vertices() const { return vertices_; }
    const std::vector<Command>& commands() const { return commands_; }
    int quadCount() const { return static_cast<int>(vertices_.size() / 6); }

private:
    Command& target(TextureHandle texture);

    int width_ = 0, height_ = 0;
    std::optional<Rect2D> scissor_;
    std::vector<Vertex2D> vertices_;
    std::vector<Command> commands_;
};

}  // namespace mt
