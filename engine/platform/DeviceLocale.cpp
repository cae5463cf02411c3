#include "engine/platform/DeviceLocale.h"

namespace engine {
namespace {

std::unique_ptr<DeviceLocale>& installedSource() {
    static std::unique_ptr<DeviceLocale> source;
    return source;
}

}  // namespace

void setDeviceLocale(std::unique_ptr<DeviceLocale> source) { installedSource() = std::move(source); }

Locale preferredLocale() { return installedSource() ? installedSource()->preferred() : Locale(); }

}  // namespace engine
