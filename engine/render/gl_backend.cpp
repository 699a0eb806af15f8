// The OpenGL 3.3 core forward renderer: per camera a sky, the opaque meshes front to back, the
// blended meshes back to front, then the particles; after all cameras the 2D batch. Everything is
// drawn into our own frame buffer, which is shown on the window and kept for screenshots; a
// software renderer without multisampling draws straight into the window instead (the copy is a
// whole frame of its work) and copies a frame out only when asked to keep it for a screenshot.
//
// Meshes with the same triangles share one set of buffers, and the opaque objects that share
// buffers and material are drawn by one instanced call: a level's hundreds of posts, trees and
// stripes come to a few dozen draws. A model with levels of detail draws the level made for its
// size on the screen, and in the sun's shadow map the one made for its size in the map's texels.
#include <epoxy/gl.h>
#include "lazy/epoxy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/enabled_components.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/level_of_detail.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_settings.h"

namespace mt {

namespace {

constexpr int kMaxPointLights = 8;
constexpr int kShadowMapSize = 2048;
// On a software renderer every pixel is the CPU's: a smaller map, one filtered tap, no multisampling.
constexpr int kSoftwareShadowMapSize = 1024;
constexpr int kDefaultSamples = 4;

bool softwareRenderer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return false;
    const std::string_view r(name);
    for (std::string_view s : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (r.find(s) != std::string_view::npos) return true;
    return false;
}

struct GpuVertex {
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];
};

struct ParticleVertex {
    float position[3];
    float corner[2];
    float color[4];
};

// Per-instance attributes at these locations; the model matrix takes four, the normal matrix three.
constexpr GLuint kModelAttribute = 4;
constexpr GLuint kNormalMatrixAttribute = 8;

struct InstanceData {
    float model[16];
    float normal[9];
};

// The triangles of a mesh on the GPU: its vertices, indices and the vertex layout with the
// per-instance attributes, which each draw points at its own run of instances.
struct GpuGeometry {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::size_t vertexBytes = 0;
    // New with every write, unique among all buffers: a shadow map drawn with older triangles is redrawn.
    std::uint64_t revision = 0;

    GpuGeometry() {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, color));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, uv));
        for (GLuint a = kModelAttribute; a < kNormalMatrixAttribute + 3; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    ~GpuGeometry() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
    }
    GpuGeometry(const GpuGeometry&) = delete;
    GpuGeometry& operator=(const GpuGeometry&) = delete;
};

struct GpuMesh {
    std::weak_ptr<Mesh> source;
    std::shared_ptr<GpuGeometry> geometry;
    // Found by its triangles and possibly drawn for other meshes too: a change of this mesh gets
    // buffers of its own rather than rewriting the shared ones.
    bool shared = false;
    unsigned version = ~0u;
};

struct GpuTexture {
    std::weak_ptr<Texture> source;
    GLuint tex = 0;
    unsigned version = ~0u;
};

struct OverlayTexture {
    GLuint tex = 0;
    TextureFormat format = TextureFormat::Rgba8;
};

// Uniform locations of one program, looked up by name once. Keyed by the literal's address: the
// names are string literals of this file, and no string is built per lookup.
struct Program {
    GLuint id = 0;
    std::unordered_map<const char*, GLint> loc;
    GLint operator[](const char* name) {
        auto it = loc.find(name);
        if (it != loc.end()) return it->second;
        return loc[name] = glGetUniformLocation(id, name);
    }
};

// What decides whether two objects can be drawn by one call: the buffers and the facing first
// (all the shadow pass needs), then the material's texture, shading, colour and coordinates, as
// bit patterns so that the order is strict whatever the floats hold.
constexpr std::size_t kShadowKeyWords = 3;
using BatchKey = std::array<std::uint32_t, 13>;

struct DrawItem {
    MeshRenderer* renderer;
    GpuGeometry* geometry;
    Mat4 model;
    float distance;
    Vec3 centre;  // of the bounding sphere, world space
    float radius;
    bool mirrored;  // a mirrored object turns its triangles over
    GLuint texture;
    BatchKey key;
};

// A run of items drawn by one call, and where its instances start in the instance buffer.
struct DrawGroup {
    std::size_t first;
    GLsizei count;
    std::size_t instance;
};

std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A 64-bit hash of the bytes, eight at a time: equal meshes find each other by it (their sizes
// are compared too).
std::uint64_t hashBytes(const void* data, std::size_t n, std::uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 0x100000001b3ull;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        mix(v);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    mix(tail ^ (static_cast<std::uint64_t>(n) << 56));
    return h;
}

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The next mipmap level of an RGBA picture: each pixel the rounded mean of the 2 × 2 it covers
// (a side already one pixel long repeats its pixel; the last row or column of an odd side is
// left out, as the usual box filter does).
void halveImage(const std::uint8_t* src, int w, int h, std::vector<std::uint8_t>& out) {
    const int ow = std::max(1, w / 2), oh = std::max(1, h / 2);
    out.resize(static_cast<std::size_t>(ow) * oh * 4);
    for (int y = 0; y < oh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < ow; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const std::uint8_t* p[4] = {src + (static_cast<std::size_t>(y0) * w + x0) * 4,
                                        src + (static_cast<std::size_t>(y0) * w + x1) * 4,
                                        src + (static_cast<std::size_t>(y1) * w + x0) * 4,
                                        src + (static_cast<std::size_t>(y1) * w + x1) * 4};
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * ow + x) * 4];
            for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
        }
    }
}

class GlBackend : public RenderBackend {
public:
    explicit GlBackend(std::unique_ptr<Window> w) : window_(std::move(w)) {}
    ~GlBackend() override;
    bool init(const WindowOptions& o, std::string* error);

    bool headless() const override { return false; }
    void drawFrame(World& w, const Batch2D& overlay) override;
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    int width() const override { return window_->drawableWidth(); }
    int height() const override { return window_->drawableHeight(); }
    TextureHandle createTexture(int width, int height, TextureFormat format, std::span<const std::uint8_t> pixels) override;
    void updateTexture(TextureHandle t, int x, int y, int width, int height, std::span<const std::uint8_t> pixels) override;
    void destroyTexture(TextureHandle t) override;
    void keepFrames(bool on) override { keepFrames_ = on; }
    void keepNextFrame() override { keepNext_ = true; }
    void setFullscreen(bool on) override { window_->setFullscreen(on); }
    bool fullscreen() const override { return window_->fullscreen(); }
    Window* window() override { return window_.get(); }

private:
    struct PixelRect {
        int x, y, w, h;
    };
    void resizeTargets(int w, int h);
    void releaseTargets();
    void drawCamera(World& w, Camera& cam, RenderSettings& rs);
    void drawSky(const Mat4& viewProj, RenderSettings& rs, const Light* sun, float farPlane, const PixelRect& view);
    bool drawShadowMap(const Camera& cam, const Light& sun, float distance);
    void drawMeshes(const std::vector<DrawItem>& items, const std::vector<DrawGroup>& groups, bool blended);
    void groupItems(std::vector<DrawItem>& items, std::size_t keyWords, std::vector<DrawGroup>& groups);
    void appendInstances(const std::vector<DrawItem>& items, std::vector<DrawGroup>& groups, bool normals);
    void uploadInstances(GLuint buffer);
    void pointInstances(GLuint buffer, std::size_t first);
    void drawSingleLayer(const std::vector<DrawItem>& items, const std::vector<DrawGroup>& groups);
    void drawParticles(World& w, const Camera& cam, const Mat4& viewProj);
    void drawOverlay(const Batch2D& b);
    void setSceneUniforms(Program& p, const Vec3& camPos, const RenderSettings& rs);
    gl::LitVariant litVariant(const DrawItem& it, bool twoSided) const;
    Program* useLit(const gl::LitVariant& v);
    void useProgram(GLuint id);
    void releaseCompiler();
    GpuMesh* upload(const std::shared_ptr<Mesh>& m);
    GLuint textureFor(const Res<Texture>& t);
    void sweepCaches();
    PixelRect pixelRect(const Camera& cam) const;
    // The part of the view where the sun's disc and glow show, none when they are out of sight.
    std::optional<PixelRect> sunArea(const Mat4& viewProj, float brightness, const PixelRect& view) const;
    bool coversFrame(const Camera& cam) const;

