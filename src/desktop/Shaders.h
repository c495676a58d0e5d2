#pragma once
// GLSL programs: compiled and linked once, their uniforms looked up once.

#include <string>

#include <epoxy/gl.h>

#include "platform/engine/Math.h"

namespace desktop {

// A linked program, or 0 with the compiler's or linker's message in `error`.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

// A linked program, deleted with its owner, while the window's context is still current.
struct ProgramObject {
    GLuint id = 0;

    ProgramObject() = default;
    ~ProgramObject();
    ProgramObject(const ProgramObject&) = delete;
    ProgramObject& operator=(const ProgramObject&) = delete;
};

// The way the sun shines (toward the ground), the same in every view: built into the lit
// shaders as a constant.
extern const engine::Vec3 kLightDirection;

// The lit, fogged shader of the 3D objects, placed in the world on the CPU (MeshCache.h). Built
// with `flatFaces` for the shapes whose faces each have one normal (MeshData.h's `flatFaced`).
struct LitProgram : ProgramObject {
    GLint viewProjection = -1;
    GLint cameraPosition = -1;
    GLint fogColor = -1;
    GLint fogDensity = -1;
    bool build(bool flatFaces, std::string* error);

  protected:
    // A program with the lit shader's light and fog (`surface` and `finish`, which both sources
    // may call).
    bool buildLit(const char* vertexSource, const char* fragmentSource, std::string* error);
};

// The solid spheres (or, built with `cylinder`, the cylinders), each drawn as its box and
// ray-cast per pixel at the exact shape, lit as the lit shader lights a mesh; it writes the hit's
// depth. Its attributes are MeshCache.h's `ProxyVertex`.
struct RoundProgram : LitProgram {
    GLint viewDirection = -1;  // the camera's forward, for a camera without perspective
    GLint orthographic = -1;   // 1 for such a camera, else 0
    bool build(bool cylinder, std::string* error);
};

// The interface's shaders, pixels in: the glyphs (the atlas's alpha), the plain shapes (boxes
// and circles) and every drawn shape with the icons. Each draws only its own quads, for the
// least work a pixel.
enum class UiQuads { Glyphs, Shapes, Icons };
struct UiProgram : ProgramObject {
    GLint screenSize = -1;
    GLint atlas = -1;
    bool build(UiQuads quads, std::string* error);
};

// The sky behind the scene: a vertical gradient from the zenith to the horizon colour.
struct SkyProgram : ProgramObject {
    GLint top = -1;
    GLint horizon = -1;
    GLint horizonY = -1;
    bool build(std::string* error);
};

// A particle as a soft round glow facing the camera, brightest at its centre and fading to
// nothing at its rim (radius 1 in the corners' units), drawn with additive blending. Its
// corners come placed in the world already: the position (attribute 0), the corner of the
// triangle round the glow's circle (1) and the colour with its strength (2).
struct GlowProgram : ProgramObject {
    GLint viewProjection = -1;
    bool build(std::string* error);
};

}  // namespace desktop
