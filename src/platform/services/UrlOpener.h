#pragma once
// Opening a web page (the store page, the more-games page). Only http and https addresses are
// handed on; anything else is refused and logged by the caller's sink. The desktop front end
// installs an opener that passes the address, as one argument and never through a shell, to the
// desktop's URL opener; until then the addresses are only recorded.

#include <string>
#include <string_view>
#include <vector>

namespace services {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Whether the address was handed on.
    virtual bool open(std::string_view url) = 0;
};

// Accepts only absolute http:// and https:// addresses without control characters or spaces.
bool isWebAddress(std::string_view url);

// Keeps every address asked for, in order.
class RecordingUrlOpener : public UrlOpener {
  public:
    bool open(std::string_view url) override;
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

UrlOpener& urlOpener();
void setUrlOpener(UrlOpener* opener);
RecordingUrlOpener& builtInUrlRecorder();

}  // namespace services
