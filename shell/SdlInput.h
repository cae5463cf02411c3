// SdlInput: SDL's input events as the game's, the one adaptor of the desktop window and the
// browser page. The left mouse button is the finger; on a touch screen every finger is a touch
// of its own, so two thumbs can press two buttons; keys of the game go to the launcher as keys.
// Touches reach the launcher at design points, and a recorder, when there is one, writes down
// each touch and key as the game gets it.
#pragma once

#include <SDL.h>

#include "engine/core/Event.h"
#include "shell/Launcher.h"

namespace shell {

class Recorder;

engine::EventKeyboard::KeyCode keyFromSdl(SDL_Keycode sym);

class SdlInput {
public:
    // Whether a touch screen's fingers are touches. A recording holds one finger, so the window
    // that records takes the mouse alone.
    enum class Fingers { Touch, Ignore };

    // Touches and keys go to `launcher`, and to `recorder` when not null; mouse positions are
    // scaled from `window`'s size to the frame size.
    SdlInput(Launcher& launcher, SDL_Window* window, Recorder* recorder = nullptr, Fingers fingers = Fingers::Touch)
        : launcher_(launcher), window_(window), recorder_(recorder), fingers_(fingers) {}

    // Mouse buttons and motion, fingers and keys (repeats and keys the game has no name for are
    // dropped); other events are left alone. The frame size is that of the renderer, in pixels.
    void handle(const SDL_Event& event, int frameWidth, int frameHeight);

    // The system took the fingers away (a browser's touchcancel, which SDL reports as the
    // fingers lifting): their touches are cancelled, so no button acts on them.
    void cancelFingers();

    // The mouse is touch 0, fingers take 1..kMaxFingers; key presses use ids above those.
    static constexpr int kMaxFingers = 10;

private:
    // The touch id of a finger already down, or -1.
    int touchOf(SDL_FingerID finger) const;
    // A touch at frame pixels, to the game at the design point under it.
    void touchAtFrame(engine::EventTouch::EventCode phase, int id, float x, float y);
    void key(const SDL_KeyboardEvent& event);

    Launcher& launcher_;
    SDL_Window* window_;
    Recorder* recorder_;
    const Fingers fingers_;
    bool mouseDown_ = false;
    bool fingerDown_[kMaxFingers] = {};
    SDL_FingerID fingerIds_[kMaxFingers] = {};
    float fingerAt_[kMaxFingers][2] = {};   // last frame position of each finger
};

}  // namespace shell
