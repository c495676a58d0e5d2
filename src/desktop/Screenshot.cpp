/*
 * Reads the framebuffer back as RGBA bytes, forces it opaque, turns it top-down and encodes it as
 * a PNG. The GL context must be current.
 */
#include "desktop/Screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace desktop {

void flipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Stopping at half the height swaps each pair once; going on would undo the flip. With 5 rows,
    // 0 and 4 then 1 and 3 trade places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(
            rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
            rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
            rgba.begin() +
                static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)));
}

bool saveScreenshot(const std::string& file, int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        *error = "the window has no size";
        return false;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height) * 4);
    // Rows must be packed without padding to match the buffer's size and the stride of width * 4
    // given to the writer. The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The window is opaque whatever the last blend left in the alpha channel.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    flipRows(pixels, width, height);
    // Cleared so that an earlier failure's code cannot end up in this message.
    errno = 0;
    if (!stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4)) {
        *error = "cannot write " + file + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

}  // namespace desktop
