// The window's pace: a drawn frame follows the display, an idle one sleeps until something is
// due, and input cuts the sleep short. On SDL's real event queue (the dummy video driver).
#include "desktop/FramePacer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using desktop::FramePacer;

constexpr double kStep = 1.0 / 60, kPeriod = 1.0 / 50;

struct PaceCase {
    const char* name;
    bool vsynced, drawn;
    double dueIn, expected;   // seconds after the frame's start
};

TEST(FramePacer, TheNextFrameStartsAfterTheDisplayOrWhatIsDueButNeverWithinAStep) {
    const PaceCase cases[] = {
        {"drawn, vsynced: the present waited already", true, true, 0.5, 0},
        {"drawn, vsync refused: one display period", false, true, 0.5, kPeriod},
        {"idle, something due at once: one step", true, false, 0, kStep},
        {"idle, vsync refused, due at once: one step", false, false, 0, kStep},
        {"idle, a timer later: at its time", true, false, 0.25, 0.25},
    };
    for (const PaceCase& c : cases) {
        FramePacer pacer(c.vsynced, kPeriod, kStep);
        EXPECT_NEAR(pacer.nextFrameAt(10, c.drawn, c.dueIn) - 10, c.expected, 1e-9) << c.name;
    }
}

class FramePacerWait : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

    // Seconds the wait after an idle frame took, with `dueIn`; events handled in `events`,
    // whether it asked for the owed steps first in `stepsFirst`.
    double idleWait(double dueIn) {
        FramePacer pacer(true, kPeriod, kStep);
        const double start = FramePacer::now();
        stepsFirst = pacer.wait(start, false, dueIn, [this](const SDL_Event& e) { events += e.type == SDL_USEREVENT; },
                                [] { return false; });
        return FramePacer::now() - start;
    }
    // An input from another thread, `ms` after now.
    static std::thread inputAfter(int ms) {
        return std::thread([ms] {
            SDL_Delay(ms);
            SDL_Event event{};
            event.type = SDL_USEREVENT;
            SDL_PushEvent(&event);
        });
    }
    int events = 0;
    bool stepsFirst = false;
};

TEST_F(FramePacerWait, AnIdleWindowWakesForATimerAtItsTime) {
    const double waited = idleWait(0.2);
    EXPECT_GE(waited, 0.2);
    EXPECT_LT(waited, 0.2 + 0.1) << "woke far later than due";
    EXPECT_EQ(events, 0);
}

// Steps are owed 50 ms into the sleep: the input waits in the queue for the frame that makes them.
TEST_F(FramePacerWait, InputWakesItAtOnceAndWaitsForTheStepsOwed) {
    std::thread input = inputAfter(50);
    const double waited = idleWait(2.0);
    input.join();
    EXPECT_TRUE(stepsFirst);
    EXPECT_EQ(events, 0) << "handled before the steps owed";
    EXPECT_GE(waited, 0.05);
    EXPECT_LT(waited, 0.5) << "the input did not end a sleep of 2 s";
    SDL_Event event;
    ASSERT_TRUE(SDL_PollEvent(&event));
    EXPECT_EQ(event.type, SDL_USEREVENT);
}

// Within the first step no step is owed: the input is the next step's, handled at once, and the
// frame comes a step after the last, not sooner.
TEST_F(FramePacerWait, InputWithinAStepIsHandledAtOnceAndTheFrameKeepsItsStep) {
    FramePacer pacer(true, kPeriod, 0.2);
    std::thread input = inputAfter(20);
    const double start = FramePacer::now();
    const bool stepsOwed = pacer.wait(start, false, 2.0, [this](const SDL_Event& e) { events += e.type == SDL_USEREVENT; },
                                      [] { return false; });
    const double waited = FramePacer::now() - start;
    input.join();
    EXPECT_FALSE(stepsOwed);
    EXPECT_EQ(events, 1);
    EXPECT_GE(waited, 0.2);
    EXPECT_LT(waited, 0.3);
}

TEST_F(FramePacerWait, AStopEndsTheWait) {
    FramePacer pacer(true, kPeriod, kStep);
    const double start = FramePacer::now();
    pacer.wait(start, false, 2.0, [](const SDL_Event&) {}, [] { return true; });
    EXPECT_LT(FramePacer::now() - start, 0.1);
}

}  // namespace
