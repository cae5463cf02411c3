// Software renderer for headless runs: SDL's software renderer drawing into an offscreen frame,
// no window and no display needed. It keeps the last frame's pixels for screenshots and tests.
#pragma once

#include <memory>

#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

// Null when SDL cannot make the surface or the frame.
std::unique_ptr<SdlRenderer> createSoftwareRenderer(int width, int height);

}  // namespace engine
