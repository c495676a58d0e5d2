// Draws single round shapes in the real window with the scene renderer and checks every pixel
// they cover against the true outline, worked out here by casting each pixel's ray at the exact
// shape: squashed, tilted and sheared spheres and cylinders, a camera inside a shape's box, one
// without perspective (the interface's scene views), and a sphere sunk into a box, where only
// the part in front of the box may show. A pixel may differ only where the true outline runs
// through it or its neighbours. Run under a display: ctest runs it under Xvfb (the test
// window_round_shapes).
//
//   velmora_window_round_check

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "desktop/SceneRenderer.h"
#include "desktop/Window.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Renderer.h"

namespace {

using engine::Mat4;
using engine::PrimitiveShape;
using engine::Vec3;
using engine::Vec4;

// Where along a ray (origin + t · direction, in the shape's own space) it enters the unit
// shape, if it does.
std::optional<float> enter(PrimitiveShape shape, Vec3 o, Vec3 d) {
    float low = -1e30f, high = 1e30f;
    // Between the planes of one axis of the unit cube.
    auto slab = [&](float oa, float da) {
        if (std::abs(da) < 1e-12f) {
            if (std::abs(oa) > 0.5f) high = -1e30f;
            return;
        }
        const float t0 = (-0.5f - oa) / da, t1 = (0.5f - oa) / da;
        low = std::max(low, std::min(t0, t1));
        high = std::min(high, std::max(t0, t1));
    };
    // Inside the circle of radius 0.5 about the origin in the given coordinates.
    auto round = [&](Vec3 oo, Vec3 dd) {
        const float a = glm::dot(dd, dd), b = glm::dot(oo, dd), c = glm::dot(oo, oo) - 0.25f;
        if (a < 1e-12f) {
            if (c > 0.0f) high = -1e30f;
            return;
        }
        const float disc = b * b - a * c;
        if (disc < 0.0f) {
            high = -1e30f;
            return;
        }
        low = std::max(low, (-b - std::sqrt(disc)) / a);
        high = std::min(high, (-b + std::sqrt(disc)) / a);
    };
    if (shape == PrimitiveShape::Sphere) {
        round(o, d);
    } else if (shape == PrimitiveShape::Cylinder) {
        round(Vec3(o.x, 0.0f, o.z), Vec3(d.x, 0.0f, d.z));
        slab(o.y, d.y);
    } else {
        slab(o.x, d.x);
        slab(o.y, d.y);
        slab(o.z, d.z);
    }
    if (low > high) return std::nullopt;
    return low;
}

struct Placed {
    PrimitiveShape shape;
    Mat4 model;
};

// Whether the pixel's ray between the near and far planes (t from 0 to 1) meets `target` nearer
// than every other shape of `all` (the shapes' visible front, as a clipped mesh shows it).
bool covers(const Mat4& inverseViewProjection, float nx, float ny, const Placed& target,
            const std::vector<Placed>& all) {
    const Vec4 n = inverseViewProjection * Vec4(nx, ny, -1.0f, 1.0f);
    const Vec4 f = inverseViewProjection * Vec4(nx, ny, 1.0f, 1.0f);
    const Vec3 from = Vec3(n) / n.w, to = Vec3(f) / f.w;
    auto at = [&](const Placed& p) -> std::optional<float> {
        const Mat4 inv = glm::inverse(p.model);
        const Vec3 o(inv * Vec4(from, 1.0f));
        const Vec3 d(inv * Vec4(to - from, 0.0f));
        const std::optional<float> t = enter(p.shape, o, d);
        if (!t || *t < 0.0f || *t > 1.0f) return std::nullopt;
        return t;
    };
    const std::optional<float> mine = at(target);
    if (!mine) return false;
    for (const Placed& other : all) {
        if (&other == &target) continue;
        const std::optional<float> t = at(other);
        if (t && *t < *mine) return false;
    }
    return true;
}

struct Case {
    const char* name;
    PrimitiveShape shape;
    Vec3 position, euler, scale;
    Vec3 parentScale;  // a parent scaled unevenly shears a turned shape
    Vec3 eye, look;    // the camera's place and the point it looks at
    bool orthographic;
    bool sunkInBox;  // a flatter box turned about the shape's lower half
};

std::vector<float> pixels(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<float> sum(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < sum.size(); ++i)
        sum[i] = rgba[i * 4] + 256.0f * rgba[i * 4 + 1] + 65536.0f * rgba[i * 4 + 2];
    return sum;
}

// The pixels that are wrong by more than the outline's own pixel; reports the first few.
int check(desktop::Window& window, desktop::SceneRenderer& scene, const Case& c) {
    int width = 0, height = 0;
    window.pixelSize(&width, &height);
    engine::EngineOptions eo;
    eo.echoLog = false;
    engine::Engine e(eo);
    e.screen().width = width;
    e.screen().height = height;
    engine::GameObject& cameraObject = e.createObject("camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition(c.eye);
    cameraObject.transform().setForward(c.look - c.eye);
    engine::Camera& camera = cameraObject.addComponent<engine::Camera>();
    camera.clearColor = Vec4(0.1f, 0.1f, 0.2f, 1.0f);
    camera.orthographic = c.orthographic;
    camera.orthographicSize = 2.5f;
    camera.nearClip = 0.3f;
    camera.farClip = 100.0f;

    engine::GameObject& parent = e.createObject("parent");
    parent.transform().setLocalScale(c.parentScale);
    engine::GameObject& object = e.createObject("shape", &parent.transform());
    object.transform().setPosition(c.position);
    object.transform().setEulerAngles(c.euler);
    object.transform().setLocalScale(c.scale);
    engine::MeshRenderer& shape = object.addComponent<engine::MeshRenderer>();
    shape.shape = c.shape;
    shape.material = engine::makeMaterial("shape", Vec4(0.9f, 0.3f, 0.2f, 1.0f));
    std::vector<Placed> all{{c.shape, object.transform().localToWorld()}};
    if (c.sunkInBox) {
        engine::GameObject& box = e.createObject("box");
        box.transform().setPosition(c.position - Vec3(0.0f, 0.4f, 0.0f));
        box.transform().setEulerAngles(Vec3(10.0f, 35.0f, 0.0f));
        box.transform().setLocalScale(Vec3(2.2f, 1.2f, 2.2f));
        engine::MeshRenderer& r = box.addComponent<engine::MeshRenderer>();
        r.material = engine::makeMaterial("box", Vec4(0.2f, 0.8f, 0.3f, 1.0f));
        all.push_back({PrimitiveShape::Box, box.transform().localToWorld()});
    }

    // Drawn without the shape and with it: the pixels it changes are the ones it covers.
    auto frame = [&] {
        if (c.orthographic) {
            glViewport(0, 0, width, height);
            glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            scene.drawView(e, camera, 0, 0, width, height);
        } else {
            scene.draw(e, width, height);
        }
        glFinish();
        return pixels(width, height);
    };
    shape.enabled = false;
    const std::vector<float> without = frame();
    shape.enabled = true;
    const std::vector<float> with = frame();
    window.swap();

    const Mat4 inverseViewProjection =
        glm::inverse(camera.projectionMatrix() * camera.viewMatrix());
    const auto index = [&](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    std::vector<char> truth(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            truth[index(x, y)] = covers(inverseViewProjection, (2.0f * x + 1.0f) / width - 1.0f,
                                        (2.0f * y + 1.0f) / height - 1.0f, all[0], all);
    int wrong = 0, covered = 0, drawn = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool t = truth[index(x, y)] != 0;
            const bool seen = with[index(x, y)] != without[index(x, y)];
            covered += t;
            drawn += seen;
            if (t == seen) continue;
            // On the outline: a neighbour's centre is on the other side of it.
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < width && v < height &&
                        (truth[index(u, v)] != 0) != t)
                        edge = true;
                }
            if (edge) continue;
            if (++wrong <= 5)
                std::fprintf(stderr, "%s: pixel (%d, %d) %s\n", c.name, x, y,
                             t ? "is the shape's but not drawn" : "is drawn but not the shape's");
        }
    std::printf("%-34s %6d pixels the shape's, %6d drawn, %d wrong\n", c.name, covered, drawn,
                wrong);
    // A case whose shape is out of sight would check nothing.
    if (covered < 200) {
        std::fprintf(stderr, "%s: the shape covers only %d pixels\n", c.name, covered);
        return wrong + 1;
    }
    return wrong;
}

}  // namespace

