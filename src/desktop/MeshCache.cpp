#include "desktop/MeshCache.h"

#include <algorithm>
#include <cstddef>

namespace desktop {

std::size_t placeMesh(const MeshData& mesh, const engine::Mat4& model, const glm::mat3& normal,
                      const engine::Vec4& color, float emissive, std::vector<LitVertex>& vertices,
                      std::vector<std::uint32_t>& indices) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        const engine::Vec4 p = model * engine::Vec4(v.position, 1.0f);
        const engine::Vec3 n = normal * v.normal;
        vertices.push_back(LitVertex{
            {p.x, p.y, p.z}, {n.x, n.y, n.z}, {color.x, color.y, color.z, color.w}, emissive});
    }
    for (const std::uint16_t i : mesh.indices)
        indices.push_back(base + i);
    return mesh.indices.size() / 3;
}

MeshCache::~MeshCache() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (buffers_[0]) glDeleteBuffers(2, buffers_);
}

void MeshCache::build() {
    for (std::size_t i = 0; i < meshes_.size(); ++i)
        meshes_[i] = buildMesh(static_cast<engine::PrimitiveShape>(i / kDetailLevels),
                               kDetailSegments[i % kDetailLevels]);
    // The lit shader's attributes (Shaders.cpp): position, normal, colour, glow.
    glGenVertexArrays(1, &vao_);
    glGenBuffers(2, buffers_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    constexpr auto stride = static_cast<GLsizei>(sizeof(LitVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(LitVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(LitVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(LitVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(LitVertex, emissive)));
    glBindVertexArray(0);
}

const MeshData& MeshCache::mesh(engine::PrimitiveShape shape, int level) const {
    const auto l = static_cast<std::size_t>(std::clamp(level, 0, kDetailLevels - 1));
    return meshes_[(static_cast<std::size_t>(shape) % kShapes) * kDetailLevels + l];
}

namespace {

// Grows the bound buffer to hold `bytes` (twice that, so it seldom grows) and fills it.
void fill(GLenum target, const void* data, std::size_t bytes, std::size_t& capacity) {
    if (bytes > capacity) {
        capacity = bytes * 2;
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

void MeshCache::upload(const std::vector<LitVertex>& vertices,
                       const std::vector<std::uint32_t>& indices) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    fill(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * sizeof(LitVertex), vertexCapacity_);
    fill(GL_ELEMENT_ARRAY_BUFFER, indices.data(), indices.size() * sizeof(std::uint32_t),
         indexCapacity_);
}

void MeshCache::draw(std::size_t first, std::size_t count) const {
    if (count == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
}

}  // namespace desktop
