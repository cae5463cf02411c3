// Gamepads: the game controllers, opened as they are plugged in and closed as they go, while the
// game runs (SDL's game-controller API, which names the buttons by their place on the pad, so
// A, B, X, Y mean the same places on every pad). A pad pulled out with buttons held lets go of
// them, so no on-screen button stays pressed.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>

#include "shell/Launcher.h"

namespace shell {

// What a pad's button does: A, B, X, Y, the d-pad as the arrows, Back and Start as Back.
shell::Control controlForPadButton(Uint8 button);

class Gamepads {
public:
    using Press = std::function<void(shell::Control control, bool down)>;

    Gamepads() = default;
    ~Gamepads();   // closes every pad still open
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes SDL's controller events: a pad added is opened, one removed closed (after `press`
    // has let go of what it held), a button goes to `press`. False for every other event.
    bool handle(const SDL_Event& event, const Press& press);
    int count() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        bool held[SDL_CONTROLLER_BUTTON_MAX] = {};
    };
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace shell
