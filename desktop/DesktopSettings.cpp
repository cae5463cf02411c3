#include "desktop/DesktopSettings.h"

#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/services/AtomicFile.h"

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
        if (!(words >> name >> value) || (words >> rest)) return false;
        int field = 0;
        while (field < kFieldCount && name != kFields[field].name) ++field;
        if (field == kFieldCount || seen[field]) return false;
        if (value < kFields[field].min || value > kFields[field].max) return false;
        seen[field] = true;
        values[field] = static_cast<int>(value);
    }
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return settings;
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad() || text.size() > kMaxFileBytes || !parse(text, settings)) {
        engine::log("tavomi: %s is damaged; the window starts as on a first run", path.c_str());
        return DesktopSettings();
    }
    return settings;
}

bool saveDesktopSettings(const DesktopSettings& settings, const std::string& path) {
    std::ostringstream text;
    text << "x " << settings.x << "\ny " << settings.y << "\nwidth " << settings.width << "\nheight "
         << settings.height << "\nfullscreen " << int(settings.fullscreen) << "\nmuted " << int(settings.muted)
         << "\nmusic " << settings.comfort.musicVolume << "\neffects " << settings.comfort.effectsVolume
         << "\nreduceFlashing " << int(settings.comfort.reduceFlashing) << "\n";
    return engine::replaceFileAtomically(path, text.str());
}

}  // namespace desktop
