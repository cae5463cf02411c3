// A running engine for tests of game code (see EngineHarness): pictures and fonts read as the
// launcher reads them, and a writable folder of the test run's own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "tests/support/DesktopMedia.h"
#include "tests/support/EngineHarness.h"

class GameHarness : public EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        // Whatever the game stores goes to a folder of this test run, never the user's own.
        userDir = std::filesystem::temp_directory_path() / ("tavomi-harness-" + std::to_string(::getpid()));
        std::filesystem::create_directories(userDir);
        engine::FileUtils::getInstance()->setWritablePath(userDir.string() + "/");
        useDesktopMedia(*engine_);
    }
    void TearDown() override {
        EngineHarness::TearDown();
        std::filesystem::remove_all(userDir);
    }

    // Makes `layer` the running scene's only child, entered and running.
    engine::Scene* show(engine::Layer* layer) { return stage(layer, &engine::Director::runWithScene); }
    // `layer` as the only child of a new scene handed to the director by `change`, one step on.
    engine::Scene* stage(engine::Layer* layer, void (engine::Director::*change)(engine::Scene*)) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        (director()->*change)(scene);
        step(1);
        return scene;
    }

    std::filesystem::path userDir;
};
