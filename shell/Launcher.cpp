/*
 * Starts the game and turns keys, pad buttons and fingers into touches the game understands. A key
 * or pad button becomes a control, and the control becomes a press at the middle of an on-screen
 * button or a move of the focus frame. While a board or the pause is open, it takes controls and
 * fingers instead. Key-driven presses are remembered per control and per button, so that a release
 * ends the press it belongs to. The board, the pause and the background cue share the director's
 * one overlay, which the cue holds while the game is in the background.
 */
#include "shell/Launcher.h"

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "platform/ObjCalls.h"
#include "shell/KeyHints.h"
#include "ui/Flashing.h"
#include "ui/SimpleButton.h"

namespace shell {
namespace {

using Key = engine::EventKeyboard::KeyCode;

// Touch ids of the key-driven presses, clear of the mouse's 0.
constexpr int kKeyTouchBase = 100;

// The button of `node`'s tree that the scene gave `role` and that a finger could press now.
const SimpleButton* findButton(const engine::Node* root, ButtonRole role) {
    const SimpleButton* found = nullptr;
    if (!root) return found;
    engine::forEachInDrawOrder(*root, [&](const engine::Node& node) {
        auto* button = asButton(&node);
        // The walk does not stop at a match, so the first one in draw order has to be guarded
        // against later ones.
        if (!found && button && button->getRole() == role && button->isEnabled() && button->isShownWithAncestors())
            found = button;
    });
    return found;
}

// The scene the player sees or is about to see: during a fade, the one coming in.
engine::Scene* shownScene() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(running)) return transition->getInScene();
    return running;
}

}  // namespace

Control controlForKey(Key key) {
    switch (key) {
        case Key::A: return Control::A;
        case Key::B: return Control::B;
        case Key::X: return Control::X;
        case Key::Y: return Control::Y;
        case Key::LeftArrow: return Control::Left;
        case Key::RightArrow: return Control::Right;
        case Key::UpArrow: return Control::Up;
        case Key::DownArrow: return Control::Down;
        // Both keys share one control and thus one held press: with Enter down, Space counts as a
        // repeat, and the first of them let go ends the press.
        case Key::Enter: case Key::Space: return Control::Confirm;
        case Key::Backspace: case Key::Back: return Control::Back;
        case Key::Escape: return Control::Menu;
        default: return Control::None;
    }
}

namespace {

struct PadName {
    const char* name;
    Control control;
};
// Searched in both directions, so names and controls must each stay unique. Confirm has no row,
// and so no pad name.
const PadName kPadNames[] = {
    {"a", Control::A},       {"b", Control::B},   {"x", Control::X},       {"y", Control::Y},
    {"left", Control::Left}, {"right", Control::Right}, {"up", Control::Up}, {"down", Control::Down},
    {"back", Control::Back}, {"start", Control::Menu},
};

}  // namespace

Control controlFromPadName(const std::string& name) {
    for (const PadName& pad : kPadNames)
        if (name == pad.name) return pad.control;
    return Control::None;
}

const char* padNameOfControl(Control control) {
    for (const PadName& pad : kPadNames)
        if (control == pad.control) return pad.name;
    return nullptr;
}

std::string defaultDataDir() {
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    // readlink writes no terminating zero, hence the length given to the string below. On failure
    // the answer is "data", relative to the working directory.
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    if (length <= 0) return "data";
    std::string exe(buffer.data(), static_cast<size_t>(length));
    std::string dir = exe.substr(0, exe.find_last_of('/'));     // .../desktop, or PREFIX/games
    // Installed (wherever the prefix was moved to), the data sits under PREFIX/share.
    const std::string installed = dir + "/" TAVOMI_INSTALLED_DATA_DIR;
    if (::access((installed + "/Resources.zip").c_str(), F_OK) == 0 || ::access((installed + "/Data").c_str(), F_OK) == 0)
        return installed;
    // From /srv/game/desktop/run, dir is /srv/game/desktop and the result is /srv/game/data.
    return dir.substr(0, dir.find_last_of('/')) + "/data";      // .../data
}

std::string useUserFolder(const Options& options) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!options.userDir.empty()) files->setWritablePath(options.userDir);
    return files->getWritablePath();
}

Launcher::Launcher(const Options& options) : options_(options) {
    // The hook needs a current engine context, so the context has to be made before the launcher;
    // without one the hook is skipped.
    if (options_.installPlatform) {
        if (engine::EngineContext* context = engine::EngineContext::current()) options_.installPlatform(*context);
    }
    // Minus one, since 0 is a real target, TargetAnswerA.
    for (int& target : heldTarget_) target = -1;
}

