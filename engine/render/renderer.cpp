/*
 * Draws a world's frame in two stages: the overlays fill a 2D batch sized to the backend, then the
 * backend gets the world and that batch together. A headless backend ends the frame before either
 * stage. Overlays are known by the id handed out when they were added, and a removal is first a
 * mark on the entry, then an erase once no overlay is running.
 */
#include "engine/render/renderer.h"

#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"

namespace mt {

namespace {

class HeadlessBackend : public RenderBackend {
public:
    HeadlessBackend(int w, int h) : width_(w), height_(h) {}
    bool headless() const override { return true; }
    void drawFrame(World&, const Batch2D&) override {}
    bool readPixels(std::vector<std::uint8_t>&, int&, int&) override { return false; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    // Handles count up from 1, so each texture gets its own although nothing is stored.
    TextureHandle createTexture(int, int, TextureFormat, std::span<const std::uint8_t>) override { return next_++; }
    void updateTexture(TextureHandle, int, int, int, int, std::span<const std::uint8_t>) override {}
    void destroyTexture(TextureHandle) override {}

private:
    int width_, height_;
    TextureHandle next_ = 1;
};

}  // namespace

std::unique_ptr<RenderBackend> makeHeadlessBackend(int width, int height) {
    return std::make_unique<HeadlessBackend>(width, height);
}

// Replacing a null backend here keeps backend_ set, which the forwarding methods rely on, as they
// never check it.
Renderer::Renderer(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : makeHeadlessBackend()) {}

Renderer& Renderer::install(World& w, std::unique_ptr<RenderBackend> backend) {
    RenderSettings::of(w);
    return w.addService<Renderer>(std::move(backend));
}

Renderer* Renderer::of(const World& w) { return w.service<Renderer>(); }

void Renderer::render(World& w) {
    if (backend_->headless()) return;
    batch_.begin(backend_->width(), backend_->height());
    // An overlay may add another or remove one while it runs: the deque keeps the running one in
    // place, and removals wait until all have run.
    running_ = true;
    // The size is read again each turn, so an overlay added by a running one already runs in this
    // frame.
    for (std::size_t i = 0; i < overlays_.size(); ++i)
        if (!overlays_[i].removed) overlays_[i].fn(w, batch_);
    running_ = false;
    std::erase_if(overlays_, [](const OverlayEntry& e) { return e.removed; });
    batch_.setScissor(std::nullopt);
    backend_->drawFrame(w, batch_);
}

bool Renderer::screenshot(const std::filesystem::path& path) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!backend_->readPixels(rgba, w, h)) return false;
    return writePng(path, w, h, rgba);
}

int Renderer::addOverlay(Overlay o) {
    overlays_.push_back({nextOverlay_, std::move(o), false});
    return nextOverlay_++;
}

// While overlays run this only marks the entry, since erasing could destroy the function being
// executed. An unknown id changes nothing.
void Renderer::removeOverlay(int id) {
    for (auto& e : overlays_)
        if (e.id == id) e.removed = true;
    if (!running_) std::erase_if(overlays_, [](const OverlayEntry& e) { return e.removed; });
}

}  // namespace mt
