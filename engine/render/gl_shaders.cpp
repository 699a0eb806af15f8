/*
 * Holds the GLSL text for the meshes, shadow depth, sky, sun, particles and overlay, and turns a
 * vertex and fragment pair into a linked GL program. buildProgram puts the version line and any
 * defines before each body, compiles both stages and links them, giving 0 and an optional message
 * on failure. The lit pair is one text that becomes many programs: litDefines writes a variant's
 * settings as macros, and litVariantIndex packs the same settings into one number. Nothing built
 * is kept here, so the caller owns each program, and building needs a current GL context.
 */
#include "engine/render/gl_shaders.h"

#include <epoxy/gl.h>
#include "lazy/epoxy.h"

#include <string>
#include <vector>

namespace mt::gl {

namespace {

// u_shadowMatrix has to end in the 0 to 1 range of a texture, not in clip space, because the
// fragment stage samples with the result directly. Taking its mat3 drops the translation, so the
// normal offset is turned and scaled as a direction. The uv transform scales before it shifts: uv
// (0.5, 0.5) with (2, 2, 0.25, 0) gives (1.25, 1.0).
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
#if MT_SHADOW_TAPS > 0 && !MT_UNLIT
// The sun's box is orthographic, so a point's place in the shadow map is linear in the point and
// is found at the vertices, moved along the normal against acne. Drawn with back faces culled, a
// pixel is always on a front face and takes the sum; a two-sided draw keeps the offset apart for
// a back face to turn round.
uniform mat4 u_shadowMatrix;
uniform vec3 u_shadowParams;  // texel size, normal offset, fade start (fraction of the map's half size)
out vec3 v_shadowCoord;
#if MT_TWO_SIDED
out vec3 v_shadowOffset;
#endif
#endif
void main() {
    vec4 wp = a_model * vec4(a_position, 1.0);
    v_worldPos = wp.xyz;
    v_normal = a_normalMatrix * a_normal;
    v_color = a_color;
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
#if MT_SHADOW_TAPS > 0 && !MT_UNLIT
    vec3 offset = mat3(u_shadowMatrix) * (normalize(v_normal) * u_shadowParams.y);
#if MT_TWO_SIDED
    v_shadowCoord = (u_shadowMatrix * wp).xyz;
    v_shadowOffset = offset;
#else
    v_shadowCoord = (u_shadowMatrix * wp).xyz + offset;
#endif
#endif
    gl_Position = u_viewProj * wp;
}
)";

// Fog shared by every 3D program: 0 off, 1 linear, 2 exponential, 3 exponential squared. The
// lit program is compiled with its mode fixed (MT_FOG); the particles choose it at run time.
#define MT_FOG_GLSL \
    "uniform vec3 u_fogColor;\n" \
    "uniform vec3 u_fogParams;\n" /* density, start, end */ \
    "vec3 applyFogMode(int mode, vec3 rgb, float d) {\n" \
    "    float f = 1.0;\n" \
    "    if (mode == 1) f = clamp((u_fogParams.z - d) / max(u_fogParams.z - u_fogParams.y, 1e-4), 0.0, 1.0);\n" \
    "    else if (mode == 2) f = exp(-u_fogParams.x * d);\n" \
    "    else if (mode == 3) { float k = u_fogParams.x * d; f = exp(-k * k); }\n" \
    "    return mix(u_fogColor, rgb, f);\n" \
    "}\n"

// Compiled once per state in use (see LitVariant): MT_TEXTURED, MT_UNLIT, MT_SHADOW_TAPS (0, 1
// or 4), MT_FOG (the fog mode), MT_POINT_LIGHTS and MT_TWO_SIDED are fixed in each program, so a software
// renderer, which runs every branch of a shader for every pixel, does only the work in use.
const char* kLitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform vec4 u_color;
uniform vec4 u_tint;  // mixed over the surface's colour by its alpha; 0 but for a tinted body
uniform sampler2D u_texture;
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
uniform highp sampler2DShadow u_shadowMap;
uniform vec3 u_shadowParams;  // texel size, normal offset, fade start (fraction of the map's half size)
layout(location = 0) out vec4 o_color;
)" MT_FOG_GLSL R"(
#if MT_SHADOW_TAPS > 0
in vec3 v_shadowCoord;
#if MT_TWO_SIDED
in vec3 v_shadowOffset;
#endif
// 1 in full sun, 0 in shadow; four filtered taps soften the edge (one on a software renderer).
float sunVisibility() {
#if MT_TWO_SIDED
    vec3 q = gl_FrontFacing ? v_shadowCoord + v_shadowOffset : v_shadowCoord - v_shadowOffset;
#else
    vec3 q = v_shadowCoord;
#endif
    vec2 edge = abs(q.xy * 2.0 - 1.0);
    float reach = max(edge.x, edge.y);
    if (reach >= 1.0 || q.z >= 1.0) return 1.0;
#if MT_SHADOW_TAPS == 1
    float lit = texture(u_shadowMap, q);
#else
    float t = u_shadowParams.x;
    float lit = 0.25 * (texture(u_shadowMap, vec3(q.xy + vec2(-0.5, -0.5) * t, q.z))
                      + texture(u_shadowMap, vec3(q.xy + vec2(0.5, -0.5) * t, q.z))
                      + texture(u_shadowMap, vec3(q.xy + vec2(-0.5, 0.5) * t, q.z))
                      + texture(u_shadowMap, vec3(q.xy + vec2(0.5, 0.5) * t, q.z)));
#endif
    // Shadows fade out towards the edge of the shadowed area instead of stopping at a line.
    return mix(lit, 1.0, smoothstep(u_shadowParams.z, 1.0, reach));
}
#endif

void main() {
#if MT_TEXTURED
    vec4 base = u_color * v_color * texture(u_texture, v_uv);
#else
    vec4 base = u_color * v_color;
#endif
    vec3 rgb = mix(base.rgb, u_tint.rgb, u_tint.a);
#if !MT_UNLIT
    vec3 n = normalize(v_normal);
#if MT_TWO_SIDED
    if (!gl_FrontFacing) n = -n;
#endif
    // Soft hemispherical ambient: sky from above, ground bounce from below.
    vec3 light = n.y >= 0.0 ? mix(u_ambientEquator, u_ambientSky, n.y)
                            : mix(u_ambientEquator, u_ambientGround, -n.y);
    float sunDot = dot(n, u_sunDirection);
#if MT_SHADOW_TAPS > 0
    if (sunDot > 0.0) light += u_sunColor * sunDot * sunVisibility();
#else
    light += u_sunColor * max(sunDot, 0.0);
#endif
#if MT_POINT_LIGHTS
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
#endif
    rgb *= light;
    // Bright sunlit surfaces roll off softly instead of clipping to white: everything below
    // the knee is left as it was.
    const float knee = 0.8;
    vec3 over = max(rgb - knee, 0.0);
    rgb = min(rgb, vec3(knee)) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
#endif
#if MT_FOG > 0
    rgb = applyFogMode(MT_FOG, rgb, length(v_worldPos - u_cameraPos));
#endif
    o_color = vec4(rgb, base.a);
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

// Depth comes from gl_Position without any help from this stage. The empty main is here because
// buildProgram compiles and links a fragment shader for every pair.
const char* kDepthFragment = R"(
void main() {
}
)";

// The sky: a triangle over the whole view, drawn after the opaque meshes on the far plane, so
// only the pixels nothing covers are shaded. The view ray runs linearly across the screen, so it
// is found at the corners and interpolated; each pixel only normalises it.
const char* kSkyVertex = R"(
uniform mat4 u_invViewProj;
out vec3 v_ray;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 ndc = p * 2.0 - 1.0;
    vec4 nearP = u_invViewProj * vec4(ndc, -1.0, 1.0);
    vec4 farP = u_invViewProj * vec4(ndc, 1.0, 1.0);
    v_ray = farP.xyz / farP.w - nearP.xyz / nearP.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// The sky's colour hangs on the height of the view ray alone; the sun is drawn over it on its own
// (kSunFragment), only where its glow shows, so that the many pixels without it pay nothing.
#define MT_SKY_GLSL \
    "uniform vec4 u_horizonFog;\n" /* fog colour and how much of it the horizon shows */ \
    "float horizonFog(float y) { return u_horizonFog.a * (y < 0.0 ? 1.0 : 1.0 - smoothstep(0.0, 0.22, y)); }\n"

// Upwards the blend to the sky colour is cubic, so it leaves the horizon quickly: at y = 0.5 it is
// already 1 - 0.125 = 0.875 sky. The tint is doubled, so 0.5 leaves the colours as they are. Fog
// is mixed in after the tint and so keeps its own colour; it is at full strength below the
// horizon, half at y = 0.11 and gone from y = 0.22.
const char* kSkyFragment = R"(
in vec3 v_ray;
uniform vec3 u_tint;
uniform vec3 u_skyColor;
uniform vec3 u_horizonColor;
uniform vec3 u_groundColor;
layout(location = 0) out vec4 o_color;
)" MT_SKY_GLSL R"(
void main() {
    float y = normalize(v_ray).y;
    vec3 rgb;
    if (y >= 0.0) {
        float a = 1.0 - y;
        rgb = mix(u_horizonColor, u_skyColor, 1.0 - a * a * a);
    } else {
        rgb = mix(u_horizonColor, u_groundColor, smoothstep(0.0, 0.12, -y));
    }
    rgb *= u_tint * 2.0;
    // The horizon shows the fog's own colour, so fogged ground meets the sky without a seam.
    o_color = vec4(mix(rgb, u_horizonFog.rgb, horizonFog(y)), 1.0);
}
)";

