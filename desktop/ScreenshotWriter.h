// ScreenshotWriter: the window's screenshots, written as PNG files into a folder by a thread of
// their own, so that encoding (about 90 ms for a 1080 x 1920 frame) never holds up a frame: the
// main thread only hands over the pixels and learns the file's name at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

class ScreenshotWriter {
public:
    // Called on the writer's thread once a shot is done: its path, and whether it was written.
    using Report = std::function<void(const std::string& path, bool written)>;

    // `folder` ends with "/".
    ScreenshotWriter(std::string folder, Report report);
    // Writes every shot still waiting, then stops.
    ~ScreenshotWriter();
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // Queues straight-alpha RGBA8 pixels (top row first) and returns the path they will be
    // written to: "screenshot-YYYYMMDD-HHMMSS.png" by the local time, with "-2", "-3", ... before
    // ".png" when that name is taken.
    std::string write(std::vector<uint8_t> rgba, int width, int height);
    // Returns once every queued shot is done.
    void waitUntilIdle();

private:
    struct Shot {
        std::string path;
        std::vector<uint8_t> rgba;
        int width, height;
    };
    std::string freePath();
    void work();

    const std::string folder_;
    const Report report_;
    std::set<std::string> handedOut_;   // paths given this run, written or not yet

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Shot> queue_;
    bool busy_ = false;      // a shot is being written
    bool stopping_ = false;
    std::thread worker_;     // last: starts once everything above exists
};

}  // namespace desktop