Launcher::~Launcher() {
    engine::safeRelease(pausedCue_);
    engine::safeRelease(pause_);
    engine::safeRelease(board_);
    // The callback set in boot captures this launcher and must not outlive it.
    ObjCalls::setLocalLeaderboard(nullptr);
    if (booted_) {
        engine::Director::getInstance()->reset();
    }
}

// Order matters: the folders, the view, the renderer and the board callback are all in place
// before the application launches, since launching may already use them. booted_ comes last; until
// then quit only raises its flag.
void Launcher::boot(int frameWidth, int frameHeight, engine::Renderer* renderer) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(options_.dataDir.empty() ? defaultDataDir() : options_.dataDir);
    useUserFolder(options_);

    // Started as the phone's start hook starts it, with the hook's line.
    engine::setDebugLogging(options_.verbose);
    engine::logDebug("D/main: AndroidAppInit");
    app_ = CreateGameApp();
    engine::Director* director = engine::Director::getInstance();
    director->setView(engine::View::createWithFrameSize(
        "Tavomi", engine::Size(static_cast<float>(frameWidth), static_cast<float>(frameHeight))));
    director->setRenderer(renderer);
    director->setDrawOnlyChanges(!options_.drawEveryFrame);
    ObjCalls::setLocalLeaderboard([this] { openBoard(); });
    app_->applicationDidFinishLaunching();
    booted_ = true;
}

void Launcher::touchAtDesign(engine::EventTouch::EventCode phase, int id, float x, float y) {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getView()) return;
    // Straight at the design point: no round trip through frame pixels, whose size differs
    // between a window and its replay.
    const engine::Vec2 at(x, y);
    if (id < kKeyTouchBase) keysLast_ = false;   // a finger: the key hints go
    // A finger closes the board; a key's press let go of still reaches the game.
    if (board_ && id < kKeyTouchBase) {
        // The whole tap is used up here, and the board closes only as the finger lifts.
        if (phase == engine::EventTouch::EventCode::Ended) closeBoard();
        return;
    }
    if (pause_) {
        pauseTouch(phase, at);
        return;
    }
    director->getEventDispatcher()->dispatchTouch(phase, id, at);
}

void Launcher::key(Key key, bool down) {
    // The pause has the keys to itself.
    if (!pause_) engine::Director::getInstance()->getEventDispatcher()->dispatchKeyboardEvent(key, down);
    control(controlForKey(key), down);
}

// Input goes to the first taker: the board, then the pause, then the game. A press that closes the
// board does nothing more.
void Launcher::control(Control control, bool down) {
    if (control == Control::None) return;
    keysLast_ = true;
    if (board_) {
        if (down)
            closeBoard();
        else
            letGo(control);   // the key that pressed the trophy
        return;
    }
    if (pause_) {
        // Releases are ignored, as openPause has already let go of every held control.
        if (down) pauseControl(control);
        return;
    }
    if (!down) {
        letGo(control);
        return;
    }
    // Only a control that pressed a button has a target; an arrow that just moved the focus holds
    // none.
    if (heldTarget_[static_cast<int>(control)] >= 0) return;   // a key repeat
    if (control == Control::Back) {
        press(control, TargetBack);
        return;
    }
    if (control == Control::Menu) {
        menu(control);
        return;
    }
    if (hasAnswerButtons(engine::Director::getInstance()->getRunningScene())) {
        switch (control) {
            case Control::A: case Control::Down: press(control, TargetAnswerA); break;
            case Control::B: case Control::Right: press(control, TargetAnswerB); break;
            case Control::X: case Control::Left: press(control, TargetAnswerX); break;
            case Control::Y: case Control::Up: press(control, TargetAnswerY); break;
            default: break;
        }
        return;
    }
    // The scene may have changed since the last frame, so the focus is brought up to date before
    // it is used.
    focus_.follow(shownScene());
    switch (control) {
        case Control::A: case Control::Confirm: press(control, TargetFocused); break;
        case Control::Left: focus_.move(FocusMove::Left); break;
        case Control::Right: focus_.move(FocusMove::Right); break;
        case Control::Up: focus_.move(FocusMove::Up); break;
        case Control::Down: focus_.move(FocusMove::Down); break;
        default: break;
    }
}

