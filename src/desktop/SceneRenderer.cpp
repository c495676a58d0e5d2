#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Renderer.h"
#include "presentation/AccessibilityLook.h"
#include "presentation/ParticleBurst.h"

namespace desktop {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

bool inView(const Mat4& viewProjection, const Mat4& model) {
    // The shape's bounding sphere (it fits the unit cube) against the six planes of the view.
    const Vec3 centre(model[3]);
    const float radius = 0.87f * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                           glm::length(Vec3(model[2]))});
    const glm::mat4 m = glm::transpose(viewProjection);
    const Vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                            m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (const Vec4& p : planes) {
        const float length = glm::length(Vec3(p));
        if (length <= 0.0f) continue;
        if ((glm::dot(Vec3(p), centre) + p.w) / length < -radius) return false;
    }
    return true;
}

float pixelRadius(const engine::Camera& camera, const Mat4& model, int height) {
    const float radius = 0.5f * std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
    const float perPixel = camera.projectionMatrix()[1][1] * 0.5f * static_cast<float>(height);
    if (camera.orthographic) return radius * perPixel;
    // The nearest any of it comes along the view: its box's reach toward the camera (a tall
    // thin pole reaches far less toward a camera looking along the track than its height).
    const Vec3 forward = glm::normalize(camera.transform().forward());
    const float reach = 0.5f * (std::abs(glm::dot(Vec3(model[0]), forward)) +
                                std::abs(glm::dot(Vec3(model[1]), forward)) +
                                std::abs(glm::dot(Vec3(model[2]), forward)));
    const float distance =
        glm::dot(Vec3(model[3]) - camera.transform().position(), forward) - reach;
    if (distance <= camera.nearClip) return 1e9f;  // it reaches the camera: full detail
    return radius * perPixel / distance;
}

bool drawnBefore(const DrawOrder& a, const DrawOrder& b) {
    if (a.solid != b.solid) return a.solid;
    if (!a.solid) return a.depth > b.depth;
    // The depth test makes the order of solid shapes free; nearest first, so that what is
    // hidden behind them is rejected before it is shaded.
    if (flatFaced(a.shape) != flatFaced(b.shape)) return flatFaced(a.shape);
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.shape < b.shape;
}

namespace {

// A direction of the world in the own space of a shape placed by `model`: the inverse of the
// placement times the absolute value of its determinant (the adjugate, defined even for a shape
// squashed flat).
Vec3 intoShape(const Mat4& model, Vec3 v) {
    const glm::mat3 m(model);
    const Vec3 cof0 = glm::cross(m[1], m[2]);
    const Vec3 d(glm::dot(cof0, v), glm::dot(glm::cross(m[2], m[0]), v),
                 glm::dot(glm::cross(m[0], m[1]), v));
    return glm::dot(m[0], cof0) < 0.0f ? -d : d;
}

// From the centre of a shape toward the camera, in the shape's own space; for a camera without
// perspective, back along its view.
Vec3 towardCamera(const engine::Camera& camera, const Mat4& model) {
    return intoShape(model, camera.orthographic ? -camera.transform().forward()
                                                : camera.transform().position() - Vec3(model[3]));
}

}  // namespace

Mat4 boxFacingCamera(const engine::Camera& camera, const Mat4& model) {
    // The camera's side of each pair of faces (either, when it is between them).
    const Vec3 toward = towardCamera(camera, model);
    const float sx = toward.x < 0.0f ? -1.0f : 1.0f;
    const float sy = toward.y < 0.0f ? -1.0f : 1.0f;
    const float sz = toward.z < 0.0f ? -1.0f : 1.0f;
    Mat4 turn(1.0f);
    if (sx * sy * sz > 0.0f) {
        // None or two of the pairs the other way round: as it is, or half a turn.
        turn[0] = Vec4(sx, 0.0f, 0.0f, 0.0f);
        turn[1] = Vec4(0.0f, sy, 0.0f, 0.0f);
        turn[2] = Vec4(0.0f, 0.0f, sz, 0.0f);
    } else {
        // One or three: that alone would turn the box inside out, so x and y swap as well.
        turn[0] = Vec4(0.0f, sy, 0.0f, 0.0f);
        turn[1] = Vec4(sx, 0.0f, 0.0f, 0.0f);
        turn[2] = Vec4(0.0f, 0.0f, sz, 0.0f);
    }
    return model * turn;
}

