#include "ui/LayoutBuilders.h"

#include <cstdio>
#include <cstring>

#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "ui/SimpleButton.h"

std::string fontname1;

void SetFont(const char* font) { fontname1 = font ? font : ""; }

engine::Label* LO_createLabel(const std::string& text, int fontSize, float scale, const engine::Color3B& color,
                              int opacity) {
    bool systemFont = fontname1 == "0";
    engine::Label* label =
        systemFont ? engine::Label::createWithSystemFont(text, "0", static_cast<float>(fontSize))
                   : engine::Label::createWithTTF(text, fontname1, static_cast<float>(fontSize));
    if (!label) return nullptr;
    label->setColor(color);
    label->setScaleX(scale);
    label->setScaleY(scale);
    label->setOpacity(static_cast<uint8_t>(opacity));
    if (!systemFont) label->setAliasTexParameters();
    return label;
}

engine::Label* LO_createLabelBold(const std::string& text, int fontSize, float scale, const engine::Color3B& color,
                                  int opacity) {
    return LO_createLabel(text, fontSize, scale, color, opacity);
}

namespace {

const engine::Rect kFrameCentre(5, 5, 54, 14);

// The framed text shared by LO_createBtn and the framed LO_createLabel: the label, fitted to
// w - 10 and centred on a w x h parent.
void addFramedText(engine::Node* parent, float w, float h, const char* text, float fontSize, float scaleX,
                   float scaleY, float red, float green, float blue) {
    engine::Label* label =
        LO_createLabelBold(text ? text : "", static_cast<int>(fontSize), 1.0f,
                           engine::Color3B(static_cast<uint8_t>(static_cast<int>(red)),
                                           static_cast<uint8_t>(static_cast<int>(green)),
                                           static_cast<uint8_t>(static_cast<int>(blue))),
                           255);
    if (!label || !parent) return;
    double cw = label->getContentSize().width;
    double sx = scaleX;
    if (cw * sx > w - 10) sx = (w - 10) / cw;
    parent->addChild(label);
    label->setScaleX(static_cast<float>(sx));
    label->setScaleY(scaleY);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(w / 2, h / 2);
}

engine::Scale9Sprite* createFrame(float w, float h) {
    engine::Scale9Sprite* frame = engine::Scale9Sprite::createWithSpriteFrameName("btn9_b.png", kFrameCentre);
    if (frame) frame->setContentSize(engine::Size(w, h));
    return frame;
}

}  // namespace

SimpleButton* LO_createBtn(float w, float h, float, float, float, const char* text, float fontSize, float scaleX,
                           float scaleY, float red, float green, float blue) {
    SimpleButton* button = SimpleButton::create();
    if (!button) return nullptr;
    button->setContentSize(engine::Size(w, h));
    if (engine::Scale9Sprite* frame = createFrame(w, h)) {
        button->addChild(frame);
        frame->setScale(1.0f, 1.0f);
        frame->setAnchorPoint(engine::Vec2(0, 0));
        frame->setPosition(0, 0);
    }
    addFramedText(button, w, h, text, fontSize, scaleX, scaleY, red, green, blue);
    button->setContentSize(engine::Size(w, h));
    return button;
}

engine::Scale9Sprite* LO_createLabel(float w, float h, float, float, float, const char* text, float fontSize,
                                     float scaleX, float scaleY, float red, float green, float blue) {
    engine::Scale9Sprite* frame = createFrame(w, h);
    addFramedText(frame, w, h, text, fontSize, scaleX, scaleY, red, green, blue);
    return frame;
}

engine::Sprite* createSharpBox(float scaleX, float scaleY, float x, float y, float anchorX, float anchorY,
                               int red, int green, int blue, int opacity) {
    engine::Sprite* box = engine::Sprite::create("pixel.png");
    if (!box) return nullptr;
    box->setOpacity(static_cast<uint8_t>(opacity));
    box->setColor(engine::Color3B(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)));
    box->setScaleX(scaleX);
    box->setScaleY(scaleY);
    box->setAnchorPoint(engine::Vec2(anchorX, anchorY));
    box->setPosition(x, y);
    return box;
}

engine::SpriteFrame* getSpriteFrame(const char* name) {
    if (!name) return nullptr;
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

engine::Sprite* CreateSpriteA(const char* name) {
    if (!name) return nullptr;
    if (engine::SpriteFrame* frame = getSpriteFrame(name)) return engine::Sprite::createWithSpriteFrame(frame);
    return engine::Sprite::create(name);
}

void cacheSpriteFrame(const char* sheetPath) {
    if (sheetPath) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetPath);
}

engine::Texture2D* cacheTexture(const std::string& imagePath) {
    if (imagePath.empty()) return nullptr;
    return engine::TextureCache::getInstance()->addImage(imagePath);
}

void TextureCacheClear() { engine::TextureCache::getInstance()->removeAllTextures(); }

namespace {

// Formats also come from text tables ("txtLevel"), which are outside input: only a format with
// at most one integer conversion (and "%%") is handed to printf; any other prints the plain
// number.
const char* safeIntFormat(const char* format) {
    if (!format) return "%d";
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (!*p || !std::strchr("diouxXc", *p) || ++conversions > 1) return "%d";
    }
    return format;
}

}  // namespace

void labelsetint(engine::Label* label, const char* format, int value) {
    if (!label || !format) return;
    char text[100];
    std::snprintf(text, sizeof text, safeIntFormat(format), value);
    label->setString(text);
}

const char* int2str(int value, const char* format) {
    static char buffer[1024];
    std::snprintf(buffer, sizeof buffer, safeIntFormat(format), value);
    return buffer;
}