void Launcher::press(Control control, Target target) {
    // The second control is not recorded, so its release does nothing. With A held in a run, Down
    // is ignored, and the answer stays pressed until A goes up.
    if (targetDown_[target]) return;   // another control holds this button down
    // Indexed by Target, so the order must match that enum. TargetFocused lies beyond the end and
    // is dealt with before the lookup.
    static const ButtonRole kRoles[] = {ButtonRole::AnswerA, ButtonRole::AnswerB, ButtonRole::AnswerX,
                                        ButtonRole::AnswerY, ButtonRole::Back};
    const SimpleButton* button =
        target == TargetFocused ? focus_.focused()
                                : findButton(engine::Director::getInstance()->getRunningScene(), kRoles[target]);
    if (!button) return;
    engine::Rect box = button->getWorldBoundingBox();
    // Kept for the release, as the button may move or vanish while held.
    pressedAt_[target] = engine::Vec2(box.getMidX(), box.getMidY());
    targetDown_[target] = true;
    heldTarget_[static_cast<int>(control)] = target;
    // Each target has a touch id of its own: TargetBack is 4, so its id is 104. Several buttons
    // can thus be held at once, and the id tells touchAtDesign that this is no real finger.
    touchAtDesign(engine::EventTouch::EventCode::Began, kKeyTouchBase + target, pressedAt_[target].x, pressedAt_[target].y);
}

void Launcher::letGo(Control control) {
    int& target = heldTarget_[static_cast<int>(control)];
    if (target < 0) return;
    // Let go where it was pressed: a key press always ends inside its button.
    touchAtDesign(engine::EventTouch::EventCode::Ended, kKeyTouchBase + target, pressedAt_[target].x, pressedAt_[target].y);
    targetDown_[target] = false;
    target = -1;
}

bool Launcher::backButtonShown() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return !hasAnswerButtons(scene) && findButton(scene, ButtonRole::Back);
}

// Backs out where there is a back button to press, and opens the pause elsewhere. The press is
// booked under Menu, so letting Menu go ends it.
void Launcher::menu(Control control) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (backButtonShown()) {
        press(control, TargetBack);
        return;
    }
    openPause(hasAnswerButtons(scene));
}

void Launcher::openPause(bool inRun) {
    PausePanel* panel = PausePanel::create(inRun, comfort_);
    if (!panel) return;
    // What keys held down stays down no longer: the pause has them now.
    for (int control = 0; control < kControlCount; ++control) letGo(static_cast<Control>(control));
    // Set only now, after the releases: with pause_ set, touchAtDesign would send them to the
    // panel and the game's buttons would stay down.
    pause_ = panel;
    engine::safeRetain(pause_);
    pauseTouched_.reset();
    engine::Director* director = engine::Director::getInstance();
    director->pause();   // frames draw, the game's time stands still
    // In the background the cue holds the overlay; enterForeground then puts the pause up.
    if (!background_) director->setOverlay(pause_);
}

// Does nothing over an open board or pause. Unlike the pause, the board does not stop the game's
// time.
void Launcher::openBoard() {
    if (board_ || pause_) return;
    board_ = LocalBoard::create();
    if (!board_) return;
    engine::safeRetain(board_);
    if (!background_) engine::Director::getInstance()->setOverlay(board_);
}

void Launcher::closeBoard() {
    if (!board_) return;
    if (!background_) engine::Director::getInstance()->setOverlay(nullptr);
    engine::safeRelease(board_);
    board_ = nullptr;
}

void Launcher::closePause() {
    if (!pause_) return;
    engine::Director* director = engine::Director::getInstance();
    if (!background_) director->setOverlay(nullptr);
    engine::safeRelease(pause_);
    pause_ = nullptr;
    director->resume();
}

void Launcher::pauseControl(Control control) {
    switch (control) {
        case Control::Up: pause_->moveSelection(-1); break;
        case Control::Down: pause_->moveSelection(1); break;
        case Control::Left: case Control::Right: {
            const PausePanel::Choice selected = pause_->selected();
            if (selected == PausePanel::Choice::MusicVolume || selected == PausePanel::Choice::EffectsVolume)
                choose(selected, control == Control::Left ? -1 : 1);
            break;
        }
        // On a volume row this steps the same way as Right does.
        case Control::A: case Control::Confirm: choose(pause_->selected(), 1); break;
        case Control::Back: case Control::Menu: closePause(); break;
        default: break;
    }
}