unsigned boxFacesSeen(const engine::Camera& camera, const Mat4& model) {
    const float determinant = glm::determinant(glm::mat3(model));
    if (!(determinant > 0.0f)) return 7u;
    // The way to the eye in the box's space, times the determinant: so is the plane of a face.
    const Vec3 toward = towardCamera(camera, model);
    const float plane = camera.orthographic ? 0.0f : 0.5f * determinant;
    unsigned faces = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (toward[axis] > plane) faces |= 1u << axis;
    return faces;
}

Mat4 cylinderFacingCamera(const engine::Camera& camera, const Mat4& model, int segments) {
    const Vec3 toward = towardCamera(camera, model);
    // Which end faces the camera: the way to the eye from the middle of the top end, in the
    // shape's own space, against that end's outward normal (+y there).
    const Vec3 top = Vec3(model[3]) + 0.5f * Vec3(model[1]);
    const Vec3 toEye =
        camera.orthographic ? -camera.transform().forward() : camera.transform().position() - top;
    const float end = intoShape(model, toEye).y >= 0.0f ? 1.0f : -1.0f;
    // The half side faces the camera round the axis, to the nearest whole segment.
    const float step = 2.0f * engine::kPi / static_cast<float>(std::max(segments, 4));
    const float angle =
        step * std::round(std::atan2(toward.z, toward.x) / step);  // 0 when on the axis
    const Vec3 side(std::cos(angle), 0.0f, std::sin(angle));
    Mat4 turn(1.0f);
    turn[0] = Vec4(side, 0.0f);
    turn[1] = Vec4(0.0f, end, 0.0f, 0.0f);
    turn[2] = Vec4(glm::cross(side, Vec3(0.0f, end, 0.0f)), 0.0f);
    return model * turn;
}

Mat4 facingCamera(const engine::Camera& camera, const Mat4& model) {
    Vec3 pole = towardCamera(camera, model);
    const float length = glm::length(pole);
    if (!(length > 1e-12f)) return model;  // the eye at the centre sees none of it anyway
    pole /= length;
    Vec3 side = glm::cross(pole, intoShape(model, camera.transform().right()));
    if (!(glm::dot(side, side) > 1e-12f)) {
        // Only where the camera's right runs toward the eye: any side then.
        side = glm::cross(pole, std::abs(pole.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
    }
    side = glm::normalize(side);
    // Columns x, y, z right-handed (x × y = z), so the winding and with it the culling hold.
    Mat4 turn(1.0f);
    turn[0] = Vec4(side, 0.0f);
    turn[1] = Vec4(pole, 0.0f);
    turn[2] = Vec4(glm::cross(side, pole), 0.0f);
    return model * turn;
}

Vec3 skyTopColor(const Vec4& c) {
    return Vec3(c) * 0.55f;
}
Vec3 horizonColor(const Vec4& c) {
    return glm::mix(Vec3(c), Vec3(1.0f), 0.18f);
}

namespace {

// The colour the sky has at its horizon and below it: the camera's fog, which the far track
// fades into, or without fog a lighter shade of the clear colour.
Vec3 skyHorizon(const engine::Camera& camera) {
    return camera.fogDensity > 0.0f ? Vec3(camera.fogColor) : horizonColor(camera.clearColor);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (glowVao_) glDeleteVertexArrays(1, &glowVao_);
    if (glowBuffer_) glDeleteBuffers(1, &glowBuffer_);
}

bool SceneRenderer::init(std::string* error) {
    if (!lit_.build(false, error) || !flatLit_.build(true, error) ||
        !roundShapes_[0].build(false, error) || !roundShapes_[1].build(true, error) ||
        !sky_.build(error) || !glow_.build(error))
        return false;
    meshes_.build();
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &glowVao_);
    glGenBuffers(1, &glowBuffer_);
    glBindVertexArray(glowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, glowBuffer_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(GlowVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GlowVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GlowVertex, corner)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GlowVertex, color)));
    glBindVertexArray(0);
    glows_.reserve(3 * 1024);
    draws_.reserve(1024);
    vertices_.reserve(16384);
    indices_.reserve(32768);
    proxyVertices_.reserve(1024);
    proxyIndices_.reserve(4608);
    return true;
}

