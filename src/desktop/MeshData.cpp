#include "desktop/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace desktop {

using engine::Vec3;

namespace {

// How far inside its circle a shape's outline may lie, in pixels.
constexpr float kOutlineError = 0.2f;

std::uint16_t add(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.push_back(MeshVertex{p, glm::normalize(n)});
    return static_cast<std::uint16_t>(m.vertices.size() - 1);
}

void triangle(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat face from four corners given counter-clockwise seen from outside.
void face(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const Vec3 n = glm::cross(b - a, c - a);
    const std::uint16_t i = add(m, a, n);
    add(m, b, n);
    add(m, c, n);
    add(m, d, n);
    triangle(m, i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2));
    triangle(m, i, static_cast<std::uint16_t>(i + 2), static_cast<std::uint16_t>(i + 3));
}

Vec3 around(int segment, int segments, float radius, float y) {
    const float a = 2.0f * engine::kPi * static_cast<float>(segment) / static_cast<float>(segments);
    return Vec3(radius * std::cos(a), y, radius * std::sin(a));
}

// The three faces toward +x, +y and +z: the renderer turns the box so that they are the ones
// toward the camera (no camera sees more than three faces of a box).
MeshData box() {
    MeshData m;
    const float h = 0.5f;
    face(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});  // +x
    face(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});  // +y
    face(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});  // +z
    return m;
}

