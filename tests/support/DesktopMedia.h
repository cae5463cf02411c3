// Pictures, fonts, system fonts and the device locale as the desktop launcher installs them
// into its engine context: the SDL media backend and fontconfig.
#pragma once

#include <memory>

#include "engine/backend/fontconfig/FontconfigFonts.h"
#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/core/EngineContext.h"

inline void useDesktopMedia(engine::EngineContext& context) {
    engine::installSdlMedia(context);
    context.installSystemFonts(std::make_unique<engine::FontconfigFonts>());
}
