#include "desktop/Shaders.h"

#include <charconv>

namespace desktop {

namespace {

GLuint compile(GLenum kind, const char* source, std::string* error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
             " shader does not compile: " + log;
    glDeleteShader(s);
    return 0;
}

// The light and fog of a lit surface, in two halves. `surface` is what one normal decides: the
// colour under the ambient, sky and sun light (its own glow mixed in), the sun's mirror direction
// and the highlight's strength. `finish` is what changes across a face: the highlight toward the
// eye and the fog at its distance. Shared by the meshes and the ray-cast round shapes, so the two
// look the same.
//
// The fragment shaders read no uniforms. llvmpipe loads a fragment shader's uniform lane by lane
// (any pixel of a block may be the first one live), so each of a camera's numbers cost eight loads
// a block of pixels. The vertex shaders read them (kLightingInputs) and hand them on: what is the
// same over a triangle as flat inputs, and the way to the eye, scaled by the fog's density, as an
// interpolated one (it is linear in the world, so the interpolation is exact). The sun is a
// constant of the source (`lightConstant`), so it costs neither. Every input is a slot of four
// numbers that llvmpipe sets up for each triangle, so the ray-cast shapes pack theirs.
constexpr const char* kLighting = R"(
struct Surface {
    vec3 base;
    vec3 mirror;
    float shine;
};
Surface surface(vec3 normal, vec3 color, float emissive) {
    vec3 toLight = kToLight;
    vec3 n = normalize(normal);
    float diffuse = max(dot(n, toLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    // mix(lit + highlight, color, emissive) taken apart: the glow dims the highlight alike.
    Surface s;
    s.base = mix(color * (0.28 + 0.22 * sky + 0.62 * diffuse), color, emissive);
    s.mirror = reflect(-toLight, n);
    s.shine = 0.25 * (1.0 - emissive);
    return s;
}
// eye: from the surface to the eye, times the fog's density (at least a millionth, so a camera
// without fog still has a direction). The highlight is the 24th power of the cosine between the
// mirror direction and the eye, whatever the scale: its square is a quotient, with no square root,
// and the power comes by squaring (a software rasteriser's pow is a logarithm and an exponential
// per pixel).
vec3 finish(vec3 base, vec3 mirror, float shine, vec3 eye, vec3 fogColor) {
    float distance2 = max(dot(eye, eye), 1e-30);
    float toward = max(dot(mirror, eye), 0.0);
    float r2 = toward * toward / distance2;
    float r4 = r2 * r2;
    float r8 = r4 * r4;
    vec3 lit = base + vec3(r8 * r8 * r8 * shine);
    return mix(lit, fogColor, 1.0 - exp(-distance2));
}
)";

// What the lit vertex shaders read of the camera.
constexpr const char* kLightingInputs = R"(
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
// The way from a point of the world to the eye, in units of the fog (see `finish`).
vec3 toEye(vec3 world) {
    return (uCameraPosition - world) * max(uFogDensity, 1e-6);
}
)";

// The shapes come placed in the world already (MeshCache.h), each corner with its shape's
// colour and glow. Built with FLAT_FACES for shapes whose every face has one normal at all its
// corners: all that one normal decides is then worked out at a corner and handed to the face's
// pixels unchanged, which leaves a software rasteriser only the highlight and the fog to work
// out in every pixel of the boxes.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aEmissive;
out vec3 vEye;
#ifdef FLAT_FACES
flat out vec3 vFogColor;
flat out vec4 vBase;  // the lit colour and the alpha
flat out vec4 vMirror;  // the mirror direction and the highlight's strength
#else
out vec3 vNormal;
flat out vec4 vColor;
flat out vec4 vFogGlow;  // the fog's colour and the glow
#endif
void main() {
    vEye = toEye(aPosition);
#ifdef FLAT_FACES
    Surface s = surface(aNormal, aColor.rgb, aEmissive);
    vFogColor = uFogColor;
    vBase = vec4(s.base, aColor.a);
    vMirror = vec4(s.mirror, s.shine);
#else
    vNormal = aNormal;
    vColor = aColor;
    vFogGlow = vec4(uFogColor, aEmissive);
#endif
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Culling draws only the faces toward the camera, so the normal needs no turning round.
constexpr const char* kLitFragment = R"(
in vec3 vEye;
#ifdef FLAT_FACES
flat in vec3 vFogColor;
flat in vec4 vBase;
flat in vec4 vMirror;
#else
in vec3 vNormal;
flat in vec4 vColor;
flat in vec4 vFogGlow;
#endif
out vec4 fragColor;
void main() {
#ifdef FLAT_FACES
    fragColor = vec4(finish(vBase.rgb, vMirror.xyz, vMirror.w, vEye, vFogColor), vBase.a);
#else
    Surface s = surface(vNormal, vColor.rgb, vFogGlow.w);
    fragColor = vec4(finish(s.base, s.mirror, s.shine, vEye, vFogGlow.rgb), vColor.a);
#endif
}
)";

// A sphere or cylinder drawn as the far faces of its box (MeshCache.h's `placeProxy`), each pixel
// casting the ray from the eye through it at the exact shape. A ray is the same line in the world
// and in the shape's own space (an affine map keeps the parameter along it): the box's point is
// known in both, so the hit is found in the shape's space, where the sphere and the cylinder are
// the unit ones, and placed with the same parameter s. The hit's way to the eye and its clip
// position are the box point's (interpolated) moved along the ray by s: with perspective the ray
// runs from the eye through the point, so both scale by 1 + s, the clip position less s times the
// eye's; without, both move by s times the view's direction.
constexpr const char* kRoundVertex = R"(
layout(location = 0) in vec3 aWorld;
layout(location = 1) in vec3 aOwn;
layout(location = 2) in vec3 aFrom;
layout(location = 3) in vec3 aNormal0;
layout(location = 4) in vec3 aNormal1;
layout(location = 5) in vec3 aNormal2;
layout(location = 6) in vec4 aColor;
uniform vec3 uViewDirection;
uniform float uOrthographic;
out vec4 vOwn;  // and the clip z
out vec4 vRay;  // and the clip w
out vec3 vEye;
flat out vec4 vNormal0;  // the normal's turn, a column each, and the eye's step along the ray
flat out vec4 vNormal1;
flat out vec4 vNormal2;
flat out vec4 vColor;
flat out vec4 vAlong;  // 1 with perspective, 0 without; the clip z and w's step along the ray
flat out vec3 vFogColor;
void main() {
    bool orthographic = uOrthographic > 0.5;
    gl_Position = uViewProjection * vec4(aWorld, 1.0);
    vOwn = vec4(aOwn, gl_Position.z);
    vRay = vec4(orthographic ? aFrom : aOwn - aFrom, gl_Position.w);
    vEye = toEye(aWorld);
    vec2 clipStep = orthographic ? (uViewProjection * vec4(uViewDirection, 0.0)).zw
                                 : -(uViewProjection * vec4(uCameraPosition, 1.0)).zw;
    vAlong = vec4(orthographic ? 0.0 : 1.0, clipStep, 0.0);
    vec3 eyeStep = orthographic ? toEye(uCameraPosition + uViewDirection) : vec3(0.0);
    vNormal0 = vec4(aNormal0, eyeStep.x);
    vNormal1 = vec4(aNormal1, eyeStep.y);
    vNormal2 = vec4(aNormal2, eyeStep.z);
    vColor = aColor;
    vFogColor = uFogColor;
}
)";

// vOwn: the box's point in the shape's space; vRay: the ray's direction there (from the eye, or
// the view's direction for a camera without perspective); their fourth numbers the box point's
// clip z and w; vColor: colour and glow. The parameter
// s runs along the ray from the box's point (0) toward the eye (negative). Built for the sphere,
// or with CYLINDER defined for the cylinder: a software rasteriser runs every pixel of a block
// through both sides of a branch.
constexpr const char* kRoundFragment = R"(
in vec4 vOwn;
in vec4 vRay;
in vec3 vEye;
flat in vec4 vNormal0;
flat in vec4 vNormal1;
flat in vec4 vNormal2;
flat in vec4 vColor;
flat in vec4 vAlong;
flat in vec3 vFogColor;
out vec4 fragColor;
void main() {
    vec3 d = vRay.xyz;
    vec3 o = vOwn.xyz;
    float s;
    vec3 n;
#ifndef CYLINDER
    {
        float a = dot(d, d);
        float b = dot(o, d);
        float disc = b * b - a * (dot(o, o) - 0.25);
        if (disc < 0.0) discard;
        s = (-b - sqrt(disc)) / a;
        n = o + s * d;
    }
#else
    {
        // Where the ray is inside the round side and where between the two ends: it meets the
        // cylinder where it enters both.
        float a = dot(d.xz, d.xz);
        float b = dot(o.xz, d.xz);
        float c = dot(o.xz, o.xz) - 0.25;
        float enter = -1e30;
        float leave = 1e30;
        if (a > 1e-12) {
            float disc = b * b - a * c;
            if (disc < 0.0) discard;
            float q = sqrt(disc);
            enter = (-b - q) / a;
            leave = (-b + q) / a;
        } else if (c > 0.0) {
            discard;
        }
        float low = -1e30;
        float high = 1e30;
        if (abs(d.y) > 1e-12) {
            float t0 = (-0.5 - o.y) / d.y;
            float t1 = (0.5 - o.y) / d.y;
            low = min(t0, t1);
            high = max(t0, t1);
        } else if (abs(o.y) > 0.5) {
            discard;
        }
        s = max(enter, low);
        if (s > min(leave, high)) discard;
        n = low > enter ? vec3(0.0, -sign(d.y), 0.0) : vec3(o.x + s * d.x, 0.0, o.z + s * d.z);
    }
#endif
    float scale = 1.0 + vAlong.x * s;
    // Behind the eye, nearer than the near plane or past the far one: what clipping takes from a
    // mesh.
    vec2 clip = vec2(vOwn.w, vRay.w) * scale + vAlong.yz * s;
    if (clip.y <= 0.0 || abs(clip.x) > clip.y) discard;
    gl_FragDepth = 0.5 + 0.5 * clip.x / clip.y;
    mat3 turn = mat3(vNormal0.xyz, vNormal1.xyz, vNormal2.xyz);
    Surface lit = surface(turn * n, vColor.rgb, vColor.a);
    vec3 eye = vEye * scale + vec3(vNormal0.w, vNormal1.w, vNormal2.w) * s;
    fragColor = vec4(finish(lit.base, lit.mirror, lit.shine, eye, vFogColor), 1.0);
}
)";

