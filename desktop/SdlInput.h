// SdlInput: SDL's input events as the game's. The left mouse button is the finger; on a touch
// screen every finger is a touch of its own, so two thumbs can press two buttons; keys go to the
// launcher as keys. Shared by the desktop window and the browser page.
#pragma once

#include <SDL.h>

#include "desktop/Launcher.h"
#include "engine/core/Event.h"

namespace desktop {

engine::EventKeyboard::KeyCode keyFromSdl(SDL_Keycode sym);

class SdlInput {
public:
    // Touches and keys go to `launcher`; mouse positions are scaled from `window`'s size to the
    // frame size.
    SdlInput(Launcher& launcher, SDL_Window* window) : launcher_(launcher), window_(window) {}

    // Mouse buttons and motion, fingers and keys (repeats are dropped); other events are left
    // alone. The frame size is that of the renderer, in pixels.
    void handle(const SDL_Event& event, int frameWidth, int frameHeight);

    // The system took the fingers away (a browser's touchcancel, which SDL reports as the
    // fingers lifting): their touches are cancelled, so no button acts on them.
    void cancelFingers();

    // The mouse is touch 0, fingers take 1..kMaxFingers; key presses use ids above those.
    static constexpr int kMaxFingers = 10;

private:
    // The touch id of a finger already down, or -1.
    int touchOf(SDL_FingerID finger) const;

    Launcher& launcher_;
    SDL_Window* window_;
    bool mouseDown_ = false;
    bool fingerDown_[kMaxFingers] = {};
    SDL_FingerID fingers_[kMaxFingers] = {};
    float fingerAt_[kMaxFingers][2] = {};   // last frame position of each finger
};

}  // namespace desktop