// The sun's disc and glow, added over the sky where nothing stands in front of it: the sky's
// tint and its horizon fog apply to it as to the rest of the sky.
const char* kSunFragment = R"(
in vec3 v_ray;
uniform vec3 u_tint;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
layout(location = 0) out vec4 o_color;
)" MT_SKY_GLSL R"(
void main() {
    vec3 dir = normalize(v_ray);
    // The disc (s to the 900th) and the glow (to the 24th), by squaring.
    float s = max(dot(dir, u_sunDirection), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float s24 = s16 * s8;
    float s32 = s16 * s16, s64 = s32 * s32, s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
    float s900 = s512 * s256 * s128 * s4;
    vec3 rgb = u_sunColor * (s900 * 1.5 + s24 * 0.18) * (u_tint * 2.0);
    o_color = vec4(rgb * (1.0 - horizonFog(dir.y)), 1.0);
}
)";

// a_position is already the corner's place in the world: nothing here turns or widens the quad
// towards the camera, so the vertex data must come with that done. a_corner only feeds the round
// falloff in the fragment stage.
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

// Draws a soft round dot from the squared distance to the quad's centre. Alpha is full up to r2 =
// 0.15, half at 0.575 and zero from 1.0, so with corners at -1 and 1 the dot just touches the
// quad's sides. Pixels too faint to matter, under about 1/255, are dropped before the fog is
// worked out. A u_fogMode outside 1 to 3 leaves the colour unfogged.
const char* kParticleFragment = R"(
in vec2 v_corner;
in vec4 v_color;
in vec3 v_worldPos;
uniform vec3 u_cameraPos;
uniform int u_fogMode;
layout(location = 0) out vec4 o_color;
)" MT_FOG_GLSL R"(
void main() {
    float r2 = dot(v_corner, v_corner);
    float a = v_color.a * (1.0 - smoothstep(0.15, 1.0, r2));
    if (a < 0.004) discard;
    o_color = vec4(applyFogMode(u_fogMode, v_color.rgb, length(v_worldPos - u_cameraPos)), a);
}
)";

