// What the desktop launcher remembers between starts, in "Desktop.txt" in the user folder: the
// window's place and size (the window's own, also when it was left full screen), whether it was
// full screen, whether the sound was muted, and the player's comfort set in the pause. The game's
// stored settings are not touched.
//
// One "name value" line each, whole numbers: x, y, width, height, fullscreen (0/1), muted (0/1),
// and music, effects (0..10) and reduceFlashing (0/1), which a file of an older launcher lacks.
// The file is replaced atomically. One that is damaged (over 4 KiB, a line that is not a name
// and a number, a name not ours or twice, a missing one of the first six, a value out of range)
// is ignored whole: the defaults stand, and the next save writes over it. What stands there and
// is no file (a folder, a device, a pipe) is opened without blocking, ignored and never written
// over.
#pragma once

#include <string>
#include <vector>

#include "shell/PausePanel.h"

namespace desktop {

struct DesktopSettings {
    static constexpr const char* kFileName = "Desktop.txt";
    static constexpr int kDefaultWidth = 405, kDefaultHeight = 720;   // a phone's shape

    bool hasPlace = false;   // false: no remembered place, the window opens centred
    int x = 0, y = 0;
    int width = kDefaultWidth, height = kDefaultHeight;
    bool fullscreen = false;
    bool muted = false;
    bool keepFile = false;   // what stands at the path is not ours to write over
    shell::PlayerComfort comfort;
};

// The settings in the file at `path`; the defaults when there is none or it is damaged (then
// with one log line).
DesktopSettings loadDesktopSettings(const std::string& path);
// False when the file could not be written, or must not be (keepFile).
[[nodiscard]] bool saveDesktopSettings(const DesktopSettings& settings, const std::string& path);

// A screen's place and size on the desktop.
struct ScreenArea {
    int x, y, w, h;
};
// The settings as a window may open with them: each side at most `maxSide` and, when there
// are screens, at most the screen's; a place only on a screen there is (the one the window
// overlaps most, moved fully onto it), else none, and the window opens centred on the first.
DesktopSettings fitToScreens(DesktopSettings settings, const std::vector<ScreenArea>& screens, int maxSide);

}  // namespace desktop