int main() {
    std::string error;
    std::unique_ptr<desktop::Window> window = desktop::Window::open({}, &error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    desktop::SceneRenderer scene;
    if (!scene.init(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const Vec3 one(1.0f);
    const Case cases[] = {
        {"squashed, turned sphere",
         PrimitiveShape::Sphere,
         {0.3f, 0.8f, 2.0f},
         {0, 0, 30},
         {1.6f, 2.4f, 1.0f},
         one,
         {0, 1, -6},
         {0, 0.5f, 2},
         false,
         false},
        {"sheared sphere",
         PrimitiveShape::Sphere,
         {-0.4f, 0.2f, 1.0f},
         {20, 45, 0},
         {1.0f, 1.5f, 1.0f},
         {1.8f, 0.7f, 1.0f},
         {1, 2, -5},
         {0, 0, 1},
         false,
         false},
        {"tilted pole seen from above",
         PrimitiveShape::Cylinder,
         {0.5f, 0.0f, 3.0f},
         {40, 20, 35},
         {0.8f, 4.0f, 0.8f},
         one,
         {-1, 4, -4},
         {0.5f, 0, 3},
         false,
         false},
        {"tilted disc seen from below",
         PrimitiveShape::Cylinder,
         {0.0f, 2.0f, 2.0f},
         {-25, 0, 15},
         {3.0f, 0.4f, 2.0f},
         one,
         {0.5f, -1.5f, -3},
         {0, 2, 2},
         false,
         false},
        {"camera inside a sphere's box",
         PrimitiveShape::Sphere,
         {0, 0, 0},
         {0, 0, 0},
         {4.0f, 4.0f, 4.0f},
         one,
         {1.9f, 1.9f, -1.9f},
         {-1.9f, 1.9f, 1.9f},
         false,
         false},
        {"camera inside a cylinder's box",
         PrimitiveShape::Cylinder,
         {0, 0, 0},
         {0, 0, 0},
         {4.0f, 4.0f, 4.0f},
         one,
         {1.8f, 1.9f, -1.8f},
         {-1.8f, 1.6f, 1.8f},
         false,
         false},
        {"sphere without perspective",
         PrimitiveShape::Sphere,
         {0.2f, 0.1f, 0},
         {0, 30, 50},
         {1.2f, 2.0f, 0.7f},
         one,
         {1, 1.5f, -6},
         {0, 0, 0},
         true,
         false},
        {"cylinder without perspective",
         PrimitiveShape::Cylinder,
         {0, 0, 0},
         {30, 0, 40},
         {1.0f, 2.5f, 1.0f},
         one,
         {-1, 2, -6},
         {0, 0, 0},
         true,
         false},
        {"sphere sunk into a box",
         PrimitiveShape::Sphere,
         {0, 0.3f, 2},
         {0, 0, 0},
         {2.0f, 2.0f, 2.0f},
         one,
         {0.5f, 1.5f, -3},
         {0, 0.3f, 2},
         false,
         true},
        {"cylinder sunk into a box",
         PrimitiveShape::Cylinder,
         {0, 0.3f, 2},
         {15, 0, 25},
         {1.8f, 2.0f, 1.8f},
         one,
         {-0.5f, 1.2f, -3},
         {0, 0.3f, 2},
         false,
         true},
    };
    int failures = 0;
    for (const Case& c : cases)
        failures += check(*window, scene, c) > 0;
    if (failures > 0) {
        std::fprintf(stderr, "%d of the round shapes drawn stray from their true outline\n",
                     failures);
        return 1;
    }
    std::printf("every round shape drawn within a pixel of its true outline\n");
    return 0;
}