// Positions are in the units of u_screen with the origin at the top left, so y is flipped on the
// way to clip space. On an 800 by 600 screen, (200, 150) becomes (-0.5, 0.5). Both parts of
// u_screen must be above zero, as they are divisors.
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

// The vertex colour multiplies all four channels, so its alpha fades the texture and opaque white
// shows it unchanged.
const char* kOverlayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = v_color * texture(u_texture, v_uv);
}
)";

// Plain colour, for quads without a texture (the middles of rounded panels, bars, backdrops).
const char* kOverlayPlainFragment = R"(
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

// Compiles one stage and returns its shader name, or 0 on failure with the shader already deleted.
// error may be null, and it is left untouched on success.
unsigned compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    // The null length array means the text is read up to its terminator. GL copies it during this
    // call, so src need not outlive the compile.
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length counts the terminator and is 0 when there is no log. Keeping at
        // least one zeroed char makes log.data() a valid empty string in that case.
        std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Needs the macros from litDefines, since its #if lines test them by value and the text sets none
// of them. These pairs copy the pointers defined above, so they must stay below them.
const ShaderSource kLitShader{kLitVertex, kLitFragment};
// Drawn as three vertices without attributes: ids 0, 1 and 2 give the corners (-1, -1), (3, -1)
// and (-1, 3), one triangle that covers the view. With z equal to w the depth is exactly 1.0, so
// over a buffer cleared to 1.0 the depth test must let equal values pass.
const ShaderSource kSkyShader{kSkyVertex, kSkyFragment};
// Shares the sky's vertex stage for the same view ray, and is meant for additive blending. Scaling
// the sun by 1 - horizonFog before adding it gives the same result as fogging sky and sun
// together.
const ShaderSource kSunShader{kSkyVertex, kSunFragment};
// Reads the position at location 0 and the model matrix from location 4, as the lit shader does,
// so the same vertex and instance layout serves both.
const ShaderSource kDepthShader{kDepthVertex, kDepthFragment};
const ShaderSource kParticleShader{kParticleVertex, kParticleFragment};
const ShaderSource kOverlayShader{kOverlayVertex, kOverlayFragment};
// The overlay vertex stage still writes v_uv here; an output that the fragment stage does not
// declare is allowed and simply goes unused.
const ShaderSource kOverlayPlainShader{kOverlayVertex, kOverlayPlainFragment};

