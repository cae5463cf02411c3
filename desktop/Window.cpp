#include "desktop/Window.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/DesktopSettings.h"
#include "desktop/FramePacer.h"
#include "desktop/ScreenshotWriter.h"
#include "desktop/SoftwareWindow.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Texture2D.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "shell/Gamepads.h"
#include "shell/Launcher.h"
#include "shell/Recorder.h"
#include "shell/Script.h"
#include "shell/SdlInput.h"

namespace desktop {

using shell::Control;
using shell::FrameClock;
using shell::Gamepads;
using shell::Launcher;
using shell::Options;
using shell::Recorder;
using shell::SdlInput;

namespace {

const char* const kIconPath = "TavomiData/icon.png";

// The window's own keys: the game never hears them, and a recording holds none of them.
enum class WindowKey { None, Fullscreen, Mute, Screenshot };

WindowKey windowKeyOf(const SDL_Keysym& key) {
    const bool alt = key.mod & KMOD_ALT, other = key.mod & (KMOD_CTRL | KMOD_GUI);
    if (key.sym == SDLK_F11 || ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && alt && !other))
        return WindowKey::Fullscreen;
    if (key.sym == SDLK_m && !alt && !other) return WindowKey::Mute;
    if (key.sym == SDLK_F12) return WindowKey::Screenshot;
    return WindowKey::None;
}

std::vector<ScreenArea> screens() {
    std::vector<ScreenArea> found;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) found.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return found;
}

bool isInvisibleVideoDriver(const char* driver) {
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

// True when SDL_VIDEODRIVER names `driver` (it may list several, by commas).
bool videoDriverAskedFor(const char* driver) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked) return false;
    std::string list = asked;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The game's icon from the data on the window's title bar and task switcher; the desktop's
// default stays when the picture is missing or does not decode.
void showGameIcon(SDL_Window* window) {
    const engine::Data png = engine::FileUtils::getInstance()->getDataFromFile(kIconPath, engine::limits::kImageFileBytes);
    engine::ImageDecoder* decoder = engine::EngineContext::imageDecoder();
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (png.isNull() || !decoder || !decoder->decodePng(png.bytes(), png.size(), width, height, rgba)) {
        std::fprintf(stderr, "tavomi: no window icon in %s\n", kIconPath);
        return;
    }
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4,
                                                               SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

bool isFullscreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

// One run of the game in the window, from the first frame to the window's close.
class WindowSession {
public:
    WindowSession(const Options& options, SDL_Window* window, engine::Renderer& renderer, bool vsynced,
                  DesktopSettings settings, const std::string& userFolder, Recorder* recorder)
        : launcher_(options),
          firstFrameOnly_(options.firstFrame),
          window_(window),
          renderer_(renderer),
          pacer_(vsynced, FramePacer::displayPeriodOf(window), engine::Director::kDefaultAnimationInterval),
          settings_(settings),
          recorder_(recorder),
          input_(launcher_, window, recorder, SdlInput::Fingers::Ignore),
          shots_(userFolder, [](const std::string& path, bool written) {
              if (written)
                  std::fprintf(stderr, "tavomi: screenshot %s\n", path.c_str());
              else
                  std::fprintf(stderr, "tavomi: cannot write screenshot %s\n", path.c_str());
          }) {}

    ~WindowSession() { engine::Director::getInstance()->setClock(nullptr); }

    // Plays until the window is closed; the settings to remember then.
    DesktopSettings play() {
        engine::Director::getInstance()->setClock(&clock_);
        if (settings_.hasPlace) placeWanted_ = SDL_Point{settings_.x, settings_.y};
        rememberPlace();
        launcher_.setComfort(settings_.comfort);
        launcher_.boot(renderer_.frameWidth(), renderer_.frameHeight(), &renderer_);
        showGameIcon(window_);
        if (recorder_) recorder_->begin(renderer_.frameWidth(), renderer_.frameHeight());
        while (running_) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) handle(event);
            if (launcher_.quitWanted()) running_ = false;
            if (!running_) break;
            if (background_) {
                // Nothing runs in the background: wait for the window to come back.
                SDL_WaitEventTimeout(nullptr, 100);
                continue;
            }
            // Input that ends a sleep once steps are owed waits until a frame has made them, as
            // it would with a frame every step.
            for (bool stepsFirst = true; stepsFirst;) {
                const double frameStart = FramePacer::now();
                const uint64_t drawnBefore = engine::Director::getInstance()->getDrawnFrames();
                frame();
                engine::Director* director = engine::Director::getInstance();
                if (!director->isAnimating()) {
                    SDL_WaitEventTimeout(nullptr, 50);   // nothing is drawn: do not spin
                    break;
                }
                stepsFirst = pacer_.wait(frameStart, director->getDrawnFrames() != drawnBefore,
                                         director->secondsUntilDue(), [this](const SDL_Event& event) { handle(event); },
                                         [this] { return !running_ || background_; });
            }
        }
        settings_.fullscreen = isFullscreen(window_);
        settings_.muted = engine::AudioEngine::getInstance()->isMuted();
        settings_.comfort = launcher_.comfort();
        return settings_;
    }

