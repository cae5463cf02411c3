// FramePacer: when the window's next frame starts. A drawn frame is followed by the next one at
// the display's pace (vsync paces it when granted; otherwise we wait out the display's period);
// a frame that drew nothing is followed by a sleep until the Director has something due. Input
// ends a sleep at once, but frames never come closer than one step: every frame makes a step, so
// faster frames would make the game faster.
#pragma once

#include <SDL.h>

#include <functional>

namespace desktop {

class FramePacer {
public:
    // `displayPeriod` in seconds (1/refresh rate); `vsynced` when the renderer presents at it.
    FramePacer(bool vsynced, double displayPeriod, double stepSeconds)
        : vsynced_(vsynced), displayPeriod_(displayPeriod), step_(stepSeconds) {}

    // Seconds of SDL's performance counter.
    static double now();
    // The display's period for the window: 1 / its refresh rate, 1/60 s when unknown.
    static double displayPeriodOf(SDL_Window* window);
    // Whether the renderer was granted vsync.
    static bool vsyncGranted(SDL_Renderer* renderer);

    // After a frame that began at `frameStart` and drew or not: when the next one is due, with
    // `dueIn` the Director's seconds until it has something to do.
    double nextFrameAt(double frameStart, bool drawn, double dueIn) const;
    // The earliest a frame may follow one that began at `frameStart`, input or not.
    double earliestAfter(double frameStart, bool drawn) const;

    // Waits until the frame after the one that began at `frameStart` is due. An event that comes
    // before the earliest the next frame may start goes to `handle` at once and brings the frame
    // forward to that earliest; one that comes later ends the wait and stays queued, and the
    // answer is true: the steps owed by then are to be made first, so the input lands in the
    // step it would with a frame every step. `stop` ends the wait at once (the window closed or
    // went to the background).
    bool wait(double frameStart, bool drawn, double dueIn, const std::function<void(const SDL_Event&)>& handle,
              const std::function<bool()>& stop) const;

private:
    bool vsynced_;
    double displayPeriod_;
    double step_;
};

}  // namespace desktop
