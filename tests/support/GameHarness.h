// A running engine for tests of game code: a view of a chosen frame and design size, a manual
// clock moving one fixed step per frame, no drawing, pictures and fonts read as the launcher
// reads them, touches at design points, and a writable folder of the test run's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/services/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/DesktopMedia.h"

class GameHarness : public ::testing::Test {
protected:
    void SetUp() override {
        // Whatever the game stores goes to a folder of this test run, never the user's own.
        userDir = std::filesystem::temp_directory_path() / ("tavomi-harness-" + std::to_string(::getpid()));
        std::filesystem::create_directories(userDir);
        engine::FileUtils::getInstance()->setWritablePath(userDir.string() + "/");
        director()->reset();
        director()->setClock(&clock);
        director()->setRenderer(nullptr);
        useDesktopMedia();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(designW * 5, designH * 5));
        view->setDesignResolutionSize(designW, designH, engine::ResolutionPolicy::SHOW_ALL);
        director()->setOpenGLView(view);
    }
    void TearDown() override {
        director()->reset();
        director()->setClock(nullptr);
        engine::AutoreleasePool::current().drain();
        std::filesystem::remove_all(userDir);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }

    // Makes `layer` the running scene's only child, entered and running.
    engine::Scene* show(engine::Layer* layer) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        director()->runWithScene(scene);
        step(1);
        return scene;
    }

    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(director()->getAnimationInterval());
            director()->mainLoop();
        }
    }

    void touch(engine::EventTouch::EventCode code, float x, float y, int id = 0) {
        engine::Vec2 at(x, y);
        director()->getEventDispatcher()->dispatchTouch(code, id, at, director()->convertToUI(at));
    }
    void down(float x, float y) { touch(engine::EventTouch::EventCode::BEGAN, x, y); }
    void move(float x, float y) { touch(engine::EventTouch::EventCode::MOVED, x, y); }
    void up(float x, float y) { touch(engine::EventTouch::EventCode::ENDED, x, y); }
    void cancel(float x, float y) { touch(engine::EventTouch::EventCode::CANCELLED, x, y); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    std::filesystem::path userDir;
    float designW = 126, designH = 224;
    engine::ManualClock clock;
};
