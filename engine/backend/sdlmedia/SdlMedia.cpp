/*
 * Turns encoded pictures, text and the system's language settings into the engine's own data by
 * way of SDL's libraries. PNG decoding and text drawing both end in an SDL surface, which one
 * shared helper copies into a tightly packed RGBA vector before the surface is freed. Fonts come
 * from the rasterizer, which starts SDL_ttf on first use and must outlive the fonts it hands out.
 * installSdlMedia passes one of each service to the engine.
 */
#include "engine/backend/sdlmedia/SdlMedia.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/scene/Texture2D.h"
#include "engine/scene/TextRenderer.h"

namespace engine {
namespace {

// The pixels of `surface` as straight-alpha RGBA8, top row first.
bool copyRgba(SDL_Surface* surface, int& width, int& height, std::vector<uint8_t>& out) {
    // RGBA32 names the byte order in memory, R first, on little and big endian machines alike. The
    // outputs are written only after this succeeds, so a failure leaves them as they were.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    std::vector<uint8_t> pixels(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        // Rows are copied singly because pitch may include padding: at width 3 a row holds 12
        // bytes of pixels, though the surface may step further.
        std::memcpy(&pixels[size_t(row) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * rgba->pitch,
                    size_t(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    width = rgba->w;
    height = rgba->h;
    out = std::move(pixels);
    SDL_FreeSurface(rgba);
    return true;
}

class SdlFont : public text::Font {
public:
    explicit SdlFont(TTF_Font* font) : font_(font) {}
    ~SdlFont() override { TTF_CloseFont(font_); }
    SdlFont(const SdlFont&) = delete;
    SdlFont& operator=(const SdlFont&) = delete;

    bool render(const std::string& utf8, const char* script, int wrapWidth, TextHAlignment align,
                TextImage& out) override {
        // The font keeps these settings between calls, so each render sets them all again.
        TTF_SetFontScriptName(font_, script);
        TTF_SetFontDirection(font_, TTF_DIRECTION_LTR);   // every script the game writes in
        TTF_SetFontWrappedAlign(font_, align == TextHAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                       : align == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_LEFT);
        // A negative width is clamped to 0, which breaks lines only at newlines; cast directly, -1
        // would become 4294967295.
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font_, utf8.c_str(), SDL_Color{255, 255, 255, 255},
                                                             uint32_t(std::max(0, wrapWidth)));
        if (!surface) return false;
        const bool ok = copyRgba(surface, out.width, out.height, out.rgba);
        SDL_FreeSurface(surface);
        return ok;
    }

private:
    TTF_Font* font_;
};

}  // namespace

bool SdlImageDecoder::decodePng(const uint8_t* bytes, size_t size, int& width, int& height,
                                std::vector<uint8_t>& rgba) {
    if (!bytes || size > size_t(INT_MAX)) return false;
    // The 1 makes SDL_image close the stream, even when decoding fails.
    SDL_Surface* decoded = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes, int(size)), 1, "PNG");
    if (!decoded) return false;
    const bool ok = copyRgba(decoded, width, height, rgba);
    SDL_FreeSurface(decoded);
    return ok;
}

SdlFontRasterizer::~SdlFontRasterizer() {
    if (started_) TTF_Quit();
}

std::unique_ptr<text::Font> SdlFontRasterizer::open(const std::vector<uint8_t>& bytes, int points,
                                                    std::string& error) {
    if (!started_) {
        if (TTF_Init() != 0) {
            error = TTF_GetError();
            return nullptr;
        }
        // Set only after success, so a failed start is tried again at the next open.
        started_ = true;
    }
    if (bytes.size() > size_t(INT_MAX)) {
        error = "too large";
        return nullptr;
    }
    // The stream points into `bytes` without copying, and glyphs are read from it as needed: the
    // caller must keep the vector alive and unchanged while the font exists.
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, points);
    if (!font) {
        error = TTF_GetError();
        return nullptr;
    }
    return std::make_unique<SdlFont>(font);
}

std::vector<Locale> SdlDeviceLocale::preferred() {
    std::vector<Locale> list;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // An entry with a null language ends the array; a null array gives an empty list.
    for (SDL_Locale* at = locales; at && at->language; ++at) {
        Locale locale;
        locale.language = at->language;
        if (at->country) locale.country = at->country;
        list.push_back(locale);
    }
    SDL_free(locales);
    return list;
}

void installSdlMedia() {
    Texture2D::setImageDecoder(std::make_unique<SdlImageDecoder>());
    text::setFontRasterizer(std::make_unique<SdlFontRasterizer>());
    setDeviceLocale(std::make_unique<SdlDeviceLocale>());
}

}  // namespace engine
