// View: the rendering surface as the engine sees it: the frame (window or surface) size in
// pixels, the design resolution the game lays out in, and the mapping between the two.
//
// With ResolutionPolicy::ShowAll the design rectangle is scaled uniformly by
// min(frameW / designW, frameH / designH) and centred; the strips left over at two sides stay
// empty. The visible size is then the design size and the visible origin (0, 0).
// Design points are y up; frame pixels y down, origin at the top left of the frame.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

enum class ResolutionPolicy { ShowAll };

class View : public Ref {
public:
    static constexpr float kDefaultFrameWidth = 720, kDefaultFrameHeight = 1280;

    // A view of the default frame size; the launcher sets the real one.
    static View* create(const std::string& viewName);
    static View* createWithFrameSize(const std::string& viewName, const Size& frameSize);
    bool init(const std::string& viewName, const Size& frameSize);

    const std::string& getViewName() const { return viewName_; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    // Until set, the design size is the frame size (scale 1).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const { return getDesignResolutionSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }

    // Frame pixels per design unit, and the frame-pixel rectangle the design area fills
    // (origin = top left, y down).
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }
    Rect getViewportRect() const;

    // Design units (y up) -> frame pixels (y down), and back.
    AffineTransform getDesignToFrameTransform() const;
    Vec2 frameToDesign(const Vec2& framePixel) const;
    Vec2 designToFrame(const Vec2& designPoint) const;

private:
    void updateScale();

    std::string viewName_;
    Size frameSize_;
    Size designSize_;
    bool hasDesignSize_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scale_ = 1;
};

}  // namespace engine
