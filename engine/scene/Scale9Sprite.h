// Scale9Sprite: a sprite frame cut into nine parts by its cap insets, drawn at any size.
//
// The cap insets are the stretchable centre: a rectangle of the frame's original picture in
// picture pixels from its top-left corner (x right, y down). The four corners keep their size,
// the edges stretch along their side and the centre both ways. When the node is smaller than
// its corners together, the corners shrink in proportion. A zero rectangle means a third of the
// picture on each side.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    Scale9Sprite() = default;   // use the create functions
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect());

    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~Scale9Sprite() override;

    void setSpriteFrame(SpriteFrame* frame);   // keeps the insets; null is ignored
    SpriteFrame* getSpriteFrame() const { return frame_; }
    void setCapInsets(const Rect& capInsets);
    // The insets in use (the default third on each side when none were given).
    Rect getCapInsets() const;
    Size getOriginalSize() const { return frame_ ? frame_->getOriginalSize() : Size(); }
    // The drawn size: the same as the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    void draw(const DrawContext& context) override;


private:
    SpriteFrame* frame_ = nullptr;   // retained
    Rect capInsets_;
};

}  // namespace engine
