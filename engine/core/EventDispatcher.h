// EventDispatcher: delivers touches and keys to registered listeners.
//
// Order: fixed-priority listeners below 0 (lowest first), then scene-graph listeners with the
// node in front first (the reverse of drawing order: later siblings and higher z-orders first,
// a child before its parent when it draws above it), then fixed priorities above 0. Several
// listeners of one node: in the order they were added.
//
// Scene-graph listeners receive nothing unless their node is running and belongs to the running
// scene; node visibility is not checked (a listener that cares walks its ancestors).
//
// Safety: every dispatch works on a snapshot. Listeners added during a dispatch first hear the
// next event; listeners removed (or whose node is removed or destroyed) during a dispatch hear
// nothing more, not even later phases of the same event. A node's listeners are removed when it
// is destroyed.
//
// Input switch: while disabled (during scene transitions), and while a scene change is pending,
// touch and key events are dropped. At most limits::kTouchesDown
// touches are down at once; a touch beyond them is ignored for its whole life.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"

namespace engine {

class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The dispatcher retains the listener until it is removed. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);  // != 0
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    size_t getListenerCount() const { return listeners_.size(); }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // A touch phase at a design point. A new Began for an id still down first ends the old
    // touch of that id for its claimers (cancel).
    void dispatchTouch(EventTouch::EventCode code, int touchId, const Vec2& location);
    void dispatchKeyboardEvent(EventKeyboard::KeyCode key, bool pressed);

    // The touches currently down.
    size_t getActiveTouchCount() const { return touches_.size(); }

private:
    void addListener(EventListener* listener);
    void unregister(EventListener* listener);
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    bool canReceive(const EventListener* listener) const;
    void dispatchTouchPhase(EventTouch::EventCode code, Touch* touch);
    bool takesInput() const;

    std::vector<EventListener*> listeners_;  // retained, in order of registration
    // The same listeners kept in the order they are asked in, updated as they come and go:
    // fixed priorities lowest first, and each node's own in order of registration.
    std::vector<EventListener*> fixed_;
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
    std::unordered_map<int, Touch*> touches_;  // retained
    unsigned long long nextOrder_ = 1;
    bool enabled_ = true;
};

}  // namespace engine
