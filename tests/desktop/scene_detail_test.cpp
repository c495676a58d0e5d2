// How the renderer places a shape toward the camera: which of its faces are the front on screen,
// and how large a round shape looks, which picks how many triangles it is drawn with (an estimate
// too small would draw a near sphere coarse and show its facets).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "desktop/MeshCache.h"
#include "desktop/MeshData.h"
#include "desktop/SceneRenderer.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace desktoptest {
namespace {

using engine::Vec3;

TEST(SceneDetail, ASphereLooksAsLargeAsItsOutlineOnScreen) {
    engine::Engine e(testhelp::quietOptions());
    e.screen().width = 540;
    e.screen().height = 960;
    engine::GameObject& o = e.createObject("camera");
    o.transform().setPosition(Vec3(2.0f, 3.0f, -4.0f));
    // Turned, so that a view along a fixed axis would get the distance wrong.
    o.transform().setRotation(engine::fromEulerDegrees(Vec3(15.0f, 120.0f, 0.0f)));
    engine::Camera& cam = o.addComponent<engine::Camera>();
    const Vec3 forward = glm::normalize(o.transform().forward());
    struct Case {
        float distance;
        float scale;
    };
    for (const Case c : {Case{5.0f, 1.0f}, Case{40.0f, 2.0f}, Case{200.0f, 1.0f}}) {
        const Vec3 centre = o.transform().position() + forward * c.distance;
        const engine::Mat4 model =
            glm::scale(glm::translate(engine::Mat4(1.0f), centre), Vec3(c.scale));
        // Half the sphere's width at its centre's depth, measured by the camera itself.
        const Vec3 edge = centre + glm::normalize(o.transform().right()) * (0.5f * c.scale);
        const float seen =
            glm::length(cam.worldToScreenPoint(edge) - cam.worldToScreenPoint(centre));
        const float estimate = desktop::pixelRadius(cam, model, 960);
        // Never smaller than it looks (its near side is closer than its centre), and for a far
        // one hardly larger.
        EXPECT_GE(estimate, seen * 0.999f) << c.distance;
        if (c.distance > 20.0f) {
            EXPECT_LE(estimate, seen * 1.1f) << c.distance;
        }
    }
    // One that reaches the camera is as large as can be.
    const engine::Mat4 around = glm::scale(
        glm::translate(engine::Mat4(1.0f), o.transform().position() + forward * 0.5f), Vec3(2.0f));
    EXPECT_GT(desktop::pixelRadius(cam, around, 960), 1e6f);
}

TEST(SceneDetail, ATallPoleFarAlongTheViewLooksAsThinAsItsNearEnd) {
    // A lamp's pole down the track: its height reaches little toward the camera, so it takes
    // the detail of its near end's width, not of a sphere as large as its height.
    engine::Engine e(testhelp::quietOptions());
    e.screen().width = 540;
    e.screen().height = 960;
    engine::GameObject& o = e.createObject("camera");
    o.transform().setRotation(engine::fromEulerDegrees(Vec3(20.0f, 0.0f, 0.0f)));
    engine::Camera& cam = o.addComponent<engine::Camera>();
    const Vec3 centre(2.0f, -3.0f, 30.0f);
    const Vec3 scale(0.4f, 8.0f, 0.4f);
    const engine::Mat4 model = glm::scale(glm::translate(engine::Mat4(1.0f), centre), scale);
    const Vec3 right = glm::normalize(o.transform().right());
    float seen = 0.0f;
    for (float end : {-0.5f, 0.5f}) {
        const Vec3 at = centre + Vec3(0.0f, end * scale.y, 0.0f);
        seen = std::max(seen, glm::length(cam.worldToScreenPoint(at + right * (0.5f * scale.x)) -
                                          cam.worldToScreenPoint(at)));
    }
    const float estimate = desktop::pixelRadius(cam, model, 960);
    EXPECT_GE(estimate, seen * 0.999f);
    EXPECT_LE(estimate, seen * 1.1f);
}

TEST(SceneDetail, TheSideOfEveryShapeFacingTheCameraIsTheFrontOnScreen) {
    // OpenGL culls what it takes for the back: the winding it is told is the front must be the
    // one the faces toward the eye show through the camera's matrices, or the near faces go
    // and the shapes are seen from inside.
    engine::Engine e(testhelp::quietOptions());
    engine::GameObject& o = e.createObject("camera");
    o.transform().setPosition(Vec3(1.0f, 4.0f, -6.0f));
    o.transform().setRotation(engine::fromEulerDegrees(Vec3(25.0f, -10.0f, 0.0f)));
    engine::Camera& cam = o.addComponent<engine::Camera>();
    const engine::Mat4 viewProjection = cam.projectionMatrix() * cam.viewMatrix();
    const Vec3 eye = o.transform().position();
    const engine::Mat4 model =
        glm::scale(glm::translate(engine::Mat4(1.0f), Vec3(0.0f, 0.5f, 4.0f)) *
                       glm::mat4_cast(engine::fromEulerDegrees(Vec3(10.0f, 35.0f, 0.0f))),
                   Vec3(2.0f, 0.6f, 1.5f));
    for (engine::PrimitiveShape shape :
         {engine::PrimitiveShape::Box, engine::PrimitiveShape::Sphere,
          engine::PrimitiveShape::Cylinder, engine::PrimitiveShape::Cone,
          engine::PrimitiveShape::Quad}) {
        const desktop::MeshData m = desktop::buildMesh(shape);
        int front = 0, wrong = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 world[3], screen[3];
            for (int k = 0; k < 3; ++k) {
                world[k] = Vec3(model * engine::Vec4(m.vertices[m.indices[i + k]].position, 1.0f));
                const engine::Vec4 clip = viewProjection * engine::Vec4(world[k], 1.0f);
                screen[k] = Vec3(clip) / clip.w;
            }
            const Vec3 outward = glm::cross(world[1] - world[0], world[2] - world[0]);
            const float facing = glm::dot(glm::normalize(outward), glm::normalize(eye - world[0]));
            if (std::abs(facing) < 1e-3f || glm::length(outward) < 1e-9f) continue;  // edge-on
            const float area = (screen[1].x - screen[0].x) * (screen[2].y - screen[0].y) -
                               (screen[2].x - screen[0].x) * (screen[1].y - screen[0].y);
            const bool frontOnScreen = (area > 0.0f) == (desktop::kFrontFace == GL_CCW);
            if (facing > 0.0f) ++front;
            if (frontOnScreen != (facing > 0.0f)) ++wrong;
        }
        EXPECT_GT(front, 0) << engine::shapeName(shape);
        EXPECT_EQ(wrong, 0) << engine::shapeName(shape);
    }
}

