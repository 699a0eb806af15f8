/*
 * Describes the render module to the global registry, tying the names scenes use to C++
 * enumerators, member pointers and methods. Enums and records come first, then the components
 * whose fields are made of them. The strings are what scenes are written against, so a C++ member
 * can be renamed freely as long as its string stays, while changing a string breaks the scenes
 * that use it. A member not listed here is not reachable by name through these registrations.
 */
#include "engine/render/render_types.h"

#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/scene_render_settings.h"
#include "engine/render/surface_look.h"

namespace mt {

void registerRenderTypes() {
    Registry& r = Registry::global();
    // The registered name differs from the C++ type: it is CameraClearFlags here and CameraClear
    // in code.
    r.enumeration<CameraClear>("CameraClearFlags", {{"Skybox", CameraClear::Skybox},
                                                    {"SolidColor", CameraClear::SolidColor},
                                                    {"DepthOnly", CameraClear::DepthOnly},
                                                    {"Nothing", CameraClear::Nothing}});
    r.enumeration<LightType>("LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
    r.enumeration<Shading>("Shading", {{"Lit", Shading::Lit},
                                       {"UnlitVertexColor", Shading::UnlitVertexColor},
                                       {"Sky", Shading::Sky}});
    r.enumeration<SimulationSpace>("SimulationSpace", {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
    // FogMode decides which distance settings count: Linear uses the start and end distances, the
    // two exponential modes use the density.
    r.enumeration<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                       {"Exponential", FogMode::Exponential},
                                       {"ExponentialSquared", FogMode::ExponentialSquared}});

    // Which fields matter depends on the kind. For the shared unit meshes, a box or wedge reads
    // size, a sphere reads radius and segments, and a cylinder adds height: radius 2 and height 3
    // become a scale of (4, 3, 4).
    r.record<Shape>("Shape")
        .field("kind", &Shape::kind)
        .field("size", &Shape::size)
        .field("radius", &Shape::radius)
        .field("height", &Shape::height)
        .field("segments", &Shape::segments)
        .field("heights", &Shape::heights)
        .field("columns", &Shape::columns)
        .field("rows", &Shape::rows);
    r.record<Material>("Material")
        .field("color", &Material::color)
        .field("texture", &Material::texture)
        .field("tiling", &Material::tiling)
        .field("offset", &Material::offset)
        .field("shading", &Material::shading)
        .field("transparent", &Material::transparent)
        .field("singleLayer", &Material::singleLayer)
        .field("tint", &Material::tint);

    r.component<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("rect", &Camera::rect);
    r.component<Light>("Light")
        .field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
    // The shared material and a mesh given through setMesh() are not listed, so they are set from
    // code. Once a shared material is set, activeMaterial() returns it and the material registered
    // here has no effect on that result.
    r.component<MeshRenderer>("MeshRenderer")
        .field("shape", &MeshRenderer::shape)
        .field("model", &MeshRenderer::model)
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows);
    // The fields are plain data, with their ranges kept by ParticleSystem::validate(), which for
    // example returns an error for a maxParticles of 100001. emit and clear are registered as
    // operations instead, since they act on the living particles; emit still stops at
    // maxParticles.
    r.component<ParticleSystem>("ParticleSystem")
        .field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("startColor", &ParticleSystem::startColor)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("endSize", &ParticleSystem::endSize)
        .field("fadeOut", &ParticleSystem::fadeOut)
        .op("emit", &ParticleSystem::emit)
        .op("clear", &ParticleSystem::clear);
    // Registered once: the component's field keeps the description of its record.
    if (!r.has("SurfaceLook")) {
        // The guard looks up the component's name but covers the record as well, so the two must
        // stay together inside it, with the record first because the rules field is described
        // through it.
        r.record<SurfaceLook::Rule>("SurfaceLookRule")
            .field("tag", &SurfaceLook::Rule::tag)
            .field("name", &SurfaceLook::Rule::name)
            .field("texture", &SurfaceLook::Rule::texture)
            .field("tile", &SurfaceLook::Rule::tile)
            .field("tint", &SurfaceLook::Rule::tint)
            .field("flow", &SurfaceLook::Rule::flow);
        r.component<SurfaceLook>("SurfaceLook").field("rules", &SurfaceLook::rules);
    }
    // These are the fields of the scene component, not of the RenderSettings service, which is not
    // registered here. A new setting in RenderSettings therefore needs a counterpart in
    // SceneRenderSettings and a line below before a scene can name it.
    r.component<SceneRenderSettings>("SceneRenderSettings")
        .field("fog", &SceneRenderSettings::fog)
        .field("fogColor", &SceneRenderSettings::fogColor)
        .field("fogMode", &SceneRenderSettings::fogMode)
        .field("fogDensity", &SceneRenderSettings::fogDensity)
        .field("fogStartDistance", &SceneRenderSettings::fogStartDistance)
        .field("fogEndDistance", &SceneRenderSettings::fogEndDistance)
        .field("ambientSkyColor", &SceneRenderSettings::ambientSkyColor)
        .field("ambientEquatorColor", &SceneRenderSettings::ambientEquatorColor)
        .field("ambientGroundColor", &SceneRenderSettings::ambientGroundColor)
        .field("ambientIntensity", &SceneRenderSettings::ambientIntensity)
        .field("shadows", &SceneRenderSettings::shadows)
        .field("shadowDistance", &SceneRenderSettings::shadowDistance)
        .field("skyTint", &SceneRenderSettings::skyTint)
        .field("skyColor", &SceneRenderSettings::skyColor)
        .field("horizonColor", &SceneRenderSettings::horizonColor)
        .field("groundColor", &SceneRenderSettings::groundColor)
        .field("sun", &SceneRenderSettings::sun);
}

}  // namespace mt
