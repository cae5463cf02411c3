// Drawing into a window without an accelerated driver: our rasteriser draws each frame and an
// SDL software renderer only shows it, so the window looks exactly like headless screenshots.
#pragma once

#include <SDL.h>

#include "engine/backend/headless/SoftwareRenderer.h"

namespace desktop {

class SoftwareWindowRenderer : public engine::SoftwareRenderer {
public:
    // Takes ownership of `presenter`, a renderer of the window.
    SoftwareWindowRenderer(SDL_Renderer* presenter, int width, int height);
    ~SoftwareWindowRenderer() override;

    void setFrameSize(int width, int height) override;
    void endFrame() override;   // finishes the frame and shows it

private:
    void makeTexture();

    SDL_Renderer* presenter_;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace desktop
