// FontStore: the fonts a run opened, the bytes they are read from (a font may read them for as
// long as it is open) and the system faces it chose. The engine context owns it and closes it
// before the rasteriser that opened the fonts goes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FontRasterizer.h"

namespace engine {
namespace text {

class FontStore {
public:
    ~FontStore() { close(); }

    // The font file at that size, opened through the context's rasteriser on first use; null
    // without a rasteriser, for a file that cannot be read or one that is no font (said once).
    Font* get(const std::string& path, int points);
    // The face the system-font lookup chose for each family and script.
    std::map<std::string, std::string>& chosenFaces() { return chosen_; }
    // Closes every font and forgets every choice; the next use opens them again.
    void close();

private:
    std::map<std::string, std::unique_ptr<std::vector<uint8_t>>> bytes_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
    std::set<std::string> damaged_;
    std::map<std::string, std::string> chosen_;
    bool toldMissing_ = false;
};

}  // namespace text
}  // namespace engine
