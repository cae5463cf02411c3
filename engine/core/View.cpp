/*
 * Keeps the frame size, the design size and the single scale that links them. Both setters end in
 * updateScale, so the stored scale matches the sizes whenever the viewport or the transforms are
 * asked for. Point conversion in both directions goes through one matrix, built anew from the
 * viewport on each call.
 */
#include "engine/core/View.h"

#include <algorithm>

namespace engine {
View* View::create(const std::string& viewName) {
    return createWithFrameSize(viewName, Size(kDefaultFrameWidth, kDefaultFrameHeight));
}

View* View::createWithFrameSize(const std::string& viewName, const Size& frameSize) {
    return createWithInit<View>(viewName, frameSize);
}

bool View::init(const std::string& viewName, const Size& frameSize) {
    viewName_ = viewName;
    setFrameSize(frameSize.width, frameSize.height);
    return true;
}

void View::setFrameSize(float width, float height) {
    frameSize_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A zero or negative side changes nothing: the earlier design size and scale stay in force.
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    hasDesignSize_ = true;
    policy_ = policy;
    updateScale();
}

Size View::getDesignResolutionSize() const { return hasDesignSize_ ? designSize_ : frameSize_; }

void View::updateScale() {
    Size design = getDesignResolutionSize();
    // Reached when no design size is set and the frame has an empty side; dividing by it is
    // avoided.
    if (design.width <= 0 || design.height <= 0) {
        scale_ = 1;
        return;
    }
    // A 720x1280 frame with a 640x960 design gives min(1.125, 1.333) = 1.125; the viewport is then
    // 720x1080 with strips of 100 pixels above and below.
    scale_ = std::min(frameSize_.width / design.width, frameSize_.height / design.height);
}

Rect View::getViewportRect() const {
    Size design = getDesignResolutionSize();
    float width = design.width * scale_, height = design.height * scale_;
    return Rect((frameSize_.width - width) * 0.5f, (frameSize_.height - height) * 0.5f, width, height);
}

// x_frame = left + s x, y_frame = top + s (designH - y).
AffineTransform View::getDesignToFrameTransform() const {
    Rect viewport = getViewportRect();
    AffineTransform t;
    t.a = scale_;
    t.d = -scale_;
    t.tx = viewport.getMinX();
    // Design y 0 lies on the viewport's bottom edge, the larger frame y, hence getMaxY with the
    // negative d.
    t.ty = viewport.getMaxY();
    return t;
}

Vec2 View::frameToDesign(const Vec2& framePixel) const {
    return getDesignToFrameTransform().inverse().apply(framePixel);
}

Vec2 View::designToFrame(const Vec2& designPoint) const {
    return getDesignToFrameTransform().apply(designPoint);
}

}  // namespace engine
