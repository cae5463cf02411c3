// Label: a line or block of text drawn from one texture, rendered when the text or its style
// changes (never per frame).
//
// Two kinds: TrueType labels from a font file found through FileUtils, and system-font labels
// whose face the platform's fonts give for the text's script (see TextRenderer.h; "0" or "" is
// the platform default). The content size is the rendered text's size in font pixels, or the
// dimensions when they are given (then the text sits in that box by its alignments; a width
// wraps the lines, a zero height follows the text). The glyphs are white, tinted by the node's
// colour; an outline keeps its own colour under that tint. Filtering: linear unless
// setAliasTexParameters() asks for pixel-sharp sampling, kept across text changes.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/TextRenderer.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class Label : public Node {
public:
    Label() = default;   // use the create functions
    // Null when the font file cannot be found or opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(),
                                TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    // Null when no system font can be found at all.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);

    using Node::init;
    bool init(const std::string& text, const std::string& font, bool systemFont, float fontSize,
              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // An outline of `width` font pixels around every glyph; a width of 0 or less removes it.
    void enableOutline(const Color4B& color, int width);
    void disableOutline() { enableOutline(outlineColor_, 0); }
    int getOutlineSize() const { return outlineWidth_; }

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlignment_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlignment_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    void setAliasTexParameters();       // pixel-sharp glyphs
    void setAntiAliasTexParameters();   // smooth glyphs
    bool isAntiAliased() const { return linear_; }

    bool isSystemFont() const { return systemFont_; }
    // The font file of a TrueType label, the name asked for of a system-font label.
    const std::string& getFontName() const { return font_; }
    float getFontSize() const { return fontSize_; }
    // The glyph texture; null while the text is empty.
    Texture2D* getTexture() const { return texture_; }

    void draw(const DrawContext& context) override;


private:
    void updateTexture();
    std::string fontPathForText() const;

    std::string text_;
    std::string font_;        // resolved font file (TrueType) or system font name
    bool systemFont_ = false;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    int outlineWidth_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};
    bool linear_ = true;
    Texture2D* texture_ = nullptr;   // retained
};

}  // namespace engine
