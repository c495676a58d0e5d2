/*
 * Hands out the installed lifetime service, which is not owned, or the built-in recorder while
 * none is set.
 */
#include "platform/services/AppLifetime.h"

namespace services {

namespace {
AppLifetime* current = nullptr;
}

RecordingAppLifetime& builtInAppLifetime() {
    static RecordingAppLifetime recorder;
    return recorder;
}

AppLifetime& appLifetime() {
    return current ? *current : builtInAppLifetime();
}
void setAppLifetime(AppLifetime* lifetime) {
    current = lifetime;
}

}  // namespace services
