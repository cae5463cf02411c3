// ProgressTimer: shows a part of a sprite that grows with a percentage (bar type).
//
// The midpoint says where the bar starts ((0, y): from the left, (1, y): from the right,
// (0.5, y): from the middle outwards; likewise in y) and the bar change rate which directions
// follow the percentage ((1, 0): only the width grows, the full height always shows). The
// sprite is drawn in this node's place; its own colour and opacity tint it, times this node's.
#pragma once

#include "engine/scene/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    ProgressTimer() = default;   // use the create functions
    enum class Type { Bar };

    static ProgressTimer* create(Sprite* sprite);   // null without a sprite
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type type) { setShown(type_, type); }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& midpoint);         // each coordinate clamped to 0..1
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);        // each coordinate clamped to 0..1
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // 0..100; anything outside (and NaN) is clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }

    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);                 // null is ignored

    // The part of the content rectangle shown at the current percentage.
    Rect visibleRect() const;
    void draw(const DrawContext& context) override;


private:
    Sprite* sprite_ = nullptr;   // retained; not a child
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    float percentage_ = 0;
};

}  // namespace engine
