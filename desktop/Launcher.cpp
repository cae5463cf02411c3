/*
 * Boots the game on the desktop and feeds it input. boot() sets the folders, creates the
 * application and its view, then launches it. Mouse and script input go to the view as touches,
 * while a key first reaches the game's listeners and then, through pressHardButton(), becomes a
 * touch at the centre of the matching on-screen button. The press state kept per HardButton pairs
 * each release with its press.
 */
#include "desktop/Launcher.h"

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "android/AndroidMain.h"
#include "app/GameApp.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "ui/SimpleButton.h"

namespace desktop {
namespace {

using Key = engine::EventKeyboard::KeyCode;

// Touch ids of the key-driven presses, clear of the mouse's 0.
constexpr int kHardButtonTouchBase = 100;

ButtonRole roleOf(HardButton button) {
    switch (button) {
        case HardButton::A: return ButtonRole::AnswerA;
        case HardButton::B: return ButtonRole::AnswerB;
        case HardButton::X: return ButtonRole::AnswerX;
        case HardButton::Y: return ButtonRole::AnswerY;
        case HardButton::Back: return ButtonRole::Back;
        case HardButton::None: break;
    }
    return ButtonRole::None;
}

// The button of the running scene that the scene gave `role` and that a finger could press now.
const SimpleButton* findButton(const engine::Node* node, ButtonRole role) {
    // Depth-first search in child order, so the first match wins. A null node is allowed, which
    // covers the case of no running scene. A button that is disabled or hidden by an ancestor is
    // passed over and the search goes on below it.
    if (!node) return nullptr;
    if (auto* button = dynamic_cast<const SimpleButton*>(node))
        if (button->getRole() == role && button->isEnabled() && button->isShownWithAncestors()) return button;
    for (const engine::Node* child : node->getChildren())
        if (const SimpleButton* found = findButton(child, role)) return found;
    return nullptr;
}

}  // namespace

HardButton hardButtonForKey(Key key) {
    switch (key) {
        case Key::KEY_A: case Key::KEY_DOWN_ARROW: return HardButton::A;
        case Key::KEY_B: case Key::KEY_RIGHT_ARROW: return HardButton::B;
        case Key::KEY_X: case Key::KEY_LEFT_ARROW: return HardButton::X;
        case Key::KEY_Y: case Key::KEY_UP_ARROW: return HardButton::Y;
        case Key::KEY_ESCAPE: case Key::KEY_BACKSPACE: case Key::KEY_BACK: return HardButton::Back;
        default: return HardButton::None;
    }
}

std::string defaultDataDir() {
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    // readlink() adds no terminating zero, so the string is built from the returned length. On
    // failure the path is relative to the working directory.
    if (length <= 0) return "data";
    std::string exe(buffer.data(), static_cast<size_t>(length));
    std::string dir = exe.substr(0, exe.find_last_of('/'));     // .../desktop, or PREFIX/bin
    // Installed (wherever the prefix was moved to), the data sits under PREFIX/share.
    const std::string installed = dir + "/" TAVOMI_INSTALLED_DATA_DIR;
    if (::access((installed + "/Data").c_str(), F_OK) == 0) return installed;
    // Goes up one folder from the executable's own: for /b/desktop/game, dir is /b/desktop and the
    // result is /b/data.
    return dir.substr(0, dir.find_last_of('/')) + "/data";      // .../data
}

Launcher::Launcher(const Options& options) : options_(options) {}

Launcher::~Launcher() {
    // The Director is shared, so it is reset only if this launcher finished its boot.
    if (booted_) {
        engine::Director::getInstance()->reset();
    }
}

void Launcher::boot(int frameWidth, int frameHeight, engine::Renderer* renderer) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The folders are set before the application is created, so that its start already looks in
    // the right places. An empty userDir leaves the writable path alone.
    files->setDefaultResourceRootPath(options_.dataDir.empty() ? defaultDataDir() : options_.dataDir);
    if (!options_.userDir.empty()) {
        files->createDirectory(options_.userDir);
        files->setWritablePath(options_.userDir);
    }

    // The phone's start hook, as on the phone: it makes the one GameApp.
    AndroidAppInit(nullptr);
    GameApp* app = runningGameApp();
    app->initGLContextAttrs();
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::createWithFrameSize(
        "Tavomi", engine::Size(static_cast<float>(frameWidth), static_cast<float>(frameHeight))));
    // The view and the renderer must be in place before applicationDidFinishLaunching() runs.
    director->setRenderer(renderer);
    app->applicationDidFinishLaunching();
    booted_ = true;
}

void Launcher::touchAtFrame(Phase phase, int id, float x, float y) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    switch (phase) {
        case Phase::Down: view->handleTouchBegan(id, x, y); break;
        case Phase::Move: view->handleTouchMoved(id, x, y); break;
        case Phase::Up: view->handleTouchEnded(id, x, y); break;
        case Phase::Cancel: view->handleTouchCancelled(id, x, y); break;
    }
}

void Launcher::touchAtDesign(Phase phase, int id, float x, float y) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    // Converted with the view's present scale, so a design point kept across a window resize still
    // lands on the same spot of the design.
    engine::Vec2 frame = view->convertDesignToFrame(engine::Vec2(x, y));
    touchAtFrame(phase, id, frame.x, frame.y);
}

void Launcher::key(Key key, bool down) {
    // The listeners run before the button is looked up, so the search below sees whatever scene
    // and buttons they leave behind.
    engine::Director::getInstance()->getEventDispatcher()->dispatchKeyboardEvent(key, down);
    pressHardButton(hardButtonForKey(key), down);
}

void Launcher::pressHardButton(HardButton button, bool down) {
    if (button == HardButton::None) return;
    // The enum's value indexes buttonDown_ and pressedAt_, both of size 6 for None to Back; a new
    // HardButton needs larger arrays. It also gives each key its own touch id, 101 for A up to 105
    // for Back, so several can be held at once.
    int index = static_cast<int>(button);
    // Key repeat and a release without a press do nothing.
    if (buttonDown_[index] == down) return;
    buttonDown_[index] = down;
    int id = kHardButtonTouchBase + index;
    if (!down) {
        // Let go where it was pressed: a key press always ends inside its button.
        touchAtDesign(Phase::Up, id, pressedAt_[index].x, pressedAt_[index].y);
        return;
    }
    const SimpleButton* target = findButton(engine::Director::getInstance()->getRunningScene(), roleOf(button));
    if (!target) {
        // The press found nothing to touch, so it is forgotten: the later release sends no stray
        // Up, and a key repeat searches again, pressing the button if it has appeared by then.
        buttonDown_[index] = false;
        return;
    }
    engine::Rect box = target->getWorldBoundingBox();
    // The point is stored because the release reuses it without a new search; by then the button
    // may be disabled or its scene gone, and the touch still has to end.
    pressedAt_[index] = engine::Vec2(box.getMidX(), box.getMidY());
    touchAtDesign(Phase::Down, id, pressedAt_[index].x, pressedAt_[index].y);
}

void Launcher::enterBackground() {
    if (GameApp* app = runningGameApp()) app->applicationDidEnterBackground();
}

void Launcher::enterForeground() {
    if (GameApp* app = runningGameApp()) app->applicationWillEnterForeground();
}

void Launcher::resizeFrame(int width, int height) {
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

}  // namespace desktop
