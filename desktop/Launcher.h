// Launcher: starts the game on the desktop the way the phone's start hook does, and turns the
// desktop's input into the game's: the mouse (or a script) is the finger, keys and gamepad
// buttons press the on-screen answer and back buttons.
#pragma once

#include <string>

#include "desktop/Options.h"
#include "engine/base/Geometry.h"
#include "engine/core/Event.h"

namespace engine {
class GLView;
class Renderer;
}

namespace desktop {

// The on-screen buttons a key can press.
enum class HardButton { None, A, B, X, Y, Back };

// "a", "b", "x", "y" (and the arrows by the buttons' places: down A, right B, left X, up Y),
// "escape"/"backspace"/"back" for Back.
HardButton hardButtonForKey(engine::EventKeyboard::KeyCode key);

class Launcher {
public:
    explicit Launcher(const Options& options);
    ~Launcher();

    // Points the file utility at the data and user folders, creates the application, its view
    // with the given frame size and `renderer` (may be null), and launches it.
    void boot(int frameWidth, int frameHeight, engine::Renderer* renderer);
    bool booted() const { return booted_; }

    // Touch phases at frame pixels. id 0 is the mouse or the script's finger.
    enum class Phase { Down, Move, Up, Cancel };
    void touchAtFrame(Phase phase, int id, float x, float y);
    // The same at design coordinates.
    void touchAtDesign(Phase phase, int id, float x, float y);

    // A key: goes to the game's key listeners, and presses or releases the on-screen button it
    // stands for.
    void key(engine::EventKeyboard::KeyCode key, bool down);
    void pressHardButton(HardButton button, bool down);

    void enterBackground();
    void enterForeground();

    void resizeFrame(int width, int height);

private:
    Options options_;
    bool booted_ = false;
    bool buttonDown_[6] = {};
    engine::Vec2 pressedAt_[6];   // design point of each key-driven press
};

// The folder holding the generated data when --data is not given: share/tavomi/ of the prefix
// the launcher is installed in, else data/ beside the build's desktop/ folder.
std::string defaultDataDir();

}  // namespace desktop
