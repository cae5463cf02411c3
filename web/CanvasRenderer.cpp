/*
 * Shows the software rasteriser's finished frame by copying its RGBA pixels from the module's
 * memory into the page's canvas.
 */
#include "web/CanvasRenderer.h"

#include <emscripten.h>

namespace web {
namespace {

// A frame whose size differs from the canvas is skipped, not stretched.
EM_JS(void, putFrame, (const uint8_t* rgba, int width, int height), {
    var canvas = Module['canvas'];
    var context = Module['canvasFrameContext'] || (Module['canvasFrameContext'] = canvas.getContext('2d'));
    if (!context || canvas.width != width || canvas.height != height) return;
    context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), 0, 0);
});

}  // namespace

void CanvasRenderer::endFrame() {
    // Must come first, as finishedFrame is read right after.
    SoftwareRenderer::endFrame();
    putFrame(finishedFrame(), frameWidth(), frameHeight());
}

}  // namespace web
