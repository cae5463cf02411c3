/*
 * Turns touches and keys into calls on registered listeners. Registration puts a listener in
 * listeners_, which holds the reference, and also in fixed_ or byNode_, which are kept in asking
 * order so that a dispatch sorts nothing. A dispatch first asks takesInput, takes a snapshot from
 * orderedListeners, retains it, and asks canReceive again before each handler. dispatchTouch keeps
 * one Touch per id from Began until Ended or Cancelled, and the ids a listener has claimed decide
 * whether it hears the later phases.
 */
#include "engine/core/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    for (auto& entry : touches_) entry.second->release();
}

// The caller sets node_ and fixedPriority_ first: node_ picks the index the listener goes into,
// and unregister later reads it to find the same one. The retain here is given back at the end of
// unregister.
void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
    if (listener->node_) {
        byNode_[listener->node_].push_back(listener);
    } else {
        // After every listener of the same priority: those keep their order of registration.
        auto at = std::upper_bound(fixed_.begin(), fixed_.end(), listener->fixedPriority_,
                                   [](int priority, const EventListener* l) { return priority < l->fixedPriority_; });
        // With priorities -1, 2, 2, 5 in the list, a new 2 lands just before the 5.
        fixed_.insert(at, listener);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) {
        log("EventDispatcher: listener not added (null, no node, or already registered)");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // Priority 0 is the value scene-graph listeners carry, and orderedListeners relies on fixed_
    // holding no 0 when it splits the list into the part before the scene and the part after it.
    if (!listener || fixedPriority == 0 || listener->registered_) {
        log("EventDispatcher: listener not added (null, priority 0, or already registered)");
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    addListener(listener);
}

void EventDispatcher::unregister(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    if (listener->node_) {
        auto block = byNode_.find(listener->node_);
        std::vector<EventListener*>& own = block->second;
        own.erase(std::find(own.begin(), own.end(), listener));
        // No empty block stays behind, so an empty byNode_ means there is no scene-graph listener
        // at all and orderedListeners can skip walking the scene.
        if (own.empty()) byNode_.erase(block);
    } else {
        fixed_.erase(std::find(fixed_.begin(), fixed_.end(), listener));
    }
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (listener->type_ == EventListener::Type::TouchOneByOne) {
        // Without this, a listener registered again while its old touch is still down would go on
        // hearing that touch.
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches_.clear();
    }
    // This may be the last reference, so nothing may touch the listener afterwards.
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener && listener->registered_) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto block = byNode_.find(node);
    if (block != byNode_.end()) {
        // A copy, because unregister erases from the node's own list and drops the whole block
        // with its last listener.
        const std::vector<EventListener*> doomed = block->second;
        for (EventListener* listener : doomed) unregister(listener);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) unregister(listeners_.back());
}

bool EventDispatcher::canReceive(const EventListener* listener) const {
    // The registered_ test must come first: unregister sets node_ to null, so a removed
    // scene-graph listener would otherwise pass as a fixed-priority one on the next line.
    if (!listener->registered_ || !listener->enabled_) return false;
    if (!listener->node_) return true;
    Scene* running = Director::getInstance()->getRunningScene();
    return running && listener->node_->isRunning() && listener->node_->getScene() == running;
}

// For fixed priorities -5 and 3 and a parent whose child draws above it, the result is -5, child,
// parent, 3. Listeners that cannot receive now are left out already.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
    std::vector<EventListener*> result;
    auto take = [&](EventListener* listener) {
        if (listener->type_ == type && canReceive(listener)) result.push_back(listener);
    };
    auto firstPositive = std::find_if(fixed_.begin(), fixed_.end(),
                                      [](const EventListener* l) { return l->fixedPriority_ > 0; });
    std::for_each(fixed_.begin(), firstPositive, take);
    const Scene* running = Director::getInstance()->getRunningScene();
    if (!byNode_.empty() && running) {
        // Front-most node first: the drawing order backwards.
        std::vector<const std::vector<EventListener*>*> nodes;
        // The collected pointers lead into byNode_, so the map must not change before they are
        // read below.
        forEachInDrawOrder(*running, [&](const Node& node) {
            auto block = byNode_.find(&node);
            if (block != byNode_.end()) nodes.push_back(&block->second);
        });
        // Just the nodes are taken backwards; each node's own listeners still go first to last, in
        // order of registration.
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) std::for_each((*node)->begin(), (*node)->end(), take);
    }
    std::for_each(firstPositive, fixed_.end(), take);
    return result;
}

