// Windowed play: a resizable, phone-shaped window, letterboxed; the mouse is the finger, the
// keyboard and gamepads press the answer and back buttons and walk the menus (see Launcher.h).
// The window's own keys: F11 or Alt+Enter full screen, M mute, F12 a screenshot. Losing the
// focus pauses the game under the "paused" cue. Its place, size, full screen and mute are kept
// in the user folder (DesktopSettings.h); --record writes the run as a replay (Recorder.h).
#pragma once

#include "shell/Options.h"

namespace desktop {

// Returns the process exit status; 1 with one line on stderr when there is no display, 2 when
// the recording cannot be written.
int runWindow(const shell::Options& options);

}  // namespace desktop
