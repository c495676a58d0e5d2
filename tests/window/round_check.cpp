// Draws single round shapes in the real window with the scene renderer and checks every pixel
// they cover against the true outline, worked out here by casting each pixel's ray at the exact
// shape: squashed, tilted and sheared spheres and cylinders, a camera inside a shape's box, one
// without perspective (the interface's scene views), and a sphere sunk into a box, where only
// the part in front of the box may show. A pixel may differ only where the true outline runs
// through it or its neighbours. Inside the outline each pixel's colour is checked against the
// light and fog worked out here from the exact hit and normal, with the camera's fog off and on
// (the shader's eye and clip positions are found along the ray from interpolated ones, so a wrong
// step along it shows as a wrong shade or fog). Run under a display: ctest runs it under Xvfb
// (the test window_round_shapes).
//
//   velmora_window_round_check

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
// shape, if it does, and through what: the pair of planes of an axis (0 to 2), or the round
// side (-1).
struct Entry {
    float t;
    int axis;
};
std::optional<Entry> enter(PrimitiveShape shape, Vec3 o, Vec3 d) {
    float low = -1e30f, high = 1e30f;
    int through = -1;
    // Between the planes of one axis of the unit cube.
    auto slab = [&](int axis) {
        const float oa = o[axis], da = d[axis];
        if (std::abs(da) < 1e-12f) {
            if (std::abs(oa) > 0.5f) high = -1e30f;
            return;
        }
        const float t0 = (-0.5f - oa) / da, t1 = (0.5f - oa) / da;
        if (std::min(t0, t1) > low) {
            low = std::min(t0, t1);
            through = axis;
        }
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
        if ((-b - std::sqrt(disc)) / a > low) {
            low = (-b - std::sqrt(disc)) / a;
            through = -1;
        }
        high = std::min(high, (-b + std::sqrt(disc)) / a);
    };
    if (shape == PrimitiveShape::Sphere) {
        round(o, d);
    } else if (shape == PrimitiveShape::Cylinder) {
        round(Vec3(o.x, 0.0f, o.z), Vec3(d.x, 0.0f, d.z));
        slab(1);
    } else {
        slab(0);
        slab(1);
        slab(2);
    }
    if (low > high) return std::nullopt;
    return Entry{low, through};
}

struct Placed {
    PrimitiveShape shape;
    Mat4 model;
    Mat4 inverse;    // from the world into the shape's own space
    glm::mat3 turn;  // a normal's from the shape's space into the world
};
Placed place(PrimitiveShape shape, const Mat4& model) {
    return {shape, model, glm::inverse(model), glm::transpose(glm::inverse(glm::mat3(model)))};
}

// Where the pixel's ray between the near and far planes (t from 0 to 1) meets `target`, if it
// does so nearer than every other shape of `all` (the shapes' visible front, as a clipped mesh
// shows it): the point in the world and the shape's normal there.
struct Hit {
    Vec3 world;
    Vec3 normal;
    int part;        // a box's face, a cylinder's side (0) or end (1); a sphere has one part
    Vec3 rimNormal;  // the normal of the nearest other part, for a pixel where two meet
};
std::optional<Hit> covers(const Mat4& inverseViewProjection, float nx, float ny,
                          const Placed& target, const std::vector<Placed>& all) {
    const Vec4 n = inverseViewProjection * Vec4(nx, ny, -1.0f, 1.0f);
    const Vec4 f = inverseViewProjection * Vec4(nx, ny, 1.0f, 1.0f);
    const Vec3 from = Vec3(n) / n.w, to = Vec3(f) / f.w;
    // The ray in a shape's own space, and where it enters the shape between the two planes.
    struct Ray {
        Vec3 o, d;
        std::optional<Entry> entry;
    };
    auto at = [&](const Placed& p) {
        Ray r{Vec3(p.inverse * Vec4(from, 1.0f)), Vec3(p.inverse * Vec4(to - from, 0.0f)),
              std::nullopt};
        r.entry = enter(p.shape, r.o, r.d);
        if (r.entry && (r.entry->t < 0.0f || r.entry->t > 1.0f)) r.entry.reset();
        return r;
    };
    const Ray mine = at(target);
    if (!mine.entry) return std::nullopt;
    for (const Placed& other : all) {
        if (&other == &target) continue;
        const std::optional<Entry> e = at(other).entry;
        if (e && e->t < mine.entry->t) return std::nullopt;
    }
    const Vec3 world = from + mine.entry->t * (to - from);
    const Vec3 own = mine.o + mine.entry->t * mine.d;
    const glm::mat3& turn = target.turn;
    const auto planeNormal = [&](int axis) {
        Vec3 outward(0.0f);
        outward[axis] = own[axis] > 0.0f ? 1.0f : -1.0f;
        return glm::normalize(turn * outward);
    };
    if (target.shape == PrimitiveShape::Sphere)
        return Hit{world, glm::normalize(turn * own), 0, Vec3(0.0f)};
    if (target.shape == PrimitiveShape::Box) {
        // The face the ray came through; the nearest other, the axis the point is next furthest
        // along.
        const int face = mine.entry->axis;
        int next = face == 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k)
            if (k != face && std::abs(own[k]) > std::abs(own[next])) next = k;
        return Hit{world, planeNormal(face), face * 2 + (own[face] > 0.0f), planeNormal(next)};
    }
    // A cylinder: its end if the ray came through the planes of the ends, else its side.
    const Vec3 side = glm::normalize(turn * Vec3(own.x, 0.0f, own.z));
    const bool onEnd = mine.entry->axis == 1;
    return Hit{world, onEnd ? planeNormal(1) : side, onEnd ? 1 : 0, onEnd ? side : planeNormal(1)};
}