    std::unique_ptr<Window> window_;
    gl::ShaderDialect dialect_ = gl::ShaderDialect::Desktop330;
    // The lit program per state (gl::litVariantIndex), compiled on first use; the camera's
    // uniforms go to each the first time it is used for that camera.
    std::array<Program, gl::kLitVariantCount> lit_;
    std::array<unsigned, gl::kLitVariantCount> litPassOf_{};
    std::array<bool, gl::kLitVariantCount> litFailed_{};
    unsigned litPass_ = 0;
    GLuint currentProgram_ = 0;
    struct LitUniforms {
        Mat4 viewProj{1};
        Vec3 cameraPos{0};
        int fogMode = 0;
        Vec3 fogColor{0}, fogParams{0};
        Vec3 shadowParams{0};
        Vec3 ambientSky{0}, ambientEquator{0}, ambientGround{0};
        int pointCount = 0;
        Vec3 pointPosition[kMaxPointLights], pointColor[kMaxPointLights];
        float pointRange[kMaxPointLights] = {};
    } litFrame_;
    Program sky_, sun_, particle_, overlay_, overlayPlain_, depth_;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    Mat4 shadowMatrix_{1};
    std::uint64_t shadowInputs_ = 0;
    std::uint64_t geometryWrites_ = 0;
    bool shadowMapValid_ = false;
    // A rectangle of shadow-map texels, [x0, x1) × [y0, y1).
    struct TexelRect {
        int x0, y0, x1, y1;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        // The smallest rectangle holding both.
        TexelRect united(const TexelRect& o) const {
            if (empty()) return o;
            if (o.empty()) return *this;
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
    };
    // Where the map may hold anything but the far depth: all of it until its first clear (set
    // with the map's size).
    TexelRect shadowDrawn_{0, 0, 0, 0};
    bool shadowsOn_ = false;
    GLuint emptyVao_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0;
    GLuint overlayVao_ = 0, overlayVbo_ = 0;
    GLuint white_ = 0;
    int samples_ = 0;
    bool software_ = false;
    // The driver keeps its GLSL compiler's built-in functions (megabytes of syntax trees) from the
    // first compile on; they are let go once a frame that compiled a program is shown, and made
    // again by the next compile (a few milliseconds).
    bool canReleaseCompiler_ = false;
    bool compiledThisFrame_ = false;
    int shadowSize_ = kShadowMapSize;
    int fbWidth_ = 0, fbHeight_ = 0;
    GLuint drawFbo_ = 0, drawColor_ = 0, drawDepth_ = 0;  // multisampled when samples_ > 1
    GLuint resolveFbo_ = 0, resolveColor_ = 0;            // the finished frame
    bool haveFrame_ = false;
    // Drawing into the window's own buffers (both frame buffers 0): no frame buffer of ours.
    bool direct_ = false;
    bool targetsReady_ = false;
    bool keepFrames_ = false, keepNext_ = false;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, std::weak_ptr<GpuGeometry>> geometryByContent_;
    GLuint instanceVbo_ = 0, shadowInstanceVbo_ = 0;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unordered_map<TextureHandle, OverlayTexture> overlayTextures_;
    TextureHandle nextHandle_ = 1;
    long long frames_ = 0;

    // Per-frame scratch, kept to avoid reallocating every frame.
    std::vector<Camera*> cameras_;
    std::vector<DrawItem> opaque_, blended_, casters_, shadowItems_, scratchItems_;
    std::vector<DrawGroup> opaqueGroups_, blendedGroups_, shadowGroups_, scratchGroups_;
    std::vector<InstanceData> instances_;
    // Translucent bodies, drawn last (Material::singleLayer), one group per object.
    std::vector<DrawItem> singleLayer_;
    std::vector<DrawGroup> singleLayerGroups_;
    std::vector<Light*> points_;
    std::vector<ParticleVertex> particleVerts_;
    std::vector<GpuVertex> uploadVerts_;
    std::vector<GLuint> uploadIndices_;
    std::vector<std::uint8_t> mipScratch_[2];
    Vec3 sunDirection_{0, 1, 0};
    Vec3 sunColor_{0, 0, 0};
};

GlBackend::~GlBackend() {
    releaseTargets();
    meshes_.clear();
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &shadowInstanceVbo_);
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    for (auto& [id, t] : overlayTextures_) glDeleteTextures(1, &t.tex);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowMap_);
    for (Program& p : lit_)
        if (p.id) glDeleteProgram(p.id);
    for (Program* p : {&sky_, &sun_, &particle_, &overlay_, &overlayPlain_, &depth_})
        if (p->id) glDeleteProgram(p->id);
    glDeleteTextures(1, &white_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteVertexArrays(1, &overlayVao_);
    glDeleteBuffers(1, &overlayVbo_);
}

