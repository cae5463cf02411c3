/*
 * Turns a font path and UTF-8 text into an RGBA image, and finds font files for system font names.
 * Rendering decodes the text to pick its script, gets the font from the FontStore, lets the font
 * draw the text, and adds an outline if the style asks for one. The store keeps opened fonts by
 * path and point size, the file bytes they read by path, and the faces chosen by earlier system
 * lookups. The store, rasteriser and system fonts all come from EngineContext, and a missing one
 * makes the call fail rather than crash.
 */
#include "engine/scene/TextRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/FontStore.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace text {

namespace {

// The font lookup takes the characters as fontconfig does, as plain integers.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    const std::u32string text = utf8::decode(s);
    return std::vector<uint32_t>(text.begin(), text.end());
}

struct Script {
    const char* code;
    const char* lang;   // for the system font lookup; null: the text's characters decide alone
};

// The script of one character, or null for characters every script shares (digits, spaces...).
const Script* scriptOfChar(uint32_t cp) {
    static const Script latin{"Latn", nullptr}, thai{"Thai", "th"}, hangul{"Hang", "ko"},
        hiragana{"Hira", "ja"}, katakana{"Kana", "ja"}, han{"Hani", "zh-tw"};
    // The signs at 0xD7 and 0xF7 are the multiplication and division signs, which sit among the
    // accented Latin letters but belong to no script.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||
        (cp >= 0x1E00 && cp <= 0x1EFF))
        return &latin;
    if (cp >= 0x0E00 && cp <= 0x0E7F) return &thai;
    if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) || (cp >= 0xAC00 && cp <= 0xD7AF))
        return &hangul;
    if (cp >= 0x3040 && cp <= 0x309F) return &hiragana;
    if (cp >= 0x30A0 && cp <= 0x30FF) return &katakana;
    if ((cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF))
        return &han;
    return nullptr;
}

// The first character with a script of its own decides for the whole text: "12 ไทย ABC" is Thai,
// since digits and spaces are passed over. A text with no such character gets the common script.
const Script& scriptOfText(const std::vector<uint32_t>& codepoints) {
    static const Script common{"Zyyy", nullptr};
    for (uint32_t cp : codepoints) {
        if (const Script* s = scriptOfChar(cp)) return *s;
    }
    return common;
}

// Puts an outline of `width` pixels (the glyphs' coverage grown by a disc) behind the text.
TextImage withOutline(const TextImage& text, int width, Color4B colour) {
    TextImage out;
    out.width = text.width + 2 * width;
    out.height = text.height + 2 * width;
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    std::vector<std::pair<int, int>> disc;
    // Offsets within a circle of radius `width`. Width 1 gives five: the pixel itself and its four
    // direct neighbours, without the diagonals.
    for (int dy = -width; dy <= width; ++dy)
        for (int dx = -width; dx <= width; ++dx)
            if (dx * dx + dy * dy <= width * width) disc.emplace_back(dx, dy);
    // Outside the text image the coverage is 0, because the outline's border and the disc both
    // reach beyond its edges.
    auto textAlpha = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= text.width || y >= text.height) return 0;
        return text.rgba[(size_t(y) * text.width + x) * 4 + 3];
    };
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int tx = x - width, ty = y - width;
            int grown = 0;
            for (const auto& d : disc) {
                // The outline's coverage is the strongest text alpha under the disc. 255 cannot be
                // exceeded, so the search may stop there.
                grown = std::max(grown, textAlpha(tx + d.first, ty + d.second));
                if (grown == 255) break;
            }
            // White text is laid over the outline in straight alpha. With text alpha 128 over a
            // full, opaque black outline, a is 1 and each channel is 128, a mid grey.
            float at = textAlpha(tx, ty) / 255.0f;
            float ao = grown / 255.0f * (colour.a / 255.0f);
            float a = at + ao * (1 - at);
            uint8_t* p = &out.rgba[(size_t(y) * out.width + x) * 4];
            // Nothing covers this pixel: it stays transparent, and mix is kept from dividing by
            // zero.
            if (a <= 0) continue;
            auto mix = [&](uint8_t outlineChannel) {
                return uint8_t(std::lround((255.0f * at + outlineChannel * ao * (1 - at)) / a));
            };
            p[0] = mix(colour.r);
            p[1] = mix(colour.g);
            p[2] = mix(colour.b);
            p[3] = uint8_t(std::lround(a * 255));
        }
    }
    return out;
}

bool looksLikeFontFile(const std::string& name) {
    // Asks for at least one character before the four of the extension, so ".ttf" alone is not a
    // font file.
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

}  // namespace