// A quad is either textured (shape kind 0: the glyph atlas, whose corner is white) or a drawn
// shape: then its uv is the pixel's offset from the shape's centre, and the shape is a signed
// distance, so every edge is smooth at any size without a bitmap.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec2 aStyle;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec2 vStyle;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vStyle = aStyle;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape: kind, half width, half height, corner radius; vStyle: edge softness, outline (pixels).
// Built three times: with GLYPHS defined it draws the glyphs (kind 0) alone; with ICONS every
// drawn shape (kinds 1 to 7); with neither only boxes and circles (kinds 1 and 2). The interface
// draws each run of quads with the one for its kinds, so a glyph carries no signed distance and a
// panel none of the icons' trigonometry (a software rasteriser shades blocks of pixels together,
// through whatever branches any of them takes).
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
flat in vec2 vStyle;
uniform sampler2D uAtlas;
out vec4 fragColor;

float box(vec2 p, vec2 hs, float r) {
    r = min(r, min(hs.x, hs.y));
    vec2 q = abs(p) - hs + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
// Five points of radius 1 up, the inner corners at `inner`: the point folded into the half of
// one point's sector, measured against that point's edge.
float star(vec2 p, float inner) {
    const float sector = 1.2566371;  // 2 pi / 5
    float a = abs(mod(atan(p.x, p.y) + 0.5 * sector, sector) - 0.5 * sector);
    vec2 q = length(p) * vec2(sin(a), cos(a));
    vec2 tip = vec2(0.0, 1.0);
    vec2 corner = inner * vec2(sin(0.5 * sector), cos(0.5 * sector));
    vec2 e = corner - tip, w = q - tip;
    return segment(q, tip, corner) * sign(e.x * w.y - e.y * w.x);
}
float padlock(vec2 p) {
    float body = box(p - vec2(0.0, -0.32), vec2(0.70, 0.52), 0.14);
    vec2 q = p - vec2(0.0, 0.28);
    float shackle = q.y > 0.0 ? abs(length(q) - 0.40) - 0.12
                              : segment(vec2(abs(q.x), q.y), vec2(0.40, 0.0), vec2(0.40, -0.2)) - 0.12;
    float keyhole = min(length(p - vec2(0.0, -0.26)) - 0.12,
                        box(p - vec2(0.0, -0.46), vec2(0.05, 0.16), 0.02));
    return max(min(body, shackle), -keyhole);
}
float gear(vec2 p) {
    float r = length(p);
    float tooth = smoothstep(-0.25, 0.25, cos(8.0 * atan(p.y, p.x)));
    return max(r - (0.70 + 0.26 * tooth), 0.30 - r);
}
float chevron(vec2 p) {
    return min(segment(p, vec2(0.30, 0.70), vec2(-0.36, 0.0)),
               segment(p, vec2(-0.36, 0.0), vec2(0.30, -0.70))) - 0.17;
}

void main() {
#ifdef GLYPHS
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
#else
    int kind = int(vShape.x + 0.5);
    vec2 hs = vShape.yz;
    float s = min(hs.x, hs.y);
    vec2 u = vUv / max(s, 0.001);  // the glyphs are drawn in a square of side 2
    float d;
    if (kind == 1) d = box(vUv, hs, vShape.w);
#ifdef ICONS
    else if (kind == 2) d = length(vUv) - s;
    else if (kind == 3) d = star(u * 1.05 + vec2(0.0, 0.1), 0.45) * s;
    else if (kind == 4) d = padlock(u) * s;
    else if (kind == 5) d = gear(u) * s;
    else if (kind == 6) d = chevron(u) * s;
    else d = chevron(vec2(-u.x, u.y)) * s;
#else
    else d = length(vUv) - s;
#endif
    float outline = vStyle.y;
    if (outline > 0.0) d = abs(d + 0.5 * outline) - 0.5 * outline;
    float soft = max(vStyle.x, 1.0);
    float cover = 1.0 - smoothstep(-0.5 * soft, 0.5 * soft, d);
    fragColor = vec4(vColor.rgb, vColor.a * cover);
#endif
}
)";

