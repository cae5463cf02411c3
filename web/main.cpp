// The game in a browser page: the desktop's launcher drives every scene, drawn into the page's
// canvas once per animation frame of the browser. The Director's fixed step and catch-up rule
// turn the frame times into steps, as on the phone. A frame that drew nothing, with nothing due
// for a while, asks for no more animation frames until the Director has something due (at most
// its idle limit of steps ahead, so the steps owed then are ordinary ones) or an event comes.
//
// Fingers and the mouse are touches, the keyboard and gamepads act as on the desktop (SdlInput,
// Gamepads). A hidden page is the app gone to the background; the page's script (page.js) keeps
// the saves in the browser's storage, starts the sound on the first touch, brings the music after
// the first frame (LateMusic) and keeps the screen on in a run.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"
#include "platform/ObjCalls.h"
#include "shell/GameControl.h"
#include "shell/Gamepads.h"
#include "shell/Launcher.h"
#include "shell/SceneDump.h"
#include "shell/Script.h"
#include "shell/SdlInput.h"
#include "web/CanvasRenderer.h"
#include "web/LateMusic.h"
#include "web/SaveWatch.h"

namespace {

// Where page.js mounts the browser storage and unpacks the data.
constexpr const char* kDataDir = "/data";
constexpr const char* kSaveDir = "/save";

EM_JS(void, persistSaves, (), { Module.persistSaves(); });
// The page's address ends in ?draw-every-frame: every frame drawn, changed or not (to compare
// against, as the desktop's --draw-every-frame).
EM_JS(int, askedToDrawEveryFrame, (), { return new URLSearchParams(location.search).has('draw-every-frame') ? 1 : 0; });

// The canvas is hidden until the game has drawn in it (index.html): a page shows an empty canvas
// of its full size at a cost, when the browser draws without a graphics card.
EM_JS(void, showCanvas, (), { Module.canvas.classList.remove('waiting'); });

struct Page {
    engine::EngineContext engine;   // the engine's services, for as long as the page
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    const char* rendererName = "";
    std::unique_ptr<shell::Launcher> launcher;
    std::unique_ptr<shell::SdlInput> input;
    shell::Gamepads gamepads;
    bool soundOpened = false;
    web::LateMusic* music = nullptr;   // owned by the audio engine; null without sound (or before it opens)
    web::SaveWatch saves{kSaveDir};
    double firstFrameMs = 0;
    bool sleeping = false;   // no animation frames asked for until woken
    bool woken = false;      // the coming frame is the first after a sleep
};

Page* g_page = nullptr;

void wake(void* = nullptr) {
    if (!g_page || !g_page->sleeping) return;
    g_page->sleeping = false;
    g_page->woken = true;
    emscripten_resume_main_loop();
}

// After a frame: when it drew nothing and the Director has nothing due before the animation
// frame after next, the loop sleeps until then.
void sleepWhileStill(Page& page, uint64_t drawnBefore) {
    engine::Director* director = engine::Director::getInstance();
    if (director->getDrawnFrames() != drawnBefore) return;
    const double dueIn = director->secondsUntilDue();
    if (dueIn < 2 * director->getAnimationInterval()) return;
    page.sleeping = true;
    emscripten_pause_main_loop();
    emscripten_async_call(wake, nullptr, static_cast<int>(dueIn * 1000));
}

void handleWindowEvent(Page& page, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(page.window, &w, &h);
            page.launcher->resizeFrame(w, h);
            break;
        }
        // A page out of sight is the app in the background. Losing the keyboard focus is not: a
        // click on the address bar leaves the game in view.
        case SDL_WINDOWEVENT_HIDDEN: page.launcher->enterBackground(); break;
        case SDL_WINDOWEVENT_SHOWN: page.launcher->enterForeground(); break;
        default: break;
    }
}

// Every event SDL queues wakes a sleeping loop; the frame then takes it in its turn.
int wakeOnEvent(void*, SDL_Event*) {
    wake();
    return 1;
}

void openSound(Page& page) {
    page.soundOpened = true;
    if (std::unique_ptr<engine::SdlAudio> audio = engine::SdlAudio::open()) {
        auto music = std::make_unique<web::LateMusic>(std::move(audio));
        page.music = music.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(music));
    }
}

// What became of the page itself (hidden, shown, resized) comes before any step: a page hidden
// during a sleep owes no steps for the time it was out of sight.
void handleWindowEvents(Page& page) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
        handleWindowEvent(page, event.window);
}

