// Sprite: a node that shows one picture, a sprite frame or a whole image file.
//
// The content size is the frame's original (untrimmed) size; a trimmed frame draws only its
// trimmed part at its place inside it. Flipping mirrors the picture inside the content
// rectangle. The node's displayed colour and opacity tint the picture (white texels take the
// colour exactly).
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite() = default;   // use the create functions
    static Sprite* create();                                   // no picture yet
    static Sprite* create(const std::string& filename);        // null when not an image
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);   // null when not cached

    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    // Shows another frame; the content size becomes its original size. Null is ignored.
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);   // a cached frame; unknown names are ignored
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // The whole of another texture.
    void setTexture(Texture2D* texture);
    // Shows another part of the current texture (texture pixels, y down).
    void setTextureRect(const Rect& rect, bool rotated = false);
    Rect getTextureRect() const { return frame_ ? frame_->getRect() : Rect(); }

    void setFlippedX(bool flipped) { setShown(flippedX_, flipped); }
    void setFlippedY(bool flipped) { setShown(flippedY_, flipped); }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(const DrawContext& context) override;
    // Draws only the part of the picture inside `part` (a rectangle of the content, y up).
    void drawPart(const DrawContext& context, const Rect& part) const;


private:
    SpriteFrame* frame_ = nullptr;   // retained
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
