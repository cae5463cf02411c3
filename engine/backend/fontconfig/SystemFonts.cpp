// The desktop's system fonts, found through fontconfig.
#include "engine/scene/SystemFonts.h"

#include <fontconfig/fontconfig.h>

namespace engine {
namespace text {
namespace {

// fontconfig's own data, freed again when fonts are closed (or the process ends) so nothing of
// it is left behind.
class Fontconfig {
public:
    ~Fontconfig() { finish(); }
    bool start() {
        // Once started, FcInit is not called again; after a failure started_ stays false, so the
        // next lookup tries once more.
        started_ = started_ || FcInit();
        return started_;
    }
    void finish() {
        if (started_) FcFini();
        // Clearing the flag keeps the destructor from calling FcFini a second time after
        // releaseSystemFonts(), and lets start() begin anew.
        started_ = false;
    }

private:
    bool started_ = false;
};

Fontconfig& fontconfig() {
    static Fontconfig instance;
    return instance;
}

}  // namespace

std::string findSystemFont(const std::string& family, const std::vector<uint32_t>& codepoints, const char* lang) {
    if (!fontconfig().start()) return "";
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return "";
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcCharSet* charset = FcCharSetCreate();
    for (uint32_t cp : codepoints) {
        if (cp > ' ') FcCharSetAddChar(charset, cp);
    }
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    // The pattern holds its own reference to the set, so this gives up only the local one.
    FcCharSetDestroy(charset);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configuration's rules,
    // such as family aliases, the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    // The match is the nearest font, not an exact one, so the path may belong to another family or
    // lack some of the codepoints.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

void releaseSystemFonts() { fontconfig().finish(); }

}  // namespace text
}  // namespace engine
