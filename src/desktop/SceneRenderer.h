#pragma once
// Draws the 3D part of a frame: the sky in the camera's clear colour, every active object with
// an enabled renderer and a material (lit, and fogged as the camera says), and the playing
// particle effects as soft additive glows. The objects are placed into buffers on the CPU and go
// in few draw calls (a software rasteriser's cost is mostly per call, per instance and per
// triangle, all on one thread): the solid meshes, the solid spheres and cylinders each as its box
// ray-cast per pixel at the exact shape (RoundProgram), the see-through ones as meshes, and the
// particles' glows, placed on the CPU too, in a single call. Nothing is allocated per frame.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/MeshCache.h"
#include "desktop/Shaders.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace engine {
class Camera;
class Engine;
}  // namespace engine

namespace desktop {

// Where an object of a view comes in the order drawn (`drawnBefore`).
struct DrawOrder {
    bool solid;  // opaque: it writes depth
    engine::PrimitiveShape shape;
    float depth;  // of its centre, along the camera's view
};

// The order a view's objects are drawn in: the solid ones first, the flat-faced shapes
// (MeshData.h's `flatFaced`: most of the pixels) before the round ones and each nearest first,
// so that the depth test rejects what they hide before it is shaded; then the see-through ones
// far to near, each over what is behind it.
bool drawnBefore(const DrawOrder& a, const DrawOrder& b);

class SceneRenderer {
  public:
    SceneRenderer() = default;
    // Frees what init made; the window's context must still be current.
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init(std::string* error);
    // Draw into the current framebuffer of `width` by `height` pixels: `prepare` then `submit`.
    void draw(const engine::Engine& engine, int width, int height);
    // A frame in two halves. `prepare` reads the game and works out on the CPU all that the main
    // camera's view sends (nothing of OpenGL); `submit` clears the framebuffer and sends it,
    // without reading the game again. The window prepares a frame while llvmpipe's threads
    // still rasterise the one before (DesktopRun.cpp).
    void prepare(const engine::Engine& engine, int width, int height);
    void submit();
    // A second view: what `camera` sees, into the framebuffer's rectangle at (x, y) of `width`
    // by `height` pixels, over what is there (no sky).
    void drawView(const engine::Engine& engine, const engine::Camera& camera, int x, int y,
                  int width, int height);

    // Reduced motion: fewer, smaller and fainter particles.
    bool gentleParticles = false;

    // What the last frame sent to the GPU (every view of it), for the window's benchmark.
    struct Stats {
        std::size_t triangles = 0;           // of the lit shapes and the glows
        int drawCalls = 0;                   // of the scene, the sky included
        std::size_t shapeTriangles[5] = {};  // of each shape (engine::PrimitiveShape)
        int shapes[5] = {};                  // copies of each shape drawn
    };
    const Stats& stats() const { return stats_; }

  private:
    // Every visible object and the particles as `camera` sees them, with the sky behind them
    // when `sky`.
    // `height` is the view's in pixels (how large a shape looks picks its level of detail).
    void collect(const engine::Engine& engine, const engine::Camera& camera, int height, bool sky);
    void collectParticles(const engine::Engine& engine, const engine::Camera& camera);
    void send();
    void sendParticles();
    // Places a copy of a shape into the frame's geometry.
    void add(const engine::Mat4& model, const engine::Vec4& color, float emissive,
             engine::PrimitiveShape shape, int level, unsigned faces);
    // Counts a copy of a shape of `triangles` into the frame's stats.
    void count(engine::PrimitiveShape shape, std::size_t triangles);

    struct Draw {
        engine::Mat4 model;
        engine::Vec4 color;
        DrawOrder order;
        float glow;      // the material's
        int level;       // of detail (MeshData.h), of a mesh
        bool cast;       // ray-cast in its box (a solid sphere or cylinder), not a mesh
        unsigned faces;  // of its mesh, to place (`placeMesh`)
    };

    // A corner of a particle's glow (GlowProgram's attributes).
    struct GlowVertex {
        float position[3];
        float corner[2];
        float color[4];
    };

    // The colour `d` is lit with.
    static engine::Vec4 litColor(const Draw& d);
    // The frame's indices from `first` on, `count` of them, in one draw.
    void drawIndices(std::size_t first, std::size_t count);

