// The engine running for a test: an engine context of the test's own (every service made
// afresh and ended after it), a view of `frameSize` pixels showing a `designW` x `designH`
// design, a manual clock that moves only when the test steps, no renderer, and touches at
// design points. A fixture that wants other sizes sets them in its constructor, before SetUp.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/View.h"
#include "engine/core/Scheduler.h"

class EngineHarness : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.emplace();
        engine::View* view = engine::View::createWithFrameSize("test", frameSize);
        view->setDesignResolutionSize(designW, designH, engine::ResolutionPolicy::ShowAll);
        director()->setView(view);
        director()->setClock(&clock);
    }
    void TearDown() override { engine_.reset(); }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::Scheduler* scheduler() { return director()->getScheduler(); }

    // One frame after `seconds` of real time.
    void frame(double seconds) {
        clock.advance(seconds);
        director()->mainLoop();
    }
    // `frames` frames of one animation interval each.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) frame(director()->getAnimationInterval());
    }

    void touch(engine::EventTouch::EventCode code, float x, float y, int id = 0) {
        director()->getEventDispatcher()->dispatchTouch(code, id, engine::Vec2(x, y));
    }
    void down(float x, float y) { touch(engine::EventTouch::EventCode::Began, x, y); }
    void move(float x, float y) { touch(engine::EventTouch::EventCode::Moved, x, y); }
    void up(float x, float y) { touch(engine::EventTouch::EventCode::Ended, x, y); }
    void cancel(float x, float y) { touch(engine::EventTouch::EventCode::Cancelled, x, y); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    float designW = 126, designH = 224;
    engine::Size frameSize{designW * 5, designH * 5};
    engine::ManualClock clock;

private:
    std::optional<engine::EngineContext> engine_;
};
