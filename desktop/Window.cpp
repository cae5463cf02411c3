#include "desktop/Window.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "desktop/Launcher.h"
#include "desktop/SdlInput.h"
#include "desktop/SoftwareWindow.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/platform/AudioEngine.h"
#include "engine/scene/Texture2D.h"

namespace desktop {
namespace {

// SDL's controller buttons sit by position, so A/B/X/Y mean the same places on every pad.
Control controlFromPad(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Control::A;
        case SDL_CONTROLLER_BUTTON_B: return Control::B;
        case SDL_CONTROLLER_BUTTON_X: return Control::X;
        case SDL_CONTROLLER_BUTTON_Y: return Control::Y;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Control::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Control::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Control::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Control::Down;
        case SDL_CONTROLLER_BUTTON_BACK: case SDL_CONTROLLER_BUTTON_START: return Control::Back;
        default: return Control::None;
    }
}

}  // namespace

int runWindow(const Options& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tavomi: no display to open a window on (%s); run with --headless\n", SDL_GetError());
        SDL_Quit();   // what the failed start did set up (its session-bus link) goes too
        return 1;
    }
    int width = options.sizeGiven ? options.width : 405;
    int height = options.sizeGiven ? options.height : 720;
    SDL_Window* window = SDL_CreateWindow("Tavomi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "tavomi: no display to open a window on (%s); run with --headless\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::unique_ptr<engine::Renderer> renderer = engine::SdlRenderer::createForWindow(window);
    bool vsynced = renderer != nullptr;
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
        SDL_Quit();
        return 1;
    }
    if (std::unique_ptr<engine::SdlAudio> audio = engine::SdlAudio::open())
        engine::AudioEngine::getInstance()->setBackend(std::move(audio));

    {
        Launcher launcher(options);
        launcher.boot(renderer->frameWidth(), renderer->frameHeight(), renderer.get());
        SdlInput input(launcher, window);
        bool running = true;
        while (running) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                switch (event.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_WINDOWEVENT:
                        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) launcher.enterBackground();
                        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) launcher.enterForeground();
                        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                            int w = 0, h = 0;
                            SDL_GetRendererOutputSize(SDL_GetRenderer(window), &w, &h);
                            launcher.resizeFrame(w, h);
                        }
                        break;
                    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); break;
                    case SDL_CONTROLLERBUTTONDOWN:
                    case SDL_CONTROLLERBUTTONUP:
                        launcher.control(controlFromPad(event.cbutton.button),
                                         event.type == SDL_CONTROLLERBUTTONDOWN);
                        break;
                    default: input.handle(event, renderer->frameWidth(), renderer->frameHeight()); break;
                }
            }
            Uint64 frameStart = SDL_GetTicks64();
            launcher.runFrame();
            if (!engine::Director::getInstance()->isAnimating()) {
                SDL_Delay(50);   // in the background nothing is drawn: do not spin
            } else if (!vsynced) {
                // Without vsync, pace the frames near 60 a second ourselves.
                Uint64 spent = SDL_GetTicks64() - frameStart;
                if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
            }
        }
    }
    engine::Director::getInstance()->setRenderer(nullptr);
    engine::Texture2D::forgetRenderer(renderer.get());
    engine::AudioEngine::end();
    renderer.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace desktop
