// What the desktop launcher remembers between starts, in "Desktop.txt" in the user folder: the
// window's place and size (the window's own, also when it was left full screen), whether it was
// full screen, whether the sound was muted, and the player's comfort set in the pause. The game's
// stored settings are not touched.
//
// One "name value" line each, whole numbers: x, y, width, height, fullscreen (0/1), muted (0/1),
// and music, effects (0..10) and reduceFlashing (0/1), which a file of an older launcher lacks.
// The file is replaced atomically. One that is damaged (over 4 KiB, a line that is not a name
// and a number, a name not ours or twice, a missing one of the first six, a value out of range) is ignored
// whole: the defaults stand, and the next save writes over it.
#pragma once

#include <string>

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
    shell::PlayerComfort comfort;
};

// The settings in the file at `path`; the defaults when there is none or it is damaged (then
// with one log line).
DesktopSettings loadDesktopSettings(const std::string& path);
[[nodiscard]] bool saveDesktopSettings(const DesktopSettings& settings, const std::string& path);

}  // namespace desktop
