#pragma once
// The primitive shapes on the GPU: one vertex array per shape, made once.

#include <array>

#include <epoxy/gl.h>

#include "platform/engine/Renderer.h"

namespace desktop {

class MeshCache {
  public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    void build();
    void draw(engine::PrimitiveShape shape) const;

  private:
    struct Gpu {
        GLuint vao = 0;
        GLuint buffers[2] = {0, 0};
        GLsizei count = 0;
    };
    static constexpr std::size_t kShapes = 5;
    std::array<Gpu, kShapes> meshes_{};
};

}  // namespace desktop