// Returns the font for a file and size, opening it on first use; the store keeps ownership. Null
// means no rasteriser, an unreadable file or a damaged font. Only damage is remembered by path, so
// a file that could not be read is tried again on the next call.
Font* FontStore::get(const std::string& path, int points) {
    auto key = std::make_pair(path, points);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second.get();
    if (damaged_.count(path)) return nullptr;
    FontRasterizer* rasterizer = EngineContext::fontRasterizer();
    if (!rasterizer) {
        if (!toldMissing_) log("TextRenderer: no font rasteriser is installed: no text can be drawn");
        toldMissing_ = true;
        return nullptr;
    }
    // The file's bytes are shared by its sizes: asking for 12 and then 20 points reads the file
    // once. The lookup inserts an empty entry, which is why a failed read erases it again.
    auto& bytes = bytes_[path];
    if (!bytes) {
        Data data = FileUtils::getInstance()->getDataFromFile(path, limits::kFontFileBytes);
        if (data.isNull()) {
            bytes_.erase(path);
            return nullptr;
        }
        bytes = std::make_unique<std::vector<uint8_t>>(data.takeBuffer());
    }
    std::string error;
    std::unique_ptr<Font> font = rasterizer->open(*bytes, points, error);
    if (!font) {
        log("TextRenderer: \"%s\" is damaged or not a font (%s)", path.c_str(), error.c_str());
        bytes_.erase(path);
        damaged_.insert(path);   // said once: every label in this font would ask again
        return nullptr;
    }
    return (fonts_[key] = std::move(font)).get();
}

// Also forgets damaged files, the chosen system faces and the missing-rasteriser notice, so all of
// them are tried or reported afresh.
void FontStore::close() {
    fonts_.clear();   // before the bytes they read
    bytes_.clear();
    damaged_.clear();
    toldMissing_ = false;
    chosen_.clear();
}

const char* scriptOf(const std::string& utf8) { return scriptOfText(decodeUtf8(utf8)).code; }

namespace {
int pointsOf(float fontSize) { return std::max(1, int(std::lround(fontSize))); }
}  // namespace

// Opens the font to find out, and the store keeps it, so a later render at that size reuses it.
bool canOpen(const std::string& fontPath, float fontSize) {
    FontStore* store = EngineContext::fontStore();
    return store && !fontPath.empty() && store->get(fontPath, pointsOf(fontSize)) != nullptr;
}

bool render(const std::string& fontPath, const std::string& utf8, const TextStyle& style,
            TextImage& out) {
    out = TextImage();
    if (utf8.empty() || fontPath.empty()) return false;
    FontStore* store = EngineContext::fontStore();
    Font* font = store ? store->get(fontPath, pointsOf(style.fontSize)) : nullptr;
    if (!font) return false;
    // Drawn into a separate image so that `out` stays empty when the font fails or draws nothing.
    TextImage plain;
    const char* script = scriptOfText(decodeUtf8(utf8)).code;
    if (!font->render(utf8, script, style.wrapWidth, style.align, plain) || plain.empty()) return false;
    out = style.outlineWidth > 0 ? withOutline(plain, style.outlineWidth, style.outlineColor) : std::move(plain);
    return true;
}

std::string systemFontPath(const std::string& name, const std::string& utf8) {
    if (looksLikeFontFile(name)) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(name);
        if (!path.empty()) return path;
    }
    // A font file name that was not found is no family name either, so "missing.ttf" falls back to
    // the platform default, just as "0" does.
    std::string family = (name == "0" || looksLikeFontFile(name)) ? std::string() : name;
    std::vector<uint32_t> codepoints = decodeUtf8(utf8);
    const Script& script = scriptOfText(codepoints);
    SystemFonts* fonts = EngineContext::systemFonts();
    FontStore* store = EngineContext::fontStore();
    if (!fonts || !store) return "";
    // One lookup per family and script: later texts of the same script take the same face.
    std::map<std::string, std::string>& chosen = store->chosenFaces();
    // The line break keeps family and script apart in the key.
    std::string key = family + '\n' + script.code;
    auto found = chosen.find(key);
    if (found != chosen.end()) return found->second;
    std::string path = fonts->find(family, codepoints, script.lang);
    // A failed lookup is not stored, so the next text asks the system again.
    if (!path.empty()) chosen.emplace(key, path);
    return path;
}

void closeFonts() {
    if (FontStore* store = EngineContext::fontStore()) store->close();
    if (SystemFonts* fonts = EngineContext::systemFonts()) fonts->release();
}

}  // namespace text
}  // namespace engine