// The part of the screen above the horizon, from the vertex number alone; no buffers needed.
// Drawn after the solid objects at the depth of the far plane, it shades only the pixels they
// leave uncovered. Below the horizon the sky is all of the horizon's colour, which the clear has
// painted already.
constexpr const char* kSkyVertex = R"(#version 330 core
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uHorizonY;
out float vT;  // 0 at the horizon, 1 at the top of the screen
flat out vec3 vTop;
flat out vec3 vHorizon;
void main() {
    bool top = (gl_VertexID & 2) != 0;
    vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, top ? 1.0 : 2.0 * uHorizonY - 1.0);
    vT = top ? 1.0 : 0.0;
    vTop = uTop;
    vHorizon = uHorizon;
    gl_Position = vec4(p, 1.0, 1.0);  // the far plane: only what nothing covers is sky
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
in float vT;
flat in vec3 vTop;
flat in vec3 vHorizon;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(vHorizon, vTop, sqrt(clamp(vT, 0.0, 1.0))), 1.0);
}
)";

// A glow's corners come placed on the CPU, every particle of a frame in one plain draw: a
// software rasteriser runs an instanced draw instance by instance.
constexpr const char* kGlowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
flat out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kGlowFragment = R"(#version 330 core
in vec2 vCorner;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    // A soft core and a halo that reaches zero exactly at the rim.
    float a = vColor.a * (exp(-5.0 * r2) - exp(-5.0)) / (1.0 - exp(-5.0));
    fragColor = vec4(vColor.rgb * a, a);
}
)";