void handleEvents(Page& page) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT)
            handleWindowEvent(page, event.window);
        else if (!page.gamepads.handle(event, [&page](shell::Control control, bool down) {
                     page.launcher->control(control, down);
                 }))
            page.input->handle(event, page.renderer->frameWidth(), page.renderer->frameHeight());
    }
}

void animationFrame() {
    Page& page = *g_page;
    // After a sleep, input waits until this frame has made the steps owed by now: it lands in
    // the step it would with a frame every step.
    const bool stepsFirst = page.woken;
    page.woken = false;
    if (stepsFirst)
        handleWindowEvents(page);
    else
        handleEvents(page);
    // The sound opens in the frame after the first, once that is on screen: the browser takes a
    // while to start its sound, nothing sounds before the first touch anyway, and the game asks for
    // no sound before its first frame.
    if (page.firstFrameMs != 0 && !page.soundOpened) openSound(page);
    const uint64_t drawnBefore = engine::Director::getInstance()->getDrawnFrames();
    page.launcher->runFrame();
    if (stepsFirst) handleEvents(page);
    if (page.firstFrameMs == 0 && engine::Director::getInstance()->getTotalFrames() > 0) {
        page.firstFrameMs = emscripten_get_now();
        showCanvas();
    }
    if (page.saves.changed()) persistSaves();
    sleepWhileStill(page, drawnBefore);
}

// 1 when the canvas's WebGL context keeps its picture from frame to frame (the page makes it so:
// index.html), else 0.
EM_JS(int, canvasKeepsPicture, (), {
    var gl = Module.canvas.getContext('webgl');
    return gl && gl.getContextAttributes().preserveDrawingBuffer ? 1 : 0;
});

// `drawEveryFrame`: every frame drawn whole, as the desktop's --draw-every-frame.
std::unique_ptr<engine::Renderer> createRenderer(SDL_Window* window, bool drawEveryFrame, const char*& name) {
    // WebGL where the browser has it; else our rasteriser.
    if (std::unique_ptr<engine::SdlRenderer> accelerated = engine::SdlRenderer::createForWindow(window)) {
        accelerated->setDrawOnlyDamage(!drawEveryFrame);
        // The change drawn straight into the canvas: a picture kept aside in a texture would cost
        // a texture of the whole screen, made in the first frame, and its copy in every frame.
        accelerated->setWindowKeepsPicture(canvasKeepsPicture() != 0);
        name = "accelerated";
        return accelerated;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    name = "software";
    return std::make_unique<web::CanvasRenderer>(w, h);
}

}  // namespace

// What the page's tests read, as the headless launcher's dump, state and bridge commands print
// it. Each text lives until the next call of the same function.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tavomi_dump() {
    static std::string text;
    text = shell::dumpRunningScene();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tavomi_state() {
    static std::string text;
    text = shell::dumpGameState();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tavomi_bridge() {
    static std::string text;
    text.clear();
    for (const std::string& record : ObjCalls::takeCallLog()) text += record + '\n';
    return text.c_str();
}

// {"renderer": "accelerated" or "software", "frame": [width, height] in pixels, "frames": frames
// run, "steps": fixed steps made, "drawn": frames drawn, "firstFrameMs": when the first frame
// was, since the page began to load, "pads": gamepads open,
// "music": {"waiting": the track asked for that has not come, "playing": whether music plays}}
EMSCRIPTEN_KEEPALIVE const char* tavomi_stats() {
    static std::string text;
    if (!g_page) return "{}";
    char buffer[600];
    const std::string waiting = g_page->music ? g_page->music->waitingFor() : "";
    const bool playing = g_page->music && g_page->music->isBackgroundMusicPlaying() && waiting.empty();
    const engine::Director* director = engine::Director::getInstance();
    std::snprintf(buffer, sizeof buffer,
                  "{\"renderer\":\"%s\",\"frame\":[%d,%d],\"frames\":%llu,\"steps\":%llu,\"drawn\":%llu,"
                  "\"firstFrameMs\":%.3f,\"pads\":%d,"
                  "\"music\":{\"waiting\":\"%.300s\",\"playing\":%s}}",
                  g_page->rendererName, g_page->renderer->frameWidth(), g_page->renderer->frameHeight(),
                  static_cast<unsigned long long>(director->getTotalFrames()),
                  static_cast<unsigned long long>(director->getTotalSteps()),
                  static_cast<unsigned long long>(director->getDrawnFrames()),
                  g_page->firstFrameMs, g_page->gamepads.count(), waiting.c_str(), playing ? "true" : "false");
    text = buffer;
    return text.c_str();
}

// The browser took the fingers away (touchcancel, which page.js keeps from SDL, since SDL
// would report it as the fingers lifting and the buttons under them would act).
EMSCRIPTEN_KEEPALIVE void tavomi_cancel_touches() {
    if (g_page) g_page->input->cancelFingers();
}

// A music track has arrived in the page's files (page.js): the one the game waits for starts.
EMSCRIPTEN_KEEPALIVE void tavomi_music_arrived() {
    if (g_page && g_page->music) g_page->music->arrived();
}

// 1 while a run is played (the play scene is up, no scene change under way), else 0: the page
// keeps the screen on for it.
EMSCRIPTEN_KEEPALIVE int tavomi_in_run() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildrenCount() != 1) return 0;
    return shell::className(*scene->getChildren()[0]) == "RxnPlayLayer" ? 1 : 0;
}

