// The primitive shapes the window draws: convex shapes inside the unit cube (closed, but for the
// sphere's half that is turned toward the camera) whose triangles all face outwards and whose
// normals agree with their faces (a wrong winding would be culled away and show as a hole; a wrong
// normal as a dark patch).

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <tuple>

#include "desktop/MeshData.h"

namespace desktoptest {
namespace {

using engine::PrimitiveShape;
using engine::Vec3;

struct ShapeCase {
    PrimitiveShape shape;
    Vec3 extentMin;
    Vec3 extentMax;
    Vec3 centre;  // of the whole shape, which every face looks away from
};

// Names the case in test listings.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << engine::shapeName(c.shape);
}

// Every shape at every level of detail: the coarse ones must be as closed and as outward-facing
// as the full ones, or a far sphere shows a hole.
class Shapes : public ::testing::TestWithParam<std::tuple<ShapeCase, int>> {};

TEST_P(Shapes, FillTheUnitCubeAndFaceOutwards) {
    const ShapeCase& c = std::get<0>(GetParam());
    const desktop::MeshData m =
        desktop::buildMesh(c.shape, desktop::kDetailSegments[std::get<1>(GetParam())]);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vec3 lo(1e9f), hi(-1e9f);
    for (const desktop::MeshVertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], c.extentMin[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(hi[k], c.extentMax[k], 1e-4f) << "axis " << k;
    }
    const Vec3 centre = c.centre;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const desktop::MeshVertex& a = m.vertices[m.indices[i]];
        const desktop::MeshVertex& b = m.vertices[m.indices[i + 1]];
        const desktop::MeshVertex& d = m.vertices[m.indices[i + 2]];
        const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::length(face) < 1e-9f) continue;  // a sliver has no facing
        const Vec3 mid = (a.position + b.position + d.position) / 3.0f;
        if (c.shape != PrimitiveShape::Quad) {
            EXPECT_GT(glm::dot(face, mid - centre), 0.0f) << "triangle " << i / 3 << " faces in";
        }
        for (const desktop::MeshVertex* v : {&a, &b, &d})
            EXPECT_GT(glm::dot(face, v->normal), 0.0f) << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryShape, Shapes,
    ::testing::Combine(
        ::testing::Values(ShapeCase{PrimitiveShape::Box, Vec3(-0.5f), Vec3(0.5f), Vec3(0.0f)},
                          ShapeCase{PrimitiveShape::Sphere, Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.5f),
                                    Vec3(0.0f)},
                          ShapeCase{PrimitiveShape::Cylinder, Vec3(-0.5f), Vec3(0.5f), Vec3(0.0f)},
                          ShapeCase{PrimitiveShape::Cone, Vec3(-0.5f), Vec3(0.5f), Vec3(0.0f)},
                          ShapeCase{PrimitiveShape::Quad, Vec3(-0.5f, -0.5f, 0.0f),
                                    Vec3(0.5f, 0.5f, 0.0f), Vec3(0.0f)}),
        ::testing::Range(0, desktop::kDetailLevels)));

TEST(Shapes, CoarserLevelsHaveFewerTriangles) {
    for (PrimitiveShape shape :
         {PrimitiveShape::Sphere, PrimitiveShape::Cylinder, PrimitiveShape::Cone})
        for (int level = 1; level < desktop::kDetailLevels; ++level)
            EXPECT_LT(desktop::buildMesh(shape, desktop::kDetailSegments[level]).indices.size(),
                      desktop::buildMesh(shape, desktop::kDetailSegments[level - 1]).indices.size())
                << engine::shapeName(shape) << " level " << level;
}

TEST(Shapes, DetailFollowsTheSizeOnScreen) {
    // A shape near enough to fill the view keeps every triangle; one a few pixels across takes
    // the coarsest; a coarse level's outline never strays by more than a fifth of a pixel, and
    // the next coarser one would (a level finer than needed spends triangles nobody sees).
    struct Case {
        float pixelRadius;
        int level;
    };
    const Case cases[] = {{1e9f, 0}, {400.0f, 0}, {30.0f, 0}, {20.0f, 1}, {10.0f, 2},
                          {7.0f, 2}, {5.0f, 3},   {2.0f, 4},  {0.5f, 4},  {0.0f, 4}};
    auto inside = [](float pixels, int level) {
        const float n = static_cast<float>(desktop::kDetailSegments[level]);
        return pixels * (1.0f - std::cos(engine::kPi / n));
    };
    for (const Case& c : cases) {
        const int level = desktop::detailLevel(c.pixelRadius);
        EXPECT_EQ(level, c.level) << c.pixelRadius << " pixels";
        if (level > 0) {  // the full shape is the finest there is
            EXPECT_LE(inside(c.pixelRadius, level), 0.2f) << c.pixelRadius << " pixels";
        }
        if (level + 1 < desktop::kDetailLevels) {
            EXPECT_GT(inside(c.pixelRadius, level + 1), 0.2f) << c.pixelRadius << " pixels";
        }
    }
}

TEST(Shapes, FlatFacedAreThoseWithOneNormalOverEachFace) {
    // The renderer draws the flat-faced shapes first (most of the pixels, few triangles), with a
    // program that takes each triangle's normal from one corner; a round one taken for flat would
    // be lit in facets.
    for (PrimitiveShape shape :
         {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Cylinder,
          PrimitiveShape::Cone, PrimitiveShape::Quad}) {
        const desktop::MeshData m = desktop::buildMesh(shape);
        bool oneNormalEach = true;
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vec3 n = m.vertices[m.indices[i]].normal;
            for (std::size_t k = 1; k < 3; ++k)
                if (glm::length(m.vertices[m.indices[i + k]].normal - n) > 1e-5f)
                    oneNormalEach = false;
        }
        EXPECT_EQ(desktop::flatFaced(shape), oneNormalEach) << engine::shapeName(shape);
    }
}

TEST(Shapes, TheQuadFacesTheCamera) {
    // A camera looks down +z, so a quad it sees head-on faces -z.
    const desktop::MeshData m = desktop::buildMesh(PrimitiveShape::Quad);
    for (const desktop::MeshVertex& v : m.vertices)
        EXPECT_NEAR(v.normal.z, -1.0f, 1e-6f);
}

}  // namespace
}  // namespace desktoptest
