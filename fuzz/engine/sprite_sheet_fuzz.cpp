// Any bytes as a sprite sheet beside its texture: loading must not fault, and whatever frames it
// keeps must point into a texture and leave the cache whole when the sheet is dropped again.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// A 4x4 white PNG, the texture every seed names.
const unsigned char kTexture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e,
    0x7e, 0x00, 0x00, 0x00, 0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0x8f, 0x06, 0x18,
    0x48, 0x17, 0x00, 0x00, 0x78, 0x3c, 0x3f, 0xc1, 0x58, 0xee, 0x29, 0xa8, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const std::string& Folder() {
    static const std::string folder = [] {
        static engine::EngineContext context;   // one for the fuzzer's whole run
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tavomi-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::ofstream(pattern + "/sheet.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(kTexture), sizeof kTexture);
        engine::FileUtils::getInstance()->addSearchPath(pattern);
        engine::installSdlMedia(context);   // the texture decodes as the launcher decodes it
        engine::setLogSink([](const std::string&) {});
        return pattern + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 16)) return 0;
    std::ofstream(Folder() + "sheet.plist", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));

    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    const bool loaded = cache->addSpriteFramesWithFile("sheet.plist");
    if (loaded != cache->isSpriteFramesWithFileLoaded("sheet.plist")) std::abort();
    // The seeds' frame names: any one kept must be drawable from the texture.
    for (const char* name : {"a.png", "b.png", "c.png", "alias.png"}) {
        const engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (frame && (!loaded || !frame->getTexture())) std::abort();
    }
    cache->removeSpriteFramesFromFile("sheet.plist");
    if (cache->isSpriteFramesWithFileLoaded("sheet.plist") || cache->getSpriteFrameByName("a.png")) std::abort();
    engine::SpriteFrameCache::destroyInstance();
    engine::AutoreleasePool::current()->drain();
    return 0;
}