// The half of a sphere facing +y: the renderer turns it toward the camera, which never sees more
// of a sphere than that, so the far half's triangles are not worked out only to be culled. Rings
// as far apart as the segments around (a quarter as many over the quarter turn from the pole to
// the rim), so the outline is as close to the circle whichever way the rings cross it; the rim
// has every segment, and each ring nearer the pole only as many as its smaller round needs for
// segments as long (a ring of a sphere's usual mesh crowds them toward the pole).
MeshData sphere(int segments) {
    MeshData m;
    const int rings = std::max(segments / 4, 2);
    std::array<int, 32> first{};  // each ring's first vertex
    std::array<int, 32> count{};  // and how many it has
    add(m, Vec3(0.0f, 0.5f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    for (int r = 1; r <= rings && r < 32; ++r) {
        const float polar = 0.5f * engine::kPi * static_cast<float>(r) / static_cast<float>(rings);
        const int n =
            r == rings ? segments
                       : std::max(3, static_cast<int>(std::ceil(
                                         static_cast<float>(segments) * std::sin(polar) - 1e-3f)));
        first[static_cast<std::size_t>(r)] = static_cast<int>(m.vertices.size());
        count[static_cast<std::size_t>(r)] = n;
        for (int s = 0; s < n; ++s) {
            const float a = 2.0f * engine::kPi * static_cast<float>(s) / static_cast<float>(n);
            const Vec3 p(std::sin(polar) * std::cos(a), std::cos(polar),
                         std::sin(polar) * std::sin(a));
            add(m, p * 0.5f, p);
        }
    }
    // Vertex s of ring r, the ring closed on itself.
    auto at = [&](int r, int s) {
        const auto ring = static_cast<std::size_t>(r);
        return static_cast<std::uint16_t>(first[ring] + s % count[ring]);
    };
    for (int s = 0; s < count[1]; ++s)
        triangle(m, 0, at(1, s + 1), at(1, s));
    for (int r = 1; r < rings; ++r) {
        // Round both rings together, each triangle taking the next corner of whichever ring
        // comes first.
        const int p = count[static_cast<std::size_t>(r)];
        const int q = count[static_cast<std::size_t>(r + 1)];
        int i = 0, j = 0;
        while (i < p || j < q) {
            const bool upper = j == q || (i < p && (i + 1) * q < (j + 1) * p);
            if (upper) {
                triangle(m, at(r, i), at(r, i + 1), at(r + 1, j));
                ++i;
            } else {
                triangle(m, at(r, i), at(r + 1, j + 1), at(r + 1, j));
                ++j;
            }
        }
    }
    return m;
}

// A cap at height y facing up (+1) or down (-1).
void cap(MeshData& m, int segments, float y, float facing) {
    const std::uint16_t centre = add(m, Vec3(0, y, 0), Vec3(0, facing, 0));
    for (int s = 0; s <= segments; ++s)
        add(m, around(s, segments, 0.5f, y), Vec3(0, facing, 0));
    for (int s = 0; s < segments; ++s) {
        const auto a = static_cast<std::uint16_t>(centre + 1 + s);
        const auto b = static_cast<std::uint16_t>(a + 1);
        if (facing > 0)
            triangle(m, centre, b, a);
        else
            triangle(m, centre, a, b);
    }
}

// Half the side, the half facing +x and a segment more at each edge, and the top cap: the
// renderer turns it about its axis toward the camera, by whole segments so that the outline stays
// where the whole cylinder's would be, and end over end when the camera sees the bottom (no
// camera sees more of a cylinder than half its side and one end).
MeshData cylinder(int segments) {
    MeshData m;
    const int half = segments / 2;
    for (int s = -1; s <= half + 1; ++s) {
        const float a = 2.0f * engine::kPi * static_cast<float>(s) / static_cast<float>(segments) -
                        0.5f * engine::kPi;
        const Vec3 n(std::cos(a), 0.0f, std::sin(a));
        add(m, Vec3(0.5f * n.x, -0.5f, 0.5f * n.z), n);
        add(m, Vec3(0.5f * n.x, 0.5f, 0.5f * n.z), n);
    }
    for (int s = 0; s < half + 2; ++s) {
        const auto i = static_cast<std::uint16_t>(2 * s);
        triangle(m, i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 3));
        triangle(m, i, static_cast<std::uint16_t>(i + 3), static_cast<std::uint16_t>(i + 2));
    }
    cap(m, segments, 0.5f, 1.0f);
    return m;
}

MeshData cone(int segments) {
    MeshData m;
    // The side's normals lean up by the slope: radius 0.5 over height 1.
    for (int s = 0; s <= segments; ++s) {
        const Vec3 out = around(s, segments, 1.0f, 0.0f);
        const Vec3 n(out.x, 0.5f, out.z);
        add(m, around(s, segments, 0.5f, -0.5f), n);
        // The tip takes the normal of the middle of the face it closes.
        const float a =
            2.0f * engine::kPi * (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
        add(m, Vec3(0, 0.5f, 0), Vec3(std::cos(a), 0.5f, std::sin(a)));
    }
    for (int s = 0; s < segments; ++s) {
        const auto i = static_cast<std::uint16_t>(2 * s);
        triangle(m, i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2));
    }
    cap(m, segments, -0.5f, -1.0f);
    return m;
}

MeshData quad() {
    MeshData m;
    const float h = 0.5f;
    face(m, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0});
    return m;
}

}  // namespace

bool flatFaced(engine::PrimitiveShape shape) {
    return shape == engine::PrimitiveShape::Box || shape == engine::PrimitiveShape::Quad;
}

int detailLevel(float pixelRadius) {
    int level = 0;
    for (int l = 1; l < kDetailLevels; ++l) {
        const float inside =
            pixelRadius * (1.0f - std::cos(engine::kPi / static_cast<float>(kDetailSegments[l])));
        if (inside <= kOutlineError) level = l;
    }
    return level;
}

MeshData buildMesh(engine::PrimitiveShape shape, int segments) {
    segments = std::max(segments, 4);
    switch (shape) {
        case engine::PrimitiveShape::Box:
            return box();
        case engine::PrimitiveShape::Sphere:
            return sphere(segments);
        case engine::PrimitiveShape::Cylinder:
            return cylinder(segments);
        case engine::PrimitiveShape::Cone:
            return cone(segments);
        case engine::PrimitiveShape::Quad:
            return quad();
    }
    return box();
}

}  // namespace desktop
