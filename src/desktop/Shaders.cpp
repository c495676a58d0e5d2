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

// Each copy of a shape brings its own placement, colour and glow (MeshCache.h's instances).
constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormalMatrix;
layout(location = 9) in vec4 iColor;
layout(location = 10) in float iEmissive;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
flat out float vEmissive;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = iNormalMatrix * aNormal;
    vColor = iColor;
    vEmissive = iEmissive;
    gl_Position = uViewProjection * world;
}
)";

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
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float shine = pow(max(dot(reflect(-toLight, n), toEye), 0.0), 24.0) * 0.25;
    vec3 lit = vColor.rgb * (0.28 + 0.22 * sky + 0.62 * diffuse) + vec3(shine);
    lit = mix(lit, vColor.rgb, vEmissive);
    float d = length(vWorld - uCameraPosition) * uFogDensity;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";

constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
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

constexpr const char* kGlowVertex = R"(#version 330 core
uniform mat4 uViewProjection;
uniform vec3 uCentre;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uSize;
out vec2 vCorner;
const vec2 kCorners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1),
                                 vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
void main() {
    vCorner = kCorners[gl_VertexID];
    vec3 p = uCentre + (uRight * vCorner.x + uUp * vCorner.y) * (0.5 * uSize);
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

constexpr const char* kGlowFragment = R"(#version 330 core
in vec2 vCorner;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    // A soft core and a halo that reaches zero exactly at the rim.
    float a = uColor.a * (exp(-5.0 * r2) - exp(-5.0)) / (1.0 - exp(-5.0));
    fragColor = vec4(uColor.rgb * a, a);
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

bool UiProgram::build(std::string* error) {
    id = buildProgram(kUiVertex, kUiFragment, error);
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
    centre = glGetUniformLocation(id, "uCentre");
    right = glGetUniformLocation(id, "uRight");
    up = glGetUniformLocation(id, "uUp");
    size = glGetUniformLocation(id, "uSize");
    color = glGetUniformLocation(id, "uColor");
    return true;
}

}  // namespace desktop