void SceneRenderer::add(const Mat4& model, const Vec4& color, float emissive,
                        engine::PrimitiveShape shape, int level, unsigned faces) {
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    count(shape, placeMesh(meshes_.mesh(shape, level), model, normal, color, emissive, vertices_,
                           indices_, faces));
}

Vec4 SceneRenderer::litColor(const Draw& d) {
    // A glowing surface is lit from within and brightened towards white.
    return Vec4(glm::mix(Vec3(d.color), Vec3(1.0f), 0.3f * d.glow), d.color.w);
}

void SceneRenderer::count(engine::PrimitiveShape shape, std::size_t triangles) {
    const auto s = static_cast<std::size_t>(shape) % 5;
    stats_.triangles += triangles;
    stats_.shapeTriangles[s] += triangles;
    ++stats_.shapes[s];
}

void SceneRenderer::drawIndices(std::size_t first, std::size_t count) {
    if (count == 0) return;
    meshes_.draw(first, count);
    ++stats_.drawCalls;
}

void SceneRenderer::draw(const engine::Engine& engine, int width, int height) {
    prepare(engine, width, height);
    submit();
}

void SceneRenderer::prepare(const engine::Engine& engine, int width, int height) {
    width_ = width;
    height_ = height;
    stats_ = Stats{};
    const engine::Camera* camera = engine.mainCamera();
    // Below its horizon the sky is one colour: the clear paints it, and the sky is drawn only
    // above (in a run that is well under half the screen).
    clear_ = camera ? skyHorizon(*camera) : Vec3(0.05f, 0.05f, 0.10f);
    prepared_ = camera != nullptr;
    if (camera) collect(engine, *camera, height, true);
}

