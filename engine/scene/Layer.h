// Layer: a full-screen node that can take touches and keys through virtual handlers.
// LayerColor: a layer filled with one colour.
//
// setTouchEnabled registers a one-by-one touch listener with this layer's scene-graph priority
// (not swallowing unless setSwallowsTouches); setKeyboardEnabled a keyboard listener. Both hear
// events only while the layer is in the running scene, and go away with the layer.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Node.h"

namespace engine {

class EventListener;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;

class Layer : public Node {
public:
    static Layer* create();
    Layer();
    bool init() override;
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyboardListener_ != nullptr; }

    // The base layer claims no touch and ignores keys.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onKeyPressed(EventKeyboard::KeyCode key, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode key, Event* event);

private:
    static void dropListener(EventListener*& listener);

    EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained
    EventListenerKeyboard* keyboardListener_ = nullptr;    // retained
    bool swallowsTouches_ = false;
};

class LayerColor : public Layer {
public:
    LayerColor() = default;
    static LayerColor* create();                       // transparent black, design size
    static LayerColor* create(const Color4B& color);   // design size
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);

    void draw(const DrawContext& context) override;
};

}  // namespace engine
