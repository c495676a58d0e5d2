#pragma once
// The desktop's URL opener: a web address is handed to `xdg-open` (or another program given
// here) as its one argument, started directly with no shell between, so nothing in the address
// can become a command. Anything but an http or https address is refused with a log line and
// nothing is started.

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
    // Wait for every program started to end (tests; the destructor only collects ended ones).
    void waitForAll();

  private:
    void collectEnded();

    engine::Log& log_;
    std::string program_;
    std::vector<pid_t> children_;
    int started_ = 0;
};

// The address as a log line may show it: control characters and quotes escaped, cut at 200.
std::string printableAddress(std::string_view url);

}  // namespace services
