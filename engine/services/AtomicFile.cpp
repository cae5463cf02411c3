#include "engine/services/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

AtomicFileCalls& atomicFileCalls() {
    static AtomicFileCalls calls{
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::write, ::fsync, ::close, ::rename, ::unlink};
    return calls;
}

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = atomicFileCalls().write(fd, bytes.data() + done, bytes.size() - done);
        // A signal that arrives before a byte is written is no failure. Nor is a short write: if 4
        // of 10 bytes are taken, the next call starts at byte 4.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A temporary of this writer and this save alone, made new: another game on the same folder,
// or a leftover of one that died, is never opened, so never emptied under its writer.
int createTemporary(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> saves{0};
    const std::string stem = path + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(saves++);
        const int fd = atomicFileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "saves/a.dat" gives "saves/", "/a.dat" gives "/" and "a.dat" gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = atomicFileCalls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder; the rename is then as durable as they allow.
    const bool ok = atomicFileCalls().fsync(fd) == 0 || errno == EINVAL;
    atomicFileCalls().close(fd);
    return ok;
}

// A writer that died mid-save (a crash, a power cut) left its temporary beside PATH: once a
// save of PATH has landed, the temporaries of writers no longer running are of no use to anyone.
// A live writer's, another game's on the same folder, is never touched.
void removeDeadWritersTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-' || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        atomicFileCalls().unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

}  // namespace

bool replaceFileAtomically(const std::string& path, const std::string& contents, const char** failedStep) {
    auto failed = [failedStep](const char* step) {
        if (failedStep) *failedStep = step;
        return false;
    };
    if (path.empty()) return failed("create");
    // Only a file is replaced: a device, a pipe or a folder standing there (or a link to one)
    // is no file of ours to put aside.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return failed("create");
    }
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) return failed("create");
    bool ok = writeAll(fd, contents) && atomicFileCalls().fsync(fd) == 0;
    ok = atomicFileCalls().close(fd) == 0 && ok;
    if (!ok || atomicFileCalls().rename(temporary.c_str(), path.c_str()) != 0) {
        const int cause = errno;
        atomicFileCalls().unlink(temporary.c_str());
        errno = cause;
        return failed(ok ? "rename" : "write");
    }
    if (!syncFolderOf(path)) return failed("sync folder");
    removeDeadWritersTemporaries(path);
    return true;
}

}  // namespace engine
