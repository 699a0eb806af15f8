/*
 * Turns quads into one vertex list plus commands, each a run of consecutive vertices with the same
 * texture and scissor. The scissor is only stored when set and takes effect at the next quad.
 */
#include "engine/render/batch_2d.h"

namespace mt {

void Batch2D::begin(int width, int height) {
    width_ = width;
    height_ = height;
    scissor_.reset();
    vertices_.clear();
    commands_.clear();
}

void Batch2D::setScissor(std::optional<Rect2D> clip) { scissor_ = clip; }

Batch2D::Command& Batch2D::target(TextureHandle texture) {
    // Only the last command can be extended, which keeps the drawing order: textures A, B, A make
    // three commands.
    if (commands_.empty() || commands_.back().texture != texture || commands_.back().scissor != scissor_) {
        Command c;
        c.texture = texture;
        c.scissor = scissor_;
        c.first = static_cast<int>(vertices_.size());
        commands_.push_back(c);
    }
    return commands_.back();
}

void Batch2D::quad(const Rect2D& r, const Color& c, TextureHandle texture, const Rect2D& uv) {
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
    const Color colors[4] = {c, c, c, c};
    quad(corners, uvs, colors, texture);
}

void Batch2D::quad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color (&colors)[4], TextureHandle texture) {
    // Must come before the vertices are added, as a new command starts at the current count: 12
    // after two quads.
    Command& cmd = target(texture);
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back({corners[i], uvs[i], colors[i]});
    cmd.count += 6;
}

}  // namespace mt