bool GlBackend::init(const WindowOptions& o, std::string* error) {
    const bool desktop = epoxy_is_desktop_gl();
    if (epoxy_gl_version() < (desktop ? 33 : 30)) {
        if (error) *error = desktop ? "OpenGL 3.3 is not available" : "OpenGL ES 3.0 is not available";
        return false;
    }
    dialect_ = desktop ? gl::ShaderDialect::Desktop330 : gl::ShaderDialect::Es300;
    software_ = softwareRenderer();
    shadowSize_ = software_ ? kSoftwareShadowMapSize : kShadowMapSize;
    shadowDrawn_ = {0, 0, shadowSize_, shadowSize_};
    struct {
        Program* p;
        const gl::ShaderSource* s;
    } programs[] = {{&sky_, &gl::kSkyShader}, {&sun_, &gl::kSunShader}, {&particle_, &gl::kParticleShader},
                    {&overlay_, &gl::kOverlayShader}, {&overlayPlain_, &gl::kOverlayPlainShader},
                    {&depth_, &gl::kDepthShader}};
    for (auto& e : programs) {
        e.p->id = gl::buildProgram(*e.s, dialect_, error);
        if (!e.p->id) return false;
    }
    canReleaseCompiler_ = !desktop || epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
    compiledThisFrame_ = true;
    // One state of the lit program proves the source compiles here, the one every level draws
    // its first frame with (a program made only for the proof would be kept unused); the rest
    // follow on use.
    if (!useLit(gl::commonLitVariants(software_).front())) {
        if (error) *error = "the lit program does not compile";
        return false;
    }
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &shadowInstanceVbo_);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), (void*)offsetof(ParticleVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), (void*)offsetof(ParticleVertex, corner));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), (void*)offsetof(ParticleVertex, color));

    glGenVertexArrays(1, &overlayVao_);
    glGenBuffers(1, &overlayVbo_);
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, color));
    glBindVertexArray(0);

    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The sun's shadow map: depth compared in the sampler, filtered for soft edges.
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowFbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int wanted = o.msaaSamples < 0 ? (software_ ? 0 : kDefaultSamples) : o.msaaSamples;
    samples_ = wanted > 1 ? std::min(wanted, static_cast<int>(maxSamples)) : 0;
    // A software renderer without multisampling draws into the window when it has a depth
    // buffer and a front buffer to read screenshots from (a shown window on desktop GL).
    if (software_ && samples_ <= 1 && desktop && !o.offscreen && !o.hidden) {
        GLint depthBits = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        direct_ = glGetError() == GL_NO_ERROR && depthBits >= 16;
    }
    resizeTargets(std::max(1, width()), std::max(1, height()));
    if (!targetsReady_) {
        if (error) *error = "cannot make the frame buffer";
        return false;
    }
    return true;
}

void GlBackend::releaseTargets() {
    if (drawFbo_ != resolveFbo_) glDeleteFramebuffers(1, &drawFbo_);
    glDeleteFramebuffers(1, &resolveFbo_);
    glDeleteRenderbuffers(1, &drawColor_);
    glDeleteRenderbuffers(1, &drawDepth_);
    glDeleteRenderbuffers(1, &resolveColor_);
    drawFbo_ = resolveFbo_ = drawColor_ = drawDepth_ = resolveColor_ = 0;
    haveFrame_ = false;
    targetsReady_ = false;
}

