/*
 * Turns SDL controller events into presses and releases of the shell's controls. Each opened pad
 * is kept under its instance id together with the buttons it holds down. That record lets handle
 * drop repeated states and release what is still held when a pad is unplugged.
 */
#include "shell/Gamepads.h"

namespace shell {

using shell::Control;

// Buttons without a case give None, which the button branch of handle does not pass to `press`.
Control controlForPadButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Control::A;
        case SDL_CONTROLLER_BUTTON_B: return Control::B;
        case SDL_CONTROLLER_BUTTON_X: return Control::X;
        case SDL_CONTROLLER_BUTTON_Y: return Control::Y;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Control::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Control::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Control::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Control::Down;
        case SDL_CONTROLLER_BUTTON_BACK: return Control::Back;
        case SDL_CONTROLLER_BUTTON_START: return Control::Menu;
        default: return Control::None;
    }
}

// Closes the handles without sending releases. SDL must still be running at this point, so destroy
// this object before shutting SDL down.
Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

bool Gamepads::handle(const SDL_Event& event, const Press& press) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; the pad is known by its instance id from now on.
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
            // SDL can announce a pad that is already open. Opening it again would raise SDL's
            // reference count, and the single close on removal would no longer free it.
            if (id < 0 || pads_.count(id)) return true;
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
                pads_[id].controller = controller;
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto found = pads_.find(event.cdevice.which);
            if (found == pads_.end()) return true;
            // Releases go out before the erase, because the held flags live in the entry being
            // erased.
            for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
                if (found->second.held[button]) press(controlForPadButton(Uint8(button)), false);
            SDL_GameControllerClose(found->second.controller);
            pads_.erase(found);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto found = pads_.find(event.cbutton.which);
            if (found == pads_.end() || event.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return true;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            bool& held = found->second.held[event.cbutton.button];
            // A state already recorded is not sent twice, so a button's presses and releases
            // alternate.
            if (held == down) return true;
            held = down;
            const Control control = controlForPadButton(event.cbutton.button);
            if (control != Control::None) press(control, down);
            return true;
        }
        default: return false;
    }
}

}  // namespace shell
