// Crash-safe replacement of a small file: the new bytes go to a temporary file of their own in
// the same folder (PATH.tmp-PID-N, new for every save of every writer), are forced to disk and
// renamed over PATH, and the folder entry is forced to disk too. A crash at any point leaves the
// old file or the new one, never a torn one; two writers on one file never touch each other's
// temporary, so a reader finds one of them whole, and the last rename stands. A write that
// fails (a full disk, a file-size limit) removes the temporary and leaves the old file. What
// stands at PATH and is no regular file (a device, a pipe, a folder, a link to one) is never
// replaced. A temporary left by a writer that died mid-save goes with the next save that lands.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine {

// The system calls the writer makes, one place for a test to put a power cut between them.
struct AtomicFileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};
AtomicFileCalls& atomicFileCalls();   // the real ones unless a test has replaced them

// False when PATH could not be replaced; the old file is then left as it was. `failedStep`, when
// given, names the step that failed ("create", "write", "rename", "sync folder"), with errno as
// that step left it.
[[nodiscard]] bool replaceFileAtomically(const std::string& path, const std::string& contents,
                                         const char** failedStep = nullptr);

}  // namespace engine
