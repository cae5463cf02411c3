// Application: the game's application object answers the engine's start-up questions and hears
// when the app goes to the background and comes back. Exactly one exists, made while an engine
// context is open and ended before it; the launcher (or the Android start hook) creates and owns
// it, makes a View, then calls applicationDidFinishLaunching() and runs the Director's frames.
#pragma once

#include <memory>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The open engine context's application, or null before it is created / after it is
    // destroyed, and with no context open.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine

// Made by the game (app/GameApp.cpp defines it): a new application object, owned by whoever
// starts the game (a shell's launcher, or the phone's start hook), so a shell needs no game
// header.
std::unique_ptr<engine::Application> CreateGameApp();