    LitProgram lit_;
    LitProgram flatLit_;           // the flat-faced meshes
    RoundProgram roundShapes_[2];  // the sphere's, the cylinder's
    SkyProgram sky_;
    GlowProgram glow_;
    MeshCache meshes_;
    GLuint emptyVao_ = 0;
    GLuint glowVao_ = 0;
    GLuint glowBuffer_ = 0;
    std::size_t glowCapacity_ = 0;  // bytes
    // Kept: no allocation per frame once grown.
    std::vector<Draw> draws_;
    std::vector<LitVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<ProxyVertex> proxyVertices_;
    std::vector<std::uint32_t> proxyIndices_;
    std::vector<GlowVertex> glows_;  // three corners a particle
    Stats stats_;

    // What `collect` worked out for `send`: the view's uniforms and where each run of the
    // buffers ends.
    struct View {
        engine::Mat4 viewProjection{1.0f};
        engine::Vec3 eye{0.0f};
        engine::Vec3 forward{0.0f, 0.0f, 1.0f};
        engine::Vec3 fog{0.0f};
        float fogDensity = 0.0f;
        bool orthographic = false;
        bool sky = false;
        engine::Vec3 skyTop{0.0f};
        float horizonY = 0.5f;
        std::size_t flatIndices = 0;
        std::size_t solidIndices = 0;
        std::size_t sphereIndices = 0;
    };
    View view_;
    // The frame's clear colour and whether it has a main camera to draw, from `prepare`.
    engine::Vec3 clear_{0.05f, 0.05f, 0.10f};
    bool prepared_ = false;
    int width_ = 0;
    int height_ = 0;
};

// The winding on screen of the side of a shape that faces the camera, what OpenGL must take for
// the front. The meshes wind counter-clockwise seen from outside (MeshData.h), but the camera
// looks down +z and its projection flips z into OpenGL's convention: a mirror, so on screen the
// outside winds clockwise (taking it for the back would cull every near face and show the
// shapes' insides).
inline constexpr GLenum kFrontFace = GL_CW;

// The radius in pixels of the round part of a shape placed by `model` (its x-z circle), seen
// by `camera` in a view `height` pixels high, from its side nearest the camera.
float pixelRadius(const engine::Camera& camera, const engine::Mat4& model, int height);

// `model` of a sphere turned about its centre so that the half its mesh has (MeshData.h) faces
// `camera`: the same ellipsoid in the same place, with every part of it the camera can see in
// that half. The turn keeps the rings' segments square to the camera's right, so they do not
// jump as the camera moves.
engine::Mat4 facingCamera(const engine::Camera& camera, const engine::Mat4& model);

// `model` of a cylinder of `segments` turned about its axis, and end over end when the camera sees
// its bottom, so that the half side and the one end its mesh has (MeshData.h) are what the camera
// can see. It turns by whole segments: the outline is the whole cylinder's, and does not swim as
// the camera moves.
engine::Mat4 cylinderFacingCamera(const engine::Camera& camera, const engine::Mat4& model,
                                  int segments);

// `model` of a box turned (by a turn the box is symmetric under) so that the three faces its mesh
// has (MeshData.h) include every face the camera can see.
engine::Mat4 boxFacingCamera(const engine::Camera& camera, const engine::Mat4& model);

// Which of a box's faces toward +x, +y and +z (bits 0, 1 and 2), as `boxFacingCamera` turns it to
// `model`, the camera sees: those whose plane the eye is outside of (without perspective, those
// the view runs into). The others would only be set up to be culled. A mirroring or flat
// placement gets all three, for the culling to choose from.
unsigned boxFacesSeen(const engine::Camera& camera, const engine::Mat4& model);

// Whether a shape (unit-cube sized, placed by `model`) can be inside the view at all.
bool inView(const engine::Mat4& viewProjection, const engine::Mat4& model);

// The colours of the sky for a clear colour: the zenith is a deeper shade, the horizon a lighter
// one (or the camera's fog colour, so the far end of the track melts into the sky).
engine::Vec3 skyTopColor(const engine::Vec4& clearColor);
engine::Vec3 horizonColor(const engine::Vec4& clearColor);

// A glow's one triangle in the glow's own units, where the glow is the disc of radius 1 (it ends
// at its rim): the triangle round that circle, its corners twice the radius out. A square would
// take two triangles, and a software rasteriser spends more setting up and binning a triangle
// than shading this one's larger corners.
inline constexpr std::array<std::array<float, 2>, 3> kGlowCorners{
    {{0.0f, 2.0f}, {-1.7320508f, -1.0f}, {1.7320508f, -1.0f}}};  // 1.7320508 = the root of 3

}  // namespace desktop
