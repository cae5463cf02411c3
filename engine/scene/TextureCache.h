// TextureCache: every image file loaded once, keyed by its full path.
//
// Bytes come through FileUtils, so images inside the resource archive load like files on disk.
// The cache holds one reference to each texture until it is removed.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    static TextureCache* getInstanceIfAlive();   // never creates one
    static void destroyInstance();   // releases every cached texture

    // The texture of an image file, loaded on first request; null when the file is missing or
    // is not an image (logged once, until removeAllTextures). The texture stays cached (and
    // alive) until removed.
    Texture2D* addImage(const std::string& path);
    // The cached texture of a path (as given to addImage, or its full path), or null.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();

    ~TextureCache();

private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;

    std::unordered_map<std::string, Texture2D*> textures_;   // full path -> texture (retained)
    std::unordered_set<std::string> damaged_;                // full paths that did not decode
};

}  // namespace engine
