// Layout builders: every scene builds its labels, framed buttons, boxes and sprites with these,
// so all screens share one look. Text is rendered at a large font size and scaled down; sheet
// textures and glyphs are pixel-sharp.
//
// Every node returned is autoreleased: add it to a parent (or retain it) in the same frame.
// A builder whose frame or font is missing returns null (or builds without the missing part);
// it never crashes.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/MenuItem.h"

namespace engine {
class Label;
class Node;
class Scale9Sprite;
class Sprite;
class SpriteFrame;
class Texture2D;
}
class SimpleButton;

// The current label font: a font file found through the search paths, or "0" for the
// platform's system font. Set by the title for the current language.
extern std::string fontname1;
void SetFont(const char* font);

// A label of `text` in the current font: TrueType with pixel-sharp glyphs, or the system font
// when fontname1 is "0". Null when no font can be had.
engine::Label* LO_createLabel(const std::string& text, int fontSize, float scale, const engine::Color3B& color,
                              int opacity);
engine::Label* LO_createLabelBold(const std::string& text, int fontSize, float scale, const engine::Color3B& color,
                                  int opacity);

// A framed text button of w x h: the "btn9_b.png" nine-slice with the text centred, the text
// narrowed to fit w - 10 when it is wider. The three unnamed floats are accepted and unused.
SimpleButton* LO_createBtn(float w, float h, float, float, float, const char* text, float fontSize, float scaleX,
                           float scaleY, float red, float green, float blue);
// The same frame and text without a button: the nine-slice itself.
engine::Scale9Sprite* LO_createLabel(float w, float h, float, float, float, const char* text, float fontSize,
                                     float scaleX, float scaleY, float red, float green, float blue);

// A box of one colour from the white "pixel.png": its scales are its width and height.
engine::Sprite* createSharpBox(float scaleX, float scaleY, float x, float y, float anchorX, float anchorY,
                               int red, int green, int blue, int opacity);
// A sprite from the cached frame `name`, else from the image file `name`; null if neither.
engine::Sprite* CreateSpriteA(const char* name);
engine::SpriteFrame* getSpriteFrame(const char* name);
// Loads a sheet description and its texture into the sprite-frame cache.
void cacheSpriteFrame(const char* sheetPath);
engine::Texture2D* cacheTexture(const std::string& imagePath);
void TextureCacheClear();

// Builders for the engine's menus (no scene of the game uses them). The handler is the callable
// a menu item runs when chosen.
// A sprite of `name` (CreateSpriteA) centred on `node`, added with `tag`; null if none.
engine::Sprite* AddIcon(engine::Node* node, const char* name, int tag);
// A nine-slice of the picture `name` with the default insets, width x height, anchor (0.5, 0.5).
engine::Scale9Sprite* Create9Box(const char* name, int width, int height);
// A menu item of the face picture `face` (a cached frame or an image file) and/or a TrueType
// `text` in `font` at size 30 tinted `color`: over a face the text is centred (tag 100) and
// narrowed to the face's width; without a face the text is the item.
engine::MenuItem* CreateButton(const char* face, const char* text, const char* font, const engine::Color3B& color,
                               const engine::MenuCallback& handler);
// The same with the icon picture `icon` in place of the text.
engine::MenuItem* CreateIconButton(const char* face, const char* icon, const engine::MenuCallback& handler);

// Formats `value` with `format` and makes it the label's text (at most 99 characters). A format
// with anything but one integer conversion (texts can come from files) prints the plain number.
void labelsetint(engine::Label* label, const char* format, int value);
// `value` formatted with `format` ("%d" when null) in one shared buffer, valid until the next
// call.
const char* int2str(int value, const char* format);

// Every scene centres a 190-high playfield on the visible screen: m is the margin above and
// below it, q half of that.
struct PlayfieldMargins {
    float m, q;
};
PlayfieldMargins playfieldMargins();
