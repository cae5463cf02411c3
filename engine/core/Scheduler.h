// Scheduler: per-step updates and interval timers, advanced once per fixed step by the Director,
// plus the queue of functions other threads hand to the main thread.
//
// Order inside one step: per-step updates by priority (lower first; the ActionManager runs at the
// lowest priority, so actions advance before any node update), equal priorities in the order
// they were scheduled; then interval timers in the order they were scheduled.
//
// Timing rules:
// - Anything scheduled while a step is running (from an update, a timer, an action callback) is
//   first called or counted in the next step; anything scheduled between steps (touch and key
//   handlers, scene changes) in the next step too.
// - A timer counts the game time of each step. It fires at most once per step: first in the step
//   where `delay` seconds (or `interval` without a delay) have passed since it was scheduled,
//   then whenever `interval` seconds have passed since it last fired. Interval 0 fires every step.
//   1 microsecond of slack absorbs rounding (three 1/60 s steps make a 0.05 s interval). The
//   callback receives the game time since the timer was scheduled or last fired.
// - `repeat` counts the fires after the first: repeat 0 fires once, kRepeatForever never stops.
// - Scheduling a key that the target already has only changes its interval.
// - Unscheduling (even a timer's own key, from inside its callback) takes effect at once.
// - A paused target keeps its timers but they do not count time.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

using SchedulerFunc = std::function<void(float)>;

class Scheduler : public Ref {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;
    static constexpr int kPrioritySystem = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Interval timers, identified by (key, target). `paused` is the target's paused state if the
    // target has none yet (a node passes "not running").
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-step updates: `update(dt)` once per step. One per target; scheduling again replaces
    // the function and priority. An `unseen` update promises to change nothing on screen: a
    // window with nothing else due may sleep through its steps and make them when it wakes.
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& update, bool unseen = false);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // Timers and update of a target; of every target (the system update of the action manager
    // included, see Director), forgetting every paused state too.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;
    // Drops the target's schedules and its paused state (the target is going away).
    void forgetTarget(const void* target);

    // One fixed step of game time.
    void update(float dt);
    // Game time until a callback of a target not paused is next due: 0 when a per-step update
    // other than `except`'s and not unseen is scheduled, infinity when nothing is. Idle frames
    // wait this long.
    double timeUntilDue(const void* except = nullptr) const;

    // Thread-safe: queues `fn` to run on the main thread at the start of the next frame (the
    // Director calls runFunctionsFromMainThread first thing in each frame).
    void performFunctionInMainThread(std::function<void()> fn);
    void runFunctionsFromMainThread();
    bool hasFunctionsForMainThread();

private:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    Entry* findTimer(const std::string& key, const void* target) const;
    void notePaused(const void* target, bool paused);
    void tickTimer(Entry& timer, float dt);
    void removeEntry(std::vector<EntryPtr>& list, Entry* entry);

    std::vector<EntryPtr> updates_;  // sorted by priority, stable
    std::vector<EntryPtr> timers_;   // in order of scheduling
    std::unordered_map<const void*, bool> pausedTargets_;  // target -> paused
    bool updating_ = false;

    std::mutex mainThreadMutex_;
    std::vector<std::function<void()>> mainThreadFunctions_;
};

}  // namespace engine
