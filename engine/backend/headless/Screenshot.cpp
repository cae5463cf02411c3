#include "engine/backend/headless/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

namespace engine {

bool writePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0 || path.empty()) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

bool saveScreenshot(Renderer& renderer, const std::string& path) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!renderer.readPixels(pixels, width, height)) return false;
    return writePng(path, pixels.data(), width, height);
}

}  // namespace engine
