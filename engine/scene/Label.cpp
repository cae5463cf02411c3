/*
 * Turns a string and its style into one texture and draws it as a single quad inside the content
 * box. The create functions lead to init, which settles the font and checks that it opens before
 * the first rendering. Later changes of text, outline, box or alignment go through updateTexture,
 * which replaces the texture and recomputes the content size. draw only places the finished
 * picture, so it relies on both being up to date.
 */
#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/services/FileUtils.h"

namespace engine {

namespace {
Label* make(const std::string& text, const std::string& font, bool systemFont, float fontSize,
            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return createWithInit<Label>(text, font, systemFont, fontSize, dimensions, h, v);
}
}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return make(text, fontFile, false, fontSize, dimensions, h, v);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions, TextHAlignment h,
                                   TextVAlignment v) {
    return make(text, fontName, true, fontSize, dimensions, h, v);
}

bool Label::init(const std::string& text, const std::string& font, bool systemFont, float fontSize,
                 const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    // Written as a negation so that a NaN size is refused too.
    if (!Node::init() || !(fontSize > 0)) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    systemFont_ = systemFont;
    font_ = systemFont ? font : (font.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(font));
    fontSize_ = fontSize;
    text_ = text;
    dimensions_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    hAlignment_ = h;
    vAlignment_ = v;
    // Needs systemFont_, font_ and text_ set first, since the face of a system font is chosen from
    // the text.
    if (!text::canOpen(fontPathForText(), fontSize_)) return false;
    updateTexture();
    return true;
}

Label::~Label() { safeRelease(texture_); }

// Asked again at each rendering, because new text may need another system face.
std::string Label::fontPathForText() const {
    return systemFont_ ? text::systemFontPath(font_, text_) : font_;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateTexture();
}

void Label::enableOutline(const Color4B& color, int width) {
    outlineColor_ = color;
    outlineWidth_ = std::max(0, width);
    updateTexture();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateTexture();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlignment_ && v == vAlignment_) return;
    hAlignment_ = h;
    vAlignment_ = v;
    updateTexture();
}

void Label::setAliasTexParameters() {
    setShown(linear_, false);
    if (texture_) texture_->setAliasTexParameters();
}

void Label::setAntiAliasTexParameters() {
    setShown(linear_, true);
    if (texture_) texture_->setAntiAliasTexParameters();
}

void Label::updateTexture() {
    pictureChanged();
    safeRelease(texture_);
    TextStyle style;
    style.fontSize = fontSize_;
    // The outline takes room on both sides: a width of 200 with an outline of 3 wraps at 194. The
    // minimum of 1 keeps wrapping on, as a wrap width of 0 would mean no wrapping.
    if (dimensions_.width > 0) style.wrapWidth = std::max(1, int(dimensions_.width) - 2 * outlineWidth_);
    style.align = hAlignment_;
    style.outlineWidth = outlineWidth_;
    style.outlineColor = outlineColor_;
    TextImage image;
    if (text::render(fontPathForText(), text_, style, image)) {
        texture_ = Texture2D::createWithPixels(image.width, image.height, std::move(image.rgba));
        if (texture_) {
            texture_->retain();
            // The filter belongs to the texture, so a replacement has to be given the label's
            // choice again.
            if (!linear_) texture_->setAliasTexParameters();
        }
    }
    float w = texture_ ? float(texture_->getPixelsWide()) : 0;
    float h = texture_ ? float(texture_->getPixelsHigh()) : 0;
    // Each axis is decided by itself: dimensions of 200x0 around a 180x60 picture give a content
    // size of 200x60.
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : w,
                        dimensions_.height > 0 ? dimensions_.height : h));
}

void Label::draw(const DrawContext& context) {
    if (!texture_ || !context.renderer || context.color.a == 0) return;
    TextureId id = texture_->backendTexture(*context.renderer);
    if (!id) return;
    const Size& box = getContentSize();
    float w = float(texture_->getPixelsWide()), h = float(texture_->getPixelsHigh());
    // Offsets are within the content box, y up, so Top is the largest y. A 120x40 picture centred
    // in a 200x100 box lands at (40, 30), and at y 60 with Top. A picture larger than the box gets
    // a negative offset when centred and sticks out equally on both sides.
    float x = hAlignment_ == TextHAlignment::Center  ? (box.width - w) / 2
              : hAlignment_ == TextHAlignment::Right ? box.width - w
                                                     : 0;
    float y = vAlignment_ == TextVAlignment::Top      ? box.height - h
              : vAlignment_ == TextVAlignment::Center ? (box.height - h) / 2
                                                      : 0;
    context.drawQuad(id, Rect(x, y, w, h));
}

}  // namespace engine