// Points of the part of a shape its mesh leaves out (MeshData.h), in the shape's own space, with
// their outward normals: a box's faces toward -x, -y and -z; a sphere's half below y = 0; a
// cylinder's side where x < 0, and its bottom end.
struct SurfacePoint {
    Vec3 at;
    Vec3 normal;
};
std::vector<SurfacePoint> leftOut(engine::PrimitiveShape shape) {
    std::vector<SurfacePoint> points;
    for (int i = 1; i < 24; ++i)
        for (int k = 0; k < 48; ++k) {
            const float f = static_cast<float>(i) / 24.0f;
            const float around = 2.0f * engine::kPi * static_cast<float>(k) / 48.0f;
            if (shape == engine::PrimitiveShape::Box) {
                const float u = static_cast<float>(k) / 48.0f - 0.5f;
                const float w = f - 0.5f;
                points.push_back({Vec3(-0.5f, u, w), Vec3(-1, 0, 0)});
                points.push_back({Vec3(u, -0.5f, w), Vec3(0, -1, 0)});
                points.push_back({Vec3(u, w, -0.5f), Vec3(0, 0, -1)});
            } else if (shape == engine::PrimitiveShape::Sphere) {
                const float polar = engine::kPi * (0.5f + 0.5f * f);
                const Vec3 n(std::sin(polar) * std::cos(around), std::cos(polar),
                             std::sin(polar) * std::sin(around));
                points.push_back({0.5f * n, n});
            } else {
                const Vec3 n(std::cos(around), 0.0f, std::sin(around));
                if (n.x < -1e-3f) points.push_back({Vec3(0.5f * n.x, f - 0.5f, 0.5f * n.z), n});
                points.push_back({Vec3(0.5f * f * n.x, -0.5f, 0.5f * f * n.z), Vec3(0, -1, 0)});
            }
        }
    return points;
}

