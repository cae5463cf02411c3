// SystemFonts: where the platform keeps its own fonts. The text renderer asks it for a face
// when a label names a system font; each platform build links one implementation (fontconfig
// on the desktop, none in a browser).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace text {

// The font file of `family` ("" for the platform default) that best covers `codepoints`,
// preferring faces for the language `lang` (may be null). "" when the platform has none.
std::string findSystemFont(const std::string& family, const std::vector<uint32_t>& codepoints,
                           const char* lang);

// Lets go of whatever the lookup holds; the next lookup starts it again.
void releaseSystemFonts();

}  // namespace text
}  // namespace engine
