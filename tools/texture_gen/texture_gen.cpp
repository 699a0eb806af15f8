// Writes the ground pictures that let a player read speed and surface: asphalt with lane markings
// and wear, grass, sand with ripples, planks, water. Every picture tiles seamlessly (the noise is
// periodic over the picture) and carries its own colours; the renderer mipmaps them.
//
//   texture_gen <resources folder>     writes <folder>/textures/*.png
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/texture.h"

using namespace mt;

namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float lattice(int x, int y, int period, std::uint32_t seed) {
    const auto wrap = [period](int v) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
    return static_cast<float>(hash(wrap(x), wrap(y), seed) & 0xffffu) / 65535.0f;
}

// Smooth value noise with `period` cells across the picture, so it wraps at the edges; 0 … 1.
float noise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
    const float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of noise from `period` cells up, normalised to 0 … 1.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += noise(u, v, period << i, seed + static_cast<std::uint32_t>(i)) * amp;
        total += amp;
        amp *= 0.5f;
    }
    return sum / total;
}

Color mix(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

Color scale(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }

float band(float x, float lo, float hi, float soft) {
    return std::clamp((x - lo) / soft + 0.5f, 0.0f, 1.0f) * std::clamp((hi - x) / soft + 0.5f, 0.0f, 1.0f);
}

void write(const std::filesystem::path& file, int size, const std::function<Color(float, float)>& shade) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Color c = shade((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                                  (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = 255;
        }
    if (!writePng(file, size, size, rgba)) std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
    std::printf("%s\n", file.string().c_str());
}

// One square of road, as wide as the road: u runs across (edge lines near both sides, a dashed
// centre line), v along it (one dash per picture), with grain, patches and darker tyre tracks.
Color asphalt(float u, float v) {
    const float grain = fbm(u, v, 64, 3, 11);
    const float patches = fbm(u, v, 4, 3, 23);
    Color c = scale({0.3f, 0.3f, 0.32f}, 0.78f + 0.36f * grain);
    c = mix(c, {0.22f, 0.22f, 0.24f}, std::max(0.0f, patches - 0.55f) * 2.2f);
    // Worn, darker strips where the wheels run in each lane.
    for (float lane : {0.27f, 0.73f}) c = scale(c, 1.0f - 0.12f * band(u, lane - 0.06f, lane + 0.06f, 0.06f));
    // Tar-sealed cracks.
    const float crack = std::abs(noise(u * 0.8f + 0.13f, v, 6, 41) - 0.5f);
    const float cracked = std::clamp((fbm(u, v, 4, 2, 43) - 0.55f) * 6.0f, 0.0f, 1.0f);
    c = mix(c, {0.16f, 0.16f, 0.17f}, (1.0f - std::clamp(crack / 0.006f, 0.0f, 1.0f)) * 0.45f * cracked);
    const Color paint{0.92f, 0.92f, 0.88f};
    const float wear = 0.75f + 0.25f * fbm(u, v, 16, 2, 57);
    float line = band(u, 0.035f, 0.052f, 0.004f) + band(u, 0.948f, 0.965f, 0.004f);
    line += band(u, 0.492f, 0.508f, 0.004f) * band(v, 0.1f, 0.6f, 0.01f);
    return mix(c, scale(paint, wear), std::min(line, 1.0f) * wear);
}

Color grass(float u, float v) {
    const float large = fbm(u, v, 4, 3, 101);
    const float blades = noise(u, v * 0.25f, 128, 107);
    Color c = mix({0.26f, 0.46f, 0.18f}, {0.42f, 0.58f, 0.22f}, large);
    c = scale(c, 0.82f + 0.3f * blades);
    const float dry = std::max(0.0f, fbm(u, v, 8, 2, 113) - 0.62f) * 2.5f;
    return mix(c, {0.55f, 0.55f, 0.3f}, dry);
}

Color sand(float u, float v) {
    const float warp = fbm(u, v, 4, 2, 201);
    const float ripple = 0.5f + 0.5f * std::sin((v * 12 + warp * 1.8f) * 2 * 3.14159265f);
    const float grain = noise(u, v, 128, 207);
    Color c = mix({0.7f, 0.57f, 0.37f}, {0.8f, 0.68f, 0.46f}, fbm(u, v, 8, 3, 211));
    return scale(c, (0.86f + 0.12f * ripple) * (0.92f + 0.12f * grain));
}

// Planks running across the picture's v, each with its own tone, grain and dark gaps.
Color wood(float u, float v) {
    const int planks = 8;
    const float p = v * planks;
    const int index = static_cast<int>(std::floor(p));
    const float within = p - static_cast<float>(index);
    const float tone = lattice(index, 0, planks, 301);
    const float grain = noise(u * 0.5f, v * 4, 32, 303 + static_cast<std::uint32_t>(index));
    Color c = mix({0.45f, 0.3f, 0.17f}, {0.62f, 0.44f, 0.26f}, tone);
    c = scale(c, 0.85f + 0.25f * grain);
    const float gap = std::min(within, 1 - within);
    return scale(c, gap < 0.05f ? 0.45f : 1.0f);
}

Color water(float u, float v) {
    const float a = fbm(u, v, 4, 4, 401), b = fbm(u + 0.37f, v * 1.3f, 8, 3, 409);
    Color c = mix({0.1f, 0.3f, 0.5f}, {0.18f, 0.45f, 0.66f}, a);
    const float crest = std::max(0.0f, b - 0.64f) * 4.0f;
    return mix(c, {0.7f, 0.85f, 0.95f}, crest * 0.6f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: texture_gen <resources folder>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "textures";
    std::filesystem::create_directories(dir);
    write(dir / "asphalt.png", 512, asphalt);
    write(dir / "grass.png", 256, grass);
    write(dir / "sand.png", 256, sand);
    write(dir / "wood.png", 256, wood);
    write(dir / "water.png", 256, water);
    return 0;
}
