// The idle baseline: a bare SDL program that shows one still picture and presents it at the
// display's rate, as a game that draws every frame would. Its window and renderer are made as the
// launcher makes them (for OpenGL from the start, accelerated with vsync, batching on); when
// vsync is refused (SDL_RENDER_VSYNC=0) it waits out the display's period itself.
//   bare_loop
// Runs until it is closed or killed.
#include <SDL.h>

#include <cstdio>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 405, 720,
                                          flags | SDL_WINDOW_OPENGL);
    if (!window) window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 405, 720, flags);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_RendererInfo info;
    const bool vsynced = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_DisplayMode mode;
    const double period = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? 1.0 / mode.refresh_rate
                                                                                                : 1.0 / 60;
    // The still picture: a white screen with one grey square.
    const SDL_Rect square{150, 300, 100, 100};
    const double frequency = double(SDL_GetPerformanceFrequency());
    double next = double(SDL_GetPerformanceCounter()) / frequency;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = false;
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 128, 128, 128, 255);
        SDL_RenderFillRect(renderer, &square);
        SDL_RenderPresent(renderer);
        if (vsynced) continue;
        next += period;
        const double now = double(SDL_GetPerformanceCounter()) / frequency;
        if (next > now) SDL_Delay(Uint32((next - now) * 1000));
        else next = now;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
