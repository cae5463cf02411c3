/*
 * Formats each line in full, then hands it to the current sink or standard error under one mutex,
 * so lines from several threads do not mix and the sink cannot be replaced in mid-call.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Built on first use, so logging works even from the constructors of other static objects.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> current;
    return current;
}

void writeLine(const char* format, va_list args) {
    // Measuring consumes a va_list, so it runs on a copy and args stays fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        // One extra byte for the terminating zero, cut off again below.
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(length));
    }

    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
        // The sink runs with the mutex held, so it must not call log or setLogSink itself.
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::atomic<bool> debugLines{false};

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    if (!debugLines) return;
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void setDebugLogging(bool on) { debugLines = on; }

void setLogSink(std::function<void(const std::string&)> newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(newSink);
}

}  // namespace engine
