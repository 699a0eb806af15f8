/*
 * Keeps RGBA pictures in memory, reads them from encoded files and writes PNGs. A load by name
 * passes from loadResource() through fromFile() and fromMemory() to setPixels(), and a failure
 * travels back as null with a reason. The id stays fixed for a texture's life, while the version
 * rises with each pixel change. The pixel buffer holds width × height × 4 bytes or, once released,
 * nothing while the size remains, which is why pixel access checks for both.
 */
#include "engine/render/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <fstream>
#include <iterator>

#include "engine/scene/content_files.h"

namespace mt {

namespace {
std::uint64_t nextTextureId() {
    // Atomic because textures may be created on several threads at once, and two must not get the
    // same id.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
// Adding a half rounds to the nearest step: 0.5 becomes 128, and 1 becomes 255.5, cut to 255.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Texture::Texture() : id_(nextTextureId()) {}

Texture::Texture(int width, int height, Color fill) : Texture() {
    // Negative sizes count as 0 and give an empty picture.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = toByte(fill.r);
        pixels_[i + 1] = toByte(fill.g);
        pixels_[i + 2] = toByte(fill.b);
        pixels_[i + 3] = toByte(fill.a);
    }
}

std::shared_ptr<Texture> Texture::fromMemory(std::span<const std::uint8_t> bytes, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, so the byte count below does not
    // depend on n.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode picture";
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    // The pixels are copied here, so stb's buffer can be freed right after.
    t->setPixels(w, h, {data, static_cast<std::size_t>(w) * h * 4});
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Texture> Texture::fromFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto t = fromMemory(bytes, &why);
    if (!t && error) *error = path.string() + ": " + why;
    return t;
}

std::shared_ptr<Texture> Texture::loadResource(const std::filesystem::path& resourceRoot, std::string_view name,
                                               std::string* error) {
    const auto safe = ContentFiles::safePath(resourceRoot, name, error);
    if (!safe) return nullptr;
    const std::filesystem::path rel(name);
    std::filesystem::path p = *safe;
    // The ending is appended, not swapped: "icon.v2" is also looked for as "icon.v2.png". A name
    // without an extension prefers the PNG even if a file of the bare name exists. If there is no
    // PNG either, the path stays as asked and the error names it.
    if (!rel.has_extension() || !std::filesystem::exists(p)) {
        std::filesystem::path png = p;
        png += ".png";
        if (std::filesystem::exists(png)) p = png;
    }
    return fromFile(p, error);
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return Color::clear();
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
    ++version_;
}

void Texture::setPixels(int width, int height, std::span<const std::uint8_t> rgba) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    // Too few bytes leave the rest zero, and surplus ones are ignored.
    std::copy_n(rgba.begin(), std::min(rgba.size(), pixels_.size()), pixels_.begin());
    ++version_;
}

std::unordered_map<std::string, std::shared_ptr<Texture>> loadTextureFolder(const std::filesystem::path& resourceRoot,
                                                                           std::string_view folder) {
    std::unordered_map<std::string, std::shared_ptr<Texture>> out;
    if (!ContentFiles::isSafeName(folder)) return out;
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty loop, not an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(resourceRoot / folder, ec)) {
        const std::filesystem::path& f = e.path();
        if (!e.is_regular_file(ec) || f.extension() != ".png") continue;
        // The stem drops ".png", which loadResource() adds again, so the keys match the names used
        // to ask for single pictures.
        names.push_back(std::string(folder) + "/" + f.stem().string());
    }
    for (const std::string& name : names)
        if (auto t = Texture::loadResource(resourceRoot, name)) {
            t->setDrawnOnly(true);  // as the resource loader's: for the scenes to draw
            out.emplace(name, std::move(t));
        }
    return out;
}

// Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
// The version is left alone, so a renderer's copy does not look outdated.
void Texture::releasePixels() { std::vector<std::uint8_t>().swap(pixels_); }

void Texture::setPixels(int width, int height, std::vector<std::uint8_t>&& rgba) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_ = std::move(rgba);
    // Makes the buffer fit the size whatever length was handed over, as pixel access indexes by
    // width and height alone.
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4, 0);
    ++version_;
}

Registry::ResourceLoader textureLoader(std::filesystem::path resourceRoot) {
    // The scenes' pictures are drawn, never read back: the renderer's copy is the one kept.
    return [root = std::move(resourceRoot)](const std::string& name) -> std::shared_ptr<void> {
        auto t = Texture::loadResource(root, name);
        if (t) t->setDrawnOnly(true);
        return t;
    };
}

bool writePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return false;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // Drops every fourth byte, the alpha: the third pixel moves from offset 8 to offset 6.
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    // Encoded in memory and written by us: stb's own file writer does not say when a write fails.
    std::vector<std::uint8_t> png;
    // stb may deliver the PNG in several pieces, so each is added at the end. The lambda captures
    // nothing, as it must convert to a plain function pointer; the vector comes in through the
    // context.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Closing writes out what is still buffered, so a full disk may show only here. fclose stands
    // first in the condition so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace mt
