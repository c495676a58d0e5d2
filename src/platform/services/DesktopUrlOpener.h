#pragma once
// The desktop's URL opener: a web address is handed to `xdg-open` (or another program given
// here) as its one argument, started directly with no shell between, so nothing in the address
// can become a command. Anything but an http or https address is refused with a log line and
// nothing is started. An opener that cannot be started is logged with the reason; one that
// starts and then fails (no browser to start) is logged with its exit status when it is next
// collected (at the next open, or by `collectEnded`).

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/services/UrlOpener.h"

namespace engine {
class Log;
}

namespace services {

class DesktopUrlOpener : public UrlOpener {
  public:
    explicit DesktopUrlOpener(engine::Log& log, std::string program = "xdg-open");
    ~DesktopUrlOpener() override;
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

    bool open(std::string_view url) override;

    // Programs started so far (for tests).
    int started() const { return started_; }
    // Wait for every program started to end and report those that failed (tests; the destructor
    // only collects ended ones, silently).
    void waitForAll();
    // Collect the programs that have ended, logging each that failed.
    void collectEnded();

  private:
    struct Child {
        pid_t pid;
        std::string address;  // printable
    };
    void reportEnd(const Child& child, int status);
    void collect(bool report);

    engine::Log& log_;
    std::string program_;
    std::vector<Child> children_;
    int started_ = 0;
};

// The address as a log line may show it: control characters and quotes escaped, cut at 200.
std::string printableAddress(std::string_view url);

}  // namespace services
