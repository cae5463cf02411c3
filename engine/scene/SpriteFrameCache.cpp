/*
 * Turns XML property lists into reference-counted frames that are looked up by name. A load
 * resolves the sheet's path, parses the XML, loads the texture, then makes a SpriteFrame over that
 * one texture for each readable entry. Two maps carry the state: frames_ holds one reference per
 * name, and framesOfSheet_ records under the resolved path which names a sheet brought, so that
 * the sheet can be skipped when asked for again or removed as a whole. The reading helpers only
 * report failure; the loader decides whether it costs the sheet or a single entry.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {

SpriteFrameCache* g_spriteFrameCache = nullptr;

using tinyxml2::XMLElement;

// The value element of `key` in a plist <dict>, or null.
const XMLElement* dictValue(const XMLElement* dict, const char* key) {
    // Taking null lets lookups be chained: when a sheet has no metadata, asking it for "format"
    // simply gives null again.
    if (!dict) return nullptr;
    // A plist dict is a flat run of key and value elements, so the value is whatever element
    // follows the matching key. Only direct children are visited, so an equal key inside a nested
    // dict is not found by mistake.
    for (const XMLElement* e = dict->FirstChildElement("key"); e; e = e->NextSiblingElement("key")) {
        const char* text = e->GetText();
        if (text && std::string(text) == key) return e->NextSiblingElement();
    }
    return nullptr;
}

// A missing element and an empty one both read as "", which leaves callers a single case to test.
std::string textOf(const XMLElement* e) {
    const char* text = e ? e->GetText() : nullptr;
    return text ? text : "";
}

// The numbers of a plist string such as "{{1,2},{3,4}}", in order; false unless exactly `count`.
bool parseNumbers(const XMLElement* e, float* out, int count) {
    std::string text = textOf(e);
    const char* p = text.c_str();
    int found = 0;
    while (*p) {
        // Braces, commas and spaces are stepped over; a digit, sign or point starts a number.
        // "{{1,2},{3,4}}" gives 1, 2, 3, 4, and the nesting itself is not checked.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float value = std::strtof(p, &end);
            // A lone sign, as in "{-,2}", converts nothing. Without this return p would stay where
            // it is and the loop would never end.
            if (end == p) return false;
            // Tested before the write, so `out` needs room for no more than `count` values.
            if (found == count) return false;
            out[found++] = value;
            p = end;
        } else {
            ++p;
        }
    }
    return found == count;
}

// Takes the number from a real, an integer or a string element. With a missing element or another
// tag, `out` keeps the value the caller gave it.
bool numberOf(const XMLElement* e, float& out) {
    if (!e) return false;
    std::string tag = e->Name();
    if (tag != "real" && tag != "integer" && tag != "string") return false;
    return parseNumbers(e, &out, 1);
}

// A plist boolean is the element's own name, not its text; a missing element counts as false.
bool boolOf(const XMLElement* e) { return e && std::string(e->Name()) == "true"; }

struct FrameData {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
};

// Fills `f` from one entry, following the sheet's format: 0 has eight separate numbers, 1 and 2
// share one set of brace strings, and 3 has brace strings under other keys. A missing or
// miscounted number fails the entry, while a missing rotation flag just means unrotated.
bool readFrame(const XMLElement* dict, int format, FrameData& f) {
    float r[4], o[2], s[2];
    switch (format) {
    case 0: {
        float v[8];
        const char* keys[8] = {"x", "y", "width", "height", "offsetX", "offsetY",
                               "originalWidth", "originalHeight"};
        for (int i = 0; i < 8; ++i) {
            if (!numberOf(dictValue(dict, keys[i]), v[i])) return false;
        }
        f.rect = Rect(v[0], v[1], v[2], v[3]);
        f.offset = Vec2(v[4], v[5]);
        // Only the magnitude counts in this format: an originalWidth of -64 is read as 64.
        f.original = Size(std::abs(v[6]), std::abs(v[7]));
        return true;
    }
    case 1:
    case 2:
        if (!parseNumbers(dictValue(dict, "frame"), r, 4) ||
            !parseNumbers(dictValue(dict, "offset"), o, 2) ||
            !parseNumbers(dictValue(dict, "sourceSize"), s, 2))
            return false;
        f.rotated = boolOf(dictValue(dict, "rotated"));
        break;
    case 3:
        if (!parseNumbers(dictValue(dict, "textureRect"), r, 4) ||
            !parseNumbers(dictValue(dict, "spriteOffset"), o, 2) ||
            !parseNumbers(dictValue(dict, "spriteSourceSize"), s, 2))
            return false;
        f.rotated = boolOf(dictValue(dict, "textureRotated"));
        break;
    default:
        return false;
    }
    f.rect = Rect(r[0], r[1], r[2], r[3]);
    f.offset = Vec2(o[0], o[1]);
    f.original = Size(s[0], s[1]);
    return true;
}

// Keeps the slash so that a file name can be appended directly: "ui/a.plist" gives "ui/", and a
// bare "a.plist" gives "".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder, not to an extension: "ui.v2/sheet" becomes
    // "ui.v2/sheet.png", while "ui/sheet.plist" becomes "ui/sheet.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

// The sheet's texture: beside the sheet's resolved file first, else by the name as requested.
Texture2D* loadSheetTexture(const std::string& plist, const std::string& fullPath,
                            const std::string& textureName) {
    TextureCache* cache = TextureCache::getInstance();
    if (textureName.empty()) {
        Texture2D* texture = cache->addImage(withPngExtension(fullPath));
        return texture ? texture : cache->addImage(withPngExtension(plist));
    }
    Texture2D* texture = cache->addImage(folderOf(fullPath) + textureName);
    return texture ? texture : cache->addImage(folderOf(plist) + textureName);
}

}  // namespace

// Creation needs an open engine context. Once made, the instance is returned without asking again
// until destroyInstance clears the pointer.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_spriteFrameCache) {
        if (!EngineContext::isOpen()) return outsideContext("SpriteFrameCache");
        g_spriteFrameCache = new SpriteFrameCache();
    }
    return g_spriteFrameCache;
}

SpriteFrameCache* SpriteFrameCache::getInstanceIfAlive() { return g_spriteFrameCache; }

void SpriteFrameCache::destroyInstance() {
    delete g_spriteFrameCache;
    g_spriteFrameCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

// Sheets are known by resolved path, so two names that resolve to the same file count as one
// sheet. An unresolved name is reported as not loaded.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    return !fullPath.empty() && framesOfSheet_.count(fullPath) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) return false;
    if (framesOfSheet_.count(fullPath)) return true;

    Data data = files->getDataFromFile(fullPath, limits::kSheetFileBytes);
    if (data.isNull()) return false;   // the file utility has said why
    auto damaged = [&plist](const char* what) {
        log("SpriteFrameCache: \"%s\" cannot be used: %s", plist.c_str(), what);
        return false;
    };
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data.bytes()), data.size()) != tinyxml2::XML_SUCCESS)
        return damaged("not a property list");
    const XMLElement* plistRoot = doc.FirstChildElement("plist");
    const XMLElement* root = plistRoot ? plistRoot->FirstChildElement("dict") : nullptr;
    const XMLElement* frames = dictValue(root, "frames");
    if (!frames || std::string(frames->Name()) != "dict") return damaged("no frames");
    const XMLElement* metadata = dictValue(root, "metadata");

    float formatValue = 0;
    // The result is deliberately unused: without a readable format entry the value stays 0 and the
    // sheet is read as format 0.
    numberOf(dictValue(metadata, "format"), formatValue);
    int format = int(formatValue);
    if (format < 0 || format > 3) return damaged("unknown format");
    std::string textureName = textOf(dictValue(metadata, "realTextureFileName"));
    if (textureName.empty()) textureName = textOf(dictValue(metadata, "textureFileName"));
    // The name comes from the sheet's bytes: it may only lead below the sheet's own folder,
    // never to an absolute path or up out of the data.
    if (!textureName.empty() && !FileUtils::isPlainRelativePath(textureName))
        return damaged(("its texture is named outside its folder: \"" + textureName + "\"").c_str());
    Texture2D* texture = loadSheetTexture(plist, fullPath, textureName);
    if (!texture) return damaged("its texture cannot be loaded");

    // The sheet is recorded only here, after the checks that can refuse it as a whole, so a
    // refused sheet is not taken for loaded and can be tried again. The reference stays valid
    // through the loop because addSpriteFrame changes only frames_.
    std::unordered_set<std::string>& names = framesOfSheet_[fullPath];
    int broken = 0;
    for (const XMLElement* key = frames->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        const XMLElement* dict = key->NextSiblingElement();
        FrameData f;
        std::string name = textOf(key);
        if (name.empty() || !dict || std::string(dict->Name()) != "dict" || !readFrame(dict, format, f)) {
            ++broken;   // a broken entry loses only itself
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, f.rect, f.rotated, f.offset,
                                                            f.original);
        if (!frame) continue;
        addSpriteFrame(frame, name);
        names.insert(name);
        // Aliases are further names for the same frame object. Each takes its own reference in
        // frames_, and each is listed with the sheet so that removing the sheet removes it too.
        if (format == 3) {
            const XMLElement* aliases = dictValue(dict, "aliases");
            for (const XMLElement* a = aliases ? aliases->FirstChildElement("string") : nullptr; a;
                 a = a->NextSiblingElement("string")) {
                if (textOf(a).empty()) continue;
                addSpriteFrame(frame, textOf(a));
                names.insert(textOf(a));
            }
        }
    }
    if (broken > 0) log("SpriteFrameCache: \"%s\" has %d damaged frames, left out", plist.c_str(), broken);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    if (frame->getName().empty()) frame->setName(name);
    // Retained before the old entry is released: if the same frame is added again under its name,
    // releasing first could destroy it.
    frame->retain();
    auto found = frames_.find(name);
    if (found != frames_.end()) {
        found->second->release();
        found->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second;
}

// Drops the reference held under this name only; a frame that also has aliases stays cached under
// those. framesOfSheet_ is left alone, which lets removeSpriteFramesFromFile walk its set of names
// while calling this.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto found = frames_.find(name);
    if (found == frames_.end()) return;
    found->second->release();
    frames_.erase(found);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = framesOfSheet_.find(FileUtils::getInstance()->fullPathForFilename(plist));
    if (sheet == framesOfSheet_.end()) return;
    for (const std::string& name : sheet->second) removeSpriteFrameByName(name);
    framesOfSheet_.erase(sheet);
}

// Releases once per name, matching the retain in addSpriteFrame, so a frame with two aliases is
// released three times. Clearing the sheet list as well lets the same sheets be loaded again.
void SpriteFrameCache::removeSpriteFrames() {
    for (auto& entry : frames_) entry.second->release();
    frames_.clear();
    framesOfSheet_.clear();
}

}  // namespace engine
