/*
 * Makes the engine's shared services in one fixed order and ends them in reverse, for as long as
 * an EngineContext lives. The kLives table says how each is made, ended and looked up; the
 * constructor walks it forwards, endAll() backwards, and a constructor that fails undoes only what
 * it made. g_current is set before the first service is made and cleared after the last has ended,
 * so services can reach the context during both. The static getters read through it and give null
 * when no context is open.
 */
#include "engine/core/EngineContext.h"

#include <cassert>
#include <stdexcept>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/FontStore.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextRenderer.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"

namespace engine {
namespace {

// One row of the table below. Rows must stand in the order of the Service values, because
// serviceName() and isAlive() use the value as an index.
struct Life {
    EngineContext::Service service;
    const char* name;
    void (*make)();
    void (*end)();
    bool (*alive)();
};

// The making order; ending runs it backwards.
const Life kLives[EngineContext::kServiceCount] = {
    {EngineContext::Service::Files, "files",
     [] { FileUtils::getInstance(); },
     [] { FileUtils::setInstance(nullptr); },
     [] { return FileUtils::getInstanceIfAlive() != nullptr; }},
    {EngineContext::Service::Settings, "settings",
     [] { UserDefault::createInstance(); },
     [] { UserDefault::destroyInstance(); },
     [] { return UserDefault::getInstanceIfAlive() != nullptr; }},
    {EngineContext::Service::Audio, "audio",
     [] { AudioEngine::getInstance(); },
     [] { AudioEngine::end(); },
     [] { return AudioEngine::getInstanceIfAlive() != nullptr; }},
    {EngineContext::Service::Textures, "textures",
     [] { TextureCache::getInstance(); },
     [] { TextureCache::destroyInstance(); },
     [] { return TextureCache::getInstanceIfAlive() != nullptr; }},
    {EngineContext::Service::SpriteFrames, "sprite frames",
     [] { SpriteFrameCache::getInstance(); },
     [] { SpriteFrameCache::destroyInstance(); },
     [] { return SpriteFrameCache::getInstanceIfAlive() != nullptr; }},
    {EngineContext::Service::Notifications, "notifications",
     [] { NotificationCenter::getInstance(); },
     [] { NotificationCenter::destroyInstance(); },
     [] { return NotificationCenter::getInstanceIfAlive() != nullptr; }},
    {EngineContext::Service::Director, "director",
     [] { Director::getInstance(); },
     [] {
         Director::destroyInstance();
         // The scenes it let go of are freed now, while the caches they hold from still live.
         if (AutoreleasePool* pool = AutoreleasePool::current()) pool->drain();
     },
     [] { return Director::getInstanceIfAlive() != nullptr; }},
};

EngineContext* g_current = nullptr;   // set while the context is made, lives or ends

}  // namespace

const char* serviceName(EngineContext::Service service) { return kLives[static_cast<int>(service)].name; }

EngineContext::EngineContext(std::function<void(Service)> onMade) {
    // Thrown before anything is touched, so the context already open goes on undisturbed.
    if (g_current) throw std::logic_error("one engine context at a time");
    endAll();   // a file utility installed before any context is not this one's to inherit
    g_current = this;
    // Needed before the services: the Director drains the current pool when it ends.
    pool_ = std::make_unique<AutoreleasePool>();
    fontStore_ = std::make_unique<text::FontStore>();
    int made = 0;
    try {
        for (const Life& life : kLives) {
            life.make();
            // Counted before the callback, so if onMade throws, the service just made is ended
            // too. A throw after the third ends audio, settings and files, in that order.
            ++made;
            if (onMade) onMade(life.service);
        }
    } catch (...) {
        while (made > 0) kLives[--made].end();
        pool_.reset();
        fontStore_.reset();
        // The destructor does not run when a constructor throws. Left set, this pointer would
        // dangle and every later context would be refused.
        g_current = nullptr;
        throw;
    }
}

EngineContext::~EngineContext() {
    while (!endWithContext_.empty()) {
        // Callbacks run last in, first out, while the services still live. Each is taken off the
        // list before its call, so it may add another, which then runs next.
        const std::function<void()> end = std::move(endWithContext_.back());
        endWithContext_.pop_back();
        end();
    }
    endAll();
    pool_.reset();
    text::closeFonts();   // before the rasteriser that opened them
    fontStore_.reset();
    deviceLocale_.reset();
    systemFonts_.reset();
    fontRasterizer_.reset();
    imageDecoder_.reset();
    g_current = nullptr;
}

void EngineContext::installImageDecoder(std::unique_ptr<ImageDecoder> decoder) { imageDecoder_ = std::move(decoder); }

void EngineContext::installFontRasterizer(std::unique_ptr<text::FontRasterizer> rasterizer) {
    // Fonts still open belong to the old rasteriser, which the next line frees.
    text::closeFonts();
    fontRasterizer_ = std::move(rasterizer);
}

void EngineContext::installSystemFonts(std::unique_ptr<text::SystemFonts> fonts) {
    text::closeFonts();
    systemFonts_ = std::move(fonts);
}

void EngineContext::installDeviceLocale(std::unique_ptr<DeviceLocale> locale) { deviceLocale_ = std::move(locale); }

void EngineContext::endWithContext(std::function<void()> end) { endWithContext_.push_back(std::move(end)); }

EngineContext* EngineContext::current() { return g_current; }

text::FontStore* EngineContext::fontStore() { return g_current ? g_current->fontStore_.get() : nullptr; }

ImageDecoder* EngineContext::imageDecoder() { return g_current ? g_current->imageDecoder_.get() : nullptr; }

text::FontRasterizer* EngineContext::fontRasterizer() { return g_current ? g_current->fontRasterizer_.get() : nullptr; }

text::SystemFonts* EngineContext::systemFonts() { return g_current ? g_current->systemFonts_.get() : nullptr; }

DeviceLocale* EngineContext::deviceLocale() { return g_current ? g_current->deviceLocale_.get() : nullptr; }

// Runs every row, made or not, and the constructor calls it before making any, so each end
// function has to accept a service that is not there.
void EngineContext::endAll() {
    for (int i = kServiceCount - 1; i >= 0; --i) kLives[i].end();
}

bool EngineContext::isAlive(Service service) { return kLives[static_cast<int>(service)].alive(); }

bool EngineContext::isOpen() { return g_current != nullptr; }

// The return type converts to any pointer, so a getter of any service can return this call
// directly. Where asserts are compiled in, the program stops here; otherwise the caller gets null
// and has to cope with it.
std::nullptr_t outsideContext(const char* service) {
    log("%s asked for without an engine context: make an EngineContext first", service);
    assert(!"a service was asked for without an engine context");
    return nullptr;
}

}  // namespace engine