// The bodies must not carry a #version of their own, as that line has to come before everything
// else. Defines follow the header, so they are in place before the first #if of the body.
std::string withHeader(const char* body, ShaderDialect d, const std::string& defines) {
    // ES gives fragment shaders no default float precision, so it must be set here. Using highp in
    // both stages also keeps uniforms that both declare, such as u_shadowParams, at one precision,
    // which linking on ES requires.
    std::string s = d == ShaderDialect::Es300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                              : "#version 330 core\n";
    return s + defines + body;
}

// Each macro is written even when it is 0, because the shader tests values with #if and not mere
// presence. Settings that an unlit surface ignores are forced to 0, so unlit variants that differ
// only in those give identical text.
std::string litDefines(const LitVariant& v) {
    std::string s;
    s += "#define MT_TEXTURED " + std::to_string(v.textured ? 1 : 0) + "\n";
    s += "#define MT_UNLIT " + std::to_string(v.unlit ? 1 : 0) + "\n";
    // Forcing 0 for unlit is needed for more than speed: the fragment stage declares v_shadowCoord
    // whenever the taps are above 0, while the vertex stage also requires the surface to be lit.
    // Otherwise the fragment stage would read an input that nobody writes.
    s += "#define MT_SHADOW_TAPS " + std::to_string(v.unlit ? 0 : v.shadowTaps) + "\n";
    s += "#define MT_FOG " + std::to_string(v.fogMode) + "\n";
    s += "#define MT_POINT_LIGHTS " + std::to_string(!v.unlit && v.pointLights ? 1 : 0) + "\n";
    s += "#define MT_TWO_SIDED " + std::to_string(!v.unlit && v.twoSided ? 1 : 0) + "\n";
    return s;
}