private:
    void frame() {
        const double elapsed = clock_.tick();
        if (recorder_) recorder_->frame(elapsed);
        followWindowSize();
        launcher_.runFrame();
        if (firstFrameOnly_ && engine::Director::getInstance()->isAnimating()) {
            shell::printFirstFrameTime();   // presented by the frame just run
            running_ = false;
            return;
        }
        if (shotWanted_) takeShot();
    }

    void handle(const SDL_Event& event) {
        if (gamepads_.handle(event, [this](Control control, bool down) { pad(control, down); })) return;
        switch (event.type) {
            case SDL_QUIT: close(); break;
            case SDL_WINDOWEVENT: windowEvent(event.window); break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The picture kept between frames is gone: the next frame draws it whole.
                if (auto* kept = dynamic_cast<engine::SdlRenderer*>(&renderer_)) kept->forgetPicture();
                engine::Director::notePictureChanged();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!windowKeyEvent(event.key)) input_.handle(event, renderer_.frameWidth(), renderer_.frameHeight());
                break;
            default: input_.handle(event, renderer_.frameWidth(), renderer_.frameHeight()); break;
        }
    }

    // Closing mid-run leaves the run as its back button does, by the keys a player would press,
    // so a recording replays to the same end: Escape closes the pause, Backspace leaves.
    void close() {
        auto press = [this](engine::EventKeyboard::KeyCode key) {
            for (bool down : {true, false}) {
                if (recorder_) recorder_->key(key, down);
                launcher_.key(key, down);
            }
        };
        if (launcher_.pauseOpen()) press(engine::EventKeyboard::KeyCode::Escape);
        if (launcher_.inRun()) press(engine::EventKeyboard::KeyCode::Backspace);
        launcher_.quit();
        running_ = false;
    }

    void windowEvent(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (!background_) {
                    background_ = true;
                    if (recorder_) recorder_->background();
                    launcher_.enterBackground();
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (background_) {
                    background_ = false;
                    if (recorder_) recorder_->foreground();
                    launcher_.enterForeground();
                }
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                followWindowSize();
                rememberPlace();
                if (background_) engine::Director::getInstance()->drawScene();
                break;
            }
            case SDL_WINDOWEVENT_MOVED:
                keepToWantedPlace();
                rememberPlace();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // The window lost its picture: the next frame draws and shows it whole.
                if (auto* kept = dynamic_cast<engine::SdlRenderer*>(&renderer_)) kept->forgetPicture();
                engine::Director::notePictureChanged();
                if (background_) engine::Director::getInstance()->drawScene();
                break;
            default: break;
        }
    }

    // True when the key is one of the window's own, acted on here and kept from the game.
    bool windowKeyEvent(const SDL_KeyboardEvent& event) {
        const bool down = event.type == SDL_KEYDOWN;
        // The release of a window key is the window's too, whatever was let go of first.
        if (!down) return swallowed_.erase(event.keysym.scancode) > 0;
        if (event.repeat) return false;   // held keys repeat nothing, the window's as the game's
        const WindowKey windowKey = windowKeyOf(event.keysym);
        if (windowKey == WindowKey::None) return false;
        swallowed_.insert(event.keysym.scancode);
        act(windowKey);
        return true;
    }

    void act(WindowKey key) {
        switch (key) {
            case WindowKey::Fullscreen:
                SDL_SetWindowFullscreen(window_, isFullscreen(window_) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            case WindowKey::Mute: {
                engine::AudioEngine* audio = engine::AudioEngine::getInstance();
                audio->setMuted(!audio->isMuted());
                break;
            }
            case WindowKey::Screenshot:
                renderer_.keepNextFrame();
                engine::Director::notePictureChanged();   // the shot is of a frame drawn for it
                shotWanted_ = true;
                break;
            case WindowKey::None: break;
        }
    }

    // The next drawn frame, to the writer's thread; the main thread only hands the pixels over.
    void takeShot() {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!renderer_.readPixels(rgba, width, height)) return;   // not drawn yet: the next one
        shotWanted_ = false;
        shots_.write(std::move(rgba), width, height);
    }

    void pad(Control control, bool down) {
        if (recorder_) recorder_->pad(control, down);
        launcher_.control(control, down);
    }

    // The window's size is the frame's. Asked before every frame as well as on the size event:
    // a frame drawn at a size the window no longer has would ask the window for that size
    // again, which leaving full screen showed (the window stayed at the screen's size).
    void followWindowSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
        launcher_.resizeFrame(w, h);   // the view only takes the size: cheap when unchanged
    }

    // A window manager puts its frame where a new window was asked to be, which pushes the
    // inside down and right by the frame's edges. A window already framed is moved by its
    // inside, so once the first move shows the frame, it is asked for its place once more.
    void keepToWantedPlace() {
        if (!placeWanted_ || isFullscreen(window_)) return;
        const SDL_Point wanted = *placeWanted_;
        placeWanted_.reset();
        SDL_Point got;
        SDL_GetWindowPosition(window_, &got.x, &got.y);
        if (got.x != wanted.x || got.y != wanted.y) SDL_SetWindowPosition(window_, wanted.x, wanted.y);
    }

    // The window's own place and size; full screen keeps the one it will come back to.
    void rememberPlace() {
        if (isFullscreen(window_)) return;
        SDL_GetWindowPosition(window_, &settings_.x, &settings_.y);
        SDL_GetWindowSize(window_, &settings_.width, &settings_.height);
        settings_.hasPlace = true;
    }

    Launcher launcher_;
    const bool firstFrameOnly_;
    SDL_Window* window_;
    engine::Renderer& renderer_;
    FramePacer pacer_;
    DesktopSettings settings_;
    Recorder* recorder_;
    SdlInput input_;
    FrameClock clock_;
    Gamepads gamepads_;
    ScreenshotWriter shots_;
    std::set<SDL_Scancode> swallowed_;   // window keys held down
    bool running_ = true;
    bool background_ = false;
    bool shotWanted_ = false;
    std::optional<SDL_Point> placeWanted_;   // the remembered place, until the first move
};

