#include "desktop/MeshCache.h"

#include <cstddef>

#include "desktop/MeshData.h"

namespace desktop {

MeshCache::~MeshCache() {
    for (Gpu& g : meshes_) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.buffers[0]) glDeleteBuffers(2, g.buffers);
    }
}

void MeshCache::build() {
    for (std::size_t i = 0; i < kShapes; ++i) {
        const MeshData data = buildMesh(static_cast<engine::PrimitiveShape>(i));
        Gpu& g = meshes_[i];
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(2, g.buffers);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        g.count = static_cast<GLsizei>(data.indices.size());
    }
    glBindVertexArray(0);
}

void MeshCache::draw(engine::PrimitiveShape shape) const {
    const Gpu& g = meshes_[static_cast<std::size_t>(shape) % kShapes];
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace desktop
