#pragma once
// The primitive shapes, each at each level of detail, kept on the CPU, and the buffers of a
// frame's lit geometry on the GPU: the meshes', and the boxes the solid spheres and cylinders are
// ray-cast in (RoundProgram, Shaders.h). A frame's shapes are placed on the CPU into those
// buffers, every solid shape of the frame in one draw of each: a software rasteriser pays for
// every draw call, and for every instance of an instanced one, far more than for the few
// triangles of a box; and it works out every triangle on one thread, so a round shape as the 12
// triangles of its box costs far less than as the hundreds of its mesh.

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

// Every face of a mesh (`placeMesh`'s `faces`).
inline constexpr unsigned kAllFaces = ~0u;

// Appends `mesh` placed by `model` (its normals turned by `normal`, the inverse transpose) with
// `color` and `emissive` to a frame's vertices and indices. Gives the triangles added. With
// `faces` other than kAllFaces the mesh is one of flat faces of four corners and two triangles
// each (the box, MeshData.h), and only face i with bit i set is placed.
std::size_t placeMesh(const MeshData& mesh, const engine::Mat4& model, const glm::mat3& normal,
                      const engine::Vec4& color, float emissive, std::vector<LitVertex>& vertices,
                      std::vector<std::uint32_t>& indices, unsigned faces = kAllFaces);

// A corner of the box a round shape is ray-cast in: where it is in the world and in the shape's
// own space, and the shape's data, the same at every corner: the eye in the shape's space (or,
// for a camera without perspective, the direction it looks in there; the same length as the
// world's, so that a step along the ray is the same in both), the columns of the inverse transpose
// that turns the shape's normals into the world's, and its colour with its glow in place of alpha
// (the shapes drawn so are solid).
struct ProxyVertex {
    float world[3];
    float own[3];
    float from[3];
    float normal[9];
    float color[4];
};

// Appends the box of a sphere or cylinder placed by `model` (invertible) to a frame's proxies,
// for a camera at `eye`, or looking along `forward` when `orthographic`. Gives the triangles
// added.
std::size_t placeProxy(const engine::Mat4& model, const engine::Vec4& color, float glow,
                       bool orthographic, const engine::Vec3& eye, const engine::Vec3& forward,
                       std::vector<ProxyVertex>& vertices, std::vector<std::uint32_t>& indices);

// Appends a sphere placed by `model` as one square across the view through its centre, which
// every ray that meets the sphere crosses: two triangles for up to six of its box's, and fewer
// pixels shaded. Gives the triangles added; none when the camera is within a diameter of the
// sphere, the card would reach nearer than twice `nearClip` or the placement mirrors (the box
// then).
std::size_t placeSphereCard(const engine::Mat4& model, const engine::Vec4& color, float glow,
                            bool orthographic, const engine::Vec3& eye, const engine::Vec3& forward,
                            float nearClip, std::vector<ProxyVertex>& vertices,
                            std::vector<std::uint32_t>& indices);

// Whether a shape placed by `model` can be ray-cast in its own space: its placement can be undone
// (one squashed flat has no inside to cast at, and keeps its mesh).
bool castable(const engine::Mat4& model);

// Fills the bound `target` buffer with a frame's `bytes` from `data`, first growing it to twice
// that when `capacity` (its size in bytes, kept by the caller) is short, so it seldom grows and a
// steady frame allocates nothing.
void fillStreamBuffer(GLenum target, const void* data, std::size_t bytes, std::size_t& capacity);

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
    // The frame's proxies (`placeProxy`), replacing the last frame's, and `count` of their
    // indices from `first` on drawn.
    void uploadProxies(const std::vector<ProxyVertex>& vertices,
                       const std::vector<std::uint32_t>& indices);
    void drawProxies(std::size_t first, std::size_t count) const;

  private:
    static constexpr std::size_t kShapes = 5;
    std::array<MeshData, kShapes * kDetailLevels> meshes_{};
    GLuint vao_ = 0;
    GLuint buffers_[2] = {0, 0};      // vertices, indices
    std::size_t vertexCapacity_ = 0;  // bytes
    std::size_t indexCapacity_ = 0;   // bytes
    GLuint proxyVao_ = 0;
    GLuint proxyBuffers_[2] = {0, 0};
    std::size_t proxyVertexCapacity_ = 0;
    std::size_t proxyIndexCapacity_ = 0;
};

}  // namespace desktop
