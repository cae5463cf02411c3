/*
 * Draws the share of a sprite that a percentage selects, by handing a sub-rectangle to the
 * sprite's own drawPart. The setters clamp their input and store it through setShown, so a changed
 * value asks for a new frame; visibleRect combines them at draw time. The sprite is retained but
 * not a child, so its own position, scale and rotation play no part in the drawing.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float clamp01(float v) { return std::isnan(v) ? 0 : std::min(1.0f, std::max(0.0f, v)); }
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* timer = new (std::nothrow) ProgressTimer();
    if (timer && timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() { safeRelease(sprite_); }

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite) return;
    if (sprite != sprite_) pictureChanged();
    // Retain comes before release: given the sprite already held, the reverse order could free it
    // while it is still needed.
    sprite->retain();
    safeRelease(sprite_);
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    setShown(midpoint_, Vec2(clamp01(midpoint.x), clamp01(midpoint.y)));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    setShown(barChangeRate_, Vec2(clamp01(rate.x), clamp01(rate.y)));
}

void ProgressTimer::setPercentage(float percentage) {
    setShown(percentage_, std::isnan(percentage) ? 0.0f : std::min(100.0f, std::max(0.0f, percentage)));
}

Rect ProgressTimer::visibleRect() const {
    float p = percentage_ / 100.0f;
    // The shown fraction along each axis, placed so that it grows away from the midpoint.
    float fx = 1 - barChangeRate_.x * (1 - p);
    // With rate (1, 0), midpoint x 0.5 and 25 percent, fx is 0.25 and fy is 1; x0 becomes 0.375,
    // so the middle quarter shows at full height.
    float fy = 1 - barChangeRate_.y * (1 - p);
    float x0 = midpoint_.x * (1 - fx), y0 = midpoint_.y * (1 - fy);
    const Size& size = getContentSize();
    return Rect(x0 * size.width, y0 * size.height, fx * size.width, fy * size.height);
}

void ProgressTimer::draw(const DrawContext& context) {
    Rect shown = visibleRect();
    if (!sprite_ || shown.size.width <= 0 || shown.size.height <= 0) return;
    DrawContext tinted = context;
    const Color3B& c = sprite_->getColor();
    tinted.color = Color4B(uint8_t(context.color.r * c.r / 255), uint8_t(context.color.g * c.g / 255),
                           uint8_t(context.color.b * c.b / 255),
                           uint8_t(context.color.a * sprite_->getOpacity() / 255));
    // The sprite's content may differ from ours if it changed frame since: map onto ours.
    const Size& mine = getContentSize();
    const Size& its = sprite_->getContentSize();
    if (mine.width <= 0 || mine.height <= 0 || its.width <= 0 || its.height <= 0) return;
    float kx = its.width / mine.width, ky = its.height / mine.height;
    // drawPart measures in the sprite's units, so the part grows by kx and the transform shrinks
    // by it: for a 200 wide sprite in a 100 wide node kx is 2, and x 50 is passed as 100 and lands
    // on 50 again.
    tinted.transform = context.transform.concat(AffineTransform{1 / kx, 0, 0, 1 / ky, 0, 0});
    sprite_->drawPart(tinted, Rect(shown.origin.x * kx, shown.origin.y * ky, shown.size.width * kx,
                                   shown.size.height * ky));
}

}  // namespace engine