TEST(SceneDetail, ShapesTurnThePartTheyAreDrawnWithTowardTheCamera) {
    // A box's mesh is only three of its faces, a sphere's its half facing +y, a cylinder's half
    // its side and its top: any point of the rest that the camera could see would show as a
    // bite out of the shape.
    // Squashed, stretched and turned shapes, near and far, above, below and level with the
    // camera, with and without perspective.
    struct Case {
        const char* name;
        Vec3 at;
        Vec3 scale;
        Vec3 turnDegrees;
        bool orthographic;
    };
    const Case cases[] = {
        {"ahead", Vec3(0.0f, 0.0f, 10.0f), Vec3(1.0f), Vec3(0.0f), false},
        {"near and to the side", Vec3(1.5f, -1.0f, 2.0f), Vec3(1.0f), Vec3(0.0f), false},
        {"stretched, turned", Vec3(-2.0f, 1.0f, 6.0f), Vec3(0.6f, 1.4f, 0.8f), Vec3(30, 70, -20),
         false},
        {"squashed flat-ish", Vec3(0.5f, -2.0f, 5.0f), Vec3(2.0f, 0.05f, 2.0f), Vec3(0.0f), false},
        {"below the camera", Vec3(0.0f, -6.0f, 0.5f), Vec3(1.0f), Vec3(0.0f), false},
        {"above the camera", Vec3(0.3f, 5.0f, 2.0f), Vec3(0.5f, 2.0f, 0.5f), Vec3(0.0f), false},
        {"lying along the view", Vec3(1.0f, -1.5f, 9.0f), Vec3(0.3f, 12.0f, 0.3f), Vec3(90, 0, 0),
         false},
        {"without perspective", Vec3(3.0f, 2.0f, 8.0f), Vec3(0.5f, 1.5f, 1.0f), Vec3(10, 40, 0),
         true},
    };
    for (engine::PrimitiveShape shape :
         {engine::PrimitiveShape::Box, engine::PrimitiveShape::Sphere,
          engine::PrimitiveShape::Cylinder}) {
        const std::vector<SurfacePoint> hidden = leftOut(shape);
        for (const Case& c : cases) {
            engine::Engine e(testhelp::quietOptions());
            engine::GameObject& o = e.createObject("camera");
            o.transform().setRotation(engine::fromEulerDegrees(Vec3(20.0f, 10.0f, 0.0f)));
            engine::Camera& cam = o.addComponent<engine::Camera>();
            cam.orthographic = c.orthographic;
            const engine::Mat4 model =
                glm::scale(glm::translate(engine::Mat4(1.0f), c.at) *
                               glm::mat4_cast(engine::fromEulerDegrees(c.turnDegrees)),
                           c.scale);
            const engine::Mat4 turned = shape == engine::PrimitiveShape::Box
                                            ? desktop::boxFacingCamera(cam, model)
                                        : shape == engine::PrimitiveShape::Sphere
                                            ? desktop::facingCamera(cam, model)
                                            : desktop::cylinderFacingCamera(cam, model, 8);
            const std::string name =
                std::string(engine::shapeName(shape)) + ", " + std::string(c.name);
            // The same shape in the same place: a turn the shape is symmetric under.
            const glm::mat3 a(model), b(turned);
            const glm::mat3 shapeA = a * glm::transpose(a), shapeB = b * glm::transpose(b);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(turned[3][i], model[3][i], 1e-5f) << name;
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(shapeB[i][j], shapeA[i][j], 1e-3f) << name;
            }
            if (shape == engine::PrimitiveShape::Cylinder) {
                // Its axis stays its axis (end over end at most).
                EXPECT_NEAR(std::abs(glm::dot(glm::normalize(b[1]), glm::normalize(a[1]))), 1.0f,
                            1e-5f)
                    << name;
            }
            if (shape == engine::PrimitiveShape::Cylinder) {
                // Turned by whole segments: every corner lands where one of the whole
                // cylinder's would, so its outline is the same wherever the camera is.
                const desktop::MeshData mesh = desktop::buildMesh(shape, 8);
                int astray = 0;
                for (const desktop::MeshVertex& v : mesh.vertices) {
                    if (glm::length(Vec3(v.position.x, 0.0f, v.position.z)) < 1e-4f) continue;
                    const Vec3 at = Vec3(turned * engine::Vec4(v.position, 1.0f));
                    bool found = false;
                    for (int k = 0; k < 8 && !found; ++k)
                        for (float y : {-0.5f, 0.5f}) {
                            const float around = 2.0f * engine::kPi * static_cast<float>(k) / 8.0f;
                            const Vec3 corner(0.5f * std::cos(around), y, 0.5f * std::sin(around));
                            found = found || glm::length(Vec3(model * engine::Vec4(corner, 1.0f)) -
                                                         at) < 1e-3f;
                        }
                    if (!found) ++astray;
                }
                EXPECT_EQ(astray, 0) << name;
            }
            EXPECT_GT(glm::determinant(b), 0.0f) << name << ": turned inside out";
            const glm::mat3 normals = glm::transpose(glm::inverse(b));
            const Vec3 eye = o.transform().position();
            int seen = 0;
            for (const SurfacePoint& p : hidden) {
                const Vec3 world = Vec3(turned * engine::Vec4(p.at, 1.0f));
                const Vec3 toEye = c.orthographic ? -o.transform().forward() : eye - world;
                if (glm::dot(normals * p.normal, toEye) > 1e-6f) ++seen;
            }
            EXPECT_EQ(seen, 0) << name;
        }
    }
}

