// Launcher: starts the game in any shell the way the phone's start hook does, and turns the
// shell's input into the game's: the mouse (or a script) is the finger; keys and gamepad
// buttons press the on-screen answer and back buttons, and on the menu screens move a focus
// frame between the buttons and press the framed one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/Event.h"
#include "shell/LocalBoard.h"
#include "shell/MenuFocus.h"
#include "shell/Options.h"
#include "shell/PausePanel.h"
#include "shell/PausedCue.h"

namespace engine {
class Application;
class View;
class Renderer;
}

namespace shell {

// A key or gamepad button, by what it does. On the play scene A, B, X, Y and the arrows (by the
// buttons' places: down A, right B, left X, up Y) press the answer buttons; on every other
// screen the arrows move the focus and A or Confirm presses the focused button. Back presses the
// scene's back button everywhere. Menu (Escape, the pad's Start) opens the pause in a run and on
// a screen without a back button (the title), and presses the back button on the others.
enum class Control { None, A, B, X, Y, Left, Right, Up, Down, Confirm, Back, Menu };

// "a", "b", "x", "y", the arrows, "enter"/"space" for Confirm, "backspace"/"back" for Back,
// "escape" for Menu.
Control controlForKey(engine::EventKeyboard::KeyCode key);

// The names scripts give the controls a gamepad has: "a", "b", "x", "y", "left", "right", "up",
// "down", "back", "start". Control::None for any other name; null for Control::None and Confirm.
Control controlFromPadName(const std::string& name);
const char* padNameOfControl(Control control);

class Launcher {
public:
    explicit Launcher(const Options& options);
    ~Launcher();

    // Points the file utility at the data and user folders, creates the application (this
    // launcher's, ended with it), its view with the given frame size and `renderer` (may be
    // null), and launches it.
    void boot(int frameWidth, int frameHeight, engine::Renderer* renderer);
    bool booted() const { return booted_; }

    // A touch phase at design coordinates, straight to the dispatcher. id 0 is the mouse or the
    // script's finger.
    void touchAtDesign(engine::EventTouch::EventCode phase, int id, float x, float y);

    // A key: goes to the game's key listeners, then acts as its control.
    void key(engine::EventKeyboard::KeyCode key, bool down);
    // Presses (or lets go of) the on-screen button the control stands for on the running scene,
    // or moves the focus. Repeats and a release without a press do nothing.
    void control(Control control, bool down);

    // One pass of the main loop; afterwards the focus follows the scene being shown.
    void runFrame();
    // The button framed on a menu screen, or null.
    const SimpleButton* focusedButton() const { return focus_.focused(); }

    // The game's background and foreground handlers. Going to the background draws the frozen
    // frame once more with the "paused" cue over it; the cue stays until the foreground.
    void enterBackground();
    void enterForeground();

    void resizeFrame(int width, int height);

    // The pause: open, it has every input and the game's time stands still.
    bool pauseOpen() const { return pause_ != nullptr; }
    bool inRun() const;   // the running scene is a run with its answer buttons
    // The trophy's local board, open over the title until the next key, button or touch.
    const LocalBoard* localBoard() const { return board_; }
    const PausePanel* pausePanel() const { return pause_; }
    // The player's volumes and reduced flashing, handed to the sound and the game at once.
    void setComfort(const PlayerComfort& comfort);
    const PlayerComfort& comfort() const { return comfort_; }

    // Ends the game as the pause's "quit" does: a run is left first by its back button, so its
    // coins and high score are kept. The shell stops once quitWanted() is true.
    void quit();
    bool quitWanted() const { return quitWanted_; }

private:
    // What a control presses: a button of a role, or the focused one. Controls that press the
    // same button share its press, as two keys for one answer do.
    enum Target { TargetAnswerA, TargetAnswerB, TargetAnswerX, TargetAnswerY, TargetBack, TargetFocused,
                  kTargetCount };
    static constexpr int kControlCount = static_cast<int>(Control::Menu) + 1;

    void press(Control control, Target target);
    void letGo(Control control);
    void menu(Control control);
    void openPause(bool inRun);
    void openBoard();
    void closeBoard();
    void closePause();
    void pauseControl(Control control);
    void pauseTouch(engine::EventTouch::EventCode phase, engine::Vec2 at);
    void choose(PausePanel::Choice choice, int side);
    // Presses and lets go of the running scene's back button, as a finger would; false without one.
    bool tapBackButton();
    // Not in a run, the running scene shows a back button.
    bool backButtonShown() const;

    Options options_;
    std::unique_ptr<engine::Application> app_;   // ends after the director's reset
    bool booted_ = false;
    MenuFocus focus_;
    PausedCue* pausedCue_ = nullptr;   // retained from the background on
    PausePanel* pause_ = nullptr;      // retained while open
    LocalBoard* board_ = nullptr;      // retained while open
    PlayerComfort comfort_;
    bool quitWanted_ = false;
    bool background_ = false;
    bool keysLast_ = false;   // the last input was a key or a pad button: the key hints show
    std::optional<PausePanel::Choice> pauseTouched_;   // the row a finger went down on
    bool targetDown_[kTargetCount] = {};
    engine::Vec2 pressedAt_[kTargetCount];   // design point of each key-driven press
    int heldTarget_[kControlCount];          // the target a held control pressed, -1 for none
};

// The folder holding the generated data when --data is not given: share/games/tavomi/ of the prefix
// the launcher is installed in, else data/ beside the build's desktop/ folder.
std::string defaultDataDir();

// Makes --user-dir, when given, the folder the stored settings go to (created when missing), and
// returns that folder with a trailing "/" (without --user-dir the writable folder's default).
std::string useUserFolder(const Options& options);

}  // namespace shell
