/*
 * Opens or creates the lock file, checks it, then locks it; the descriptor is stored only on
 * success, so a non-negative fd_ means locked.
 */
#include "engine/services/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

FolderLock::~FolderLock() {
    // Closing releases the lock; the file stays, since unlinking it could let two processes lock
    // different files of one name.
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::Result FolderLock::take(const std::string& folder, bool wait) {
    // A repeated call answers Held without looking at `folder`.
    if (fd_ >= 0) return Result::Held;
    const std::string path = folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kFileName;
    // Not through a link, never blocking on a pipe planted there, and only a plain file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return Result::Failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int cause = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = cause;
        return Result::Failed;
    }
    int locked;
    // A signal can interrupt a waiting flock(), so EINTR retries.
    do {
        locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int cause = errno;
        ::close(fd);
        // close() may change errno, which the caller reads.
        errno = cause;
        return cause == EWOULDBLOCK ? Result::InUse : Result::Failed;
    }
    fd_ = fd;
    return Result::Held;
}

}  // namespace engine
