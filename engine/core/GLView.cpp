/*
 * Maps between design units and frame pixels with one uniform scale. Both size setters end in
 * updateScale, so scale_ follows the current sizes; the viewport and the transform are computed
 * from it on each call. The context attributes are shared by the whole process, not held per view.
 */
#include "engine/core/GLView.h"

#include <algorithm>

namespace engine {
namespace {
GLContextAttrs contextAttrs;
}

GLView* GLView::create(const std::string& viewName) {
    return createWithFrameSize(viewName, Size(kDefaultFrameWidth, kDefaultFrameHeight));
}

GLView* GLView::createWithFrameSize(const std::string& viewName, const Size& frameSize) {
    return createWithInit<GLView>(viewName, frameSize);
}

bool GLView::init(const std::string& viewName, const Size& frameSize) {
    viewName_ = viewName;
    setFrameSize(frameSize.width, frameSize.height);
    return true;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs; }

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A size that is not positive is ignored and the previous one stays, so a stored design size
    // can be divided by.
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    hasDesignSize_ = true;
    policy_ = policy;
    updateScale();
}

Size GLView::getDesignResolutionSize() const { return hasDesignSize_ ? designSize_ : frameSize_; }

void GLView::updateScale() {
    Size design = getDesignResolutionSize();
    // Reached only when no design size is set and the frame has a zero side; the division below
    // would be 0 / 0.
    if (design.width <= 0 || design.height <= 0) {
        scale_ = 1;
        return;
    }
    // Frame 1080 x 2400 and design 720 x 1280 give min(1.5, 1.875) = 1.5; the viewport is then
    // 1080 x 1920 with its top at 240.
    scale_ = std::min(frameSize_.width / design.width, frameSize_.height / design.height);
}

Rect GLView::getViewportRect() const {
    Size design = getDesignResolutionSize();
    float width = design.width * scale_, height = design.height * scale_;
    return Rect((frameSize_.width - width) * 0.5f, (frameSize_.height - height) * 0.5f, width, height);
}

// x_frame = left + s x, y_frame = top + s (designH - y).
AffineTransform GLView::getDesignToFrameTransform() const {
    Rect viewport = getViewportRect();
    AffineTransform t;
    t.a = scale_;
    t.d = -scale_;
    t.tx = viewport.getMinX();
    // Design y 0 lies on the viewport's bottom edge and d is negative, so y grows upwards: with
    // that example y 0 maps to 2160 and y 1280 to 240.
    t.ty = viewport.getMaxY();
    return t;
}

Vec2 GLView::convertFrameToDesign(const Vec2& framePixel) const {
    return getDesignToFrameTransform().inverse().apply(framePixel);
}

Vec2 GLView::convertDesignToFrame(const Vec2& designPoint) const {
    return getDesignToFrameTransform().apply(designPoint);
}

}  // namespace engine
