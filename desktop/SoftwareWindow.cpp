/*
 * Copies each finished frame of the rasteriser into a streaming texture of the same size, which
 * the presenter stretches over its whole target.
 */
#include "desktop/SoftwareWindow.h"

namespace desktop {

SoftwareWindowRenderer::SoftwareWindowRenderer(SDL_Renderer* presenter, int width, int height)
    : SoftwareRenderer(width, height), presenter_(presenter) {
    makeTexture();
}

SoftwareWindowRenderer::~SoftwareWindowRenderer() {
    // The texture goes first: destroying the presenter frees its textures too.
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(presenter_);
}

void SoftwareWindowRenderer::makeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(presenter_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frameWidth(),
                                 frameHeight());
}

void SoftwareWindowRenderer::setFrameSize(int width, int height) {
    SoftwareRenderer::setFrameSize(width, height);
    // After the base call, since makeTexture() reads the new size from it.
    makeTexture();
}

void SoftwareWindowRenderer::endFrame() {
    SoftwareRenderer::endFrame();
    if (texture_) {
        // The last argument is a row's length in bytes: 400 for a frame 100 wide.
        SDL_UpdateTexture(texture_, nullptr, finishedFrame(), frameWidth() * 4);
        SDL_RenderCopy(presenter_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(presenter_);
}

}  // namespace desktop
