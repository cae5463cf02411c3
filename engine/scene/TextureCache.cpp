/*
 * Keeps decoded image files in memory as reference-counted textures, so a second request for the
 * same file is a map lookup. A request is turned into a full path by FileUtils, checked against
 * the cached and the damaged files, then read and decoded. Lookups and removals accept a full path
 * or a name that resolves to one. The single instance is made on demand while the engine context
 * is open and releases its textures when destroyed.
 */
#include "engine/scene/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {
TextureCache* g_textureCache = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!g_textureCache) {
        if (!EngineContext::isOpen()) return outsideContext("TextureCache");
        g_textureCache = new TextureCache();
    }
    return g_textureCache;
}

TextureCache* TextureCache::getInstanceIfAlive() { return g_textureCache; }

void TextureCache::destroyInstance() {
    delete g_textureCache;
    g_textureCache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

std::string TextureCache::keyFor(const std::string& path) const {
    if (path.empty()) return {};
    return FileUtils::getInstance()->fullPathForFilename(path);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string key = keyFor(path);
    if (key.empty()) return nullptr;
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second;
    if (damaged_.count(key)) return nullptr;   // said once
    // A missing decoder is not recorded in damaged_, so the same file can still load once one is
    // installed.
    if (!Texture2D::getImageDecoder()) {
        log("TextureCache: \"%s\" not loaded: no image decoder is installed", key.c_str());
        return nullptr;
    }
    Data data = FileUtils::getInstance()->getDataFromFile(key, limits::kImageFileBytes);
    if (data.isNull()) return nullptr;   // the file utility has said why
    Texture2D* texture = Texture2D::createWithImageData(data.bytes(), data.size());
    if (!texture) {
        log("TextureCache: \"%s\" is damaged or not a PNG of at most %d pixels a side", key.c_str(),
            limits::kImageSide);
        damaged_.insert(key);
        return nullptr;
    }
    // This is the cache's own reference, given back by removeTextureForKey or removeAllTextures.
    texture->retain();
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = textures_.find(key);
    // The raw key is tried first, so a full path still hits after its file has left the disk.
    if (found == textures_.end()) found = textures_.find(keyFor(key));
    return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = textures_.find(key);
    if (found == textures_.end()) found = textures_.find(keyFor(key));
    if (found == textures_.end()) return;
    found->second->release();
    textures_.erase(found);
}

void TextureCache::removeAllTextures() {
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
    damaged_.clear();
}

}  // namespace engine