void SceneRenderer::submit() {
    glViewport(0, 0, width_, height_);
    glClearColor(clear_.x, clear_.y, clear_.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (prepared_) send();
    prepared_ = false;
}

void SceneRenderer::drawView(const engine::Engine& engine, const engine::Camera& camera, int x,
                             int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // Over what is drawn there already (the interface's card behind it): only depth is cleared.
    glViewport(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClear(GL_DEPTH_BUFFER_BIT);
    collect(engine, camera, height, false);
    send();
    glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::collect(const engine::Engine& engine, const engine::Camera& cam, int height,
                            bool sky) {
    const engine::Camera* camera = &cam;
    const Vec4 clear = camera->clearColor;
    const Mat4 view = camera->viewMatrix();
    const Mat4 viewProjection = camera->projectionMatrix() * view;
    const Vec3 eye = camera->transform().position();
    const Vec3 forward = glm::normalize(camera->transform().forward());
    view_ = View{};
    view_.viewProjection = viewProjection;
    view_.eye = eye;
    view_.forward = forward;
    view_.fog = skyHorizon(*camera);
    view_.fogDensity = camera->fogDensity > 0.0f ? camera->fogDensity : 0.0f;
    view_.orthographic = camera->orthographic;
    view_.sky = sky;
    view_.skyTop = skyTopColor(clear);

    // What the camera can see, once: opaque near to far (so hidden surfaces are rejected before
    // they are shaded), then see-through far to near without writing depth.
    draws_.clear();
    for (const engine::MeshRenderer* r : engine.meshRenderers()) {
        const engine::GameObject& object = r->gameObject();
        if (!object.activeInHierarchy()) continue;
        if (!r->enabled || !r->material || r->material->color.w <= 0.0f) continue;
        Mat4 model = object.transform().localToWorld();
        if (!inView(viewProjection, model)) continue;
        const Vec3 centre(model[3]);
        const float depth = glm::dot(centre - eye, forward);
        const DrawOrder order{r->material->color.w >= 0.999f, r->shape, depth};
        // Solid spheres and cylinders are ray-cast in their boxes: exact at any size, with no
        // level of detail or turn toward the camera.
        const bool cast = order.solid && castable(model) &&
                          (r->shape == engine::PrimitiveShape::Sphere ||
                           r->shape == engine::PrimitiveShape::Cylinder);
        // Boxes and quads have no curve to lose; a round mesh small on screen needs fewer
        // triangles for the same outline.
        const bool round = !cast && (r->shape == engine::PrimitiveShape::Sphere ||
                                     r->shape == engine::PrimitiveShape::Cylinder ||
                                     r->shape == engine::PrimitiveShape::Cone);
        const int level = round ? detailLevel(pixelRadius(*camera, model, height)) : 0;
        unsigned faces = kAllFaces;
        if (r->shape == engine::PrimitiveShape::Box) {
            model = boxFacingCamera(*camera, model);
            faces = boxFacesSeen(*camera, model);
        }
        if (!cast && r->shape == engine::PrimitiveShape::Sphere)
            model = facingCamera(*camera, model);
        if (!cast && r->shape == engine::PrimitiveShape::Cylinder)
            model = cylinderFacingCamera(*camera, model, kDetailSegments[level]);
        draws_.push_back(
            Draw{model, r->material->color, order, r->material->glow, level, cast, faces});
    }
    std::sort(draws_.begin(), draws_.end(),
              [](const Draw& a, const Draw& b) { return drawnBefore(a.order, b.order); });
    // The solid shapes' indices first, the flat-faced then the round ones, then the see-through
    // ones.
    vertices_.clear();
    indices_.clear();
    proxyVertices_.clear();
    proxyIndices_.clear();
    for (const Draw& d : draws_) {
        if (d.cast) continue;
        add(d.model, litColor(d), d.glow, d.order.shape, d.level, d.faces);
        if (d.order.solid) view_.solidIndices = indices_.size();
        if (d.order.solid && flatFaced(d.order.shape)) view_.flatIndices = indices_.size();
    }
    // The ray-cast spheres, then the cylinders: each has a program of its own.
    for (const engine::PrimitiveShape shape :
         {engine::PrimitiveShape::Sphere, engine::PrimitiveShape::Cylinder}) {
        for (const Draw& d : draws_) {
            if (!d.cast || d.order.shape != shape) continue;
            std::size_t triangles = 0;
            if (shape == engine::PrimitiveShape::Sphere)
                triangles =
                    placeSphereCard(d.model, litColor(d), d.glow, camera->orthographic, eye,
                                    forward, camera->nearClip, proxyVertices_, proxyIndices_);
            if (triangles == 0)
                triangles = placeProxy(d.model, litColor(d), d.glow, camera->orthographic, eye,
                                       forward, proxyVertices_, proxyIndices_);
            count(shape, triangles);
        }
        if (shape == engine::PrimitiveShape::Sphere) view_.sphereIndices = proxyIndices_.size();
    }

    // Where the horizon is: the camera's view of the far distance, level with the ground.
    if (sky) {
        Vec3 level = camera->transform().forward();
        level.y = 0.0f;
        level = glm::dot(level, level) > 1e-6f ? glm::normalize(level) : Vec3(0.0f, 0.0f, 1.0f);
        const Vec4 far = viewProjection * Vec4(eye + level * (camera->farClip * 0.9f), 1.0f);
        if (far.w > 0.0f) view_.horizonY = engine::clamp01(far.y / far.w * 0.5f + 0.5f);
    }
    collectParticles(engine, *camera);
}

void SceneRenderer::send() {
    const View& v = view_;
    meshes_.upload(vertices_, indices_);
    meshes_.uploadProxies(proxyVertices_, proxyIndices_);

    const auto useLit = [&](const LitProgram& program) {
        glUseProgram(program.id);
        glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(v.viewProjection));
        glUniform3f(program.cameraPosition, v.eye.x, v.eye.y, v.eye.z);
        glUniform3f(program.fogColor, v.fog.x, v.fog.y, v.fog.z);
        glUniform1f(program.fogDensity, v.fogDensity);
    };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(kFrontFace);
    glDisable(GL_BLEND);
    // The solid meshes, the flat-faced ones first with the program that takes each face's normal
    // from a corner. Not flushed part way: with the round shapes a few triangles each, this
    // thread has too little left to set up for llvmpipe's rasteriser threads to gain from
    // starting early, and a flush costs more (bench/README.md).
    useLit(flatLit_);
    drawIndices(0, v.flatIndices);
    if (v.solidIndices > v.flatIndices) {
        useLit(lit_);
        drawIndices(v.flatIndices, v.solidIndices - v.flatIndices);
    }
    // The far faces of each box: they cover the shape however near the eye is, even inside it.
    glCullFace(GL_FRONT);
    const std::size_t ranges[2][2] = {{0, v.sphereIndices},
                                      {v.sphereIndices, proxyIndices_.size() - v.sphereIndices}};
    for (int cylinder = 0; cylinder < 2; ++cylinder) {
        const auto [first, indices] = ranges[cylinder];
        if (indices == 0) continue;
        const RoundProgram& program = roundShapes_[cylinder];
        useLit(program);
        glUniform3f(program.viewDirection, v.forward.x, v.forward.y, v.forward.z);
        glUniform1f(program.orthographic, v.orthographic ? 1.0f : 0.0f);
        meshes_.drawProxies(first, indices);
        ++stats_.drawCalls;
    }
    glCullFace(GL_BACK);

    // The sky above its horizon, behind everything solid: at the far plane it fills only what
    // is still clear.
    if (v.sky && v.horizonY < 1.0f) {
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(sky_.id);
        glUniform3f(sky_.top, v.skyTop.x, v.skyTop.y, v.skyTop.z);
        glUniform3f(sky_.horizon, v.fog.x, v.fog.y, v.fog.z);
        glUniform1f(sky_.horizonY, v.horizonY);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats_.drawCalls;
        stats_.triangles += 2;
    }

    // See-through objects over both, then the particles, without writing depth.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (indices_.size() > v.solidIndices) {
        useLit(lit_);
        drawIndices(v.solidIndices, indices_.size() - v.solidIndices);
    }
    sendParticles();
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
}

void SceneRenderer::collectParticles(const engine::Engine& engine, const engine::Camera& camera) {
    const double now = engine.clock().gameTime;
    const bool gentle = gentleParticles || game::AccessibilityLook::reducedMotionNow();
    // Each glow one triangle facing the camera (kGlowCorners), its corners placed here.
    const Vec3 right = camera.transform().right();
    const Vec3 up = camera.transform().up();
    glows_.clear();
    for (const engine::ParticleEffect* p : engine.particleEffects()) {
        const engine::GameObject& object = p->gameObject();
        if (!object.activeInHierarchy()) continue;
        if (!p->isPlaying() || p->duration <= 0.0f) continue;
        const float age = static_cast<float>(now - p->startedAt());
        const Vec3 origin = object.transform().position();
        const int count = game::presentation::burstCount(p->particleCount, gentle);
        for (int i = 0; i < count; ++i) {
            const game::presentation::BurstParticle b = game::presentation::burstParticle(
                static_cast<std::uint32_t>(i), p->playCount(), age, p->duration, gentle);
            if (b.alpha <= 0.0f) continue;
            const Vec3 at = origin + b.offset;
            for (const auto& c : kGlowCorners) {
                const Vec3 corner = at + (right * c[0] + up * c[1]) * (0.5f * b.size);
                glows_.push_back(GlowVertex{{corner.x, corner.y, corner.z},
                                            {c[0], c[1]},
                                            {p->color.x, p->color.y, p->color.z, b.alpha}});
            }
        }
    }
}

void SceneRenderer::sendParticles() {
    if (glows_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, glowBuffer_);
    fillStreamBuffer(GL_ARRAY_BUFFER, glows_.data(), glows_.size() * sizeof(GlowVertex),
                     glowCapacity_);
    // Glows add light: they brighten what is behind them and never darken it, so their order
    // does not matter.
    glUseProgram(glow_.id);
    glUniformMatrix4fv(glow_.viewProjection, 1, GL_FALSE, glm::value_ptr(view_.viewProjection));
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(glowVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(glows_.size()));
    ++stats_.drawCalls;
    stats_.triangles += glows_.size() / 3;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(lit_.id);
}

}  // namespace desktop
