// Pictures, fonts, system fonts and the device locale as the desktop launcher installs them
// at start-up: the SDL media backend and fontconfig.
#pragma once

#include <memory>

#include "engine/backend/fontconfig/FontconfigFonts.h"
#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/scene/TextRenderer.h"

inline void useDesktopMedia() {
    engine::installSdlMedia();
    engine::text::setSystemFonts(std::make_unique<engine::FontconfigFonts>());
}
