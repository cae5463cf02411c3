// CanvasRenderer: our rasteriser's frames shown in the page's canvas at its full pixel size,
// for browsers without WebGL. (SDL's own canvas framebuffer is sized in CSS pixels: a quarter of
// the picture on a phone's screen.) The frames are the headless screenshots' pixels.
#pragma once

#include "engine/backend/headless/SoftwareRenderer.h"

namespace web {

class CanvasRenderer : public engine::SoftwareRenderer {
public:
    using SoftwareRenderer::SoftwareRenderer;

    void endFrame() override;   // finishes the frame and puts it into the canvas
};

}  // namespace web
