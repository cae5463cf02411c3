// FontconfigFonts: the desktop's own fonts, found through fontconfig. Its data is started by
// the first lookup and freed again by release() or when the lookup goes, so nothing of it is
// left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/SystemFonts.h"

namespace engine {

class FontconfigFonts : public text::SystemFonts {
public:
    FontconfigFonts() = default;
    ~FontconfigFonts() override;
    FontconfigFonts(const FontconfigFonts&) = delete;
    FontconfigFonts& operator=(const FontconfigFonts&) = delete;

    std::string find(const std::string& family, const std::vector<uint32_t>& codepoints,
                     const char* lang) override;
    void release() override;

private:
    bool started_ = false;
};

}  // namespace engine
