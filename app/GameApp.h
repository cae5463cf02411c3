// GameApp: the application object. It answers the engine's start-up questions, prepares the
// display when launching has finished (design size, fixed 1/60 s steps, search paths, the
// resource archive) and starts the logo scene; going to the background stops the frame loop,
// coming back starts it again. It holds the game context for as long as it lives.
#pragma once

#include <string>

#include "app/GameContext.h"
#include "engine/base/Geometry.h"
#include "engine/core/Application.h"

class GameApp : public engine::Application {
public:
    ~GameApp() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    GameContext game_;
};

// The design size for a frame of `frame` pixels: 120 wide and as tall as the frame's shape
// asks, but at least 224 high, and then at most 140 wide.
engine::Size designSizeForFrame(const engine::Size& frame);

// Whether the resource root `root` holds the game's resources: the archive, or a resource
// folder that is not empty. A shell checks it before it starts the game on a folder.
bool holdsGameData(const std::string& root);

