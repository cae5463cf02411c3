// Replays: the game is deterministic (fixed steps, an unseeded rand()), so what the player does
// in the window, written as a launcher script, plays the very same run headless.
//
// A recording starts with the frame size and the stored fields the run started from (so it
// replays from any user folder), then has every touch at design points, key, pad button,
// background and foreground in the order the game got them, and one `frame SECONDS` a frame
// with the time the Director saw. It ends with the state and the scene the window ended in, as
// comments ("# state {...}", "# dump {...}") to check a replay against.
#pragma once

#include <ostream>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "shell/Launcher.h"

namespace shell {

// The window's clock: real time read once a frame and held through it, in whole steps of
// 2^-20 s. Every time between frames is then exact in a script, and a replay's clock adds them
// up without rounding, so the Director sees the same times to the last bit.
class FrameClock : public engine::Clock {
public:
    static constexpr double kTick = 1.0 / (1 << 20);
    double now() override { return now_; }
    // Reads the time for the next frame: seconds since the last tick (0 the first time).
    double tick();

private:
    engine::SteadyClock real_;
    double now_ = 0;
    bool started_ = false;
};

class Recorder {
public:
    explicit Recorder(std::ostream& out) : out_(out) {}

    // After the launcher booted, before the first frame.
    void begin(int frameWidth, int frameHeight);
    void touch(engine::EventTouch::EventCode phase, float designX, float designY);
    void key(engine::EventKeyboard::KeyCode key, bool down);
    void pad(Control control, bool down);
    void background();
    void foreground();
    // Before each frame the launcher runs, with the time FrameClock::tick gave it.
    void frame(double seconds);
    // The closing comments; true when the whole recording was written.
    [[nodiscard]] bool end();

private:
    std::ostream& out_;
};

}  // namespace shell
