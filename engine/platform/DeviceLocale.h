// DeviceLocale: the language the player's device is set to, as the platform reports it.
//
// The shell installs a source at start-up (setDeviceLocale), as it sets the renderer; the SDL
// media backend asks SDL, which reads the system's settings. Without one the device prefers
// no locale, and the game takes its default language. A shell that must not depend on the
// machine (a script's run) installs a ListedLocales of its own choosing, empty by default.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Locale {
    std::string language;   // ISO 639 ("zh"); empty when unknown
    std::string country;    // ISO 3166 or a script ("TW", "Hant"); may be empty
};

class DeviceLocale {
public:
    virtual ~DeviceLocale() = default;

    // The device's preferred locales, the most preferred first; empty when it names none.
    virtual std::vector<Locale> preferred() = 0;
};

// A device that prefers the locales it was given.
class ListedLocales : public DeviceLocale {
public:
    explicit ListedLocales(std::vector<Locale> locales = {}) : locales_(std::move(locales)) {}
    std::vector<Locale> preferred() override { return locales_; }

private:
    std::vector<Locale> locales_;
};

// "de_DE.UTF-8", "zh-Hant-TW", "en": the language, then the country or script; null for a
// tag with no language.
std::optional<Locale> parseLocaleTag(const std::string& tag);

// The source every later question goes to; null: none.
void setDeviceLocale(std::unique_ptr<DeviceLocale> source);

// The installed source's first preferred locale, an empty one without a source.
Locale preferredLocale();
// All of them, the most preferred first.
std::vector<Locale> preferredLocales();

}  // namespace engine
