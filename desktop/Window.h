// Windowed play: a resizable, phone-shaped window, letterboxed; the mouse is the finger, the
// keyboard and gamepads press the answer and back buttons and walk the menus (see Launcher.h).
#pragma once

#include "desktop/Options.h"

namespace desktop {

// Returns the process exit status; 1 with one line on stderr when there is no display.
int runWindow(const Options& options);

}  // namespace desktop
