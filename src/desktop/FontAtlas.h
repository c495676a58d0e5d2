#pragma once
// DejaVu Sans through SDL2_ttf, rendered glyph by glyph into one alpha texture the first time a
// size and character are needed and kept there, so drawing text costs no rendering or
// allocation after the first frames. The texture's corner holds a white block for plain fills.

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

typedef struct _TTF_Font TTF_Font;

namespace desktop {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the texture
    int width = 0;                         // of the cell, pixels
    int height = 0;
    int advance = 0;
    bool present = false;
};

class FontAtlas {
  public:
    static constexpr int kSize = 2048;

    // Opens the font; null with the message for the player (naming the package to install).
    static std::unique_ptr<FontAtlas> open(std::string* error);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    const Glyph& glyph(int pixelSize, char32_t c);
    int lineHeight(int pixelSize);
    GLuint texture() const { return texture_; }
    // Texture coordinates of the middle of the white block.
    float whiteU() const { return 1.0f / kSize; }
    float whiteV() const { return 1.0f / kSize; }

  private:
    struct Face {
        int pixelSize = 0;
        TTF_Font* font = nullptr;
        std::array<Glyph, 256> latin{};
        std::unordered_map<char32_t, Glyph> other;
    };
    FontAtlas() = default;
    Face& face(int pixelSize);
    Glyph render(Face& f, char32_t c);

    std::string regularPath_;
    std::string boldPath_;
    std::vector<std::unique_ptr<Face>> faces_;
    GLuint texture_ = 0;
    int shelfX_ = 4;
    int shelfY_ = 0;
    int shelfHeight_ = 4;
    bool fullReported_ = false;
    std::vector<unsigned char> scratch_;
};

// Where a DejaVu font file lives (in $VELMORA_FONT_DIR alone when that is set), or empty.
std::string findFont(const char* fileName);
// What to tell the player when DejaVu Sans is not there.
std::string missingFontMessage();

}  // namespace desktop