TEST(SceneDetail, SolidShapesGoFirstNearestFirstAndSeeThroughOnesFarToNear) {
    using desktop::DrawOrder;
    using engine::PrimitiveShape;
    struct Case {
        DrawOrder first;
        DrawOrder second;
        const char* why;
    };
    const Case cases[] = {
        {{true, PrimitiveShape::Sphere, 50.0f},
         {false, PrimitiveShape::Box, 1.0f},
         "a see-through shape blends over the solid ones, so they come before it"},
        {{true, PrimitiveShape::Box, 2.0f},
         {true, PrimitiveShape::Box, 9.0f},
         "the near hides the far before the far is shaded"},
        {{true, PrimitiveShape::Sphere, 3.0f},
         {true, PrimitiveShape::Cylinder, 4.0f},
         "round shapes nearest first too, whatever their shape"},
        {{true, PrimitiveShape::Quad, 40.0f},
         {true, PrimitiveShape::Sphere, 1.0f},
         "the flat-faced ones before the round ones"},
        {{false, PrimitiveShape::Sphere, 9.0f},
         {false, PrimitiveShape::Box, 2.0f},
         "see-through far to near, each over what is behind it"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(desktop::drawnBefore(c.first, c.second)) << c.why;
        EXPECT_FALSE(desktop::drawnBefore(c.second, c.first)) << c.why;
        EXPECT_FALSE(desktop::drawnBefore(c.first, c.first)) << c.why;
    }
}

TEST(SceneDetail, PlacedShapesLandWhereTheirModelPutsThemAndKeepTheirOwnCorners) {
    // Two boxes placed into one frame's geometry: the second one's triangles index its own
    // corners, not the first one's, and a box stretched along x keeps its +x face's normal along
    // x (the normal turns by the inverse transpose, not by the stretch).
    const desktop::MeshData box = desktop::buildMesh(engine::PrimitiveShape::Box);
    std::vector<desktop::LitVertex> vertices;
    std::vector<std::uint32_t> indices;
    const engine::Mat4 still(1.0f);
    const engine::Mat4 moved =
        glm::rotate(glm::scale(glm::translate(engine::Mat4(1.0f), Vec3(10.0f, 0.0f, 5.0f)),
                               Vec3(4.0f, 1.0f, 1.0f)),
                    0.3f, Vec3(0.0f, 0.0f, 1.0f));
    const engine::Vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    const engine::Vec4 blue(0.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(desktop::placeMesh(box, still, glm::mat3(1.0f), red, 0.0f, vertices, indices),
              box.indices.size() / 3);
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(moved)));
    desktop::placeMesh(box, moved, normal, blue, 0.7f, vertices, indices);
    ASSERT_EQ(vertices.size(), 2 * box.vertices.size());
    ASSERT_EQ(indices.size(), 2 * box.indices.size());
    for (std::size_t i = 0; i < box.indices.size(); ++i) {
        const std::uint32_t a = indices[i];
        const std::uint32_t b = indices[box.indices.size() + i];
        EXPECT_EQ(a, box.indices[i]);
        ASSERT_EQ(b, box.indices[i] + box.vertices.size());
        const desktop::MeshVertex& own = box.vertices[box.indices[i]];
        const Vec3 at = Vec3(moved * engine::Vec4(own.position, 1.0f));
        const desktop::LitVertex& placed = vertices[b];
        EXPECT_NEAR(placed.position[0], at.x, 1e-4f);
        EXPECT_NEAR(placed.position[1], at.y, 1e-4f);
        EXPECT_NEAR(placed.position[2], at.z, 1e-4f);
        EXPECT_EQ(placed.color[2], 1.0f);
        EXPECT_EQ(placed.color[3], 0.5f);
        EXPECT_EQ(placed.emissive, 0.7f);
        // The normal stays square to the placed face: across its two edges from this corner.
        const Vec3 n(placed.normal[0], placed.normal[1], placed.normal[2]);
        for (std::size_t k = 0; k < box.vertices.size(); ++k) {
            const desktop::MeshVertex& other = box.vertices[k];
            if (glm::length(other.normal - own.normal) > 1e-6f) continue;  // not on this face
            const Vec3 along = Vec3(moved * engine::Vec4(other.position, 1.0f)) - at;
            EXPECT_NEAR(glm::dot(glm::normalize(n), along), 0.0f, 1e-4f);
        }
    }
}