// The sun's direction as GLSL, written without the locale (a comma decimal separator would not
// compile).
std::string lightConstant() {
    std::string text = "const vec3 kToLight = vec3(";
    for (int i = 0; i < 3; ++i) {
        char number[32];
        const auto written = std::to_chars(number, number + sizeof number, -kLightDirection[i],
                                           std::chars_format::fixed, 7);
        text.append(number, written.ptr);
        text += i < 2 ? ", " : ");\n";
    }
    return text;
}

}  // namespace

const engine::Vec3 kLightDirection = glm::normalize(engine::Vec3(-0.35f, -1.0f, 0.45f));

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string* error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) return p;
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(p);
    return 0;
}

ProgramObject::~ProgramObject() {
    if (!id) return;
    // A program in use would only be flagged, and freed whenever another one is used.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == id) glUseProgram(0);
    glDeleteProgram(id);
}

bool LitProgram::build(bool flatFaces, std::string* error) {
    const std::string prefix = flatFaces ? "#define FLAT_FACES\n" : "";
    return buildLit((prefix + kLitVertex).c_str(), (prefix + kLitFragment).c_str(), error);
}

bool LitProgram::buildLit(const char* vertexSource, const char* fragmentSource,
                          std::string* error) {
    const std::string head = "#version 330 core\n" + lightConstant();
    const std::string vertex = head + kLighting + kLightingInputs + vertexSource;
    const std::string fragment = head + kLighting + fragmentSource;
    id = buildProgram(vertex.c_str(), fragment.c_str(), error);
    if (!id) return false;
    viewProjection = glGetUniformLocation(id, "uViewProjection");
    cameraPosition = glGetUniformLocation(id, "uCameraPosition");
    fogColor = glGetUniformLocation(id, "uFogColor");
    fogDensity = glGetUniformLocation(id, "uFogDensity");
    return true;
}

