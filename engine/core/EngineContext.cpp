#include "engine/core/EngineContext.h"

#include <cassert>
#include <stdexcept>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextRenderer.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"

namespace engine {
namespace {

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
         AutoreleasePool::current().drain();
     },
     [] { return Director::getInstanceIfAlive() != nullptr; }},
};

bool g_contextOpen = false;

}  // namespace

const char* serviceName(EngineContext::Service service) { return kLives[static_cast<int>(service)].name; }

EngineContext::EngineContext(std::function<void(Service)> onMade) {
    if (g_contextOpen) throw std::logic_error("one engine context at a time");
    endAll();   // a file utility installed before any context is not this one's to inherit
    g_contextOpen = true;
    int made = 0;
    try {
        for (const Life& life : kLives) {
            life.make();
            ++made;
            if (onMade) onMade(life.service);
        }
    } catch (...) {
        while (made > 0) kLives[--made].end();
        g_contextOpen = false;
        throw;
    }
}

EngineContext::~EngineContext() {
    endAll();
    text::closeFonts();   // the open fonts were this run's; the installed rasteriser stays
    g_contextOpen = false;
}

void EngineContext::endAll() {
    for (int i = kServiceCount - 1; i >= 0; --i) kLives[i].end();
}

bool EngineContext::isAlive(Service service) { return kLives[static_cast<int>(service)].alive(); }

bool EngineContext::isOpen() { return g_contextOpen; }

std::nullptr_t outsideContext(const char* service) {
    log("%s asked for without an engine context: make an EngineContext first", service);
    assert(!"a service was asked for without an engine context");
    return nullptr;
}

}  // namespace engine
