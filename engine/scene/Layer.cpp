/*
 * Lets a node hear touches and keys by registering listeners whose handlers forward to its virtual
 * methods, and adds a layer that paints itself in one colour. A non-null listener pointer is what
 * counts as enabled: turning input on creates, retains, wires and registers a listener, and
 * turning it off clears the pointer, then removes and releases it. LayerColor stores its fill in
 * the node's ordinary colour and opacity, which reach draw through the context.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

namespace engine {

// --- Layer ---

Layer::Layer() {
    // With the anchor ignored, the bottom left corner sits on the position, while the centred
    // anchor remains the pivot for rotation.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

Layer::~Layer() {
    // The listeners' handlers point at this layer.
    setTouchEnabled(false);
    setKeyboardEnabled(false);
}

// The layer keeps its own reference on each listener: the dispatcher may drop its one first
// (Director::reset removes every listener).
void Layer::dropListener(EventListener*& listener) {
    if (!listener) return;
    // A layer may be destroyed after the director; then there is no dispatcher to call and just
    // the layer's own reference is given back.
    if (Director* director = Director::getInstanceIfAlive()) {
        director->getEventDispatcher()->removeEventListener(listener);
    }
    safeRelease(listener);
}

Layer* Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
    setContentSize(Director::getInstance()->designSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    // Enabling twice would overwrite the pointer and lose the reference held on the first
    // listener.
    if (enabled == isTouchEnabled()) return;
    if (!enabled) {
        // dropListener takes a reference to a base-class pointer, which the derived-typed member
        // cannot bind to, hence the local copy. Clearing the member first makes isTouchEnabled
        // false before the dispatcher is called.
        EventListener* listener = touchListener_;
        touchListener_ = nullptr;
        dropListener(listener);
        return;
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    if (!touchListener_) return;
    touchListener_->retain();
    // Applies a choice made while touches were off; setSwallowsTouches updates a live listener
    // itself, so the two may be called in either order.
    touchListener_->setSwallowTouches(swallowsTouches_);
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::setSwallowsTouches(bool swallow) {
    swallowsTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == isKeyboardEnabled()) return;
    if (!enabled) {
        EventListener* listener = keyboardListener_;
        keyboardListener_ = nullptr;
        dropListener(listener);
        return;
    }
    keyboardListener_ = EventListenerKeyboard::create();
    if (!keyboardListener_) return;
    keyboardListener_->retain();
    keyboardListener_->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
    keyboardListener_->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// --- LayerColor ---

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size size = Director::getInstance()->designSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size size = Director::getInstance()->designSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Has to come first: the base init sets the design size, which the given width and height then
    // replace.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(const DrawContext& context) {
    const Size& size = getContentSize();
    // The rectangle carries no colour; each vertex takes the context's colour, built from this
    // node's displayed colour and opacity.
    context.drawQuad(0, Rect(0, 0, size.width, size.height));
}

}  // namespace engine