void GlBackend::resizeTargets(int w, int h) {
    releaseTargets();
    fbWidth_ = w;
    fbHeight_ = h;
    if (direct_) {
        targetsReady_ = true;  // the copy for a screenshot is made when first asked for
        return;
    }
    auto makeFbo = [&](int samples, GLuint& fbo, GLuint& color, GLuint* depth) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (depth) {
            glGenRenderbuffers(1, depth);
            glBindRenderbuffer(GL_RENDERBUFFER, *depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    bool ok;
    if (samples_ > 1) {
        ok = makeFbo(samples_, drawFbo_, drawColor_, &drawDepth_) && makeFbo(0, resolveFbo_, resolveColor_, nullptr);
    } else {
        ok = makeFbo(0, resolveFbo_, resolveColor_, &drawDepth_);
        drawFbo_ = resolveFbo_;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (ok) targetsReady_ = true;
    else releaseTargets();
}

GpuMesh* GlBackend::upload(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || !mesh->drawable()) return nullptr;
    GpuMesh& g = meshes_[mesh->id()];
    if (g.version == mesh->version()) return &g;
    g.source = mesh;
    const auto& v = mesh->vertices();
    const bool normals = mesh->normals().size() == v.size();
    const bool colors = mesh->colors().size() == v.size();
    const bool uvs = mesh->uvs().size() == v.size();
    uploadVerts_.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        GpuVertex& o = uploadVerts_[i];
        const Vec3 n = normals ? mesh->normals()[i] : Vec3(0, 1, 0);
        const Color c = colors ? mesh->colors()[i] : Color::white();
        const Vec2 t = uvs ? mesh->uvs()[i] : Vec2(0);
        o = {{v[i].x, v[i].y, v[i].z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {t.x, t.y}};
    }
    const auto& tris = mesh->triangles();
    uploadIndices_.assign(tris.begin(), tris.end());
    const std::size_t vertexBytes = uploadVerts_.size() * sizeof(GpuVertex);
    const std::size_t indexBytes = uploadIndices_.size() * sizeof(GLuint);
    const bool first = g.version == ~0u;
    g.version = mesh->version();
    if (first) {
        // A mesh seen for the first time shares the buffers of an equal one already on the GPU.
        const std::uint64_t key = hashBytes(uploadIndices_.data(), indexBytes,
                                            hashBytes(uploadVerts_.data(), vertexBytes, 0xcbf29ce484222325ull));
        std::weak_ptr<GpuGeometry>& slot = geometryByContent_[key];
        if (auto same = slot.lock();
            same && same->vertexBytes == vertexBytes && same->indexCount == static_cast<GLsizei>(uploadIndices_.size())) {
            g.geometry = std::move(same);
            g.shared = true;
            return &g;
        }
        g.geometry = std::make_shared<GpuGeometry>();
        g.shared = true;
        slot = g.geometry;
    } else if (g.shared || !g.geometry) {
        g.geometry = std::make_shared<GpuGeometry>();
        g.shared = false;
    }
    GpuGeometry& geo = *g.geometry;
    glBindVertexArray(geo.vao);
    glBindBuffer(GL_ARRAY_BUFFER, geo.vbo);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, uploadVerts_.data(), first ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, uploadIndices_.data(), first ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    geo.indexCount = static_cast<GLsizei>(uploadIndices_.size());
    geo.vertexBytes = vertexBytes;
    geo.revision = ++geometryWrites_;
    return &g;
}

GLuint GlBackend::textureFor(const Res<Texture>& res) {
    const Texture* t = res.get();
    if (!t || t->width() == 0 || t->height() == 0) return white_;
    auto found = textures_.find(t->id());
    if (found != textures_.end() && found->second.version == t->version()) return found->second.tex;
    // Let go of by another renderer before this one saw it: there is nothing left to upload.
    if (!t->hasPixels()) return found != textures_.end() ? found->second.tex : white_;
    GpuTexture& g = found != textures_.end() ? found->second : textures_[t->id()];
    if (!g.tex) {
        g.source = res.ptr;
        glGenTextures(1, &g.tex);
    }
    glBindTexture(GL_TEXTURE_2D, g.tex);
    // Our pictures keep the top row first; GL's first row is the bottom one, so v runs downwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    // The smaller levels are made here rather than by the driver: a software renderer compiles
    // a drawing program for its first mipmap generation, a tenth of a second on the first frame.
    int mw = t->width(), mh = t->height();
    const std::uint8_t* level = t->pixels().data();
    for (int n = 1; mw > 1 || mh > 1; ++n) {
        halveImage(level, mw, mh, mipScratch_[n & 1]);
        mw = std::max(1, mw / 2);
        mh = std::max(1, mh / 2);
        level = mipScratch_[n & 1].data();
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, mw, mh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
    }
    // A software renderer reads one mipmap level per pixel (half the texels of blending two).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, software_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.version = t->version();
    if (t->drawnOnly()) res.ptr->releasePixels();
    return g.tex;
}

void GlBackend::sweepCaches() {
    std::erase_if(meshes_, [](const auto& e) { return e.second.source.expired(); });
    std::erase_if(geometryByContent_, [](const auto& e) { return e.second.expired(); });
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlBackend::setSceneUniforms(Program& p, const Vec3& camPos, const RenderSettings& rs) {
    glUniform3fv(p["u_cameraPos"], 1, glm::value_ptr(camPos));
    glUniform1i(p["u_fogMode"], rs.fog ? static_cast<int>(rs.fogMode) : 0);
    glUniform3fv(p["u_fogColor"], 1, glm::value_ptr(rgb(rs.fogColor)));
    glUniform3f(p["u_fogParams"], rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance);
}

gl::LitVariant GlBackend::litVariant(const DrawItem& it, bool twoSided) const {
    gl::LitVariant v;
    v.twoSided = twoSided;
    v.textured = it.texture != white_;
    v.unlit = it.renderer->activeMaterial().shading == Shading::UnlitVertexColor;
    v.shadowTaps = shadowsOn_ ? (software_ ? 1 : 4) : 0;
    v.fogMode = litFrame_.fogMode;
    v.pointLights = litFrame_.pointCount > 0;
    return v;
}

void GlBackend::releaseCompiler() {
    if (!compiledThisFrame_) return;
    compiledThisFrame_ = false;
    if (canReleaseCompiler_) glReleaseShaderCompiler();
}

void GlBackend::useProgram(GLuint id) {
    if (id != currentProgram_) glUseProgram(currentProgram_ = id);
}

Program* GlBackend::useLit(const gl::LitVariant& v) {
    const int index = gl::litVariantIndex(v);
    Program& p = lit_[static_cast<std::size_t>(index)];
    if (!p.id) {
        if (litFailed_[static_cast<std::size_t>(index)]) return nullptr;
        std::string error;
        p.id = gl::buildProgram(gl::kLitShader, dialect_, gl::litDefines(v), &error);
        compiledThisFrame_ = true;
        if (!p.id) {
            Log::line("lit program: " + error);
            litFailed_[static_cast<std::size_t>(index)] = true;
            return nullptr;
        }
        litPassOf_[static_cast<std::size_t>(index)] = litPass_ - 1;
    }
    useProgram(p.id);
    unsigned& pass = litPassOf_[static_cast<std::size_t>(index)];
    if (pass != litPass_) {
        pass = litPass_;
        const LitUniforms& u = litFrame_;
        glUniformMatrix4fv(p["u_viewProj"], 1, GL_FALSE, glm::value_ptr(u.viewProj));
        glUniform1i(p["u_texture"], 0);
        glUniform1i(p["u_shadowMap"], 1);
        glUniformMatrix4fv(p["u_shadowMatrix"], 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
        glUniform3fv(p["u_shadowParams"], 1, glm::value_ptr(u.shadowParams));
        glUniform3fv(p["u_cameraPos"], 1, glm::value_ptr(u.cameraPos));
        glUniform3fv(p["u_fogColor"], 1, glm::value_ptr(u.fogColor));
        glUniform3fv(p["u_fogParams"], 1, glm::value_ptr(u.fogParams));
        glUniform3fv(p["u_sunDirection"], 1, glm::value_ptr(sunDirection_));
        glUniform3fv(p["u_sunColor"], 1, glm::value_ptr(sunColor_));
        glUniform3fv(p["u_ambientSky"], 1, glm::value_ptr(u.ambientSky));
        glUniform3fv(p["u_ambientEquator"], 1, glm::value_ptr(u.ambientEquator));
        glUniform3fv(p["u_ambientGround"], 1, glm::value_ptr(u.ambientGround));
        glUniform1i(p["u_pointCount"], u.pointCount);
        if (u.pointCount > 0) {
            glUniform3fv(p["u_pointPosition[0]"], u.pointCount, glm::value_ptr(u.pointPosition[0]));
            glUniform3fv(p["u_pointColor[0]"], u.pointCount, glm::value_ptr(u.pointColor[0]));
            glUniform1fv(p["u_pointRange[0]"], u.pointCount, u.pointRange);
        }
    }
    return &p;
}

void GlBackend::drawFrame(World& w, const Batch2D& overlay) {
    stats_ = {};
    const int ww = std::max(1, width()), wh = std::max(1, height());
    if (ww != fbWidth_ || wh != fbHeight_ || !targetsReady_) resizeTargets(ww, wh);
    if (!targetsReady_) return;
    if (++frames_ % 120 == 0) sweepCaches();

    RenderSettings& rs = RenderSettings::of(w);
    cameras_.clear();
    forEachEnabled<Camera>(w, [&](Camera& c) { cameras_.push_back(&c); });
    // Insertion sort: a handful of cameras, and equal depths keep their creation order.
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);

    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, fbWidth_, fbHeight_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // A first camera that covers the whole frame and clears it leaves nothing of this clear.
    const bool firstClearsAll = !cameras_.empty() && coversFrame(*cameras_.front()) &&
                                (cameras_.front()->clearFlags == CameraClear::Skybox ||
                                 cameras_.front()->clearFlags == CameraClear::SolidColor);
    if (!firstClearsAll) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cameras_) drawCamera(w, *c, rs);
    stats_.cameras = static_cast<int>(cameras_.size());

    glViewport(0, 0, fbWidth_, fbHeight_);
    drawOverlay(overlay);

    if (direct_) {
        // The window's buffer is the frame; a copy is made only for a screenshot to read.
        haveFrame_ = false;
        if (keepFrames_ || keepNext_) {
            keepNext_ = false;
            if (!resolveFbo_) {
                glGenFramebuffers(1, &resolveFbo_);
                glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
                glGenRenderbuffers(1, &resolveColor_);
                glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, fbWidth_, fbHeight_);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, fbWidth_, fbHeight_, 0, 0, fbWidth_, fbHeight_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            haveFrame_ = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        window_->swap();
        releaseCompiler();
        return;
    }
    if (drawFbo_ != resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, fbWidth_, fbHeight_, 0, 0, fbWidth_, fbHeight_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, fbWidth_, fbHeight_, 0, 0, fbWidth_, fbHeight_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame_ = true;
    window_->swap();
    releaseCompiler();
}

GlBackend::PixelRect GlBackend::pixelRect(const Camera& cam) const {
    const Vec4 r = cam.rect;
    const int vx = static_cast<int>(std::floor(clamp01(r.x) * fbWidth_));
    const int vy = static_cast<int>(std::floor(clamp01(r.y) * fbHeight_));
    const int vw = std::min(fbWidth_ - vx, static_cast<int>(std::ceil(clamp01(r.z) * fbWidth_)));
    const int vh = std::min(fbHeight_ - vy, static_cast<int>(std::ceil(clamp01(r.w) * fbHeight_)));
    return {vx, vy, vw, vh};
}

bool GlBackend::coversFrame(const Camera& cam) const {
    const PixelRect p = pixelRect(cam);
    return p.x == 0 && p.y == 0 && p.w == fbWidth_ && p.h == fbHeight_;
}

void GlBackend::drawCamera(World& w, Camera& cam, RenderSettings& rs) {
    const auto [vx, vy, vw, vh] = pixelRect(cam);
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);

    const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    const Mat4 view = cam.viewMatrix();
    const Mat4 proj = cam.projectionMatrix(aspect);
    const Mat4 viewProj = proj * view;
    const Vec3 camPos = cam.transform().position();

    Light* sun = rs.activeSun(w);
    sunColor_ = sun ? rgb(sun->color) * sun->intensity : Vec3(0);
    sunDirection_ = sun ? -sun->transform().forward() : Vec3(0, 1, 0);

    const bool drawSkybox = cam.clearFlags == CameraClear::Skybox && rs.skybox;

    // Gather what this camera sees: its layers, inside the view volume.
    opaque_.clear();
    blended_.clear();
    casters_.clear();
    singleLayer_.clear();
    const glm::mat4 vpT = glm::transpose(viewProj);
    const Vec4 planes[6] = {vpT[3] + vpT[0], vpT[3] - vpT[0], vpT[3] + vpT[1],
                            vpT[3] - vpT[1], vpT[3] + vpT[2], vpT[3] - vpT[2]};
    glActiveTexture(GL_TEXTURE0);
    const float shadowExtent = std::max(1.0f, rs.shadowDistance);
    const float viewHeight = static_cast<float>(vh);
    forEachEnabled<MeshRenderer>(w, [&](MeshRenderer& r) {
        MeshRenderer* mr = &r;
        if (!cam.cullingMask.contains(mr->gameObject().layer())) return;
        Vec3 shapeScale;
        const std::shared_ptr<Mesh>& mesh = mr->drawMesh(shapeScale);
        if (!mesh || !mesh->drawable()) return;
        Mat4 model = mr->transform().localToWorld();
        if (shapeScale != Vec3(1)) model = model * glm::scale(Mat4(1), shapeScale);
        const Bounds b = mesh->bounds();
        const Vec3 centre = Vec3(model * Vec4(b.center(), 1));
        // The longest axis of the transform bounds how far any corner can reach from the centre.
        const float stretch = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        const float radius = glm::length(b.size() * 0.5f) * stretch;
        const Material& mat = mr->activeMaterial();
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        const float distance = glm::length(centre - camPos);
        // A model with levels is drawn at the one made for its size in this view; the bounds
        // above are the full model's, so every level culls and sorts alike.
        GpuMesh* g = upload(levelFor(mesh, projectedDiameter(radius, distance, cam.fieldOfView, viewHeight)));
        if (!g) return;
        DrawItem item{mr, g->geometry.get(), model, distance, centre, radius, mirrored, 0, {}};
        auto setGeometry = [](DrawItem& it, GpuGeometry* geometry) {
            it.geometry = geometry;
            const auto address = reinterpret_cast<std::uintptr_t>(geometry);
            it.key[0] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(address) >> 32);
            it.key[1] = static_cast<std::uint32_t>(address);
        };
        setGeometry(item, item.geometry);
        item.key[2] = mirrored ? 1 : 0;
        // Casters out of view still throw shadows into it. In the sun's map a model draws at the
        // level made for its size there, in texels of the map.
        if (mr->castShadows && !mat.blends() && mat.shading == Shading::Lit) {
            casters_.push_back(item);
            if (!mesh->levels().empty())
                if (GpuMesh* sg = upload(levelFor(mesh, shadowMapDiameter(radius, shadowExtent, shadowSize_))))
                    setGeometry(casters_.back(), sg->geometry.get());
        }
        bool inside = true;
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius * glm::length(Vec3(p))) {
                inside = false;
                break;
            }
        if (!inside) return;
        item.texture = textureFor(mat.texture);
        item.key[3] = item.texture;
        item.key[4] = mat.shading == Shading::UnlitVertexColor ? 1 : 0;
        const float rest[8] = {mat.color.r, mat.color.g, mat.color.b, mat.color.a,
                               mat.tiling.x, mat.tiling.y, mat.offset.x, mat.offset.y};
        for (int i = 0; i < 8; ++i) item.key[5 + i] = bits(rest[i]);
        if (mat.transparent && mat.singleLayer)
            singleLayer_.push_back(item);
        else
            (mat.blends() ? blended_ : opaque_).push_back(item);
    });
    std::sort(blended_.begin(), blended_.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    // The point lights nearest to reaching the camera's surroundings.
    points_.clear();
    forEachEnabled<Light>(w, [&](Light& l) {
        if (l.type == LightType::Point && l.intensity > 0 && l.range > 0) points_.push_back(&l);
    });
    auto reach = [&](const Light* l) { return glm::length(l->transform().position() - camPos) - l->range; };
    if (static_cast<int>(points_.size()) > kMaxPointLights) {
        std::partial_sort(points_.begin(), points_.begin() + kMaxPointLights, points_.end(),
                          [&](const Light* a, const Light* b) { return reach(a) < reach(b); });
        points_.resize(kMaxPointLights);
    }

    // The shadow map first, then the camera's clear: a software renderer that switched targets
    // between the two would carry out the clear on its own, over the whole frame, before drawing.
    shadowsOn_ = rs.shadows && sun && shadowFbo_ && sunColor_ != Vec3(0) &&
                 drawShadowMap(cam, *sun, std::max(1.0f, rs.shadowDistance));
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
        case CameraClear::Skybox:
        case CameraClear::SolidColor: {
            const Color bg = cam.backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClear::Nothing: break;
    }

    // The opaque objects by batch, the nearest batch first; the blended ones one by one, far to near.
    instances_.clear();
    groupItems(opaque_, std::tuple_size_v<BatchKey>, opaqueGroups_);
    appendInstances(opaque_, opaqueGroups_, true);
    blendedGroups_.clear();
    for (std::size_t i = 0; i < blended_.size(); ++i) blendedGroups_.push_back({i, 1, 0});
    appendInstances(blended_, blendedGroups_, true);
    singleLayerGroups_.clear();
    for (std::size_t i = 0; i < singleLayer_.size(); ++i) singleLayerGroups_.push_back({i, 1, 0});
    appendInstances(singleLayer_, singleLayerGroups_, true);
    uploadInstances(instanceVbo_);

    // What every lit program drawn for this camera reads; each takes it on its first use.
    ++litPass_;
    LitUniforms& u = litFrame_;
    u.viewProj = viewProj;
    u.cameraPos = camPos;
    u.fogMode = rs.fog ? static_cast<int>(rs.fogMode) : 0;
    u.fogColor = rgb(rs.fogColor);
    u.fogParams = Vec3(rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance);
    {
        const float worldTexel = std::max(1.0f, rs.shadowDistance) / shadowSize_;
        u.shadowParams = Vec3(1.0f / shadowSize_, worldTexel * 1.5f, 0.8f);
    }
    const float ai = rs.ambientIntensity;
    u.ambientSky = rgb(rs.ambientSkyColor) * ai;
    u.ambientEquator = rgb(rs.ambientEquatorColor) * ai;
    u.ambientGround = rgb(rs.ambientGroundColor) * ai;
    u.pointCount = static_cast<int>(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) {
        u.pointPosition[i] = points_[i]->transform().position();
        u.pointColor[i] = rgb(points_[i]->color) * points_[i]->intensity;
        u.pointRange[i] = points_[i]->range;
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    drawMeshes(opaque_, opaqueGroups_, false);
    // After the opaque pass, so the depth test leaves only the pixels nothing covers to shade.
    if (drawSkybox) drawSky(viewProj, rs, sun, cam.farClipPlane, {vx, vy, vw, vh});
    drawMeshes(blended_, blendedGroups_, true);
    drawParticles(w, cam, viewProj);
    drawSingleLayer(singleLayer_, singleLayerGroups_);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

bool GlBackend::drawShadowMap(const Camera& cam, const Light& sun, float distance) {
    // An orthographic box along the sun's rays over the ground the camera looks at, its centre
    // snapped to whole texels so that shadow edges hold still while the camera moves.
    const Quat lightRot = lookRotation(sun.transform().forward(),
                                       std::abs(sun.transform().forward().y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    const float half = distance * 0.5f;
    const float depthRange = std::max(200.0f, distance * 4);
    const Vec3 focus = cam.transform().position() + cam.transform().forward() * half;
    const Mat4 rotInv = glm::mat4_cast(glm::conjugate(lightRot));
    Vec3 f = Vec3(rotInv * Vec4(focus, 1));
    const float texel = distance / shadowSize_;
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    const Vec3 snapped = lightRot * f;
    const Vec3 eye = snapped - sun.transform().forward() * (depthRange * 0.5f);
    const Mat4 view = glm::translate(rotInv, -eye);
    const Mat4 proj = glm::orthoLH_NO(-half, half, -half, half, 0.0f, depthRange);
    const Mat4 lightViewProj = proj * view;
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    shadowMatrix_ = bias * lightViewProj;

    shadowItems_.clear();
    // The texels the casters can cover: the map is cleared and drawn only there (and where the
    // last map drew), the rest holds the far depth from before.
    float lo[2] = {half, half}, hi[2] = {-half, -half};
    for (const DrawItem& it : casters_) {
        const Vec3 c = Vec3(view * Vec4(it.centre, 1));
        if (std::abs(c.x) > half + it.radius || std::abs(c.y) > half + it.radius || c.z + it.radius < 0 ||
            c.z - it.radius > depthRange)
            continue;
        shadowItems_.push_back(it);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], c[k] - it.radius);
            hi[k] = std::max(hi[k], c[k] + it.radius);
        }
    }
    TexelRect cover{0, 0, 0, 0};
    if (!shadowItems_.empty()) {
        const auto texel = [&](float v) { return (v / half * 0.5f + 0.5f) * static_cast<float>(shadowSize_); };
        cover = {std::max(0, static_cast<int>(std::floor(texel(lo[0]))) - 2),
                 std::max(0, static_cast<int>(std::floor(texel(lo[1]))) - 2),
                 std::min(shadowSize_, static_cast<int>(std::ceil(texel(hi[0]))) + 2),
                 std::min(shadowSize_, static_cast<int>(std::ceil(texel(hi[1]))) + 2)};
    }
    // The map of the last frame stands when the sun's box and every caster in it are as they were
    // (a paused game, a menu over a level, a bike standing still).
    std::uint64_t inputs = hashBytes(glm::value_ptr(lightViewProj), sizeof(Mat4), 0xcbf29ce484222325ull);
    for (const DrawItem& it : shadowItems_) {
        const std::uint64_t id = it.geometry->revision;
        inputs = hashBytes(&id, sizeof id, inputs);
        inputs = hashBytes(glm::value_ptr(it.model), sizeof(Mat4), inputs);
    }
    if (shadowMapValid_ && inputs == shadowInputs_) return true;
    shadowInputs_ = inputs;
    shadowMapValid_ = true;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    // What the last map drew and what this one may draw, together.
    const TexelRect clear = cover.united(shadowDrawn_);
    shadowDrawn_ = cover;
    if (clear.x0 == 0 && clear.y0 == 0 && clear.x1 == shadowSize_ && clear.y1 == shadowSize_) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clear.x0, clear.y0, std::max(0, clear.x1 - clear.x0), std::max(0, clear.y1 - clear.y0));
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Only the faces turned away from the sun go into the map: closed shapes still cast, their
    // lit faces cannot shadow themselves, and the open ground (a receiver) costs nothing here.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);
    useProgram(depth_.id);
    glUniformMatrix4fv(depth_["u_viewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    instances_.clear();
    groupItems(shadowItems_, kShadowKeyWords, shadowGroups_);
    appendInstances(shadowItems_, shadowGroups_, false);
    uploadInstances(shadowInstanceVbo_);
    GLenum front = 0;
    for (const DrawGroup& group : shadowGroups_) {
        const DrawItem& it = shadowItems_[group.first];
        if (const GLenum f = it.mirrored ? GL_CCW : GL_CW; f != front) glFrontFace(front = f);
        glBindVertexArray(it.geometry->vao);
        pointInstances(shadowInstanceVbo_, group.instance);
        glDrawElementsInstanced(GL_TRIANGLES, it.geometry->indexCount, GL_UNSIGNED_INT, nullptr, group.count);
        ++stats_.drawCalls;
        stats_.shadowTriangles += it.geometry->indexCount / 3 * group.count;
    }
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

void GlBackend::drawSky(const Mat4& viewProj, RenderSettings& rs, const Light* sun, float farPlane, const PixelRect& view) {
    const Material& m = *rs.skybox;
    const Mat4 inv = glm::inverse(viewProj);
    const Vec3 tint = rgb(m.hasColor("_Tint") ? m.getColor("_Tint") : Color(0.5f, 0.5f, 0.5f));
    // How much fog the farthest visible ground shows, so the horizon melts into the fog.
    float fogAmount = 0;
    if (rs.fog) {
        const float d = farPlane;
        switch (rs.fogMode) {
            case FogMode::Linear:
                fogAmount = 1 - clamp01((rs.fogEndDistance - d) / std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-4f));
                break;
            case FogMode::Exponential: fogAmount = 1 - std::exp(-rs.fogDensity * d); break;
            case FogMode::ExponentialSquared: fogAmount = 1 - std::exp(-(rs.fogDensity * d) * (rs.fogDensity * d)); break;
        }
    }
    useProgram(sky_.id);
    glUniformMatrix4fv(sky_["u_invViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_["u_tint"], 1, glm::value_ptr(tint));
    glUniform3fv(sky_["u_skyColor"], 1, glm::value_ptr(rgb(m.getColor("_SkyColor"))));
    glUniform3fv(sky_["u_horizonColor"], 1, glm::value_ptr(rgb(m.getColor("_HorizonColor"))));
    glUniform3fv(sky_["u_groundColor"], 1, glm::value_ptr(rgb(m.getColor("_GroundColor"))));
    glUniform4f(sky_["u_horizonFog"], rs.fogColor.r, rs.fogColor.g, rs.fogColor.b, fogAmount);
    // Drawn on the far plane behind everything already there.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;

    // The sun, added over the sky inside the rectangle its glow reaches on the screen.
    if (sun) {
        const Vec3 c = sunColor_ * tint * 2.0f;
        if (const auto area = sunArea(viewProj, std::max({c.r, c.g, c.b}), view)) {
            useProgram(sun_.id);
            glUniformMatrix4fv(sun_["u_invViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
            glUniform3fv(sun_["u_tint"], 1, glm::value_ptr(tint));
            glUniform3fv(sun_["u_sunDirection"], 1, glm::value_ptr(sunDirection_));
            glUniform3fv(sun_["u_sunColor"], 1, glm::value_ptr(sunColor_));
            glUniform4f(sun_["u_horizonFog"], rs.fogColor.r, rs.fogColor.g, rs.fogColor.b, fogAmount);
            glScissor(area->x, area->y, area->w, area->h);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
            glDisable(GL_BLEND);
            glScissor(view.x, view.y, view.w, view.h);
        }
    }
    glDepthMask(GL_TRUE);
}

std::optional<GlBackend::PixelRect> GlBackend::sunArea(const Mat4& viewProj, float brightness, const PixelRect& view) const {
    // The disc adds 1.5 s^900 and the glow 0.18 s^24 of the sun's colour, s the cosine of the angle
    // to the sun: beyond the angle where both fall under half a step of an 8-bit channel the sun
    // adds nothing that shows.
    constexpr float kHalfStep = 0.5f / 255.0f;
    float cosReach = 1;
    if (brightness * 0.18f > kHalfStep) cosReach = std::min(cosReach, std::pow(kHalfStep / (brightness * 0.18f), 1.0f / 24));
    if (brightness * 1.5f > kHalfStep) cosReach = std::min(cosReach, std::pow(kHalfStep / (brightness * 1.5f), 1.0f / 900));
    if (cosReach >= 1) return std::nullopt;
    // A little wider than the angle, so that the polygon of points below holds the circle.
    const float reach = std::acos(cosReach) * 1.05f + glm::radians(0.5f);
    if (reach >= glm::radians(80.0f)) return view;
    const Vec3 d = sunDirection_;
    const Vec3 u = glm::normalize(glm::cross(d, std::abs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    const Vec3 v = glm::cross(d, u);
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    int behind = 0;
    constexpr int kPoints = 24;
    for (int i = 0; i < kPoints; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / kPoints;
        const Vec3 dir = d * std::cos(reach) + (u * std::cos(a) + v * std::sin(a)) * std::sin(reach);
        // The sky lies at infinity: directions project as points of w 0.
        const Vec4 p = viewProj * Vec4(dir, 0);
        if (p.w <= 1e-4f) {
            ++behind;
            continue;
        }
        x0 = std::min(x0, p.x / p.w), x1 = std::max(x1, p.x / p.w);
        y0 = std::min(y0, p.y / p.w), y1 = std::max(y1, p.y / p.w);
    }
    // All of the glow behind the camera: nothing to draw (the sun's centre too, as the cone is
    // convex and narrower than a half space). Part of it: the whole view, as its outline on the
    // screen runs off to infinity.
    const float centreW = (viewProj * Vec4(d, 0)).w;
    if (behind == kPoints && std::abs(centreW) < 1e-6f) return view;  // no perspective: one ray for all
    if (behind == kPoints && centreW <= 0) return std::nullopt;
    if (behind > 0) return view;
    if (x1 <= -1 || x0 >= 1 || y1 <= -1 || y0 >= 1) return std::nullopt;
    const auto px = [&](float ndc, int origin, int size) { return origin + (ndc * 0.5f + 0.5f) * size; };
    const int left = std::max(view.x, static_cast<int>(std::floor(px(x0, view.x, view.w))) - 1);
    const int bottom = std::max(view.y, static_cast<int>(std::floor(px(y0, view.y, view.h))) - 1);
    const int right = std::min(view.x + view.w, static_cast<int>(std::ceil(px(x1, view.x, view.w))) + 1);
    const int top = std::min(view.y + view.h, static_cast<int>(std::ceil(px(y1, view.y, view.h))) + 1);
    if (right <= left || top <= bottom) return std::nullopt;
    return PixelRect{left, bottom, right - left, top - bottom};
}

void GlBackend::groupItems(std::vector<DrawItem>& items, std::size_t keyWords, std::vector<DrawGroup>& groups) {
    groups.clear();
    auto keyLess = [keyWords](const DrawItem& a, const DrawItem& b) {
        return std::lexicographical_compare(a.key.begin(), a.key.begin() + keyWords, b.key.begin(),
                                            b.key.begin() + keyWords);
    };
    auto keyEqual = [keyWords](const DrawItem& a, const DrawItem& b) {
        return std::equal(a.key.begin(), a.key.begin() + keyWords, b.key.begin());
    };
    std::sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        if (keyLess(a, b)) return true;
        if (keyLess(b, a)) return false;
        return a.distance < b.distance;
    });
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        while (j < items.size() && keyEqual(items[i], items[j])) ++j;
        groups.push_back({i, static_cast<GLsizei>(j - i), 0});
        i = j;
    }
    // A batch is as near as its nearest object, which sorted first.
    std::sort(groups.begin(), groups.end(), [&](const DrawGroup& a, const DrawGroup& b) {
        return items[a.first].distance < items[b.first].distance;
    });
}

void GlBackend::appendInstances(const std::vector<DrawItem>& items, std::vector<DrawGroup>& groups, bool normals) {
    for (DrawGroup& group : groups) {
        group.instance = instances_.size();
        for (std::size_t i = group.first; i < group.first + static_cast<std::size_t>(group.count); ++i) {
            InstanceData& d = instances_.emplace_back();
            std::memcpy(d.model, glm::value_ptr(items[i].model), sizeof d.model);
            const glm::mat3 n = normals ? glm::inverseTranspose(glm::mat3(items[i].model)) : glm::mat3(1);
            std::memcpy(d.normal, glm::value_ptr(n), sizeof d.normal);
        }
    }
}

void GlBackend::uploadInstances(GLuint buffer) {
    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, instances_.size() * sizeof(InstanceData), instances_.data(), GL_STREAM_DRAW);
}

void GlBackend::pointInstances(GLuint buffer, std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = first * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kNormalMatrixAttribute + c, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, normal) + c * 3 * sizeof(float)));
}

void GlBackend::drawMeshes(const std::vector<DrawItem>& items, const std::vector<DrawGroup>& groups, bool blended) {
    if (groups.empty()) return;
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    GLenum front = 0;
    GLuint texture = ~0u;
    for (const DrawGroup& group : groups) {
        const DrawItem& it = items[group.first];
        const Material& m = it.renderer->activeMaterial();
        Program* lit = useLit(litVariant(it, blended));
        if (!lit) continue;
        if (const GLenum f = it.mirrored ? GL_CCW : GL_CW; f != front) glFrontFace(front = f);
        glUniform4f((*lit)["u_color"], m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform4f((*lit)["u_tint"], 0, 0, 0, 0);
        glUniform4f((*lit)["u_uvTransform"], m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
        if (it.texture != texture) glBindTexture(GL_TEXTURE_2D, texture = it.texture);
        glBindVertexArray(it.geometry->vao);
        pointInstances(instanceVbo_, group.instance);
        glDrawElementsInstanced(GL_TRIANGLES, it.geometry->indexCount, GL_UNSIGNED_INT, nullptr, group.count);
        ++stats_.drawCalls;
        stats_.triangles += it.geometry->indexCount / 3 * group.count;
    }
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// A translucent body is one surface: its depth goes in first, with no colour, so that the colour
// pass that follows (blended, at the depth laid or nearer) shades only the nearest of its faces.
void GlBackend::drawSingleLayer(const std::vector<DrawItem>& items, const std::vector<DrawGroup>& groups) {
    if (groups.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const bool colour : {false, true}) {
        glColorMask(colour, colour, colour, colour);
        glDepthMask(colour ? GL_FALSE : GL_TRUE);
        if (colour) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        for (const DrawGroup& group : groups) {
            const DrawItem& it = items[group.first];
            const Material& m = it.renderer->activeMaterial();
            Program* lit = useLit(litVariant(it, false));
            if (!lit) continue;
            glFrontFace(it.mirrored ? GL_CCW : GL_CW);
            glUniform4f((*lit)["u_color"], m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform4f((*lit)["u_tint"], m.tint.r, m.tint.g, m.tint.b, m.tint.a);
            glUniform4f((*lit)["u_uvTransform"], m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
            glBindTexture(GL_TEXTURE_2D, it.texture);
            glBindVertexArray(it.geometry->vao);
            pointInstances(instanceVbo_, group.instance);
            glDrawElementsInstanced(GL_TRIANGLES, it.geometry->indexCount, GL_UNSIGNED_INT, nullptr, group.count);
            ++stats_.drawCalls;
            stats_.triangles += it.geometry->indexCount / 3 * group.count;
        }
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlBackend::drawParticles(World& w, const Camera& cam, const Mat4& viewProj) {
    particleVerts_.clear();
    const Quat rot = cam.transform().rotation();
    const Vec3 right = rot * Vec3(1, 0, 0), up = rot * Vec3(0, 1, 0);
    forEachEnabled<ParticleSystem>(w, [&](ParticleSystem& system) {
        const ParticleSystem* ps = &system;
        if (!cam.cullingMask.contains(ps->gameObject().layer())) return;
        for (const auto& p : ps->particles()) {
            const Vec3 c = ps->worldPosition(p);
            const float h = ps->currentSize(p) * 0.5f;
            const Color col = ps->currentColor(p);
            const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            ParticleVertex q[4];
            for (int k = 0; k < 4; ++k) {
                const Vec3 v = c + (right * corners[k].x + up * corners[k].y) * h;
                q[k] = {{v.x, v.y, v.z}, {corners[k].x, corners[k].y}, {col.r, col.g, col.b, col.a}};
            }
            for (int k : {0, 1, 2, 0, 2, 3}) particleVerts_.push_back(q[k]);
        }
    });
    if (particleVerts_.empty()) return;
    stats_.particles += static_cast<int>(particleVerts_.size() / 6);
    useProgram(particle_.id);
    glUniformMatrix4fv(particle_["u_viewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    RenderSettings& rs = RenderSettings::of(w);
    setSceneUniforms(particle_, cam.transform().position(), rs);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, particleVerts_.size() * sizeof(ParticleVertex), particleVerts_.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts_.size()));
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlBackend::drawOverlay(const Batch2D& b) {
    if (b.commands().empty()) return;
    for (Program* p : {&overlayPlain_, &overlay_}) {
        useProgram(p->id);
        glUniform2f((*p)["u_screen"], static_cast<float>(fbWidth_), static_cast<float>(fbHeight_));
    }
    glUniform1i(overlay_["u_texture"], 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBufferData(GL_ARRAY_BUFFER, b.vertices().size() * sizeof(Vertex2D), b.vertices().data(), GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& c : b.commands()) {
        if (c.count == 0) continue;
        if (c.scissor) {
            // Batch pixels count from the top; GL's from the bottom.
            const Rect2D& s = *c.scissor;
            const int x = static_cast<int>(std::floor(s.x)), y = static_cast<int>(std::floor(s.y));
            const int w = std::max(0, static_cast<int>(std::ceil(s.x + s.width)) - x);
            const int h = std::max(0, static_cast<int>(std::ceil(s.y + s.height)) - y);
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, fbHeight_ - (y + h), w, h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Plain colour needs no texture read; a texture that is gone draws plain too.
        auto it = c.texture ? overlayTextures_.find(c.texture) : overlayTextures_.end();
        if (it == overlayTextures_.end()) {
            useProgram(overlayPlain_.id);
        } else {
            useProgram(overlay_.id);
            glBindTexture(GL_TEXTURE_2D, it->second.tex);
        }
        glDrawArrays(GL_TRIANGLES, c.first, c.count);
        ++stats_.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

bool GlBackend::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!haveFrame_) return false;
    width = fbWidth_;
    height = fbHeight_;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's first row is the bottom one.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + y * row;
        std::uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

TextureHandle GlBackend::createTexture(int width, int height, TextureFormat format, std::span<const std::uint8_t> pixels) {
    OverlayTexture t;
    t.format = format;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::size_t need = static_cast<std::size_t>(width) * height * (format == TextureFormat::Rgba8 ? 4 : 1);
    const void* data = pixels.size() >= need ? pixels.data() : nullptr;
    if (format == TextureFormat::Rgba8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
        // Coverage reads as white with that alpha, so the shader needs no second path.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const TextureHandle h = nextHandle_++;
    overlayTextures_[h] = t;
    return h;
}

void GlBackend::updateTexture(TextureHandle h, int x, int y, int width, int height, std::span<const std::uint8_t> pixels) {
    auto it = overlayTextures_.find(h);
    if (it == overlayTextures_.end()) return;
    const bool rgbaFormat = it->second.format == TextureFormat::Rgba8;
    if (pixels.size() < static_cast<std::size_t>(width) * height * (rgbaFormat ? 4 : 1)) return;
    glBindTexture(GL_TEXTURE_2D, it->second.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, rgbaFormat ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, pixels.data());
}

void GlBackend::destroyTexture(TextureHandle h) {
    auto it = overlayTextures_.find(h);
    if (it == overlayTextures_.end()) return;
    glDeleteTextures(1, &it->second.tex);
    overlayTextures_.erase(it);
}

}  // namespace

std::unique_ptr<RenderBackend> makeGlBackend(const WindowOptions& options, std::string* error) {
    std::unique_ptr<Window> w = Window::open(options, error);
    if (!w) return nullptr;
    auto b = std::make_unique<GlBackend>(std::move(w));
    if (!b->init(options, error)) return nullptr;
    return b;
}

}  // namespace mt
