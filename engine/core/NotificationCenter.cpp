/*
 * Hands each named post to the observers of that name, in the order they registered. Removing an
 * observer both marks it and erases it from the list, because a post under way walks its own
 * snapshot and can learn of the removal only from the mark. The single instance is made on first
 * use while a context is open and lasts until destroyInstance.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
namespace engine {
namespace {
NotificationCenter* instance = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!instance) {
        if (!EngineContext::isOpen()) return outsideContext("NotificationCenter");
        instance = new NotificationCenter();
    }
    return instance;
}

NotificationCenter* NotificationCenter::getInstanceIfAlive() { return instance; }

void NotificationCenter::destroyInstance() {
    delete instance;
    instance = nullptr;
}

void NotificationCenter::addObserver(Ref* target, std::function<void(Ref*)> callback,
                                     const std::string& name, Ref* sender) {
    if (!callback) return;
    for (const auto& observer : observers_) {
        // The sender is not compared: asking again with another sender or callback changes
        // nothing, and the first registration stays.
        if (observer->target == target && observer->name == name) return;
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->callback = std::move(callback);
    observer->name = name;
    observer->sender = sender;
    observers_.push_back(std::move(observer));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    auto it = std::find_if(observers_.begin(), observers_.end(), [&](const auto& observer) {
        return observer->target == target && observer->name == name;
    });
    if (it == observers_.end()) return;
    (*it)->removed = true;
    observers_.erase(it);
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int removed = 0;
    for (auto it = observers_.begin(); it != observers_.end();) {
        if ((*it)->target == target) {
            (*it)->removed = true;
            it = observers_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // The director posts twice a step: most names have nobody listening.
    auto listening = [&](const auto& observer) { return observer->name == name; };
    if (std::none_of(observers_.begin(), observers_.end(), listening)) return;
    std::vector<std::shared_ptr<Observer>> snapshot = observers_;
    for (const auto& observer : snapshot) {
        if (observer->removed || observer->name != name) continue;
        // An observer without a sender hears every post of its name; one with a sender does not
        // hear a post whose object is null.
        if (observer->sender && observer->sender != object) continue;
        // The snapshot's shared pointer keeps the callback alive even if it removes its own
        // observer while running.
        observer->callback(object);
    }
}

}  // namespace engine