// A shortcut line of the headless launcher's script, `go SCENE` or `set FIELD [INDEX] VALUE`, as
// its tests reach a scene on both sides alike: 1 when done, 0 for any other line or a refused one.
EMSCRIPTEN_KEEPALIVE int tavomi_shortcut(const char* line) {
    std::optional<shell::ScriptError> error;
    const std::optional<shell::Command> command = shell::parseCommand(line, 1, error);
    if (!command) return 0;
    std::string refused;
    wake();
    if (command->op == shell::Op::Go) return shell::goToScene(command->text) ? 1 : 0;
    if (command->op == shell::Op::Set)
        return shell::setGameField(command->text, static_cast<int>(command->a), static_cast<int>(command->b), refused) ? 1 : 0;
    return 0;
}

// Seconds taken by `steps` frames of one fixed step each, made as the headless launcher's
// `step` command makes them (a clock moved by hand, nothing drawn), so the two builds can be
// compared step for step. The game goes on from there.
EMSCRIPTEN_KEEPALIVE double tavomi_time_steps(int steps) {
    if (!g_page) return 0;
    engine::Director* director = engine::Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    engine::ManualClock clock;
    director->setClock(&clock);
    director->setRenderer(nullptr);
    const double start = emscripten_get_now();
    for (int i = 0; i < steps; ++i) {
        clock.advance(director->getAnimationInterval());
        g_page->launcher->runFrame();
    }
    const double seconds = (emscripten_get_now() - start) / 1000.0;
    director->setRenderer(renderer);
    director->setClock(nullptr);   // real time again, from a first frame of no time
    return seconds;
}

}  // extern "C"

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "tavomi: no canvas to draw on (%s)\n", SDL_GetError());
        return 1;
    }
    auto* page = new Page();   // lives as long as the page
    // A GL window from the start, of the GL SDL's renderer asks for: made without it, the window
    // would be made anew for the renderer, and every canvas resize on the way remakes the buffers
    // of the WebGL context the page made early (index.html). No depth buffer: the game is flat.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // The page's style sizes the canvas; SDL follows it, in device pixels.
    page->window = SDL_CreateWindow("Tavomi", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 405, 720,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL);
    const bool drawEveryFrame = askedToDrawEveryFrame() != 0;
    if (page->window) page->renderer = createRenderer(page->window, drawEveryFrame, page->rendererName);
    if (!page->renderer) {
        std::fprintf(stderr, "tavomi: cannot draw in the page (%s)\n", SDL_GetError());
        return 1;
    }
    engine::installSdlMedia(page->engine);   // no system fonts: a page may read none

    shell::Options options;
    options.dataDir = kDataDir;
    options.userDir = kSaveDir;
    options.drawEveryFrame = drawEveryFrame;
    page->launcher = std::make_unique<shell::Launcher>(options);
    page->launcher->boot(page->renderer->frameWidth(), page->renderer->frameHeight(), page->renderer.get());
    page->input = std::make_unique<shell::SdlInput>(*page->launcher, page->window);
    page->saves.changed();   // what storage held at the start is already there
    // Setting the filter drops the events queued so far, among them the pads already there:
    // they are announced again.
    SDL_SetEventFilter(wakeOnEvent, nullptr);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_Event added{};
        added.cdevice.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = i;
        SDL_PushEvent(&added);
    }
    g_page = page;
    // Frame rate 0: one frame per animation frame of the browser.
    emscripten_set_main_loop(animationFrame, 0, false);
    return 0;
}
