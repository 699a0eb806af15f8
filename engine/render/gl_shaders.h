// The renderer's shader programs. Sources are written once for desktop OpenGL 3.3 core and
// OpenGL ES 3.0: only the version header differs.
#pragma once

#include <string>
#include <vector>

namespace mt::gl {

enum class ShaderDialect { Desktop330, Es300 };

struct ShaderSource {
    const char* vertex;
    const char* fragment;
};

extern const ShaderSource kLitShader;       // lit and unlit vertex-colour meshes, fog
extern const ShaderSource kSkyShader;       // full-screen gradient sky
extern const ShaderSource kSunShader;       // the sun's disc and glow, added over the sky
extern const ShaderSource kDepthShader;     // depth only: the sun's shadow map
extern const ShaderSource kParticleShader;  // camera-facing soft discs
extern const ShaderSource kOverlayShader;   // 2D quads in screen pixels
extern const ShaderSource kOverlayPlainShader;  // the same in plain colour, without a texture

// The version header, then `defines` (lines of "#define NAME VALUE"), then the body.
std::string withHeader(const char* body, ShaderDialect d, const std::string& defines = {});

// Compiles and links a program; 0 with the compiler's message in `error` on failure.
unsigned buildProgram(const ShaderSource& s, ShaderDialect d, std::string* error);
unsigned buildProgram(const ShaderSource& s, ShaderDialect d, const std::string& defines, std::string* error);

// The state a lit program is compiled for. A software renderer runs every branch of a shader for
// every pixel, uniform or not, so each state in use gets a program of its own with only its work.
struct LitVariant {
    bool textured = true;   // samples the material's picture (else the colours alone)
    bool unlit = false;     // vertex colour only: no light, shadow or roll-off
    int shadowTaps = 0;     // the sun's shadow map: 0 none, 1 or 4 filtered taps
    int fogMode = 0;        // 0 none, else FogMode's value
    bool pointLights = false;
    bool twoSided = false;  // drawn without culling (blended): a back face turns its normal round
    bool operator==(const LitVariant&) const = default;
};
constexpr int kLitVariantCount = 2 * 2 * 3 * 4 * 2 * 2;
// 0 … kLitVariantCount − 1; states that compile to the same program (an unlit one's shadows) share it.
int litVariantIndex(const LitVariant& v);
std::string litDefines(const LitVariant& v);
// The variants the game's scenes draw with, for a warm-up to compile ahead of the first frame.
std::vector<LitVariant> commonLitVariants(bool software);
// Every state the lit program can be compiled for.
std::vector<LitVariant> everyLitVariant();

}  // namespace mt::gl
