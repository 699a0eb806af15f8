// engine/render — window surface, cameras, meshes, materials, lights, fog and sky, particles,
// the 2D batch for the UI, screenshots.
#pragma once

#include "engine/render/batch_2d.h"              // Batch2D: screen-pixel quads drawn after the 3D pass
#include "engine/render/camera.h"                // Camera: field of view, clear, depth order, main camera
#include "engine/render/light.h"                 // Light: directional sun or point light
#include "engine/render/material.h"              // Material: lit / unlit vertex colour / sky, "_Tint"
#include "engine/render/mesh.h"                  // Mesh: arrays of vertices, colours, triangles
#include "engine/render/gltf_mesh.h"             // loadGltfMesh, meshLoader: models from glTF 2.0 files
#include "engine/render/mesh_renderer.h"         // MeshRenderer: a model, a shape or a mesh with a material
#include "engine/render/particle_system.h"       // ParticleSystem: CPU-simulated billboard emitter
#include "engine/render/render_backend.h"        // RenderBackend: headless or OpenGL
#include "engine/render/render_settings.h"       // RenderSettings: fog, ambient, sky, sun of a world
#include "engine/render/render_types.h"          // registerRenderTypes()
#include "engine/render/renderer.h"              // Renderer: the service, overlays, screenshots
#include "engine/render/scene_render_settings.h" // SceneRenderSettings: a scene's fog, ambient and sky
#include "engine/render/shape.h"                 // Shape: built-in box, cylinder, sphere, capsule, plane, wedge, height field
#include "engine/render/surface_look.h"            // SurfaceLook: pictures on the ground by tag or name, flowing water
#include "engine/render/texture.h"               // Texture: RGBA pictures from PNG, writePng
#include "engine/render/window.h"                // Window: SDL window with an OpenGL 3.3 core context
