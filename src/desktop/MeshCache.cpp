#include "desktop/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace desktop {

std::size_t placeMesh(const MeshData& mesh, const engine::Mat4& model, const glm::mat3& normal,
                      const engine::Vec4& color, float emissive, std::vector<LitVertex>& vertices,
                      std::vector<std::uint32_t>& indices, unsigned faces) {
    const auto place = [&](const MeshVertex& v) {
        const engine::Vec4 p = model * engine::Vec4(v.position, 1.0f);
        const engine::Vec3 n = normal * v.normal;
        vertices.push_back(LitVertex{
            {p.x, p.y, p.z}, {n.x, n.y, n.z}, {color.x, color.y, color.z, color.w}, emissive});
    };
    if (faces == kAllFaces) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const MeshVertex& v : mesh.vertices)
            place(v);
        for (const std::uint16_t i : mesh.indices)
            indices.push_back(base + i);
        return mesh.indices.size() / 3;
    }
    std::size_t triangles = 0;
    for (std::size_t f = 0; f < 32 && 4 * f + 3 < mesh.vertices.size(); ++f) {
        if ((faces >> f & 1u) == 0) continue;
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (std::size_t k = 0; k < 4; ++k)
            place(mesh.vertices[4 * f + k]);
        for (std::size_t k = 0; k < 6; ++k)
            indices.push_back(base + mesh.indices[6 * f + k] - static_cast<std::uint32_t>(4 * f));
        triangles += 2;
    }
    return triangles;
}

bool castable(const engine::Mat4& model) {
    return std::abs(glm::determinant(glm::mat3(model))) > 1e-12f;
}

namespace {

// A proxy's corner at `own` in the shape's space (ProxyVertex).
ProxyVertex proxyCorner(const engine::Mat4& model, const glm::mat3& normal, const engine::Vec3& own,
                        const engine::Vec3& from, const engine::Vec4& color, float glow) {
    const engine::Vec4 p = model * engine::Vec4(own, 1.0f);
    ProxyVertex v{{p.x, p.y, p.z},
                  {own.x, own.y, own.z},
                  {from.x, from.y, from.z},
                  {},
                  {color.x, color.y, color.z, glow}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            v.normal[c * 3 + r] = normal[c][r];
    return v;
}

// What every corner of a round shape's proxy carries of its placement: the inverse transpose
// for the normals, and the eye in the shape's space (for a camera without perspective, the
// direction it looks in there).
struct ProxySpace {
    glm::mat3 normal;
    engine::Vec3 from;
};
ProxySpace proxySpace(const glm::mat3& linear, bool orthographic, const engine::Vec3& eye,
                      const engine::Vec3& forward, const engine::Vec3& centre) {
    const glm::mat3 inverse = glm::inverse(linear);
    return {glm::transpose(inverse), orthographic ? inverse * forward : inverse * (eye - centre)};
}

}  // namespace

std::size_t placeProxy(const engine::Mat4& model, const engine::Vec4& color, float glow,
                       bool orthographic, const engine::Vec3& eye, const engine::Vec3& forward,
                       std::vector<ProxyVertex>& vertices, std::vector<std::uint32_t>& indices) {
    const glm::mat3 linear(model);
    const auto [normal, from] =
        proxySpace(linear, orthographic, eye, forward, engine::Vec3(model[3]));
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // Corner i at x, y, z = bits 0, 1, 2 of i (0 for -0.5, 1 for +0.5).
    for (int i = 0; i < 8; ++i) {
        const engine::Vec3 own(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        vertices.push_back(proxyCorner(model, normal, own, from, color, glow));
    }
    // The six faces counter-clockwise seen from outside, as the meshes (MeshData.h): +x, -x, +y,
    // -y, +z, -z. Only the far ones are sent, those whose plane the eye is inside of (without
    // perspective, those facing away along the view): the near ones would only be set up to be
    // culled. A mirroring placement turns the winding round, so it sends all six for the culling
    // to choose from.
    static constexpr std::uint8_t kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                                  {0, 1, 5, 4}, {5, 7, 6, 4}, {0, 2, 3, 1}};
    const bool choose = glm::determinant(linear) > 0.0f;
    std::size_t triangles = 0;
    for (int face = 0; face < 6; ++face) {
        const float along = (face % 2 == 0 ? 1.0f : -1.0f) * from[face / 2];
        const bool far = orthographic ? along > 0.0f : along < 0.5f;
        if (choose && !far) continue;
        for (const int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(base + kFaces[face][k]);
        triangles += 2;
    }
    return triangles;
}

std::size_t placeSphereCard(const engine::Mat4& model, const engine::Vec4& color, float glow,
                            bool orthographic, const engine::Vec3& eye, const engine::Vec3& forward,
                            float nearClip, std::vector<ProxyVertex>& vertices,
                            std::vector<std::uint32_t>& indices) {
    const glm::mat3 linear(model);
    if (!(glm::determinant(linear) > 0.0f)) return 0;
    const auto [normal, from] =
        proxySpace(linear, orthographic, eye, forward, engine::Vec3(model[3]));
    // Toward the eye in the shape's space, where the sphere is the one of radius 0.5 round 0.
    const engine::Vec3 back = orthographic ? -from : from;
    const float distance = glm::length(back);
    // Near the sphere the card would have to be large, and inside it there is none.
    if (!(distance > (orthographic ? 0.0f : 1.0f))) return 0;
    // The rays that touch the sphere cross the plane through its centre across the view within
    // 0.5 (without perspective) or 0.5 d / sqrt(d^2 - 0.25) of the centre: a square of that
    // half side holds them, with a hundredth to spare for rounding.
    const float reach =
        1.01f * (orthographic ? 0.5f : 0.5f * distance / std::sqrt(distance * distance - 0.25f));
    const engine::Vec3 axis = back / distance;
    const engine::Vec3 helper =
        std::abs(axis.y) < 0.9f ? engine::Vec3(0.0f, 1.0f, 0.0f) : engine::Vec3(1.0f, 0.0f, 0.0f);
    const engine::Vec3 u = glm::normalize(glm::cross(helper, axis)) * reach;
    const engine::Vec3 v = glm::cross(axis, u);
    // Counter-clockwise seen from behind the card, as a far face of the box is seen from outside,
    // so the culling that keeps the box's far faces keeps the card.
    const engine::Vec3 corners[4] = {u + v, -u + v, -u - v, u - v};
    // Wholly past the near plane, or the part of the sphere beyond it could be clipped away with
    // the card: then the box.
    for (const engine::Vec3& c : corners)
        if (glm::dot(engine::Vec3(model * engine::Vec4(c, 1.0f)) - eye, forward) <= 2.0f * nearClip)
            return 0;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 3; i >= 0; --i)
        vertices.push_back(proxyCorner(model, normal, corners[i], from, color, glow));
    for (const int k : {0, 1, 2, 0, 2, 3})
        indices.push_back(base + static_cast<std::uint32_t>(k));
    return 2;
}

MeshCache::~MeshCache() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (buffers_[0]) glDeleteBuffers(2, buffers_);
    if (proxyVao_) glDeleteVertexArrays(1, &proxyVao_);
    if (proxyBuffers_[0]) glDeleteBuffers(2, proxyBuffers_);
}

