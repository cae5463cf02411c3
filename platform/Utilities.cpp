#include "platform/Utilities.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/FileUtils.h"

namespace {

// The engine keeps no record of its main thread. The loop runs on the thread that starts the
// program (the launcher's and the tests' main()), which is the one that loads this code; every
// task handed over below records the thread the queue really ran it on, so a loop driven from
// elsewhere is learnt at the first hand-over.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

bool onMainThread() { return std::this_thread::get_id() == g_mainThread.load(); }

engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

// Existence questions are not failed loads: the engine's missing-file message stays quiet.
template <typename Question>
bool askQuietly(Question question) {
    engine::FileUtils* fileUtils = files();
    const bool notify = fileUtils->isPopupNotify();
    fileUtils->setPopupNotify(false);
    const bool answer = question(fileUtils);
    fileUtils->setPopupNotify(notify);
    return answer;
}

// Names resolved before a file went away (or came) must not answer for it any more.
void forgetResolvedNames() { files()->purgeCachedEntries(); }

bool isRegularFile(std::FILE* file) {
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool isSameFile(std::FILE* file, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(::fileno(file), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Copies every byte; false on any read or write error.
bool copyBytes(std::FILE* from, std::FILE* to) {
    std::vector<char> block(65536);
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), from)) > 0) {
        if (std::fwrite(block.data(), 1, got, to) != got) return false;
    }
    return !std::ferror(from);
}

uint32_t strongRandom32() {
    uint32_t value = 0;
    ssize_t got;
    do {
        got = ::getrandom(&value, sizeof value, 0);
    } while (got < 0 && errno == EINTR);
    return value;
}

// The strong generator in the shape the standard distributions take.
struct StrongBits {
    using result_type = uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT32_MAX; }
    result_type operator()() const { return strongRandom32(); }
};

int clampToInt(long value) { return static_cast<int>(std::clamp<long>(value, 0, INT_MAX)); }

}  // namespace

FilePathInfo::FilePathInfo(const std::string& path) : fullPath(path), fileName(path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return;
    folder = path.substr(0, separator);
    fileName = path.substr(separator + 1);
    const size_t dot = fileName.rfind('.');
    if (dot != std::string::npos) extension = fileName.substr(dot + 1);
}

void runOnUiThreadBlocking(const std::function<void()>& task) {
    if (!task) return;
    if (onMainThread()) {
        task();
        return;
    }
    engine::Director* director = engine::Director::getInstanceIfAlive();
    if (!director) return;
    // The promise is shared by the queued copies of the call: run, it is kept; dropped unrun
    // with the queue, it breaks. Either way the wait below ends.
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    director->getScheduler()->performFunctionInMainThread([ran, &task] {
        g_mainThread.store(std::this_thread::get_id());
        task();
        ran->set_value();
    });
    done.wait();
}

int64_t SystemCurrentTimeMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string SimpleDateFormatNow(const std::string& format) {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (!::localtime_r(&now, &local)) return std::string();
    char text[80];
    const size_t length = std::strftime(text, sizeof text, format.c_str(), &local);
    return std::string(text, length);
}

char* GetClockStr(char* buf, float milliseconds) {
    if (!buf) return nullptr;
    constexpr int kLongest = 100 * 3600000 - 1;   // keeps the hours to two digits
    const int ms = !(milliseconds > 0)                          ? 0
                   : milliseconds >= static_cast<float>(kLongest) ? kLongest
                                                                : static_cast<int>(milliseconds);
    const int minutes = ms / 60000, seconds = ms / 1000 % 60, thousandths = ms % 1000;
    char text[32];
    if (ms < 3660000) {
        if (thousandths <= 0) {
            std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
        } else {
            std::snprintf(text, sizeof text, "%02d:%02d.%03d", minutes, seconds, thousandths);
        }
    } else {
        const int hours = ms / 3600000;
        if (thousandths <= 0) {
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes % 60, seconds);
        } else {
            std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", hours, minutes % 60, seconds, thousandths);
        }
    }
    std::memcpy(buf, text, std::strlen(text) + 1);   // at most 13 with the limit above
    return buf;
}

std::string time2str(long seconds) {
    const int n = clampToInt(seconds);
    char text[32];
    if (n < 3660) {
        std::snprintf(text, sizeof text, "%02d:%02d", n / 60, n % 60);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", n / 3600, n / 60 % 60, n % 60);
    }
    return text;
}

bool is_file(const std::string& path) {
    return !path.empty() && askQuietly([&](engine::FileUtils* f) { return f->isFileExist(path); });
}

bool is_dir(const std::string& path) {
    return !path.empty() && askQuietly([&](engine::FileUtils* f) { return f->isDirectoryExist(path); });
}

bool file_exists(const std::string& path) {
    return !path.empty() &&
           askQuietly([&](engine::FileUtils* f) { return f->isFileExist(path) || f->isDirectoryExist(path); });
}

bool file_delete(const std::string& path) {
    if (!files()->removeFile(path)) return false;
    forgetResolvedNames();
    return true;
}

// rename() already replaces a file at `dst`, so nothing there is removed beforehand: a move that
// fails (or names one file twice) loses nothing.
bool file_move(const std::string& src, const std::string& dst) {
    if (src.empty() || !file_exists(src)) return false;
    if (!files()->renameFile(src, dst)) {
        if (!file_copy(src, dst)) return false;
        files()->removeFile(src);
    }
    forgetResolvedNames();
    return true;
}

bool file_copy(const std::string& src, const std::string& dst) { return file_copy(src, FilePathInfo(dst)); }

bool file_copy(const std::string& src, const FilePathInfo& dst) {
    if (dst.folder.empty()) return false;
    if (!file_exists(dst.folder)) files()->createDirectory(dst.folder);
    if (!is_dir(dst.folder)) return false;

    std::FILE* from = std::fopen(src.c_str(), "rb");
    if (!from) return false;
    // Opening the source itself for writing would empty it before a byte is read.
    if (!isRegularFile(from) || isSameFile(from, dst.fullPath)) {
        std::fclose(from);
        return false;
    }
    std::FILE* to = std::fopen(dst.fullPath.c_str(), "wb");
    if (!to) {
        std::fclose(from);
        return false;
    }
    bool copied = copyBytes(from, to);
    const bool partialFile = isRegularFile(to);   // a device or pipe is not ours to remove
    std::fclose(from);
    copied = std::fclose(to) == 0 && copied;
    if (!copied && partialFile) files()->removeFile(dst.fullPath);
    forgetResolvedNames();
    return copied;
}

// Reduced modulo 2^31 - 1: every draw lands in 0 .. 2147483646.
int RandomNum() { return static_cast<int>(strongRandom32() % 2147483647u); }

int RandomInt(int min, int max) {
    if (min > max) std::swap(min, max);
    std::uniform_int_distribution<int> pick(min, max);
    StrongBits bits;
    return pick(bits);
}

float RandomFloat(float min, float max) {
    if (min > max) std::swap(min, max);
    // 24 random bits fill a float's mantissa; the sum in double cannot overflow, and rounding
    // back to float cannot leave [min, max].
    const double unit = (strongRandom32() >> 8) / 16777215.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}
