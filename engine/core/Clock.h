// Clock: where the Director reads real time. The steady clock serves the game; tests and the
// headless driver use a manual clock that moves only when told.
#pragma once

namespace engine {

// Slack of every comparison of game time against a duration: a microsecond absorbs the rounding
// of steps such as 1/60 s, which binary cannot hold exactly.
inline constexpr double kTimeSlack = 1e-6;

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; never goes backwards.
    virtual double now() = 0;
};

class SteadyClock : public Clock {
public:
    double now() override;
};

class ManualClock : public Clock {
public:
    double now() override { return time_; }
    void advance(double seconds) { if (seconds > 0) time_ += seconds; }
    void set(double seconds) { if (seconds > time_) time_ = seconds; }

private:
    double time_ = 0;
};

}  // namespace engine
