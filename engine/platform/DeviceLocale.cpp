/*
 * Holds the one installed locale source and answers the preference queries through it, giving
 * empty results when there is none. Parsing a locale tag is independent of that source.
 */
#include "engine/platform/DeviceLocale.h"

namespace engine {
namespace {

std::unique_ptr<DeviceLocale>& installedSource() {
    static std::unique_ptr<DeviceLocale> source;
    return source;
}

}  // namespace

void setDeviceLocale(std::unique_ptr<DeviceLocale> source) { installedSource() = std::move(source); }

std::vector<Locale> preferredLocales() { return installedSource() ? installedSource()->preferred() : std::vector<Locale>(); }

Locale preferredLocale() {
    const std::vector<Locale> locales = preferredLocales();
    return locales.empty() ? Locale() : locales.front();
}

std::optional<Locale> parseLocaleTag(const std::string& tag) {
    // The encoding and the modifier ("de_DE.UTF-8@euro") say nothing of the language.
    const std::string name = tag.substr(0, tag.find_first_of(".@"));
    const size_t cut = name.find_first_of("_-");
    Locale locale;
    locale.language = name.substr(0, cut);
    // The encoding is already cut off, so "C.UTF-8" is rejected here as well.
    if (locale.language.empty() || locale.language == "C" || locale.language == "POSIX") return std::nullopt;
    if (cut != std::string::npos) {
        const std::string rest = name.substr(cut + 1);
        // Only the second part is kept: "zh-Hant-TW" gives "zh" and "Hant", and "TW" is dropped.
        locale.country = rest.substr(0, rest.find_first_of("_-"));
    }
    return locale;
}

}  // namespace engine