void Launcher::pauseTouch(engine::EventTouch::EventCode phase, engine::Vec2 at) {
    int side = 0;
    const std::optional<PausePanel::Choice> under = pause_->choiceAt(at, side);
    switch (phase) {
        case engine::EventTouch::EventCode::Began: pauseTouched_ = under; break;
        // Testing under first matters: two empty values compare equal, so a tap beside the rows
        // would otherwise count as a match. The side comes from where the finger was lifted.
        case engine::EventTouch::EventCode::Ended:
            // A row counts where the finger both went down and came up, as a button's press.
            if (under && under == pauseTouched_) choose(*under, side);
            pauseTouched_.reset();
            break;
        case engine::EventTouch::EventCode::Cancelled: pauseTouched_.reset(); break;
        case engine::EventTouch::EventCode::Moved: break;
    }
}

void Launcher::choose(PausePanel::Choice choice, int side) {
    pause_->select(choice);
    switch (choice) {
        case PausePanel::Choice::Resume: closePause(); break;
        case PausePanel::Choice::LeaveRun:
            // The pause must close first, or the tap on the back button would land on the panel.
            closePause();
            tapBackButton();
            break;
        case PausePanel::Choice::MusicVolume: case PausePanel::Choice::EffectsVolume:
        case PausePanel::Choice::ReduceFlashing:
            if (pause_->adjust(choice, side)) setComfort(pause_->comfort());
            break;
        case PausePanel::Choice::Quit:
            closePause();
            quit();
            break;
    }
}

void Launcher::setComfort(const PlayerComfort& comfort) {
    comfort_ = comfort;
    // Turns volume steps into a fraction, so kMaxVolume becomes 1.
    const float scale = 1.0f / PlayerComfort::kMaxVolume;
    engine::AudioEngine::getInstance()->setPlayerVolumes(comfort.musicVolume * scale, comfort.effectsVolume * scale);
    setFlashingReduced(comfort.reduceFlashing);
}

bool Launcher::tapBackButton() {
    const SimpleButton* back = findButton(engine::Director::getInstance()->getRunningScene(), ButtonRole::Back);
    if (!back) return false;
    // Measured once before the touches, since the first of them may change the scene.
    const engine::Rect box = back->getWorldBoundingBox();
    touchAtDesign(engine::EventTouch::EventCode::Began, kKeyTouchBase + TargetBack, box.getMidX(), box.getMidY());
    touchAtDesign(engine::EventTouch::EventCode::Ended, kKeyTouchBase + TargetBack, box.getMidX(), box.getMidY());
    return true;
}

bool Launcher::inRun() const { return hasAnswerButtons(engine::Director::getInstance()->getRunningScene()); }

void Launcher::quit() {
    // A second call, or one before the boot, leaves no run and only makes sure the flag is set.
    if (quitWanted_ || !booted_) {
        quitWanted_ = true;
        return;
    }
    closePause();
    // A run in play is left as its back button leaves it: the coins and the high score are kept.
    if (inRun()) tapBackButton();
    quitWanted_ = true;
}

void Launcher::runFrame() {
    engine::Director::getInstance()->mainLoop();
    // The loop may have changed scenes, so the focus and the hints are set from the scene shown
    // after it.
    focus_.follow(shownScene());
    KeyHints::show(shownScene(), keysLast_);
    ObjCalls::reapBrowserOpeners();
}

void Launcher::enterBackground() {
    background_ = true;
    if (app_) app_->applicationDidEnterBackground();
    engine::AudioEngine::getInstance()->suspend();   // as a phone silences an app it leaves
    // Made each time, in the language of that moment.
    engine::safeRelease(pausedCue_);
    pausedCue_ = PausedCue::create();
    engine::safeRetain(pausedCue_);
    engine::Director* director = engine::Director::getInstance();
    // Covers an open pause or board, which stay retained in pause_ and board_ for the return.
    director->setOverlay(pausedCue_);
    // No frame is drawn in the background: show the cue now.
    director->drawScene();
}

// With neither a pause nor a board open the overlay becomes null, which takes the cue off the
// screen. The cue object itself is kept until the next one replaces it or the launcher ends.
void Launcher::enterForeground() {
    background_ = false;
    engine::AudioEngine::getInstance()->resume();
    // The pause or the board, when one was open, comes back.
    engine::Director::getInstance()->setOverlay(pause_ ? static_cast<engine::Node*>(pause_) : board_);
    if (app_) app_->applicationWillEnterForeground();
}

void Launcher::resizeFrame(int width, int height) {
    if (engine::View* view = engine::Director::getInstance()->getView())
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

}  // namespace shell
