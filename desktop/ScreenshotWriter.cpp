/*
 * Hands finished frames to one worker thread, which encodes them in the order they came. write()
 * picks the path and queues the shot on the caller's thread, work() takes shots from the front,
 * and the destructor lets the queue drain before joining. One condition variable signals both new
 * work and idleness, hence notify_all.
 */
#include "desktop/ScreenshotWriter.h"

#include <SDL.h>
#include <sys/stat.h>

#include <ctime>

#include "engine/backend/headless/Screenshot.h"

namespace desktop {

ScreenshotWriter::ScreenshotWriter(std::string folder, Report report)
    : folder_(std::move(folder)), report_(std::move(report)), worker_([this] { work(); }) {}

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

std::string ScreenshotWriter::freePath() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = folder_ + "screenshot-" + stamp;
    for (int n = 1;; ++n) {
        std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        struct stat existing;
        // lstat does not follow links, so a dangling link counts as a taken name too. handedOut_
        // covers paths still queued, which the disk does not show yet: two shots in one second get
        // the plain name and "-2".
        if (!handedOut_.count(path) && ::lstat(path.c_str(), &existing) != 0) {
            handedOut_.insert(path);
            return path;
        }
    }
}

std::string ScreenshotWriter::write(std::vector<uint8_t> rgba, int width, int height) {
    std::string path = freePath();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Shot{path, std::move(rgba), width, height});
    }
    changed_.notify_all();
    return path;
}

void ScreenshotWriter::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ScreenshotWriter::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) break;   // stopping, and nothing left to write
        Shot shot = std::move(queue_.front());
        queue_.pop_front();
        // Set before the lock is let go: the queue may be empty already, and waitUntilIdle() must
        // not return while this shot is being written.
        busy_ = true;
        lock.unlock();
        // Runs unlocked, so write() can queue meanwhile. A 2 x 3 shot must hold exactly 24 bytes.
        const bool written = shot.width > 0 && shot.height > 0 &&
                             shot.rgba.size() == size_t(shot.width) * size_t(shot.height) * 4 &&
                             engine::writePng(shot.path, shot.rgba.data(), shot.width, shot.height);
        if (report_) report_(shot.path, written);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
    // SDL keeps an error text for each thread; one it did not start must give it back itself.
    SDL_TLSCleanup();
}

}  // namespace desktop