TEST(SceneDetail, ARoundShapesBoxHoldsItsRayInTheWorldAndInItsOwnSpace) {
    // The shader casts each pixel's ray in the shape's own space from the box corners' two
    // places and the eye's place there (or the view's direction there): the ray must be the
    // world's ray mapped by the placement, step for step, whatever the placement; the box's
    // faces must wind outward so that culling its near faces leaves its far ones, and only the
    // far ones are sent (all six for a mirroring placement, which turns the winding round).
    struct Case {
        const char* name;
        engine::Mat4 model;
        bool orthographic;
        Vec3 eye;
    };
    const engine::Mat4 at = glm::translate(engine::Mat4(1.0f), Vec3(3.0f, -1.0f, 8.0f));
    const engine::Mat4 tilted = glm::rotate(at, 0.7f, glm::normalize(Vec3(1.0f, 2.0f, -0.5f)));
    // Scaled unevenly after a turn: a shear, as a turned child of a squashed parent.
    const engine::Mat4 sheared = glm::scale(engine::Mat4(1.0f), Vec3(2.5f, 0.6f, 1.0f)) *
                                 glm::rotate(at, 0.5f, Vec3(0, 0, 1));
    const Vec3 outside(-2.0f, 3.0f, -5.0f);
    const Case cases[] = {
        {"squashed", glm::scale(at, Vec3(0.4f, 3.0f, 1.2f)), false, outside},
        {"tilted", glm::scale(tilted, Vec3(1.0f, 4.0f, 1.0f)), false, outside},
        {"sheared", sheared, false, outside},
        {"sheared, no perspective", sheared, true, outside},
        {"the eye inside", glm::scale(at, Vec3(4.0f)), false, Vec3(3.5f, -0.5f, 7.0f)},
        {"the eye level with two faces", glm::scale(at, Vec3(2.0f)), false,
         Vec3(3.2f, -1.3f, -5.0f)},
        {"mirrored", glm::scale(at, Vec3(-1.0f, 2.0f, 1.5f)), false, outside},
    };
    const Vec3 forward = glm::normalize(Vec3(0.2f, -0.3f, 1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 eye = c.eye;
        const glm::mat3 linear(c.model);
        const bool mirrored = glm::determinant(linear) < 0.0f;
        // The far faces, from the world: the eye behind the face's plane, or the face turned
        // away along the view.
        const glm::mat3 toWorld = glm::transpose(glm::inverse(linear));
        bool far[6] = {};
        int farFaces = 0;
        for (int face = 0; face < 6; ++face) {
            Vec3 out(0.0f);
            out[face / 2] = face % 2 == 0 ? 1.0f : -1.0f;
            const Vec3 centre(c.model * engine::Vec4(0.5f * out, 1.0f));
            const Vec3 outward = toWorld * out;
            far[face] = c.orthographic ? glm::dot(outward, forward) > 0.0f
                                       : glm::dot(outward, eye - centre) < 0.0f;
            farFaces += far[face] || mirrored;
        }
        ASSERT_TRUE(desktop::castable(c.model));
        std::vector<desktop::ProxyVertex> vertices;
        std::vector<std::uint32_t> indices;
        // A shape before it, so the box's indices must be its own.
        desktop::placeProxy(engine::Mat4(1.0f), engine::Vec4(1.0f), 0.0f, c.orthographic, eye,
                            forward, vertices, indices);
        const std::size_t first = vertices.size();
        const std::size_t firstIndex = indices.size();
        EXPECT_EQ(desktop::placeProxy(c.model, engine::Vec4(0.1f, 0.2f, 0.3f, 1.0f), 0.6f,
                                      c.orthographic, eye, forward, vertices, indices),
                  2u * farFaces);
        ASSERT_EQ(vertices.size(), first + 8);
        ASSERT_EQ(indices.size(), firstIndex + 6u * farFaces);
        for (std::size_t i = first; i < vertices.size(); ++i) {
            const desktop::ProxyVertex& v = vertices[i];
            const Vec3 own(v.own[0], v.own[1], v.own[2]);
            const Vec3 world(v.world[0], v.world[1], v.world[2]);
            const Vec3 from(v.from[0], v.from[1], v.from[2]);
            EXPECT_NEAR(glm::length(world - Vec3(c.model * engine::Vec4(own, 1.0f))), 0.0f, 1e-4f);
            // The same step along the ray in both spaces.
            const Vec3 step = c.orthographic ? linear * from : linear * (own - from);
            const Vec3 expected = c.orthographic ? forward : world - eye;
            EXPECT_NEAR(glm::length(step - expected), 0.0f, 1e-3f * glm::length(expected));
            EXPECT_EQ(v.color[3], 0.6f);  // its glow
            // The normal turned to the world stays square to every direction along the surface
            // (the inverse transpose): n' . (M t) = n . t.
            const glm::mat3 normal(Vec3(v.normal[0], v.normal[1], v.normal[2]),
                                   Vec3(v.normal[3], v.normal[4], v.normal[5]),
                                   Vec3(v.normal[6], v.normal[7], v.normal[8]));
            for (const Vec3 n : {Vec3(1, 0, 0), Vec3(0.3f, 0.9f, -0.2f)})
                for (const Vec3 t : {Vec3(0, 1, 0), Vec3(-0.5f, 0.2f, 0.8f)})
                    EXPECT_NEAR(glm::dot(normal * n, linear * t), glm::dot(n, t), 1e-4f);
        }
        // Two triangles for each face sent, each wound counter-clockwise seen from outside
        // (the meshes' winding, which kFrontFace takes for the front).
        int faces[6] = {};
        for (std::size_t k = firstIndex; k < indices.size(); k += 3) {
            ASSERT_GE(indices[k], first);
            const auto own = [&](std::size_t j) {
                const desktop::ProxyVertex& v = vertices[indices[j]];
                return Vec3(v.own[0], v.own[1], v.own[2]);
            };
            const Vec3 a = own(k), b = own(k + 1), d = own(k + 2);
            const Vec3 outward = glm::cross(b - a, d - a);
            EXPECT_GT(glm::dot(outward, a + b + d), 0.0f);
            for (int axis = 0; axis < 3; ++axis)
                if (std::abs(outward[axis]) > 1e-6f) ++faces[2 * axis + (outward[axis] < 0.0f)];
        }
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(faces[face], far[face] || mirrored ? 2 : 0) << "face " << face;
    }
    // A shape squashed flat has no inside to cast at: it keeps its mesh.
    EXPECT_FALSE(desktop::castable(glm::scale(engine::Mat4(1.0f), Vec3(1.0f, 0.0f, 1.0f))));
}

// A box sends only the faces the camera sees: each face it leaves out must be one the culling
// would take away (its back on screen), and each it sends one the camera does see, for cameras
// beside, above, in line with and inside the slabs of a turned, stretched box, with and without
// perspective.
TEST(SceneDetail, ABoxSendsExactlyTheFacesWhoseFrontIsOnScreen) {
    engine::Engine e(testhelp::quietOptions());
    e.screen().width = 540;
    e.screen().height = 960;
    const engine::Mat4 placed =
        glm::scale(glm::translate(engine::Mat4(1.0f), Vec3(0.5f, 0.2f, 6.0f)) *
                       glm::mat4_cast(engine::fromEulerDegrees(Vec3(0.0f, 20.0f, 0.0f))),
                   Vec3(2.0f, 0.3f, 1.5f));
    const desktop::MeshData m = desktop::buildMesh(engine::PrimitiveShape::Box);
    engine::GameObject& o = e.createObject("camera");
    engine::Camera& cam = o.addComponent<engine::Camera>();
    int sent = 0, left = 0;
    for (const bool orthographic : {false, true})
        for (const Vec3 at :
             {Vec3(0.0f, 3.0f, -2.0f), Vec3(0.6f, 0.2f, 0.0f), Vec3(4.0f, 0.25f, 1.0f),
              Vec3(-3.0f, -2.0f, 2.5f), Vec3(0.5f, 6.0f, 5.5f),
              // Just outside and just inside the plane of a side face.
              Vec3(placed * engine::Vec4(0.52f, 1.5f, -2.0f, 1.0f)),
              Vec3(placed * engine::Vec4(0.48f, 1.5f, -2.0f, 1.0f))}) {
            o.transform().setPosition(at);
            o.transform().lookAt(Vec3(0.5f, 0.2f, 6.0f));
            cam.orthographic = orthographic;
            const engine::Mat4 viewProjection = cam.projectionMatrix() * cam.viewMatrix();
            const engine::Mat4 model = desktop::boxFacingCamera(cam, placed);
            const unsigned faces = desktop::boxFacesSeen(cam, model);
            for (unsigned f = 0; f < 3; ++f) {
                Vec3 screen[3];
                for (int k = 0; k < 3; ++k) {
                    const Vec3 own =
                        m.vertices[m.indices[6 * f + static_cast<unsigned>(k)]].position;
                    const engine::Vec4 clip = viewProjection * (model * engine::Vec4(own, 1.0f));
                    screen[k] = Vec3(clip) / clip.w;
                }
                const float area = (screen[1].x - screen[0].x) * (screen[2].y - screen[0].y) -
                                   (screen[2].x - screen[0].x) * (screen[1].y - screen[0].y);
                if (std::abs(area) < 1e-6f) continue;  // edge-on
                const bool front = (area > 0.0f) == (desktop::kFrontFace == GL_CCW);
                const bool send = (faces >> f & 1u) != 0;
                EXPECT_EQ(send, front) << "face " << f << " from " << at.x << ", " << at.y << ", "
                                       << at.z << (orthographic ? " without perspective" : "");
                (send ? sent : left) += 1;
            }
        }
    // The cases cover both: faces left out, and faces sent.
    EXPECT_GT(sent, 0);
    EXPECT_GT(left, 0);
}

// A sphere far enough off is sent as one square through its centre (the window's round shapes'
// check draws it and compares every pixel with the true outline); near the camera, or mirrored,
// it keeps its box. The square must hold every ray that touches the sphere: each point of the
// outline seen from the eye, carried along its ray to the square's plane, lies inside it.
TEST(SceneDetail, ASphereFarEnoughOffIsOneSquareThatHoldsItsWholeOutline) {
    const engine::Mat4 at = glm::translate(engine::Mat4(1.0f), Vec3(1.0f, 2.0f, 10.0f));
    const engine::Mat4 squashed =
        at * glm::mat4_cast(engine::fromEulerDegrees(Vec3(30.0f, 40.0f, 0.0f))) *
        glm::scale(engine::Mat4(1.0f), Vec3(3.0f, 1.0f, 2.0f));
    struct Case {
        const char* name;
        engine::Mat4 model;
        Vec3 eye;
        float nearClip;
        std::size_t triangles;
    };
    const Case cases[] = {
        {"far off", squashed, Vec3(0.0f, 4.0f, -2.0f), 0.3f, 2},
        {"just over a diameter off", glm::scale(at, Vec3(2.0f)), Vec3(1.0f, 2.0f, 7.9f), 0.3f, 2},
        {"within a diameter", glm::scale(at, Vec3(2.0f)), Vec3(1.0f, 2.0f, 8.1f), 0.3f, 0},
        {"inside", squashed, Vec3(1.0f, 2.2f, 10.1f), 0.3f, 0},
        {"mirrored", glm::scale(at, Vec3(-1.0f, 1.0f, 1.0f)), Vec3(0.0f, 0.0f, 0.0f), 0.3f, 0},
        {"its square near the near plane", at, Vec3(1.0f, 2.0f, 0.0f), 5.1f, 0},
    };
    for (const Case& c : cases) {
        const Vec3 centre(c.model[3]);
        const Vec3 forward = glm::normalize(centre - c.eye);
        std::vector<desktop::ProxyVertex> vertices;
        std::vector<std::uint32_t> indices;
        const std::size_t triangles =
            desktop::placeSphereCard(c.model, engine::Vec4(1.0f), 0.0f, false, c.eye, forward,
                                     c.nearClip, vertices, indices);
        EXPECT_EQ(triangles, c.triangles) << c.name;
        if (triangles == 0) {
            EXPECT_TRUE(vertices.empty() && indices.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(vertices.size(), 4u) << c.name;
        // The square in the shape's own space: its centre, and two half sides.
        auto own = [&](std::size_t i) {
            return Vec3(vertices[i].own[0], vertices[i].own[1], vertices[i].own[2]);
        };
        const Vec3 middle = 0.25f * (own(0) + own(1) + own(2) + own(3));
        EXPECT_LT(glm::length(middle), 1e-5f) << c.name;
        const Vec3 u = 0.5f * (own(0) - own(1));
        const Vec3 v = 0.5f * (own(1) - own(2));
        const Vec3 normal = glm::normalize(glm::cross(u, v));
        const glm::mat3 inverse = glm::inverse(glm::mat3(c.model));
        const Vec3 eye = inverse * (c.eye - centre);
        // The outline: where the rays from the eye graze the sphere of radius 0.5.
        const float d = glm::length(eye);
        const Vec3 axis = eye / d;
        const Vec3 side = glm::normalize(glm::cross(axis, Vec3(0.3f, 0.8f, 0.5f)));
        const Vec3 other = glm::cross(axis, side);
        const float rim = 0.5f * std::sqrt(1.0f - 0.25f / (d * d));
        for (int k = 0; k < 360; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / 360.0f;
            const Vec3 graze =
                axis * (0.25f / d) + rim * (std::cos(a) * side + std::sin(a) * other);
            const Vec3 ray = graze - eye;
            const float t = -glm::dot(eye, normal) / glm::dot(ray, normal);
            const Vec3 hit = eye + t * ray;
            EXPECT_LE(std::abs(glm::dot(hit, u)) / glm::dot(u, u), 1.0f) << c.name << " " << k;
            EXPECT_LE(std::abs(glm::dot(hit, v)) / glm::dot(v, v), 1.0f) << c.name << " " << k;
        }
    }
}

// A glow is the disc of radius 1 in its corners' units and is drawn as one triangle: every point
// of the disc must be inside it (or the glow is cut off), and the triangle no larger than the
// one round the circle (each side touching it), for the pixels shaded outside the glow are lost.
TEST(SceneDetail, AGlowsTriangleHoldsItsWholeDiscAndTouchesItsRim) {
    const auto& c = desktop::kGlowCorners;
    // Signed distance of p from the side a-b, positive on the triangle's inner side.
    const auto inside = [&](int i, float px, float py) {
        const auto& a = c[static_cast<std::size_t>(i)];
        const auto& b = c[static_cast<std::size_t>((i + 1) % 3)];
        const auto& o = c[static_cast<std::size_t>((i + 2) % 3)];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float length = std::hypot(ex, ey);
        const auto side = [&](float x, float y) {
            return (ex * (y - a[1]) - ey * (x - a[0])) / length;
        };
        return side(o[0], o[1]) > 0.0f ? side(px, py) : -side(px, py);
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(inside(i, 0.0f, 0.0f), 1.0f, 1e-5f) << "side " << i;
        for (int k = 0; k < 720; ++k) {
            const float angle = 6.2831853f * static_cast<float>(k) / 720.0f;
            EXPECT_GE(inside(i, std::cos(angle), std::sin(angle)), -1e-5f)
                << "side " << i << ", the rim at " << k * 0.5 << " degrees";
        }
    }
}

}  // namespace
}  // namespace desktoptest
