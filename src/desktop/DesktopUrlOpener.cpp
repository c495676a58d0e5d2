#include "desktop/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace desktop {

bool DesktopUrlOpener::open(std::string_view url) {
    if (!services::isWebAddress(url)) return false;
    std::string address(url);
    char program[] = "xdg-open";
    char* argv[] = {program, address.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open hands the page to the browser and returns at once; reap it so it leaves no zombie.
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace desktop
