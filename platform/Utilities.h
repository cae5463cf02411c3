// Small utilities: handing work to the main thread, clock and date texts, file handling through
// the engine's file rules, and random numbers from the system's strong generator.
//
// Only runOnUiThreadBlocking is meant for other threads; the rest is unsynchronised.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A path split at its last "/" or "\\".
struct FilePathInfo {
    explicit FilePathInfo(const std::string& path);

    std::string fullPath;    // the path as given
    std::string folder;      // before the last separator; "" when there is none
    std::string fileName;    // after it; the whole path when there is none
    std::string extension;   // after the file name's last "."; "" without a folder or without a "."
};

// Runs `task` on the main thread (the one driving Director::mainLoop) and returns once it has
// run. Called on the main thread it runs at once; from another thread it is queued for the
// start of the next frame and the caller waits. The caller returns without the task having run
// when there is no Director, when `task` is empty, or when the Director goes away with the task
// still queued. Never call it from a thread the main thread is waiting for.
void runOnUiThreadBlocking(const std::function<void()>& task);

// Milliseconds since 1970-01-01 00:00 UTC, by the system clock.
int64_t SystemCurrentTimeMillis();
// The local time now, formatted by strftime `format`: at most 79 characters, "" when the
// result would be longer or the format is empty.
std::string SimpleDateFormatNow(const std::string& format);

// A duration in milliseconds as "mm:ss", "mm:ss.fff", "hh:mm:ss" or "hh:mm:ss.fff" (the
// thousandths only when there are any). Minutes count up to 60 ("60:59.999") before hours
// appear at 61 minutes. Negative durations read as 0, durations of 100 hours or more as
// "99:59:59.999", so `buf` needs 13 characters. Returns `buf` (null for a null `buf`).
char* GetClockStr(char* buf, float milliseconds);
// A duration in seconds as "mm:ss", or "hh:mm:ss" from 61 minutes on. Negative durations read
// as 0, durations beyond 2^31 - 1 seconds as that.
std::string time2str(long seconds);

// Existence through the engine's file rules (search paths, the resource archive), without its
// missing-file message. An empty path exists nowhere.
bool is_file(const std::string& path);
bool is_dir(const std::string& path);
bool file_exists(const std::string& path);
// Removes one file (not a directory).
bool file_delete(const std::string& path);
// Renames `src` to `dst`, replacing a file there; across file systems copies and then removes
// `src`. A failed copy keeps `src`.
bool file_move(const std::string& src, const std::string& dst);
// Copies the regular file `src` to `dst`, creating the destination's folder when missing.
// False when `dst` has no folder part, when `src` is not a readable regular file, when both
// name the same file, or when any read or write fails (no partial copy is left).
bool file_copy(const std::string& src, const std::string& dst);
bool file_copy(const std::string& src, const FilePathInfo& dst);

// 0 .. 2147483646, from the system's strong generator (the game's rand() sequence is left alone).
int RandomNum();
// Uniform over min .. max, both included (bounds given the wrong way round are swapped).
int RandomInt(int min, int max);
float RandomFloat(float min, float max);
