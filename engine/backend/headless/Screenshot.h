// Screenshots: the renderer's last frame, or any RGBA pixels, written as a PNG file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/backend/headless/SoftwareRenderer.h"
#include "engine/platform/Renderer.h"

namespace engine {

// Straight-alpha RGBA8, top row first, to a PNG file at `path` (a full path), replaced whole
// (engine/services/AtomicFile.h). False on failure, with nothing of it left at `path`.
bool writePng(const std::string& path, const uint8_t* rgba, int width, int height);

// The last finished frame of `renderer` as a PNG; false when it keeps no pixels or the write fails.
bool saveScreenshot(Renderer& renderer, const std::string& path);
// The same from the software renderer's own frame, without a copy of it.
bool saveScreenshot(const SoftwareRenderer& renderer, const std::string& path);

}  // namespace engine