namespace {

// One float attribute of a vertex: how many floats, from where in the vertex.
struct Attribute {
    GLint size;
    std::size_t offset;
};

// A vertex array over a new vertex and index buffer, attribute i read as `attributes[i]`.
template <std::size_t N>
void makeVertexArray(GLuint* vao, GLuint buffers[2], GLsizei stride,
                     const Attribute (&attributes)[N]) {
    glGenVertexArrays(1, vao);
    glGenBuffers(2, buffers);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    for (GLuint a = 0; a < N; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, attributes[a].size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(attributes[a].offset));
    }
    glBindVertexArray(0);
}

}  // namespace

void MeshCache::build() {
    for (std::size_t i = 0; i < meshes_.size(); ++i)
        meshes_[i] = buildMesh(static_cast<engine::PrimitiveShape>(i / kDetailLevels),
                               kDetailSegments[i % kDetailLevels]);
    // The lit shader's attributes (Shaders.cpp): position, normal, colour, glow.
    const Attribute lit[] = {{3, offsetof(LitVertex, position)},
                             {3, offsetof(LitVertex, normal)},
                             {4, offsetof(LitVertex, color)},
                             {1, offsetof(LitVertex, emissive)}};
    makeVertexArray(&vao_, buffers_, static_cast<GLsizei>(sizeof(LitVertex)), lit);
    // The round shapes' programs' (Shaders.cpp): world, own, from, the normal's columns, colour.
    const Attribute proxy[] = {{3, offsetof(ProxyVertex, world)},
                               {3, offsetof(ProxyVertex, own)},
                               {3, offsetof(ProxyVertex, from)},
                               {3, offsetof(ProxyVertex, normal)},
                               {3, offsetof(ProxyVertex, normal) + 3 * sizeof(float)},
                               {3, offsetof(ProxyVertex, normal) + 6 * sizeof(float)},
                               {4, offsetof(ProxyVertex, color)}};
    makeVertexArray(&proxyVao_, proxyBuffers_, static_cast<GLsizei>(sizeof(ProxyVertex)), proxy);
}

const MeshData& MeshCache::mesh(engine::PrimitiveShape shape, int level) const {
    const auto l = static_cast<std::size_t>(std::clamp(level, 0, kDetailLevels - 1));
    return meshes_[(static_cast<std::size_t>(shape) % kShapes) * kDetailLevels + l];
}

void fillStreamBuffer(GLenum target, const void* data, std::size_t bytes, std::size_t& capacity) {
    if (bytes > capacity) {
        capacity = bytes * 2;
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void MeshCache::upload(const std::vector<LitVertex>& vertices,
                       const std::vector<std::uint32_t>& indices) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    fillStreamBuffer(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * sizeof(LitVertex),
                     vertexCapacity_);
    fillStreamBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.data(),
                     indices.size() * sizeof(std::uint32_t), indexCapacity_);
}

void MeshCache::uploadProxies(const std::vector<ProxyVertex>& vertices,
                              const std::vector<std::uint32_t>& indices) {
    glBindVertexArray(proxyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, proxyBuffers_[0]);
    fillStreamBuffer(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * sizeof(ProxyVertex),
                     proxyVertexCapacity_);
    fillStreamBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.data(),
                     indices.size() * sizeof(std::uint32_t), proxyIndexCapacity_);
}

void MeshCache::drawProxies(std::size_t first, std::size_t count) const {
    if (count == 0) return;
    glBindVertexArray(proxyVao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
}

void MeshCache::draw(std::size_t first, std::size_t count) const {
    if (count == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
}

}  // namespace desktop
