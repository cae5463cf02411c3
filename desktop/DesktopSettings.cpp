/*
 * Reads, writes and adjusts the window settings kept between starts. loadDesktopSettings() passes
 * the file's text through parse(), which checks it line by line against the kFields table and
 * fills a DesktopSettings only once the whole text has passed. fitToScreens() works on a copy and
 * makes that place and size usable on the screens now connected. saveDesktopSettings() writes the
 * same names parse() accepts, unless the load set keepFile, so that flag has to travel with the
 * settings from load to save.
 */
#include "desktop/DesktopSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"

namespace desktop {
namespace {

constexpr size_t kMaxFileBytes = 4096;
constexpr int kMaxPlace = 1000000;   // far beyond any desktop, still far from overflow
constexpr int kMaxSide = 16384;

struct Field {
    const char* name;
    int min, max;
    bool required;   // the later ones may be missing from an older file: their defaults stand
};
// parse() picks its results by position, values[0] to values[8], so the order of these rows is
// fixed by the assignments at its end. A new row belongs at the end, not required, or older files
// would be refused. The names are spelled again in saveDesktopSettings() and must agree.
const Field kFields[] = {
    {"x", -kMaxPlace, kMaxPlace, true},  {"y", -kMaxPlace, kMaxPlace, true}, {"width", 1, kMaxSide, true},
    {"height", 1, kMaxSide, true},       {"fullscreen", 0, 1, true},         {"muted", 0, 1, true},
    {"music", 0, shell::PlayerComfort::kMaxVolume, false}, {"effects", 0, shell::PlayerComfort::kMaxVolume, false},
    {"reduceFlashing", 0, 1, false},
};
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

// True when `text` is one whole file of ours; `out` then holds it.
bool parse(const std::string& text, DesktopSettings& out) {
    int values[kFieldCount];
    bool seen[kFieldCount] = {};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, rest;
        long long value = 0;
        // A line must hold exactly one word and one number. "x 12 3" fails because something
        // follows the number, "x" and a blank line because the number is missing, and a number too
        // big for long long because the extraction fails.
        if (!(words >> name >> value) || (words >> rest)) return false;
        int field = 0;
        while (field < kFieldCount && name != kFields[field].name) ++field;
        if (field == kFieldCount || seen[field]) return false;
        if (value < kFields[field].min || value > kFields[field].max) return false;
        seen[field] = true;
        values[field] = static_cast<int>(value);
    }
    // An optional name that was not seen passes here, and its entry in values stays uninitialised;
    // that is why the last three are copied only when seen.
    for (int field = 0; field < kFieldCount; ++field)
        if (!seen[field] && kFields[field].required) return false;
    out.hasPlace = true;
    out.x = values[0];
    out.y = values[1];
    out.width = values[2];
    out.height = values[3];
    out.fullscreen = values[4] != 0;
    out.muted = values[5] != 0;
    if (seen[6]) out.comfort.musicVolume = values[6];
    if (seen[7]) out.comfort.effectsVolume = values[7];
    if (seen[8]) out.comfort.reduceFlashing = values[8] != 0;
    return true;
}

}  // namespace

DesktopSettings loadDesktopSettings(const std::string& path) {
    DesktopSettings settings;
    std::vector<uint8_t> bytes;
    int error = 0;
    const engine::ReadResult read = engine::FileUtils::readRegularFile(path, kMaxFileBytes, bytes, &error);
    if (read == engine::ReadResult::Missing) return settings;
    if (read == engine::ReadResult::NotAFile || read == engine::ReadResult::Failed) {
        engine::log("tavomi: %s is %s%s%s; the window starts as on a first run and it is not written over",
                    path.c_str(), engine::describe(read), error ? ": " : "", error ? std::strerror(error) : "");
        settings.keepFile = true;
        return settings;
    }
    // Any result left here other than Ok counts as damage. keepFile stays false in the fresh
    // defaults returned, so the next save may replace the file.
    if (read != engine::ReadResult::Ok || !parse(std::string(bytes.begin(), bytes.end()), settings)) {
        engine::log("tavomi: %s is damaged; the window starts as on a first run", path.c_str());
        return DesktopSettings();
    }
    return settings;
}

DesktopSettings fitToScreens(DesktopSettings settings, const std::vector<ScreenArea>& screens, int maxSide) {
    // std::clamp needs its bounds in order, so maxSide must be at least 1.
    settings.width = std::clamp(settings.width, 1, maxSide);
    settings.height = std::clamp(settings.height, 1, maxSide);
    const ScreenArea* home = screens.empty() ? nullptr : &screens.front();
    if (settings.hasPlace) {
        long long mostShared = 0;
        // With a remembered place the first screen is no longer the automatic choice: a screen has
        // to share some area with the window to become home.
        home = nullptr;
        for (const ScreenArea& screen : screens) {
            const long long w = std::min<long long>(settings.x + settings.width, screen.x + screen.w) -
                                std::max(settings.x, screen.x);
            const long long h = std::min<long long>(settings.y + settings.height, screen.y + screen.h) -
                                std::max(settings.y, screen.y);
            // Both sides must be positive, since two negative ones would multiply to a positive
            // area. The strict comparison keeps the earlier screen on a tie.
            if (w > 0 && h > 0 && w * h > mostShared) {
                mostShared = w * h;
                home = &screen;
            }
        }
        if (!home && !screens.empty()) {
            settings.hasPlace = false;
            home = &screens.front();
        }
    }
    // Without any screens only the maxSide limit applies, and a remembered place is left as it
    // was.
    if (!home) return settings;
    settings.width = std::min(settings.width, std::max(home->w, 1));
    settings.height = std::min(settings.height, std::max(home->h, 1));
    if (settings.hasPlace) {
        // The size was cut to the screen first, so the upper bound does not fall below the lower
        // one. On a 1920 wide screen at x 0, a 405 wide window remembered at 1800 moves to 1920 -
        // 405 = 1515.
        settings.x = std::clamp(settings.x, home->x, home->x + home->w - settings.width);
        settings.y = std::clamp(settings.y, home->y, home->y + home->h - settings.height);
    }
    return settings;
}

bool saveDesktopSettings(const DesktopSettings& settings, const std::string& path) {
    if (settings.keepFile) return false;   // said at load
    std::ostringstream text;
    text << "x " << settings.x << "\ny " << settings.y << "\nwidth " << settings.width << "\nheight "
         << settings.height << "\nfullscreen " << int(settings.fullscreen) << "\nmuted " << int(settings.muted)
         << "\nmusic " << settings.comfort.musicVolume << "\neffects " << settings.comfort.effectsVolume
         << "\nreduceFlashing " << int(settings.comfort.reduceFlashing) << "\n";
    return engine::replaceFileAtomically(path, text.str());
}

}  // namespace desktop
