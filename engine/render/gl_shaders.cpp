#include "engine/render/gl_shaders.h"

#include <epoxy/gl.h>
#include "lazy/epoxy.h"

#include <vector>

namespace mt::gl {

namespace {

const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
// Per instance: a draw puts every object of one mesh and one material on the screen at once.
layout(location = 4) in mat4 a_model;         // locations 4 to 7
layout(location = 8) in mat3 a_normalMatrix;  // locations 8 to 10
uniform mat4 u_viewProj;
uniform vec4 u_uvTransform;  // tiling, offset
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 wp = a_model * vec4(a_position, 1.0);
    v_worldPos = wp.xyz;
    v_normal = a_normalMatrix * a_normal;
    v_color = a_color;
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
    gl_Position = u_viewProj * wp;
}
)";

// Fog shared by every 3D program: 0 off, 1 linear, 2 exponential, 3 exponential squared.
#define MT_FOG_GLSL \
    "uniform int u_fogMode;\n" \
    "uniform vec3 u_fogColor;\n" \
    "uniform vec3 u_fogParams;\n" /* density, start, end */ \
    "vec3 applyFog(vec3 rgb, float d) {\n" \
    "    float f = 1.0;\n" \
    "    if (u_fogMode == 1) f = clamp((u_fogParams.z - d) / max(u_fogParams.z - u_fogParams.y, 1e-4), 0.0, 1.0);\n" \
    "    else if (u_fogMode == 2) f = exp(-u_fogParams.x * d);\n" \
    "    else if (u_fogMode == 3) { float k = u_fogParams.x * d; f = exp(-k * k); }\n" \
    "    return mix(u_fogColor, rgb, f);\n" \
    "}\n"

const char* kLitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform vec4 u_color;
uniform vec4 u_tint;  // mixed over the surface's colour by its alpha; 0 but for a tinted body
uniform sampler2D u_texture;
uniform int u_unlit;
uniform vec3 u_cameraPos;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
uniform int u_pointCount;
uniform vec3 u_pointPosition[8];
uniform vec3 u_pointColor[8];
uniform float u_pointRange[8];
uniform int u_shadows;
uniform highp sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;
uniform vec3 u_shadowParams;  // texel size, normal offset, fade start (fraction of the map's half size)
uniform int u_shadowTaps;     // 4, or 1 where every filtered tap is costly
layout(location = 0) out vec4 o_color;
)" MT_FOG_GLSL R"(
// 1 in full sun, 0 in shadow; four filtered taps soften the edge (one on a software renderer).
float sunVisibility(vec3 n) {
    if (u_shadows == 0) return 1.0;
    vec4 p = u_shadowMatrix * vec4(v_worldPos + n * u_shadowParams.y, 1.0);
    vec3 q = p.xyz / p.w;
    vec2 edge = abs(q.xy * 2.0 - 1.0);
    float reach = max(edge.x, edge.y);
    if (reach >= 1.0 || q.z >= 1.0) return 1.0;
    float t = u_shadowParams.x;
    if (u_shadowTaps == 1) return mix(texture(u_shadowMap, q), 1.0, smoothstep(u_shadowParams.z, 1.0, reach));
    float lit = texture(u_shadowMap, vec3(q.xy + vec2(-0.5, -0.5) * t, q.z))
              + texture(u_shadowMap, vec3(q.xy + vec2(0.5, -0.5) * t, q.z))
              + texture(u_shadowMap, vec3(q.xy + vec2(-0.5, 0.5) * t, q.z))
              + texture(u_shadowMap, vec3(q.xy + vec2(0.5, 0.5) * t, q.z));
    // Shadows fade out towards the edge of the shadowed area instead of stopping at a line.
    return mix(lit * 0.25, 1.0, smoothstep(u_shadowParams.z, 1.0, reach));
}

void main() {
    vec4 base = u_color * v_color * texture(u_texture, v_uv);
    vec3 rgb = mix(base.rgb, u_tint.rgb, u_tint.a);
    if (u_unlit == 0) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        // Soft hemispherical ambient: sky from above, ground bounce from below.
        vec3 light = n.y >= 0.0 ? mix(u_ambientEquator, u_ambientSky, n.y)
                                : mix(u_ambientEquator, u_ambientGround, -n.y);
        float sunDot = dot(n, u_sunDirection);
        if (sunDot > 0.0) light += u_sunColor * sunDot * sunVisibility(n);
        for (int i = 0; i < 8; ++i) {
            if (i >= u_pointCount) break;
            vec3 toLight = u_pointPosition[i] - v_worldPos;
            float d = length(toLight);
            float x = d / max(u_pointRange[i], 1e-4);
            // Falls off with distance and reaches zero exactly at the range.
            float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
            float att = window * window / (1.0 + 25.0 * x * x);
            light += u_pointColor[i] * att * max(dot(n, toLight / max(d, 1e-4)), 0.0);
        }
        rgb *= light;
        // Bright sunlit surfaces roll off softly instead of clipping to white: everything below
        // the knee is left as it was.
        const float knee = 0.8;
        vec3 over = max(rgb - knee, 0.0);
        rgb = min(rgb, vec3(knee)) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
    }
    o_color = vec4(applyFog(rgb, length(v_worldPos - u_cameraPos)), base.a);
}
)";

