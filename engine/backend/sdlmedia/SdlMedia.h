// SdlMedia: pictures, fonts and the device locale through SDL's libraries, for the window, the
// headless launcher and the browser page alike. SDL_image decodes PNGs, SDL_ttf shapes text
// with HarfBuzz and draws it with FreeType, SDL reads the system's locale settings. None of
// them needs SDL started first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FontRasterizer.h"
#include "engine/platform/ImageDecoder.h"

namespace engine {

class SdlImageDecoder : public ImageDecoder {
public:
    bool decodePng(const uint8_t* bytes, size_t size, int& width, int& height,
                   std::vector<uint8_t>& rgba) override;
};

// Starts SDL_ttf with the first font it opens and ends it when it goes, after its fonts.
class SdlFontRasterizer : public text::FontRasterizer {
public:
    SdlFontRasterizer() = default;
    ~SdlFontRasterizer() override;
    SdlFontRasterizer(const SdlFontRasterizer&) = delete;
    SdlFontRasterizer& operator=(const SdlFontRasterizer&) = delete;

    std::unique_ptr<text::Font> open(const std::vector<uint8_t>& bytes, int points,
                                     std::string& error) override;

private:
    bool started_ = false;
};

class SdlDeviceLocale : public DeviceLocale {
public:
    std::vector<Locale> preferred() override;
};

// Installs all three in the engine; a shell calls it once at start-up.
void installSdlMedia();

}  // namespace engine
