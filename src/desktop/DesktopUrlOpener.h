#pragma once
// Web pages open in the desktop's browser: the address goes, as one argument and never through a
// shell, to xdg-open; only http and https addresses are handed on.

#include "platform/services/UrlOpener.h"

namespace desktop {

class DesktopUrlOpener : public services::UrlOpener {
  public:
    bool open(std::string_view url) override;
};

}  // namespace desktop
