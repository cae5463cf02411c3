/*
 * Computes when the next frame may start and sleeps on SDL's event queue until then. wait() takes
 * two times from the other methods: the due time, and the earliest time input may bring it forward
 * to. Times are in seconds on the clock of now(), so frameStart has to come from it too.
 */
#include "desktop/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace desktop {

double FramePacer::now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double FramePacer::displayPeriodOf(SDL_Window* window) {
    SDL_DisplayMode mode;
    if (window && SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) return 1.0 / mode.refresh_rate;
    return 1.0 / 60;
}

bool FramePacer::vsyncGranted(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

double FramePacer::earliestAfter(double frameStart, bool drawn) const {
    // With vsync no wait is added here. Without it the longer period wins: a 1/60 s display and a
    // 1/30 s step give 1/30 s.
    if (drawn) return vsynced_ ? frameStart : frameStart + std::max(displayPeriod_, step_);
    return frameStart + step_;
}

double FramePacer::nextFrameAt(double frameStart, bool drawn, double dueIn) const {
    if (drawn) return earliestAfter(frameStart, drawn);
    return std::max(earliestAfter(frameStart, drawn), frameStart + dueIn);
}

bool FramePacer::wait(double frameStart, bool drawn, double dueIn, const std::function<void(const SDL_Event&)>& handle,
                      const std::function<bool()>& stop) const {
    double until = nextFrameAt(frameStart, drawn, dueIn);
    const double earliest = earliestAfter(frameStart, drawn);
    while (!stop()) {
        const double left = until - now();
        if (left <= 0) return false;
        // Whole milliseconds, rounded up: a wake a little late, never a spin of early ones.
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000)))) {
            if (now() >= earliest) return true;
            SDL_Event event;
            while (!stop() && SDL_PollEvent(&event)) handle(event);
            // Input can only bring the frame forward; the min keeps a due time that is already
            // sooner.
            until = std::min(until, earliest);
        }
    }
    return false;
}

}  // namespace desktop
