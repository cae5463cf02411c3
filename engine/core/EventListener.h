// Event listeners: a touch listener that takes touches one by one and a keyboard listener.
// Register them with the EventDispatcher, which retains them. Named events between parts of the
// game go through the NotificationCenter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Event.h"

namespace engine {

class EventDispatcher;
class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };

    Type getType() const { return type_; }
    // A disabled listener stays registered but receives nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    // The node of a scene-graph priority listener, null otherwise.
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;  // order of registration
};

// Touches one by one. A touch belongs to the listener whose onTouchBegan returns true (it
// "claims" it); only claimers get its moved, ended and cancelled phases. A swallowing claimer
// keeps the touch from the listeners after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;  // empty: claims nothing
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    bool init() { return true; }
    bool claims(int touchId) const;

    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    friend class EventDispatcher;

    bool swallow_ = false;
    std::vector<int> claimedTouches_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    bool init() { return true; }
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