// The light and fog at a hit, as the lit shader works them out, in levels of 0 to 255.
Vec3 litLevels(const Hit& h, Vec3 color, Vec3 eye, float fogDensity, Vec3 fogColor) {
    const Vec3 toLight = -desktop::kLightDirection;
    const float diffuse = std::max(glm::dot(h.normal, toLight), 0.0f);
    const float sky = 0.5f + 0.5f * h.normal.y;
    const Vec3 base = color * (0.28f + 0.22f * sky + 0.62f * diffuse);
    const Vec3 mirror = glm::reflect(-toLight, h.normal);
    const Vec3 toEye = eye - h.world;
    const float r = std::max(glm::dot(mirror, glm::normalize(toEye)), 0.0f);
    const Vec3 lit = base + Vec3(0.25f * std::pow(r, 24.0f));
    const float fog = 1.0f - std::exp(-glm::dot(toEye, toEye) * fogDensity * fogDensity);
    return glm::clamp(glm::mix(lit, fogColor, fog), 0.0f, 1.0f) * 255.0f;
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

constexpr Vec3 kShapeColor(0.9f, 0.3f, 0.2f);
constexpr Vec3 kBoxColor(0.2f, 0.8f, 0.3f);
constexpr Vec3 kFogColor(0.45f, 0.35f, 0.6f);

std::vector<unsigned char> pixels(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The pixels that are wrong by more than the outline's own pixel, or inside it by more than a
// few levels of colour; reports the first few. `fogDensity` 0 draws without fog.
// The hits of each of a case's shapes, pixel by pixel: the same with fog and without.
using Hits = std::vector<std::optional<Hit>>;

int check(desktop::Window& window, desktop::SceneRenderer& scene, const Case& c, float fogDensity,
          std::vector<Hits>* known) {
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
    camera.fogDensity = fogDensity;
    camera.fogColor = Vec4(kFogColor, 1.0f);

    engine::GameObject& parent = e.createObject("parent");
    parent.transform().setLocalScale(c.parentScale);
    engine::GameObject& object = e.createObject("shape", &parent.transform());
    object.transform().setPosition(c.position);
    object.transform().setEulerAngles(c.euler);
    object.transform().setLocalScale(c.scale);
    engine::MeshRenderer& shape = object.addComponent<engine::MeshRenderer>();
    shape.shape = c.shape;
    shape.material = engine::makeMaterial("shape", Vec4(kShapeColor, 1.0f));
    std::vector<Placed> all{place(c.shape, object.transform().localToWorld())};
    if (c.sunkInBox) {
        engine::GameObject& box = e.createObject("box");
        box.transform().setPosition(c.position - Vec3(0.0f, 0.4f, 0.0f));
        box.transform().setEulerAngles(Vec3(10.0f, 35.0f, 0.0f));
        box.transform().setLocalScale(Vec3(2.2f, 1.2f, 2.2f));
        engine::MeshRenderer& r = box.addComponent<engine::MeshRenderer>();
        r.material = engine::makeMaterial("box", Vec4(kBoxColor, 1.0f));
        all.push_back(place(PrimitiveShape::Box, box.transform().localToWorld()));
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
    const std::vector<unsigned char> without = frame();
    shape.enabled = true;
    const std::vector<unsigned char> with = frame();
    window.swap();

    const Mat4 inverseViewProjection =
        glm::inverse(camera.projectionMatrix() * camera.viewMatrix());
    const auto index = [&](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    const auto changed = [&](std::size_t i) {
        return std::memcmp(&with[i * 4], &without[i * 4], 3) != 0;
    };
    // Lit with the camera's fog, or without fog the lighter shade of the clear colour.
    const Vec3 fogColor = fogDensity > 0.0f ? kFogColor : desktop::horizonColor(camera.clearColor);
    const Vec3 eye = cameraObject.transform().position();
    const auto hits = [&](std::size_t k) -> const Hits& {
        while (known->size() <= k) {
            Hits found(static_cast<std::size_t>(width) * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    found[index(x, y)] =
                        covers(inverseViewProjection, (2.0f * x + 1.0f) / width - 1.0f,
                               (2.0f * y + 1.0f) / height - 1.0f, all[known->size()], all);
            known->push_back(std::move(found));
        }
        return (*known)[k];
    };
    // Whether a neighbour's centre is on the other side of the outline (`edge`) or on another
    // part of the shape (`rim`: a box's other face, a cylinder's side or end).
    const auto near = [&](const Hits& found, int x, int y, bool* edge, bool* rim) {
        const std::optional<Hit>& hit = found[index(x, y)];
        *edge = *rim = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u < 0 || v < 0 || u >= width || v >= height) continue;
                const std::optional<Hit>& other = found[index(u, v)];
                if (other.has_value() != hit.has_value()) *edge = true;
                if (hit && other && other->part != hit->part) *rim = true;
            }
    };

    // The outline: the pixels the shape changes are the ones it covers.
    const Hits& truth = hits(0);
    int wrong = 0, covered = 0, drawn = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool t = truth[index(x, y)].has_value();
            const bool seen = changed(index(x, y));
            covered += t;
            drawn += seen;
            bool edge = false, rim = false;
            near(truth, x, y, &edge, &rim);
            if (t == seen || edge) continue;
            if (++wrong <= 5)
                std::fprintf(stderr, "%s: pixel (%d, %d) %s\n", c.name, x, y,
                             t ? "is the shape's but not drawn" : "is drawn but not the shape's");
        }

    // The light inside the outline: the shape's, and the box's it is sunk into (the box's own
    // program, with one normal a face). Where two parts meet, either part's normal will do.
    int shaded = 0;
    float worstShade = 0.0f;
    const Vec3 colors[2] = {kShapeColor, kBoxColor};
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Hits& found = hits(k);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::optional<Hit>& hit = found[index(x, y)];
                bool edge = false, rim = false;
                near(found, x, y, &edge, &rim);
                if (!hit || edge) continue;
                const unsigned char* got = &with[index(x, y) * 4];
                const auto offBy = [&](const Vec3& normal) {
                    Hit h = *hit;
                    h.normal = normal;
                    const Vec3 want = litLevels(h, colors[k], eye, fogDensity, fogColor);
                    float most = 0.0f;
                    for (int i = 0; i < 3; ++i)
                        most = std::max(most, std::abs(want[i] - static_cast<float>(got[i])));
                    return most;
                };
                float off = offBy(hit->normal);
                if (rim) off = std::min(off, offBy(hit->rimNormal));
                ++shaded;
                worstShade = std::max(worstShade, off);
                if (off <= 2.0f || ++wrong > 5) continue;
                const Vec3 want = litLevels(*hit, colors[k], eye, fogDensity, fogColor);
                std::fprintf(stderr,
                             "%s: pixel (%d, %d) of the %s is (%d, %d, %d), lit it is (%.1f, "
                             "%.1f, %.1f)\n",
                             c.name, x, y, k == 0 ? "shape" : "box", got[0], got[1], got[2], want.x,
                             want.y, want.z);
            }
    }
    std::printf(
        "%-30s %s %6d pixels the shape's, %6d drawn, %6d lit within %.1f levels, %d "
        "wrong\n",
        c.name, fogDensity > 0.0f ? "fog" : "   ", covered, drawn, shaded, worstShade, wrong);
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
    for (const Case& c : cases) {
        std::vector<Hits> known;
        for (const float fog : {0.0f, 0.09f})
            failures += check(*window, scene, c, fog, &known) > 0;
    }
    if (failures > 0) {
        std::fprintf(stderr,
                     "%d of the round shapes drawn stray from their true outline or light\n",
                     failures);
        return 1;
    }
    std::printf(
        "every round shape drawn within a pixel of its true outline, and lit as it "
        "should be\n");
    return 0;
}
