/*
 * Turns names, sizes, colours and scales into ready scene nodes, and numbers into texts. Text made
 * through LO_createLabel takes its font from the shared fontname1 at the moment of the call, so
 * SetFont has to come first; CreateButton is given its own font instead. CreateSpriteA looks in
 * the sprite-frame cache before it tries a file, so a sheet must be loaded with cacheSpriteFrame
 * before its frame names resolve. The framed builders meet in addFramedText and the menu builders
 * in createMenuButton, where the fitting rules live.
 */
#include "ui/LayoutBuilders.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "ui/SimpleButton.h"

std::string fontname1;

// Only labels built after this call use the new font; nothing here touches those already made.
// Null is turned into an empty string because a std::string must not be assigned a null pointer.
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
    // Only the TrueType label is switched to unsmoothed sampling; a system font label keeps its
    // default.
    if (!systemFont) label->setAliasTexParameters();
    return label;
}

engine::Label* LO_createLabelBold(const std::string& text, int fontSize, float scale, const engine::Color3B& color,
                                  int opacity) {
    return LO_createLabel(text, fontSize, scale, color, opacity);
}

namespace {

// The part of the nine-slice that stretches: it starts 5 in from two edges and is 54 x 14. The
// borders around it keep their thickness whatever size createFrame sets.
const engine::Rect kFrameCentre(5, 5, 54, 14);

// The framed text shared by LO_createBtn and the framed LO_createLabel: the label, fitted to
// w - 10 and centred on a w x h parent.
void addFramedText(engine::Node* parent, float w, float h, const char* text, float fontSize, float scaleX,
                   float scaleY, float red, float green, float blue) {
    // The size loses its fraction (24.9 becomes 24). Colours go through int because a float
    // outside the range of uint8_t may not be converted to it directly; from int the value wraps,
    // so 256 gives 0.
    engine::Label* label =
        LO_createLabelBold(text ? text : "", static_cast<int>(fontSize), 1.0f,
                           engine::Color3B(static_cast<uint8_t>(static_cast<int>(red)),
                                           static_cast<uint8_t>(static_cast<int>(green)),
                                           static_cast<uint8_t>(static_cast<int>(blue))),
                           255);
    // Without a parent the new label is simply left to its autorelease. This is how the framed
    // LO_createLabel gets by when its frame could not be made.
    if (!label || !parent) return;
    double cw = label->getContentSize().width;
    double sx = scaleX;
    // Only the horizontal scale gives way; scaleY stays as asked, so long text looks condensed,
    // not smaller. With w = 100 and a label 120 wide at scaleX 1, 120 > 90 and sx becomes 90 / 120
    // = 0.75; at scaleX 0.5 it takes 60 and is left alone.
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
    // This size is also the rectangle TouchGuard tests touches against, so the button can be
    // pressed even when the frame picture is missing.
    button->setContentSize(engine::Size(w, h));
    if (engine::Scale9Sprite* frame = createFrame(w, h)) {
        button->addChild(frame);
        frame->setScale(1.0f, 1.0f);
        // Anchor and position at the origin lay the frame exactly over the button's content
        // rectangle, so what is seen is what can be pressed.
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
    // Opacity and colour are cut to eight bits: callers keep them within 0 to 255, or they wrap.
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
    // A cached frame wins over an image file of the same name; the file is tried only when no
    // loaded sheet has the frame.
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

// Empties the texture cache alone; frames registered through cacheSpriteFrame are not removed
// here.
void TextureCacheClear() { engine::TextureCache::getInstance()->removeAllTextures(); }

engine::Sprite* AddIcon(engine::Node* node, const char* name, int tag) {
    engine::Sprite* icon = CreateSpriteA(name);
    if (!icon || !node) return nullptr;
    engine::Rect box = node->getBoundingBox();
    icon->setPosition(box.size.width / 2, box.size.height / 2);
    node->addChild(icon, 0, tag);
    return icon;
}

engine::Scale9Sprite* Create9Box(const char* name, int width, int height) {
    // The sprite serves only to find the frame, so that sheet frames and image files work alike.
    // It is never given a parent and goes with its autorelease.
    engine::Sprite* picture = CreateSpriteA(name);
    if (!picture || !picture->getSpriteFrame()) return nullptr;
    engine::Scale9Sprite* box = engine::Scale9Sprite::createWithSpriteFrame(picture->getSpriteFrame());
    if (!box) return nullptr;
    box->setPreferredSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return box;
}

namespace {

constexpr int kButtonContentTag = 100;

// The face of a menu button: the cached frame of that name, else the image file.
engine::MenuItem* createFace(const char* face) {
    // Null from the cache is the ordinary case for a face that is an image file of its own, not an
    // error.
    if (engine::SpriteFrame* frame = getSpriteFrame(face)) {
        engine::MenuItemImage* item = engine::MenuItemImage::create();
        if (item) item->setNormalSpriteFrame(frame);
        return item;
    }
    return engine::MenuItemImage::create(face, "");
}

// `content` over the face, narrowed by face width / (content width + 10) when it does not fit
// (text: when content width + 10 exceeds the face; an icon: only when it is wider than the
// face), or the whole item without a face.
engine::MenuItem* createMenuButton(const char* face, engine::Node* content, bool isIcon,
                                   const engine::MenuCallback& handler) {
    // A null or empty name means no face, and a face that cannot be created ends up the same way:
    // the content alone becomes the item, or null is returned when there is no content either.
    engine::MenuItem* faceItem = (face && *face) ? createFace(face) : nullptr;
    if (!faceItem) {
        if (!content) return nullptr;
        content->setTag(kButtonContentTag);
        return engine::MenuItemLabel::create(content, handler);
    }
    if (content) {
        const engine::Size& faceSize = faceItem->getContentSize();
        float width = content->getContentSize().width;
        bool tooWide = isIcon ? width > faceSize.width : width + 10 > faceSize.width;
        // For a face 100 wide, text 95 wide is too wide (105 > 100) and is scaled by 100 / 105, to
        // about 90; an icon of 95 keeps its size, and one of 110 is scaled by 100 / 120, to about
        // 92. The scale is uniform, so the height shrinks too.
        if (tooWide) content->setScale(faceSize.width / (width + 10));
        content->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        content->setPosition(faceSize.width / 2, faceSize.height / 2);
        faceItem->addChild(content, 0, kButtonContentTag);
    }
    // The face was made without a handler; the item wrapped around it carries the handler. The
    // tagged content is therefore a child of the face, not of the item returned.
    return engine::MenuItemLabel::create(faceItem, handler);
}

}  // namespace

engine::MenuItem* CreateButton(const char* face, const char* text, const char* font, const engine::Color3B& color,
                               const engine::MenuCallback& handler) {
    engine::Label* label = nullptr;
    // Null or empty text makes no label, which leaves a button of the face alone.
    if (text && *text) {
        label = engine::Label::createWithTTF(text, font ? font : "", 30, engine::Size(),
                                             engine::TextHAlignment::Center);
        if (label) label->setColor(color);
    }
    return createMenuButton(face, label, false, handler);
}

engine::MenuItem* CreateIconButton(const char* face, const char* icon, const engine::MenuCallback& handler) {
    return createMenuButton(face, (icon && *icon) ? CreateSpriteA(icon) : nullptr, true, handler);
}

namespace {

// Formats also come from text tables ("txtLevel"), which are outside input: only a format with
// at most one integer conversion (and "%%") is handed to printf; any other prints the plain
// number.
const char* safeIntFormat(const char* format) {
    if (!format) return "%d";
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // A "%" at the very end puts p on the terminator; the test after the precision then
        // returns before the loop could step past it.
        ++p;
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The terminator is tested first because strchr would find it in the list. Length
        // modifiers and "*" are not in the list either, since they would make printf read
        // something other than the one int passed. "Level %03d" is kept, "%d/%d", "%s" and "%ld"
        // become "%d", and a format without a conversion is printed as it stands.
        if (!*p || !std::strchr("diouxXc", *p) || ++conversions > 1) return "%d";
    }
    return format;
}

}  // namespace

void labelsetint(engine::Label* label, const char* format, int value) {
    // A null format leaves the label's text as it was, unlike int2str, which prints the plain
    // number.
    if (!label || !format) return;
    char text[100];
    std::snprintf(text, sizeof text, safeIntFormat(format), value);
    label->setString(text);
}

PlayfieldMargins playfieldMargins() {
    // A visible height of 480 gives m = (480 - 190) / 2 = 145 and q = 72.5; a screen lower than
    // 190 gives negative margins.
    const float m = (engine::Director::getInstance()->getVisibleSize().height - 190) / 2;
    return {m, m / 2};
}

const char* int2str(int value, const char* format) {
    // Two results used in one expression both show the later number: copy the first before asking
    // for the second.
    static char buffer[1024];
    std::snprintf(buffer, sizeof buffer, safeIntFormat(format), value);
    return buffer;
}