// A fresh window where the settings say, as far as the screens there are hold it, or centred at
// the default size.
SDL_Window* openWindow(const Options& options, const DesktopSettings& remembered) {
    DesktopSettings settings = remembered;
    if (options.sizeGiven) {
        settings.width = options.width;
        settings.height = options.height;
    }
    settings = fitToScreens(settings, screens(), shell::kMaxFrameSide);
    if (options.sizeGiven) {   // asked for: as given, placed as the screen allows
        settings.width = options.width;
        settings.height = options.height;
    }
    SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width, settings.height};
    if (settings.hasPlace) {
        place.x = settings.x;
        place.y = settings.y;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Opened full screen, it comes back to this place and size. Made for OpenGL from the start,
    // or the window renderer makes the window a second time; without OpenGL, a plain one for
    // the software renderer.
    if (SDL_Window* window = SDL_CreateWindow("Tavomi", place.x, place.y, place.w, place.h, flags | SDL_WINDOW_OPENGL))
        return window;
    return SDL_CreateWindow("Tavomi", place.x, place.y, place.w, place.h, flags);
}

// The game in a window on a started SDL: every engine service lives exactly as long as this.
int playInWindow(const Options& options, std::ofstream& recording) {
    engine::EngineContext engine;
    const std::string folder = shell::useUserFolder(options);
    const std::string settingsPath = folder + DesktopSettings::kFileName;
    const DesktopSettings remembered = loadDesktopSettings(settingsPath);
    SDL_Window* window = openWindow(options, remembered);
    if (!window) {
        std::fprintf(stderr, "tavomi: no display to open a window on (%s); run with --headless\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<engine::SdlRenderer> accelerated = engine::SdlRenderer::createForWindow(window);
    if (accelerated) accelerated->setDrawOnlyDamage(!options.drawEveryFrame);
    // Vsync may be refused (SDL_RENDER_VSYNC=0, a driver without it), and frames shown a part at
    // a time never wait for it: then we pace the frames.
    const bool vsynced = accelerated && FramePacer::vsyncGranted(SDL_GetRenderer(window)) && !accelerated->showsParts();
    std::unique_ptr<engine::Renderer> renderer = std::move(accelerated);
    if (!renderer) {
        if (SDL_Renderer* presenter = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(presenter, &w, &h);
            renderer = std::make_unique<SoftwareWindowRenderer>(presenter, w, h);
        }
    }
    if (!renderer) {
        std::fprintf(stderr, "tavomi: cannot draw in the window (%s); run with --headless\n", SDL_GetError());
        SDL_DestroyWindow(window);
        return 1;
    }
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->setMuted(remembered.muted);
    if (std::unique_ptr<engine::SdlAudio> device = engine::SdlAudio::open()) audio->setBackend(std::move(device));

    int status = 0;
    {
        std::optional<Recorder> recorder;
        if (recording.is_open()) recorder.emplace(recording);
        WindowSession session(options, window, *renderer, vsynced, remembered, folder,
                              recorder ? &*recorder : nullptr);
        const DesktopSettings settings = session.play();
        if (!saveDesktopSettings(settings, settingsPath))
            std::fprintf(stderr, "tavomi: cannot remember the window in %s\n", settingsPath.c_str());
        if (recorder && !recorder->end()) {
            std::fprintf(stderr, "tavomi: the recording %s could not be written whole\n", options.record.c_str());
            status = 1;
        }
    }
    engine::Director::getInstance()->setRenderer(nullptr);
    renderer.reset();
    SDL_DestroyWindow(window);
    return status;
}

}  // namespace

int runWindow(const Options& options) {
    std::ofstream recording;
    if (!options.record.empty()) {
        recording.open(options.record, std::ios::trunc);
        if (!recording) {
            std::fprintf(stderr, "tavomi: cannot write the recording %s\n", options.record.c_str());
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tavomi: no display to open a window on (%s); run with --headless\n", SDL_GetError());
        SDL_Quit();   // what the failed start did set up (its session-bus link) goes too
        return 1;
    }
    // With no display SDL falls back to drivers that show nothing; a game nobody can see would
    // run on at full speed and never end. They stay for whoever asks for one by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && isInvisibleVideoDriver(driver) && !videoDriverAskedFor(driver)) {
        std::fprintf(stderr, "tavomi: no display to open a window on (only SDL's %s driver); run with --headless\n",
                     driver);
        SDL_Quit();
        return 1;
    }
    const int status = playInWindow(options, recording);
    SDL_Quit();
    return status;
}

}  // namespace desktop
