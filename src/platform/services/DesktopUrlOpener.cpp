/*
 * Starts an external program for each accepted web address and returns without waiting for it. The
 * child's pid and printable address stay in a list until waitpid reports its end, so a late
 * failure can be logged against the right address. Each open first collects the children that have
 * ended; the destructor does the same without logging and leaves running ones alone.
 */
#include "platform/services/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"

extern char** environ;

namespace services {

std::string printableAddress(std::string_view url) {
    constexpr std::size_t kLimit = 200;
    std::string out;
    for (std::size_t i = 0; i < url.size() && i < kLimit; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(url[i]);
        // The backslash is escaped too, so a literal \x0a in an address cannot be confused with an
        // escaped line break.
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit counts input bytes. As an escape takes four characters, the result can reach 803.
    if (url.size() > kLimit) out += "...";
    return out;
}

DesktopUrlOpener::DesktopUrlOpener(engine::Log& log, std::string program)
    : log_(log), program_(std::move(program)) {}

DesktopUrlOpener::~DesktopUrlOpener() {
    collect(false);  // the log may already be gone
}

bool DesktopUrlOpener::open(std::string_view url) {
    collectEnded();
    if (!isWebAddress(url)) {
        log_.warning("Refused to open \"" + printableAddress(url) +
                     "\": only http and https addresses are opened");
        return false;
    }
    // The argument list needs writable, null-terminated text, and a string_view promises neither.
    std::string address(url);
    char* argv[] = {program_.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        log_.error("Cannot start \"" + program_ + "\" to open \"" + printableAddress(url) + "\" (" +
                   std::strerror(rc) + ")");
        return false;
    }
    children_.push_back(Child{pid, printableAddress(url)});
    ++started_;
    log_.info("Opening \"" + printableAddress(url) + "\"");
    return true;
}

void DesktopUrlOpener::reportEnd(const Child& child, int status) {
    // xdg-open ends with a non-zero status when it finds no browser or the browser fails.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        log_.warning("\"" + program_ + "\" could not open \"" + child.address +
                     "\": it ended with status " + std::to_string(WEXITSTATUS(status)));
    else if (WIFSIGNALED(status))
        log_.warning("\"" + program_ + "\" could not open \"" + child.address +
                     "\": it was ended by signal " + std::to_string(WTERMSIG(status)));
}

void DesktopUrlOpener::collect(bool report) {
    std::erase_if(children_, [&](const Child& child) {
        int status = 0;
        const pid_t r = waitpid(child.pid, &status, WNOHANG);
        if (r == child.pid && report) reportEnd(child, status);
        // A child still running gives 0 and stays in the list. ECHILD means there is no such child
        // left to wait for, so its entry is dropped too.
        return r == child.pid || (r < 0 && errno == ECHILD);
    });
}

void DesktopUrlOpener::collectEnded() {
    collect(true);
}

void DesktopUrlOpener::waitForAll() {
    for (const Child& child : children_) {
        int status = 0;
        pid_t r = 0;
        // A signal can interrupt the wait before the child ends, so it is tried again.
        while ((r = waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r == child.pid) reportEnd(child, status);
    }
    children_.clear();
}

}  // namespace services
