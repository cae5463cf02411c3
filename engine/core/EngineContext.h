// EngineContext: the one owner of the engine's services for a run of the game, in a window,
// under a headless script or in a test. Making it makes every service, each after the ones it
// leans on: the file utility, the settings, the audio, the texture cache, the sprite-frame
// cache, the notification centre and last the director (with its scheduler, action manager and
// event dispatcher). Ending it ends them in the reverse order, so nothing freed on the way out
// finds a service already gone; the director's leftovers are released before the caches end,
// and the fonts the run opened are closed last. The autorelease pool is the context's: made
// first, drained and ended after the services.
//
// The services keep their getInstance() access, but only a context makes them: asking for one
// while no context is open is a programming error (outsideContext). One context lives at a
// time, and every one starts clean. If making a service fails (throws), the ones already made
// are ended again before the failure goes on.
//
// The settings are made here but read on first use, so a set-up may choose the writable folder
// after the context exists. Renderers, clocks and audio backends stay the set-up's own: it
// installs them into the services the context made, and takes them out before it goes. The
// platform's image decoder, font rasteriser, system fonts and device locale are the context's:
// the shell installs them once the context is made, and they end with it (after the services
// and the fonts they opened), so no run reads what an earlier one installed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FontRasterizer.h"
#include "engine/platform/ImageDecoder.h"
#include "engine/platform/SystemFonts.h"

namespace engine {

class Application;
namespace text {
class FontStore;
}

class EngineContext {
public:
    // The services in the order they are made.
    enum class Service { Files, Settings, Audio, Textures, SpriteFrames, Notifications, Director };
    static constexpr int kServiceCount = 7;

    // `onMade`, when given, hears of each service once it is made; what it throws unwinds the
    // making like a failed service would.
    explicit EngineContext(std::function<void(Service)> onMade = nullptr);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Whether the service's instance exists now (asked without making it).
    static bool isAlive(Service service);
    // Whether a context is being made, lives or is ending: the only time a service is made.
    static bool isOpen();

    // The platform's parts for this run; null: none (no picture loads, no text is drawn, no
    // system font is found, the device prefers no language).
    void installImageDecoder(std::unique_ptr<ImageDecoder> decoder);
    // The fonts the last rasteriser opened are closed first.
    void installFontRasterizer(std::unique_ptr<text::FontRasterizer> rasterizer);
    // The faces the last lookup chose are forgotten.
    void installSystemFonts(std::unique_ptr<text::SystemFonts> fonts);
    void installDeviceLocale(std::unique_ptr<DeviceLocale> locale);

    // A part outside the engine that was made during this context (a store, say) ends with it:
    // `end` runs first when the context ends, the last asked for first. Whoever ends the part
    // earlier leaves `end` harmless to run again.
    void endWithContext(std::function<void()> end);

    // The open context, null when none is.
    static EngineContext* current();
    // What the open context installed; null without a context or an install.
    static ImageDecoder* imageDecoder();
    static text::FontRasterizer* fontRasterizer();
    static text::SystemFonts* systemFonts();
    static DeviceLocale* deviceLocale();
    // The open context's fonts; null without a context.
    static text::FontStore* fontStore();

private:
    friend class Application;   // names itself the context's application while it lives
    static void endAll();

    Application* application_ = nullptr;
    std::vector<std::function<void()>> endWithContext_;

    std::unique_ptr<AutoreleasePool> pool_;   // drained and ended after the services
    std::unique_ptr<text::FontStore> fontStore_;   // closed before the rasteriser goes
    std::unique_ptr<ImageDecoder> imageDecoder_;
    std::unique_ptr<text::FontRasterizer> fontRasterizer_;
    std::unique_ptr<text::SystemFonts> systemFonts_;
    std::unique_ptr<DeviceLocale> deviceLocale_;
};

const char* serviceName(EngineContext::Service service);

// What a service's getInstance() answers when no context is open: a debug build stops there; a
// release build logs which service was asked for and hands out null.
std::nullptr_t outsideContext(const char* service);

}  // namespace engine
