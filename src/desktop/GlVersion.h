#pragma once
// What OpenGL the context offers, read from its version string, and whether it is enough.

#include <string>
#include <string_view>

namespace desktop {

struct GlVersion {
    int major = 0;
    int minor = 0;
    bool es = false;  // OpenGL ES, which our shaders do not target
};

// "4.5 (Core Profile) Mesa 22.3.6", "OpenGL ES 3.2 Mesa ...", "3.3.0 NVIDIA 535"; 0.0 when the
// text is empty or does not start with a version.
GlVersion parseGlVersion(std::string_view text);

// Empty when the version can run the renderer; otherwise the message for the player, naming
// what was found.
std::string glVersionProblem(const GlVersion& version, std::string_view versionText,
                             std::string_view renderer);

}  // namespace desktop