void EventDispatcher::dispatchTouchPhase(EventTouch::EventCode code, Touch* touch) {
    std::vector<EventListener*> listeners = orderedListeners(EventListener::Type::TouchOneByOne);
    // A handler may unregister any listener or end the touch, which could drop the last reference
    // while the loop still needs it. Each retain is matched by a release after the loop.
    for (EventListener* listener : listeners) listener->retain();
    touch->retain();
    EventTouch event(code, {touch});
    int id = touch->getID();
    for (EventListener* base : listeners) {
        // Re-checked each time: an earlier handler may have removed it or its node.
        if (!canReceive(base)) continue;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
        event.setCurrentTarget(listener->node_);
        bool handled = false;
        if (code == EventTouch::EventCode::Began) {
            handled = listener->onTouchBegan && listener->onTouchBegan(touch, &event);
            // A handler that unregistered its own listener has already had its claims cleared;
            // adding the id now would leave a stale claim on it.
            if (handled && listener->registered_) listener->claimedTouches_.push_back(id);
        } else if (listener->claims(id)) {
            // A claimer counts as having handled the phase even when it has no handler for it, so
            // a swallowing claimer still ends the loop below.
            handled = true;
            const auto& handler = code == EventTouch::EventCode::Moved   ? listener->onTouchMoved
                                  : code == EventTouch::EventCode::Ended ? listener->onTouchEnded
                                                                         : listener->onTouchCancelled;
            if (handler) handler(touch, &event);
        }
        // If A claims without swallowing and B after it claims and swallows, C behind them never
        // hears Began. C therefore has no claim, and later phases go to A and B alone.
        if ((handled && listener->swallow_) || event.isStopped()) break;
    }
    touch->release();
    for (EventListener* listener : listeners) listener->release();
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int touchId, const Vec2& location) {
    // Ends the record of a touch: the id is struck from the claims of each touch listener, so a
    // later touch with the same id starts unclaimed. This also runs when input is off and the last
    // phase was not delivered.
    auto forget = [this](int id) {
        auto it = touches_.find(id);
        if (it == touches_.end()) return;
        Touch* touch = it->second;
        touches_.erase(it);
        for (EventListener* listener : listeners_) {
            if (listener->type_ != EventListener::Type::TouchOneByOne) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches_;
            claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
        }
        touch->release();
    };

    if (code == EventTouch::EventCode::Began) {
        auto old = touches_.find(touchId);
        if (old != touches_.end()) {
            // The old touch of this id never ended: its claimers see it cancelled.
            if (takesInput()) dispatchTouchPhase(EventTouch::EventCode::Cancelled, old->second);
            forget(touchId);
        }
        // Tested after an old touch of this id is gone, so replacing one works even at the limit.
        // A refused touch gets no entry in touches_, which is why its later phases return early.
        if (touches_.size() >= limits::kTouchesDown) return;
        Touch* touch = Touch::create(touchId, location);
        if (!touch) return;
        // This reference belongs to touches_ and is given back by forget or the destructor.
        touch->retain();
        touches_[touchId] = touch;
        // The touch is recorded even if input is off. Its Began then reaches nobody, so nobody
        // claims it and its later phases stay silent even once input is on again.
        if (takesInput()) dispatchTouchPhase(code, touch);
        return;
    }
    auto it = touches_.find(touchId);
    if (it == touches_.end()) return;  // no touch of that id is down
    Touch* touch = it->second;
    // The position is kept up to date even while input is off.
    touch->moveTo(location);
    if (takesInput()) dispatchTouchPhase(code, touch);
    if (code == EventTouch::EventCode::Ended || code == EventTouch::EventCode::Cancelled) {
        // Only after the dispatch, which needs the claims to find who hears this last phase.
        forget(touchId);
    }
}

// A scene that is being left acts on nothing more: a second tap in the same frame as the one
// that changed the scene would start a second change.
bool EventDispatcher::takesInput() const {
    return enabled_ && !Director::getInstance()->isSceneChangePending();
}

// Keys have no claims: press and release are each sent to a fresh snapshot, so a listener may hear
// a release without its press. Only stopPropagation keeps a key from the listeners behind.
void EventDispatcher::dispatchKeyboardEvent(EventKeyboard::KeyCode key, bool pressed) {
    if (!takesInput()) return;
    std::vector<EventListener*> listeners = orderedListeners(EventListener::Type::Keyboard);
    for (EventListener* listener : listeners) listener->retain();
    EventKeyboard event(key, pressed);
    for (EventListener* base : listeners) {
        if (!canReceive(base)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        event.setCurrentTarget(listener->getSceneGraphNode());
        const auto& handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler) handler(key, &event);
        if (event.isStopped()) break;
    }
    for (EventListener* listener : listeners) listener->release();
}

}  // namespace engine
