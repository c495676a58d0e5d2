#pragma once
// The primitive shapes on the GPU: one vertex array per shape, made once, and one buffer of
// instances they all read, so a frame draws each run of one shape with one call. A software
// rasteriser pays for every draw call far more than for the few triangles of a box.

#include <array>
#include <cstddef>

#include <epoxy/gl.h>

#include "desktop/MeshData.h"
#include "platform/engine/Renderer.h"

namespace desktop {

// One drawn copy of a shape: where it is, how its normals turn, its colour and how much of its
// own colour it gives off regardless of the light (particles glow).
struct MeshInstance {
    float model[16];
    float normal[9];
    float color[4];
    float emissive;
};

class MeshCache {
  public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    void build();
    // The frame's instances, replacing the last frame's; the buffer only grows.
    void upload(const MeshInstance* instances, std::size_t count);
    // `count` instances of `shape` at level of detail `level` (MeshData.h) from the uploaded
    // ones, starting at `first`. Gives the number of triangles drawn.
    std::size_t draw(engine::PrimitiveShape shape, int level, std::size_t first,
                     std::size_t count) const;

  private:
    struct Gpu {
        GLuint vao = 0;
        GLuint buffers[2] = {0, 0};
        GLsizei count = 0;
    };
    static constexpr std::size_t kShapes = 5;
    // Each shape at each level of detail; the box and the quad are the same at every level.
    std::array<Gpu, kShapes * kDetailLevels> meshes_{};
    GLuint instances_ = 0;
    std::size_t capacity_ = 0;  // bytes
};

}  // namespace desktop
