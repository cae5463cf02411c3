// A browser lets a page read no font files of its own: there are no system fonts, so a
// system-font label cannot be made. The game's labels use the font files it ships.
#include "engine/scene/SystemFonts.h"

namespace engine {
namespace text {

std::string findSystemFont(const std::string&, const std::vector<uint32_t>&, const char*) { return ""; }

void releaseSystemFonts() {}

}  // namespace text
}  // namespace engine
