#include "desktop/MeshCache.h"

#include <algorithm>
#include <cstddef>

namespace desktop {

namespace {

// The instance attributes of the lit shader (Shaders.cpp): the model matrix in four columns,
// the normal matrix in three, the colour, the glow.
constexpr GLuint kModelAttribute = 2;
constexpr GLuint kNormalAttribute = 6;
constexpr GLuint kColorAttribute = 9;
constexpr GLuint kEmissiveAttribute = 10;

// Points the instance attributes at instance `first` of the bound instance buffer. OpenGL 3.3
// has no base instance for instanced draws, so each run of instances moves the pointers.
void pointInstances(std::size_t first) {
    const std::size_t base = first * sizeof(MeshInstance);
    auto at = [base](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, color)));
    glVertexAttribPointer(kEmissiveAttribute, 1, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, emissive)));
}

}  // namespace

MeshCache::~MeshCache() {
    for (Gpu& g : meshes_) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.buffers[0]) glDeleteBuffers(2, g.buffers);
    }
    if (instances_) glDeleteBuffers(1, &instances_);
}

void MeshCache::build() {
    glGenBuffers(1, &instances_);
    for (std::size_t i = 0; i < meshes_.size(); ++i) {
        const MeshData data = buildMesh(static_cast<engine::PrimitiveShape>(i / kDetailLevels),
                                        kDetailSegments[i % kDetailLevels]);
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
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        for (GLuint a = kModelAttribute; a <= kEmissiveAttribute; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        pointInstances(0);
        g.count = static_cast<GLsizei>(data.indices.size());
    }
    glBindVertexArray(0);
}

void MeshCache::upload(const MeshInstance* instances, std::size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const std::size_t bytes = count * sizeof(MeshInstance);
    if (bytes > capacity_) {
        capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances);
}

std::size_t MeshCache::draw(engine::PrimitiveShape shape, int level, std::size_t first,
                            std::size_t count) const {
    if (count == 0) return 0;
    const std::size_t l = static_cast<std::size_t>(std::clamp(level, 0, kDetailLevels - 1));
    const Gpu& g = meshes_[(static_cast<std::size_t>(shape) % kShapes) * kDetailLevels + l];
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    pointInstances(first);
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(count));
    return static_cast<std::size_t>(g.count / 3) * count;
}

}  // namespace desktop
