// SystemFonts: where the platform keeps its own fonts. The text renderer asks it for a face
// when a label names a system font. The shell installs one at start-up (text::setSystemFonts):
// fontconfig on the desktop; a browser has none to offer, and without one no system-font
// label can be made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace text {

class SystemFonts {
public:
    virtual ~SystemFonts() = default;

    // The font file of `family` ("" for the platform default) that best covers `codepoints`,
    // preferring faces for the language `lang` (may be null). "" when the platform has none.
    virtual std::string find(const std::string& family, const std::vector<uint32_t>& codepoints,
                             const char* lang) = 0;

    // Lets go of whatever the lookup holds; the next lookup starts it again.
    virtual void release() = 0;
};

}  // namespace text
}  // namespace engine
