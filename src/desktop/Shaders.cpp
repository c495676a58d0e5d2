#include "desktop/Shaders.h"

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

// The shapes come placed in the world already (MeshCache.h), each corner with its shape's
// colour and glow.
constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aEmissive;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
flat out float vEmissive;
void main() {
    vWorld = aPosition;
    vNormal = aNormal;
    vColor = aColor;
    vEmissive = aEmissive;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Culling draws only the faces toward the camera, so the normal needs no turning round.
constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
flat in float vEmissive;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    // The eye's direction and distance from one square root; the highlight's power of 24 by
    // squaring (a software rasteriser's pow is a logarithm and an exponential per pixel).
    vec3 eye = uCameraPosition - vWorld;
    float distance = length(eye);
    vec3 toEye = eye / distance;
    float r = max(dot(reflect(-toLight, n), toEye), 0.0);
    float r2 = r * r;
    float r8 = r2 * r2;
    r8 *= r8;
    float shine = r8 * r8 * r8 * 0.25;
    vec3 lit = vColor.rgb * (0.28 + 0.22 * sky + 0.62 * diffuse) + vec3(shine);
    lit = mix(lit, vColor.rgb, vEmissive);
    float d = distance * uFogDensity;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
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
// Built twice: with ICONS defined it draws every kind; without, only glyphs, boxes and circles
// (kinds 0 to 2). The interface draws its runs of plain quads with the lighter one, so glyphs and
// panels carry none of the icons' trigonometry (a software rasteriser shades blocks of pixels
// together, through whatever branches any of them takes).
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
    int kind = int(vShape.x + 0.5);
    if (kind == 0) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
        return;
    }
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
}
)";

// A triangle that covers the screen; no buffers needed. Drawn after the solid objects at the
// depth of the far plane, it shades only the pixels they leave uncovered.
constexpr const char* kSkyVertex = R"(#version 330 core
out float vY;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vY = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);  // the far plane: only what nothing covers is sky
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
in float vY;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uHorizonY;
out vec4 fragColor;
void main() {
    float t = clamp((vY - uHorizonY) / max(1.0 - uHorizonY, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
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

}  // namespace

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

bool LitProgram::build(std::string* error) {
    id = buildProgram(kLitVertex, kLitFragment, error);
    if (!id) return false;
    viewProjection = glGetUniformLocation(id, "uViewProjection");
    lightDirection = glGetUniformLocation(id, "uLightDirection");
    cameraPosition = glGetUniformLocation(id, "uCameraPosition");
    fogColor = glGetUniformLocation(id, "uFogColor");
    fogDensity = glGetUniformLocation(id, "uFogDensity");
    return true;
}

bool UiProgram::build(bool icons, std::string* error) {
    const std::string fragment =
        std::string("#version 330 core\n") + (icons ? "#define ICONS\n" : "") + kUiFragment;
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
