// The renderer's shader programs. Sources are written once for desktop OpenGL 3.3 core and
// OpenGL ES 3.0: only the version header differs.
#pragma once

#include <string>

namespace mt::gl {

enum class ShaderDialect { Desktop330, Es300 };

struct ShaderSource {
    const char* vertex;
    const char* fragment;
};

extern const ShaderSource kLitShader;       // lit and unlit vertex-colour meshes, fog
extern const ShaderSource kSkyShader;       // full-screen gradient sky
extern const ShaderSource kDepthShader;     // depth only: the sun's shadow map
extern const ShaderSource kParticleShader;  // camera-facing soft discs
extern const ShaderSource kOverlayShader;   // 2D quads in screen pixels

std::string withHeader(const char* body, ShaderDialect d);

// Compiles and links a program; 0 with the compiler's message in `error` on failure.
unsigned buildProgram(const ShaderSource& s, ShaderDialect d, std::string* error);

}  // namespace mt::gl
