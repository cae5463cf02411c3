// SpriteFrameCache: named sprite frames loaded from sprite sheets.
//
// A sheet is a property list (the common TexturePacker sprite-sheet "format" 0 to 3) naming each
// frame's place in one texture; the texture is metadata/realTextureFileName or textureFileName,
// taken relative to the sheet's folder and never leaving it (the sheet's own name with ".png"
// when neither is given). A sheet that cannot be used, and its damaged frames, are logged.
// Loading a sheet twice does nothing the second time; a frame name seen again is replaced.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static SpriteFrameCache* getInstanceIfAlive();   // never creates one
    static void destroyInstance();   // releases every frame

    // Loads the sheet and its texture; false (and nothing added) when either cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when no frame of that name is cached.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();

    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, SpriteFrame*> frames_;               // retained
    std::unordered_map<std::string, std::unordered_set<std::string>> framesOfSheet_;  // full path
};

}  // namespace engine
