// Which level of a model to draw: the one made for the size it has on the screen.
//
// A model's size is the diameter of its bounding sphere as the view shows it, in pixels: a
// sphere of radius r seen from distance d under a vertical field of view fov spans
// r · H / (d · tan(fov / 2)) pixels of a picture H pixels tall (the usual projected-size rule;
// exact at the centre of the view, a little small towards its edges). The generator gives every
// coarser level the largest size at which it stays within half a pixel of the full model, so a
// level change is a sub-pixel step of the outline. An eye inside the sphere sees the full model.
//
// The sun's shadow map measures the same way in its own texels: an orthographic map `extent`
// metres wide over `texels` texels shows a sphere 2r / (extent / texels) texels wide.
#pragma once

#include <memory>

#include "engine/render/mesh.h"

namespace mt {

float projectedDiameter(float radius, float distance, float fieldOfViewDegrees, float viewportHeight);
float shadowMapDiameter(float radius, float extent, int texels);

// The mesh to draw at that size: the coarsest level made for it, or the mesh itself.
const std::shared_ptr<Mesh>& levelFor(const std::shared_ptr<Mesh>& mesh, float pixels);

}  // namespace mt
