// NotificationCenter: named notifications from any part of the game to the observers of that name.
//
// An observer is (target, name); its callback gets the posted object. An observer registered
// with a sender only hears posts of that object. Targets are not retained: remove an observer
// before its target goes away. Posting works on a snapshot: an observer removed during a post
// is not called any more, one added during a post first hears the next post. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();
    static NotificationCenter* getInstanceIfAlive();   // never creates one
    static void destroyInstance();

    // A second registration of the same (target, name) is ignored.
    void addObserver(Ref* target, std::function<void(Ref*)> callback, const std::string& name,
                     Ref* sender);
    void removeObserver(Ref* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t getObserverCount() const { return observers_.size(); }

private:
    struct Observer {
        Ref* target;
        std::function<void(Ref*)> callback;
        std::string name;
        Ref* sender;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine
