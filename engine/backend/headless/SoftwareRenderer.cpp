#include "engine/backend/headless/SoftwareRenderer.h"

namespace engine {

std::unique_ptr<SdlRenderer> createSoftwareRenderer(int width, int height) {
    SdlRenderer::enableBatching();
    // The renderer draws into its own target texture; this surface only gives it a home.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    return SdlRenderer::create(SDL_CreateSoftwareRenderer(surface), SdlRenderer::Frame::Offscreen,
                               width, height, surface);
}

}  // namespace engine
