// The world's renderer: a service that draws every frame at the rendering moment, through a
// headless backend (draws nothing) or the OpenGL one. After the cameras it runs the overlays
// (the UI's canvases) into a 2D batch drawn over the 3D picture.
#pragma once

#include <filesystem>
#include <deque>
#include <functional>
#include <memory>

#include "engine/core/service.h"
#include "engine/render/batch_2d.h"
#include "engine/render/render_backend.h"

namespace mt {

class World;

class Renderer : public Service {
public:
    using Overlay = std::function<void(World&, Batch2D&)>;

    // Headless when no backend is given.
    explicit Renderer(std::unique_ptr<RenderBackend> backend = nullptr);
    // Adds the renderer (and the render settings) to a world.
    static Renderer& install(World& w, std::unique_ptr<RenderBackend> backend = nullptr);
    // The world's renderer, or null.
    static Renderer* of(const World& w);

    void render(World& w) override;

    bool headless() const { return backend_->headless(); }
    RenderBackend& backend() { return *backend_; }
    int width() const { return backend_->width(); }
    int height() const { return backend_->height(); }
    const FrameStats& stats() const { return backend_->stats(); }

    // Writes the last frame drawn as a PNG. False without a picture (headless) or when the file
    // cannot be written.
    bool screenshot(const std::filesystem::path& path);
    // A window drawn into directly keeps no frame to read unless asked: every frame (a run that
    // ends with a screenshot), or the next one drawn.
    void keepFrames(bool on) { backend_->keepFrames(on); }
    void keepNextFrame() { backend_->keepNextFrame(); }

    // Overlays run in the order added, each frame, after the 3D pass; not at all when headless.
    int addOverlay(Overlay o);
    void removeOverlay(int id);

    void setFullscreen(bool on) { backend_->setFullscreen(on); }
    bool fullscreen() const { return backend_->fullscreen(); }
    void toggleFullscreen() { setFullscreen(!fullscreen()); }

private:
    std::unique_ptr<RenderBackend> backend_;
    struct OverlayEntry {
        int id;
        Overlay fn;
        bool removed;
    };
    std::deque<OverlayEntry> overlays_;
    bool running_ = false;
    int nextOverlay_ = 1;
    Batch2D batch_;
};

}  // namespace mt
