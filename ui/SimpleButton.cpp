/*
 * Carries touches from the engine's dispatcher to a button's callbacks. The listener registered in
 * onEnter calls the pre* methods, which filter by visibility and distance and then call the
 * virtual handlers that SimpleButton overrides. There pressed_ is set from a claimed touch until
 * its end, its cancel or the node's exit, while highlighted_ follows whether the finger is inside
 * and drives the scale.
 */
#include "ui/SimpleButton.h"

#include "engine/actions/Actions.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"

using engine::Event;
using engine::Touch;
using engine::Vec2;

void TouchNode::onEnter() {
    Node::onEnter();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas hold a bare this, so the listener must not stay registered beyond the node's
    // time in the scene; onExit sees to that.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return preTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { preTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { preTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { preTouchCancelled(t, e); };
    // Kept with a reference of our own: the dispatcher may drop its listeners first.
    listener->retain();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    touchListener = listener;
}

// The engine drops a node's listeners with the node; only our own reference is left to go.
TouchNode::~TouchNode() { engine::safeRelease(touchListener); }

void TouchNode::onExit() {
    if (touchListener) {
        // Removed first, while our reference still keeps the listener alive for the call.
        getEventDispatcher()->removeEventListener(touchListener);
        engine::safeRelease(touchListener);
    }
    Node::onExit();
}

// Refuses by default: a touch not claimed here brings no later phases, so a subclass must override
// this to get any.
bool TouchNode::onTouchBegan(Touch*, Event*) { return false; }
void TouchNode::onTouchMoved(Touch*, Event*) {}
void TouchNode::onTouchEnded(Touch*, Event*) {}
void TouchNode::onTouchCancelled(Touch*, Event*) {}

bool TouchNode::preTouchBegan(Touch* touch, Event* event) {
    if (!isShownWithAncestors()) return false;
    if (!onTouchBegan(touch, event)) return false;
    Vec2 at = touch->getLocation();
    lastTouchX = at.x;
    lastTouchY = at.y;
    return true;
}

void TouchNode::preTouchMoved(Touch* touch, Event* event) {
    Vec2 at = touch->getLocation();
    // Measured from the last move passed on, not the last event, so a slow drag adds up: in steps
    // of 0.4 the first two (0.16 and 0.64 squared) are dropped and the third (1.44) goes through.
    if (at.distanceSquared(Vec2(lastTouchX, lastTouchY)) < 1.0f) return;
    lastTouchX = at.x;
    lastTouchY = at.y;
    onTouchMoved(touch, event);
}

void TouchNode::preTouchEnded(Touch* touch, Event* event) { onTouchEnded(touch, event); }
void TouchNode::preTouchCancelled(Touch* touch, Event* event) { onTouchCancelled(touch, event); }

bool TouchGuard::isPointInside(const Vec2& point) const {
    if (point.x < 0 || point.y < 0) return false;
    const engine::Size& size = getContentSize();
    return point.x <= size.width && point.y <= size.height;
}

bool TouchGuard::onTouchBegan(Touch* touch, Event*) {
    if (!isShownWithAncestors()) return false;
    // Node space undoes the node's scale, so the area that takes touches grows and shrinks with
    // the button.
    return isPointInside(convertToNodeSpace(touch->getLocation()));
}

SimpleButton* SimpleButton::create() { return engine::createWithInit<SimpleButton>(); }

void SimpleButton::setCallback(XControlEvent kind, Callback callback) {
    // The kinds start at 4, so XTouchUpInside (5) lands in slot 1. fire indexes without this check
    // and must be given one of the four kinds.
    if (kind >= XTouchDown && kind <= XTouchCancel) slots_[kind - XTouchDown] = std::move(callback);
}

void SimpleButton::showPressed(bool pressed) {
    // Ends a scaling still under way, so a quick release does not compete with its press. Any
    // other action running on the button stops as well.
    stopAllActions();
    runAction(engine::ScaleTo::create(0.05f, pressed ? 1.1f : 1.0f));
}

void SimpleButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    showPressed(highlighted);
}

void SimpleButton::fire(XControlEvent kind) {
    // An empty slot is skipped, since calling an empty std::function throws.
    if (const Callback& callback = slots_[kind - XTouchDown]) callback(this, kind);
}

bool SimpleButton::onTouchBegan(Touch* touch, Event* event) {
    // One press at a time: a second finger on a held button is not a second press.
    if (pressed_ || !enabled_ || !TouchGuard::onTouchBegan(touch, event)) return false;
    pressed_ = true;
    setHighlighted(true);
    fire(XTouchDown);
    return true;
}

void SimpleButton::onTouchMoved(Touch* touch, Event*) {
    bool inside = isPointInside(convertToNodeSpace(touch->getLocation()));
    // Acting only on a change keeps the scaling from restarting with every move. Sliding out does
    // not end the press: sliding back in highlights again, and only the release decides the event.
    if (inside != highlighted_) setHighlighted(inside);
}

void SimpleButton::onTouchEnded(Touch* touch, Event*) {
    // A handler may replace the scene or remove this button: keep it alive until we are done.
    retain();
    // Cleared even if the button was disabled during the press, or it would refuse every later
    // touch; being disabled holds back only the callbacks.
    pressed_ = false;
    setHighlighted(false);
    if (enabled_) {
        if (isPointInside(convertToNodeSpace(touch->getLocation()))) {
            if (releaseInside_) releaseInside_();
            fire(XTouchUpInside);
        } else {
            fire(XTouchUpOutside);
        }
    }
    release();
}

void SimpleButton::onTouchCancelled(Touch*, Event*) {
    retain();
    pressed_ = false;
    setHighlighted(false);
    // Sent even to a disabled button, unlike the release events; the release-inside action does
    // not run.
    fire(XTouchCancel);
    release();
}

void SimpleButton::onExit() {
    pressed_ = false;   // its touch goes with the listener: the next entry starts unpressed
    TouchGuard::onExit();
}
