/*
 * Asks fontconfig for the font file closest to a family, language and set of codepoints, and gives
 * an empty path when no file comes back. The first lookup starts the library and release() shuts
 * it down; a lookup after that starts it again.
 */
#include "engine/backend/fontconfig/FontconfigFonts.h"

#include <fontconfig/fontconfig.h>

namespace engine {

FontconfigFonts::~FontconfigFonts() { release(); }

void FontconfigFonts::release() {
    if (started_) FcFini();
    started_ = false;
}

std::string FontconfigFonts::find(const std::string& family, const std::vector<uint32_t>& codepoints,
                                  const char* lang) {
    started_ = started_ || FcInit();
    if (!started_) return "";
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return "";
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcCharSet* charset = FcCharSetCreate();
    for (uint32_t cp : codepoints) {
        // Space and control characters are not asked for, so they don't affect the match: for "A
        // b" only 65 and 98 go in.
        if (cp > ' ') FcCharSetAddChar(charset, cp);
    }
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcCharSetDestroy(charset);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    // file points into match, so path has to hold its own copy before this.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

}  // namespace engine