// Depth only, for the sun's shadow map.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in mat4 a_model;
uniform mat4 u_viewProj;
void main() {
    gl_Position = u_viewProj * (a_model * vec4(a_position, 1.0));
}
)";

const char* kDepthFragment = R"(
void main() {
}
)";

const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_ndc = p * 2.0 - 1.0;
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_tint;
uniform vec3 u_skyColor;
uniform vec3 u_horizonColor;
uniform vec3 u_groundColor;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
uniform vec4 u_horizonFog;  // fog colour and how much of it the horizon shows
layout(location = 0) out vec4 o_color;
void main() {
    vec4 nearP = u_invViewProj * vec4(v_ndc, -1.0, 1.0);
    vec4 farP = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
    float y = dir.y;
    vec3 rgb;
    if (y >= 0.0) {
        float t = 1.0 - pow(1.0 - y, 3.0);
        rgb = mix(u_horizonColor, u_skyColor, t);
    } else {
        rgb = mix(u_horizonColor, u_groundColor, smoothstep(0.0, 0.12, -y));
    }
    float s = max(dot(dir, u_sunDirection), 0.0);
    rgb += u_sunColor * (pow(s, 900.0) * 1.5 + pow(s, 24.0) * 0.18);
    rgb *= u_tint * 2.0;
    // The horizon shows the fog's own colour, so fogged ground meets the sky without a seam.
    float h = y < 0.0 ? 1.0 : 1.0 - smoothstep(0.0, 0.22, y);
    o_color = vec4(mix(rgb, u_horizonFog.rgb, u_horizonFog.a * h), 1.0);
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_corner;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_corner;
out vec4 v_color;
out vec3 v_worldPos;
void main() {
    v_corner = a_corner;
    v_color = a_color;
    v_worldPos = a_position;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 v_corner;
in vec4 v_color;
in vec3 v_worldPos;
uniform vec3 u_cameraPos;
layout(location = 0) out vec4 o_color;
)" MT_FOG_GLSL R"(
void main() {
    float r2 = dot(v_corner, v_corner);
    float a = v_color.a * (1.0 - smoothstep(0.15, 1.0, r2));
    if (a < 0.004) discard;
    o_color = vec4(applyFog(v_color.rgb, length(v_worldPos - u_cameraPos)), a);
}
)";

const char* kOverlayVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = v_color * texture(u_texture, v_uv);
}
)";

unsigned compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

const ShaderSource kLitShader{kLitVertex, kLitFragment};
const ShaderSource kSkyShader{kSkyVertex, kSkyFragment};
const ShaderSource kDepthShader{kDepthVertex, kDepthFragment};
const ShaderSource kParticleShader{kParticleVertex, kParticleFragment};
const ShaderSource kOverlayShader{kOverlayVertex, kOverlayFragment};

std::string withHeader(const char* body, ShaderDialect d) {
    std::string s = d == ShaderDialect::Es300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                              : "#version 330 core\n";
    return s + body;
}

unsigned buildProgram(const ShaderSource& src, ShaderDialect d, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, withHeader(src.vertex, d), error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, withHeader(src.fragment, d), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace mt::gl
