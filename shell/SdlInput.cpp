/*
 * Translates SDL events into the touches and keys the launcher takes. handle sorts events by type,
 * scales positions to frame pixels and passes them to touchAtFrame, which converts them to design
 * points for the recorder and the launcher alike. mouseDown_ and the finger slots remember which
 * touches are open, so moves and lifts without a matching start are dropped. A finger keeps its
 * slot from its start until it lifts or cancelFingers runs, and the slot number plus one is its
 * touch id.
 */
#include "shell/SdlInput.h"

#include "engine/core/Director.h"
#include "shell/Recorder.h"

namespace shell {

using Key = engine::EventKeyboard::KeyCode;

Key keyFromSdl(SDL_Keycode sym) {
    // Relies on both ranges running in step: SDLK_c is SDLK_a + 2 and so becomes Key::A + 2.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (sym - SDLK_0));
    switch (sym) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_MENU: return Key::Menu;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        default: return Key::None;
    }
}

int SdlInput::touchOf(SDL_FingerID finger) const {
    // A freed slot keeps its old finger id, so the id only counts while the slot is down.
    for (int slot = 0; slot < kMaxFingers; ++slot)
        if (fingerDown_[slot] && fingerIds_[slot] == finger) return slot + 1;
    return -1;
}

void SdlInput::touchAtFrame(engine::EventTouch::EventCode phase, int id, float x, float y) {
    const engine::Vec2 design = engine::Director::getInstance()->frameToDesign(engine::Vec2(x, y));
    if (recorder_) recorder_->touch(phase, design.x, design.y);
    launcher_.touchAtDesign(phase, id, design.x, design.y);
}

void SdlInput::key(const SDL_KeyboardEvent& event) {
    if (event.repeat) return;
    const Key key = keyFromSdl(event.keysym.sym);
    if (key == Key::None) return;   // no key of the game's
    const bool down = event.type == SDL_KEYDOWN;
    if (recorder_) recorder_->key(key, down);
    launcher_.key(key, down);
}

// Cancels at the last stored positions, as there is no event to take them from. It must run before
// the matching SDL_FINGERUP events are handled: once a slot is free, the later lift finds no id
// and is dropped, whereas a lift handled first would end the touch normally. The mouse touch is
// not affected.
void SdlInput::cancelFingers() {
    for (int slot = 0; slot < kMaxFingers; ++slot) {
        if (!fingerDown_[slot]) continue;
        fingerDown_[slot] = false;
        touchAtFrame(engine::EventTouch::EventCode::Cancelled, slot + 1, fingerAt_[slot][0], fingerAt_[slot][1]);
    }
}

void SdlInput::handle(const SDL_Event& event, int frameWidth, int frameHeight) {
    using Phase = engine::EventTouch::EventCode;
    // Window pixels to frame pixels (they differ on high-density screens).
    auto mouse = [&](Phase phase, int x, int y) {
        // With a window 800 wide and a frame of 1600 pixels, a click at x = 100 lands at frame x =
        // 200.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        touchAtFrame(phase, 0, x * float(frameWidth) / float(ww), y * float(frameHeight) / float(wh));
    };
    // Fingers come in 0..1 across the window.
    auto finger = [&](Phase phase, int id) {
        float* at = fingerAt_[id - 1];
        at[0] = event.tfinger.x * float(frameWidth);
        at[1] = event.tfinger.y * float(frameHeight);
        touchAtFrame(phase, id, at[0], at[1]);
    };
    // The mouse SDL makes up from fingers is not a second finger.
    auto realMouse = [](Uint32 which) { return which != SDL_TOUCH_MOUSEID; };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && realMouse(event.button.which)) {
                mouse(Phase::Began, event.button.x, event.button.y);
                mouseDown_ = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && realMouse(event.motion.which)) mouse(Phase::Moved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_ && realMouse(event.button.which)) {
                mouse(Phase::Ended, event.button.x, event.button.y);
                mouseDown_ = false;
            }
            break;
        case SDL_FINGERDOWN:
            // Refusing the start is enough to ignore fingers: with no slot taken, their motion and
            // lift find no id.
            if (fingers_ == Fingers::Ignore || touchOf(event.tfinger.fingerId) > 0) break;
            // More fingers than slots: the extra ones touch nothing.
            for (int slot = 0; slot < kMaxFingers; ++slot) {
                if (fingerDown_[slot]) continue;
                fingerDown_[slot] = true;
                fingerIds_[slot] = event.tfinger.fingerId;
                finger(Phase::Began, slot + 1);
                break;
            }
            break;
        case SDL_FINGERMOTION:
            if (int id = touchOf(event.tfinger.fingerId); id > 0) finger(Phase::Moved, id);
            break;
        case SDL_FINGERUP:
            if (int id = touchOf(event.tfinger.fingerId); id > 0) {
                finger(Phase::Ended, id);
                // The lowest free slot is taken next, so if finger 1 lifts while finger 2 stays
                // down, a new finger gets id 1 again.
                fingerDown_[id - 1] = false;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(event.key); break;
        default: break;
    }
}

}  // namespace shell