// Packs the settings as digits of a mixed-base number with bases 2, 2, 3, 4, 2 and 2, so the
// result lies within 0 to 191. As in litDefines, an unlit variant drops its shadows, point lights
// and two-sidedness, and so shares one index with its lookalikes.
int litVariantIndex(const LitVariant& v) {
    // Digits 0, 1 and 2 stand for no shadow, one tap and four taps.
    const int taps = v.unlit ? 0 : v.shadowTaps >= 4 ? 2 : v.shadowTaps > 0 ? 1 : 0;
    // An unknown mode takes digit 0, since a larger digit would spill into the places above it.
    const int fog = v.fogMode >= 0 && v.fogMode <= 3 ? v.fogMode : 0;
    const int points = !v.unlit && v.pointLights ? 1 : 0;
    const int sides = !v.unlit && v.twoSided ? 1 : 0;
    // Textured, lit, four taps, linear fog, no point lights, one-sided: (1 * 2 + 0) * 3 + 2 = 8,
    // then 8 * 4 + 1 = 33, then 66, then 132. A new setting needs its own base here as well as a
    // macro in litDefines.
    return ((((((v.textured ? 1 : 0) * 2 + (v.unlit ? 1 : 0)) * 3 + taps) * 4 + fog) * 2) + points) * 2 + sides;
}

// The lit programs a level or the proving ground draws with: textured or plain, in sun with
// shadows (one tap on a software renderer, four elsewhere) or without, under linear fog or none,
// without point lights, opaque (one-sided). A warm-up compiles these before the first frame needs them.
std::vector<LitVariant> commonLitVariants(bool software) {
    std::vector<LitVariant> out;
    // Gives eight variants, the plain ones first, and within each group the shadowed before the
    // unshadowed.
    for (const bool textured : {false, true})
        for (const int taps : {software ? 1 : 4, 0})
            for (const int fog : {1, 0}) out.push_back({textured, false, taps, fog, false});
    return out;
}

// Lists all 192 combinations, including those that come to the same program: for unlit surfaces,
// the 12 mixes of taps, point lights and sides at a given texture and fog setting share one
// litVariantIndex.
std::vector<LitVariant> everyLitVariant() {
    std::vector<LitVariant> out;
    for (const bool textured : {false, true})
        for (const bool unlit : {false, true})
            for (const int taps : {0, 1, 4})
                for (const int fog : {0, 1, 2, 3})
                    for (const bool points : {false, true})
                        for (const bool twoSided : {false, true}) out.push_back({textured, unlit, taps, fog, points, twoSided});
    return out;
}

// For shaders without MT_ switches; the empty defines string selects the overload below.
unsigned buildProgram(const ShaderSource& src, ShaderDialect d, std::string* error) {
    return buildProgram(src, d, std::string(), error);
}

// Returns a program that the caller must delete, or 0 with every GL object made on the way
// released. error may be null and is written only on failure.
unsigned buildProgram(const ShaderSource& src, ShaderDialect d, const std::string& defines, std::string* error) {
    // Both stages get the same defines, so the inputs and outputs inside their #if blocks match at
    // link time.
    GLuint vs = compile(GL_VERTEX_SHADER, withHeader(src.vertex, d, defines), error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, withHeader(src.fragment, d, defines), error);
    if (!fs) {
        // The vertex shader is not attached to anything yet, so it has to be deleted by hand here.
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it once the program goes. That is why
    // the failure path below deletes the program alone.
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
