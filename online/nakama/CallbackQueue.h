// Callbacks waiting for the next tick. The network handlers only queue the caller's callbacks;
// run() calls them after the I/O is polled, so a callback that releases its client (and this
// queue with it) is safe: the remaining ones are dropped and nothing of the dead client is touched.
#pragma once

#include <deque>
#include <functional>
#include <memory>

namespace Nakama {

class CallbackQueue {
public:
    void push(std::function<void()> callback) { pending_.push_back(std::move(callback)); }

    // Runs what was queued before the call; callbacks queued meanwhile wait for the next run.
    // Returns false when the owner of the queue was destroyed by one of them.
    bool run() {
        std::deque<std::function<void()>> batch;
        batch.swap(pending_);
        std::weak_ptr<void> alive = alive_;
        for (auto& callback : batch) {
            callback();
            if (alive.expired()) return false;
        }
        return true;
    }

private:
    std::deque<std::function<void()>> pending_;
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

}  // namespace Nakama
