#pragma once
// The primitive shapes as triangle lists, built once on the CPU. Every shape fits the unit cube
// centred on its origin ([-0.5, 0.5] on each axis), so an object's scale is its size: the cylinder
// and the cone stand along y (the cone's tip up), the quad lies in the x-y plane facing -z. The
// box, sphere and cylinder hold only what a camera can see of them, drawn turned toward it
// (SceneRenderer's `boxFacingCamera`, `facingCamera`, `cylinderFacingCamera`): the box its faces
// toward +x, +y and +z, the sphere its half facing +y (y from 0 to 0.5), the cylinder the half
// of its side facing +x and its top. Solid spheres and cylinders are drawn without these meshes,
// ray-cast in their boxes (MeshCache.h's `placeProxy`); the meshes serve the see-through ones,
// one squashed flat, and the cones.

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace desktop {

struct MeshVertex {
    engine::Vec3 position;
    engine::Vec3 normal;  // unit length, pointing out of the shape
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // counter-clockwise seen from outside
};

// The round meshes come in levels of detail: a sphere a few pixels across looks the same with far
// fewer triangles, and a software rasteriser's geometry work grows with every one. Level 0 is the
// full shape; each level has this many segments around (a sphere a quarter as many rings from its
// pole to its rim, as far apart as the segments). The steps
// are small so that a shape takes little more than its size on screen needs.
inline constexpr int kDetailSegments[] = {32, 24, 16, 12, 8};
inline constexpr int kDetailLevels = 5;

// Whether every face of the shape's mesh is flat, one normal at all its corners (the box, the
// quad), as against the round shapes' curved sides.
bool flatFaced(engine::PrimitiveShape shape);

// `segments` around the round shapes (a box or quad has none and ignores it).
MeshData buildMesh(engine::PrimitiveShape shape, int segments = kDetailSegments[0]);

// The coarsest level whose outline strays from the true circle of `pixelRadius` pixels by no more
// than a fifth of a pixel (a polygon of n sides is inside its circle by r (1 - cos(pi / n))).
int detailLevel(float pixelRadius);

}  // namespace desktop
