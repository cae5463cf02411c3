/*
 * Describes a rectangle of a texture as a picture and converts positions in it.
 * trimmedRectInOriginal() places the trimmed picture within the untrimmed one, and
 * textureCoordsAt() takes a point relative to that rectangle's bottom-left corner. The frame holds
 * a reference to its texture from init() until its destruction.
 */
#include "engine/scene/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    return createWithInit<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (!texture || rect.size.width < 0 || rect.size.height < 0) return false;
    texture_ = texture;
    texture_->retain();
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

SpriteFrame::~SpriteFrame() { safeRelease(texture_); }

Rect SpriteFrame::trimmedRectInOriginal() const {
    float w = rect_.size.width, h = rect_.size.height;
    // With an original width of 100, a trimmed width of 60 and offset 5, x is 20 + 5 = 25.
    return Rect((originalSize_.width - w) * 0.5f + offset_.x,
                (originalSize_.height - h) * 0.5f + offset_.y, w, h);
}

void SpriteFrame::textureCoordsAt(float x, float y, float& u, float& v) const {
    // Picture point (x right, y down from the top-left corner) ...
    float px = x, py = rect_.size.height - y;
    float tx, ty;
    // Here height - py is simply y. For a rotated rect at (10, 20) sized 30 x 40, the picture's
    // top-left corner (0, 40) goes to texel (50, 20), the top-right of the stored region.
    if (rotated_) {
        // ... stored turned clockwise: the picture's left column is the region's top row.
        tx = rect_.origin.x + (rect_.size.height - py);
        ty = rect_.origin.y + px;
    } else {
        tx = rect_.origin.x + px;
        ty = rect_.origin.y + py;
    }
    u = tx / float(texture_->getPixelsWide());
    v = ty / float(texture_->getPixelsHigh());
}

}  // namespace engine
