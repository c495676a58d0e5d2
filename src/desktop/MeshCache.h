#pragma once
// The primitive shapes, each at each level of detail, kept on the CPU, and the one buffer of a
// frame's lit geometry on the GPU. A frame's shapes are placed on the CPU into that buffer, every
// solid shape of the frame in one draw: a software rasteriser pays for every draw call, and for
// every instance of an instanced one, far more than for the few triangles of a box.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

#include "desktop/MeshData.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace desktop {

// A corner of a placed shape, in the world: where it is, its normal (not yet of unit length), the
// shape's colour and how much of its own colour it gives off regardless of the light.
struct LitVertex {
    float position[3];
    float normal[3];
    float color[4];
    float emissive;
};

// Appends `mesh` placed by `model` (its normals turned by `normal`, the inverse transpose) with
// `color` and `emissive` to a frame's vertices and indices. Gives the triangles added.
std::size_t placeMesh(const MeshData& mesh, const engine::Mat4& model, const glm::mat3& normal,
                      const engine::Vec4& color, float emissive, std::vector<LitVertex>& vertices,
                      std::vector<std::uint32_t>& indices);

class MeshCache {
  public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    void build();
    // `shape` at level of detail `level` (MeshData.h); the box and the quad are the same at every
    // level.
    const MeshData& mesh(engine::PrimitiveShape shape, int level) const;
    // The frame's geometry, replacing the last frame's; the buffers only grow.
    void upload(const std::vector<LitVertex>& vertices, const std::vector<std::uint32_t>& indices);
    // `count` of the uploaded indices from `first` on, as triangles.
    void draw(std::size_t first, std::size_t count) const;

  private:
    static constexpr std::size_t kShapes = 5;
    std::array<MeshData, kShapes * kDetailLevels> meshes_{};
    GLuint vao_ = 0;
    GLuint buffers_[2] = {0, 0};      // vertices, indices
    std::size_t vertexCapacity_ = 0;  // bytes
    std::size_t indexCapacity_ = 0;   // bytes
};

}  // namespace desktop
