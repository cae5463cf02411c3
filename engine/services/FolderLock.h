// FolderLock: one game at a time on a writable folder. Two games saving into one folder would
// each write over what the other just saved, so the second says so instead of playing.
//
// The lock is an flock() on "FOLDER/.lock", held through a descriptor the process keeps open:
// it goes with the process however it ends (a crash, kill -9), so no stale lock is ever left,
// and the empty file standing there means nothing on its own.
#pragma once

#include <string>

namespace engine {

class FolderLock {
public:
    static constexpr const char* kFileName = ".lock";
    enum class Result {
        Held,     // this process holds the folder until the lock ends
        InUse,    // another process holds it (only without waiting)
        Failed,   // the lock file cannot be made or locked; errno tells why
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Locks `folder` (which exists; a trailing "/" or not). With `wait`, blocks until the
    // process holding it lets go.
    Result take(const std::string& folder, bool wait);

private:
    int fd_ = -1;
};

}  // namespace engine