bool RoundProgram::build(bool cylinder, std::string* error) {
    const std::string fragment = std::string(cylinder ? "#define CYLINDER\n" : "") + kRoundFragment;
    if (!buildLit(kRoundVertex, fragment.c_str(), error)) return false;
    viewDirection = glGetUniformLocation(id, "uViewDirection");
    orthographic = glGetUniformLocation(id, "uOrthographic");
    return true;
}

bool UiProgram::build(UiQuads quads, std::string* error) {
    const char* variant = quads == UiQuads::Glyphs  ? "#define GLYPHS\n"
                          : quads == UiQuads::Icons ? "#define ICONS\n"
                                                    : "";
    const std::string fragment = std::string("#version 330 core\n") + variant + kUiFragment;
    id = buildProgram(kUiVertex, fragment.c_str(), error);
    if (!id) return false;
    screenSize = glGetUniformLocation(id, "uScreenSize");
    atlas = glGetUniformLocation(id, "uAtlas");
    return true;
}

bool SkyProgram::build(std::string* error) {
    id = buildProgram(kSkyVertex, kSkyFragment, error);
    if (!id) return false;
    top = glGetUniformLocation(id, "uTop");
    horizon = glGetUniformLocation(id, "uHorizon");
    horizonY = glGetUniformLocation(id, "uHorizonY");
    return true;
}

bool GlowProgram::build(std::string* error) {
    id = buildProgram(kGlowVertex, kGlowFragment, error);
    if (!id) return false;
    viewProjection = glGetUniformLocation(id, "uViewProjection");
    return true;
}

}  // namespace desktop
