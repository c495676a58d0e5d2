#include "desktop/FontAtlas.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>

namespace desktop {

namespace {

// Text from this size up is set in the bold face: titles and counters read better in it.
constexpr int kBoldFromPixels = 40;

}  // namespace

std::string findFont(const char* fileName) {
    static constexpr const char* kFolders[] = {
        "/usr/share/fonts/truetype/dejavu/",
        "/usr/share/fonts/dejavu/",
        "/usr/local/share/fonts/",
    };
    // A folder given here is the only one looked in (packagers, tests).
    if (const char* own = std::getenv("VELMORA_FONT_DIR"); own && *own) {
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::path(own) / fileName;
        return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
    }
    for (const char* folder : kFolders) {
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::path(folder) / fileName;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

std::string missingFontMessage() {
    const char* own = std::getenv("VELMORA_FONT_DIR");
    return std::string("velmora: the font DejaVu Sans (DejaVuSans.ttf) is missing from ") +
           (own && *own ? own : "/usr/share/fonts/truetype/dejavu") +
           ".\n  Install the package fonts-dejavu-core (sudo apt-get install fonts-dejavu-core), "
           "or play without a window: velmora --headless --demo";
}

std::unique_ptr<FontAtlas> FontAtlas::open(std::string* error) {
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->regularPath_ = findFont("DejaVuSans.ttf");
    if (atlas->regularPath_.empty()) {
        *error = missingFontMessage();
        return nullptr;
    }
    atlas->boldPath_ = findFont("DejaVuSans-Bold.ttf");
    if (atlas->boldPath_.empty()) atlas->boldPath_ = atlas->regularPath_;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        *error = std::string("velmora: the text renderer does not start: ") + TTF_GetError();
        return nullptr;
    }
    glGenTextures(1, &atlas->texture_);
    glBindTexture(GL_TEXTURE_2D, atlas->texture_);
    std::vector<unsigned char> blank(static_cast<std::size_t>(kSize) * kSize, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            blank[static_cast<std::size_t>(y * kSize + x)] = 255;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
    // Glyphs are rasterised at the size they are drawn and placed on whole pixels, so each pixel
    // of a glyph's quad is one texel: the nearest texel is what filtering would give, and llvmpipe
    // fetches one where it would blend four.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A first face proves the file is a font we can read.
    if (!atlas->face(32).font) {
        *error = "velmora: the font " + atlas->regularPath_ + " cannot be read (" + TTF_GetError() +
                 "); reinstall the package fonts-dejavu-core.";
        return nullptr;
    }
    return atlas;
}

FontAtlas::~FontAtlas() {
    for (auto& f : faces_)
        if (f->font) TTF_CloseFont(f->font);
    if (texture_) glDeleteTextures(1, &texture_);
    if (TTF_WasInit()) TTF_Quit();
}

FontAtlas::Face& FontAtlas::face(int pixelSize) {
    for (auto& f : faces_)
        if (f->pixelSize == pixelSize) return *f;
    auto f = std::make_unique<Face>();
    f->pixelSize = pixelSize;
    const std::string& path = pixelSize >= kBoldFromPixels ? boldPath_ : regularPath_;
    f->font = TTF_OpenFont(path.c_str(), pixelSize);
    faces_.push_back(std::move(f));
    return *faces_.back();
}

int FontAtlas::lineHeight(int pixelSize) {
    Face& f = face(pixelSize);
    return f.font ? TTF_FontLineSkip(f.font) : pixelSize;
}

const Glyph& FontAtlas::glyph(int pixelSize, char32_t c) {
    Face& f = face(pixelSize);
    if (c < 256) {
        Glyph& g = f.latin[c];
        if (!g.present) g = render(f, c);
        return g;
    }
    auto it = f.other.find(c);
    if (it == f.other.end()) it = f.other.emplace(c, render(f, c)).first;
    return it->second;
}

Glyph FontAtlas::render(Face& f, char32_t c) {
    Glyph g;
    g.present = true;  // even when nothing could be drawn: never try again
    if (!f.font) return g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f.font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) !=
        0) {
        // Not in the font: show the replacement mark in its place.
        if (c != U'\uFFFD') return render(f, U'\uFFFD');
        return g;
    }
    g.advance = advance;
    if (c == U' ' || c < 32) return g;
    SDL_Surface* s =
        TTF_RenderGlyph32_Blended(f.font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    if (!s) return g;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return g;
    const int w = argb->w;
    const int h = argb->h;
    if (shelfX_ + w + 1 > kSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h > kSize) {
        if (!fullReported_) {
            std::fprintf(stderr, "velmora: the glyph texture is full; some text will not show\n");
            fullReported_ = true;
        }
        SDL_FreeSurface(argb);
        return g;
    }
    scratch_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_LockSurface(argb);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        for (int x = 0; x < w; ++x)
            scratch_[static_cast<std::size_t>(y * w + x)] =
                static_cast<unsigned char>(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, w, h, GL_RED, GL_UNSIGNED_BYTE,
                    scratch_.data());
    g.width = w;
    g.height = h;
    g.u0 = static_cast<float>(shelfX_) / kSize;
    g.v0 = static_cast<float>(shelfY_) / kSize;
    g.u1 = static_cast<float>(shelfX_ + w) / kSize;
    g.v1 = static_cast<float>(shelfY_ + h) / kSize;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return g;
}

}  // namespace desktop
