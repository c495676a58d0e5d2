#pragma once
// Saving what the window shows as a PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// Rows come from OpenGL bottom-up; a PNG wants them top-down.
void flipRows(std::vector<std::uint8_t>& rgba, int width, int height);

// Read the current framebuffer of `width` by `height` pixels and write it to `file`. False with
// the reason in `error`.
bool saveScreenshot(const std::string& file, int width, int height, std::string* error);

}  // namespace desktop
