// What a renderer draws with: nothing at all (headless runs) or OpenGL in a window.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/batch_2d.h"
#include "engine/render/window.h"

namespace mt {

class World;

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int triangles = 0;
    int shadowTriangles = 0;  // drawn into the sun's shadow map (none when the last map stands)
    int particles = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual bool headless() const = 0;
    // Draws every enabled camera of the world in depth order, then the 2D batch over them, and
    // shows the frame.
    virtual void drawFrame(World& w, const Batch2D& overlay) = 0;
    // The last frame drawn, RGBA with the top row first. False when there is none to read.
    virtual bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
    // A renderer that draws straight into the window keeps a copy of a frame for readPixels only
    // when asked: of every frame from now on, or of the next one drawn.
    virtual void keepFrames(bool) {}
    virtual void keepNextFrame() {}
    // The drawing surface in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Textures for the 2D batch. `pixels` holds width × height pixels of the format, top row first.
    virtual TextureHandle createTexture(int width, int height, TextureFormat format, std::span<const std::uint8_t> pixels) = 0;
    // Replaces a rectangle of an existing texture (glyphs added to an atlas).
    virtual void updateTexture(TextureHandle t, int x, int y, int width, int height, std::span<const std::uint8_t> pixels) = 0;
    virtual void destroyTexture(TextureHandle t) = 0;

    virtual void setFullscreen(bool) {}
    virtual bool fullscreen() const { return false; }
    // The window, for the input module; null without one.
    virtual Window* window() { return nullptr; }

    const FrameStats& stats() const { return stats_; }

protected:
    FrameStats stats_;
};

// Draws nothing; reports the nominal screen size that headless layout uses.
std::unique_ptr<RenderBackend> makeHeadlessBackend(int width = 1280, int height = 720);
// OpenGL 3.3 core in an SDL window; null (with the reason in `error`) when no context can be had.
std::unique_ptr<RenderBackend> makeGlBackend(const WindowOptions& options, std::string* error = nullptr);

}  // namespace mt
