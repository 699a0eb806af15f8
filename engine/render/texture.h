// A picture in memory (RGBA, 8 bits per channel, first row at the top) that materials and the
// 2D batch can draw. Loaded from PNG (or any format stb_image reads).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace mt {

class Texture {
public:
    static constexpr const char* kResourceType = "Texture";

    Texture();
    Texture(int width, int height, Color fill = Color::white());

    // Null (with the reason in `error` when given) when the file cannot be read or decoded.
    static std::shared_ptr<Texture> fromFile(const std::filesystem::path& path, std::string* error = nullptr);
    static std::shared_ptr<Texture> fromMemory(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // A picture by resource name below `resourceRoot` ("ui/icon" finds "ui/icon.png"). Names that
    // are absolute or climb out of the folder are refused.
    static std::shared_ptr<Texture> loadResource(const std::filesystem::path& resourceRoot, std::string_view name,
                                                 std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    // Replaces the whole picture; `rgba` holds width × height × 4 bytes.
    void setPixels(int width, int height, std::span<const std::uint8_t> rgba);
    // The same, taking over the bytes (padded with zeros or cut to width × height × 4).
    void setPixels(int width, int height, std::vector<std::uint8_t>&& rgba);

    // Identity and change counter, so GPU copies know when to refresh.
    std::uint64_t id() const { return id_; }
    unsigned version() const { return version_; }

    // A picture that is only drawn (a scene's ground picture, say) lets go of its pixels once the
    // renderer holds its own copy. Such a picture keeps its size and identity; reads of it give
    // clear and single-pixel writes are ignored, until setPixels gives it a whole picture again.
    void setDrawnOnly(bool drawnOnly) { drawnOnly_ = drawnOnly; }
    bool drawnOnly() const { return drawnOnly_; }
    bool hasPixels() const { return !pixels_.empty(); }
    void releasePixels();

private:
    int width_ = 0, height_ = 0;
    bool drawnOnly_ = false;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t id_;
    unsigned version_ = 0;
};

// Every picture of one folder below `resourceRoot`, by resource name: "textures" reads
// textures/sand.png as "textures/sand", as Texture::loadResource would. A file that cannot be read
// is left out (asking for it later says why); a missing folder gives none. Safe on any thread, so
// pictures can be decoded while the window opens.
std::unordered_map<std::string, std::shared_ptr<Texture>> loadTextureFolder(const std::filesystem::path& resourceRoot,
                                                                           std::string_view folder);

// The loader of "Texture" resources for a resource store: Texture::loadResource below the root.
Registry::ResourceLoader textureLoader(std::filesystem::path resourceRoot);

// Writes RGBA pixels (first row at the top) as an opaque PNG. False when the file cannot be written.
bool writePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace mt
