/*
 * Runs per-step updates and keyed timers, and holds functions waiting for the main thread. A step
 * walks a snapshot of updates_ in priority order, then one of timers_ in order of scheduling,
 * skipping entries that are removed, fresh or paused. The paused state belongs to the target, not
 * the entry, so it covers its update and its timers alike. The function queue stands apart from
 * this and is the one part guarded by a mutex.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/core/Clock.h"

namespace engine {

struct Scheduler::Entry {
    void* target = nullptr;
    SchedulerFunc callback;
    // Timers only.
    std::string key;
    float interval = 0;
    // Firings after the first: 0 fires once, 2 fires three times.
    unsigned repeat = 0;
    float delay = 0;
    // True until the first firing: the delay takes the place of the first interval and is not
    // added to it.
    bool useDelay = false;
    unsigned timesFired = 0;
    double elapsed = 0;
    // Updates only.
    int priority = 0;
    bool unseen = false;

    // Tells a step under way, whose snapshot still holds the entry, to skip it.
    bool removed = false;
    bool fresh = false;  // scheduled during the current step: waits for the next one
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

void Scheduler::notePaused(const void* target, bool paused) {
    // A paused target that schedules something with paused false therefore stays paused until
    // resumeTarget.
    pausedTargets_.emplace(target, paused);  // keeps an existing state
}

Scheduler::Entry* Scheduler::findTimer(const std::string& key, const void* target) const {
    for (const EntryPtr& timer : timers_) {
        if (timer->target == target && timer->key == key) return timer.get();
    }
    return nullptr;
}

// The entry must be in the list, since the result of the search is erased unchecked.
void Scheduler::removeEntry(std::vector<EntryPtr>& list, Entry* entry) {
    entry->removed = true;
    list.erase(std::find_if(list.begin(), list.end(),
                            [entry](const EntryPtr& e) { return e.get() == entry; }));
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval,
                         unsigned repeat, float delay, bool paused, const std::string& key) {
    if (!callback) return;
    interval = std::max(0.0f, interval);
    if (Entry* existing = findTimer(key, target)) {
        // Only the interval changes; callback, repeats, delay and elapsed time stay. With 0.4
        // already elapsed and no delay pending, a new interval of 0.3 makes the timer due at the
        // next step.
        existing->interval = interval;
        return;
    }
    notePaused(target, paused);
    auto timer = std::make_shared<Entry>();
    timer->target = target;
    timer->callback = callback;
    timer->key = key;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0;
    timer->fresh = updating_;
    timers_.push_back(std::move(timer));
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* timer = findTimer(key, target)) removeEntry(timers_, timer);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& update, bool unseen) {
    if (!update) return;
    // Unlike a timer, an update scheduled again is replaced, so its new priority can move it to
    // another place in the list.
    unscheduleUpdate(target);
    notePaused(target, paused);
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->callback = update;
    entry->priority = priority;
    entry->unseen = unseen;
    entry->fresh = updating_;
    auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const EntryPtr& e) { return p < e->priority; });
    updates_.insert(at, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (const EntryPtr& entry : updates_) {
        if (entry->target == target) {
            removeEntry(updates_, entry.get());
            // The loop must end here, as the erase has invalidated its iterators.
            return;
        }
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [target](const EntryPtr& e) { return e->target == target; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleUpdate(target);
    // Backwards, so that an erase shifts only entries already looked at.
    for (size_t i = timers_.size(); i-- > 0;) {
        if (timers_[i]->target == target) removeEntry(timers_, timers_[i].get());
    }
}

void Scheduler::unscheduleAll() {
    // Marked before the lists are cleared, so that a step under way calls none of them from its
    // snapshot.
    for (const EntryPtr& entry : updates_) entry->removed = true;
    for (const EntryPtr& entry : timers_) entry->removed = true;
    updates_.clear();
    timers_.clear();
    pausedTargets_.clear();
}

void Scheduler::pauseTarget(void* target) { pausedTargets_[target] = true; }

void Scheduler::resumeTarget(void* target) { pausedTargets_[target] = false; }

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = pausedTargets_.find(target);
    return it != pausedTargets_.end() && it->second;
}

// Unscheduling alone keeps the paused state. It has to go too, or a new object at the same address
// would inherit it.
void Scheduler::forgetTarget(const void* target) {
    unscheduleAllForTarget(const_cast<void*>(target));
    pausedTargets_.erase(target);
}

// With interval 0.5 and steps of 0.2, the timer fires on the third step and passes 0.6. The extra
// 0.1 is dropped, not carried over, and a step spanning several intervals still fires once.
void Scheduler::tickTimer(Entry& timer, float dt) {
    timer.elapsed += dt;
    double due = timer.useDelay ? timer.delay : timer.interval;
    if (timer.elapsed + kTimeSlack < due) return;
    float elapsed = static_cast<float>(timer.elapsed);
    timer.elapsed = 0;
    timer.useDelay = false;
    // timesFired is still the count before this firing: with repeat 2 it reads 0, 1, 2, and the
    // third firing is the last.
    bool last = timer.repeat != kRepeatForever && timer.timesFired >= timer.repeat;
    ++timer.timesFired;
    // Taken out before the callback runs, so the callback can schedule the same key anew instead
    // of just changing the interval of a finished timer.
    if (last) removeEntry(timers_, &timer);
    // The callback may unschedule or replace anything, this timer included: the caller's
    // shared pointer keeps the entry (and the function being run) alive.
    timer.callback(elapsed);
}

void Scheduler::update(float dt) {
    updating_ = true;
    std::vector<EntryPtr> updates = updates_;
    for (const EntryPtr& entry : updates) {
        if (!entry->removed && !entry->fresh && !isTargetPaused(entry->target)) entry->callback(dt);
    }
    // Copied after the updates ran, so timers they removed are absent, and timers they added are
    // present but fresh and wait for the next step.
    std::vector<EntryPtr> timers = timers_;
    for (const EntryPtr& timer : timers) {
        if (!timer->removed && !timer->fresh && !isTargetPaused(timer->target)) tickTimer(*timer, dt);
    }
    for (const EntryPtr& entry : updates_) entry->fresh = false;
    for (const EntryPtr& timer : timers_) timer->fresh = false;
    updating_ = false;
}

// Zero means an update wants every step, infinity that nothing is waiting. A timer with interval 2
// and 0.5 elapsed gives 1.5.
double Scheduler::timeUntilDue(const void* except) const {
    for (const EntryPtr& entry : updates_)
        if (entry->target != except && !entry->unseen && !isTargetPaused(entry->target)) return 0;
    double soonest = std::numeric_limits<double>::infinity();
    for (const EntryPtr& timer : timers_) {
        if (isTargetPaused(timer->target)) continue;
        const double due = timer->useDelay ? timer->delay : timer->interval;
        // Held at 0 because the elapsed time can exceed the due time once an interval has been
        // shortened.
        soonest = std::min(soonest, std::max(0.0, due - timer->elapsed));
    }
    return soonest;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadFunctions_.push_back(std::move(fn));
}

bool Scheduler::hasFunctionsForMainThread() {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    return !mainThreadFunctions_.empty();
}

void Scheduler::runFunctionsFromMainThread() {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex_);
        // Swapped out under the lock but run without it, so a function may queue another without
        // blocking on the mutex.
        functions.swap(mainThreadFunctions_);
    }
    // Functions queued while these run wait for the next frame.
    for (std::function<void()>& fn : functions) {
        if (fn) fn();
    }
}

}  // namespace engine
