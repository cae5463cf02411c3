/*
 * Creates the two kinds of listener through createWithInit and searches a touch listener's claimed
 * ids, so claims is false while the list is empty.
 */
#include "engine/core/EventListener.h"

#include <algorithm>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createWithInit<EventListenerTouchOneByOne>();
}

bool EventListenerTouchOneByOne::claims(int touchId) const {
    return std::find(claimedTouches_.begin(), claimedTouches_.end(), touchId) != claimedTouches_.end();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createWithInit<EventListenerKeyboard>();
}

}  // namespace engine
