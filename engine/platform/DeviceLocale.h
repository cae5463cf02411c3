// DeviceLocale: the language the player's device is set to, as the platform reports it.
//
// The shell installs a source at start-up (setDeviceLocale), as it sets the renderer; the SDL
// media backend asks SDL, which reads the system's settings. Without one the device prefers
// no locale, and the game takes its default language.
#pragma once

#include <memory>
#include <string>

namespace engine {

struct Locale {
    std::string language;   // ISO 639 ("zh"); empty when unknown
    std::string country;    // ISO 3166 or a script ("TW", "Hant"); may be empty
};

class DeviceLocale {
public:
    virtual ~DeviceLocale() = default;

    // The device's first preferred locale; an empty one when it names none.
    virtual Locale preferred() = 0;
};

// The source every later question goes to; null: none.
void setDeviceLocale(std::unique_ptr<DeviceLocale> source);

// The installed source's first preferred locale, an empty one without a source.
Locale preferredLocale();

}  // namespace engine
