#pragma once
// The primitive shapes as triangle lists, built once on the CPU. Every shape fits the unit cube
// centred on its origin ([-0.5, 0.5] on each axis), so an object's scale is its size: the cylinder
// and the cone stand along y (the cone's tip up), the quad lies in the x-y plane facing -z.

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

MeshData buildMesh(engine::PrimitiveShape shape);

}  // namespace desktop
