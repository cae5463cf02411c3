/*
 * Finds, reads and writes the game's files. A relative name is resolved by asking an overlay first
 * and then trying the search paths and resolution folders on disk, and the answer is cached; reads
 * and size queries start from that answer. Changing a setting that affects the search clears the
 * cache. One recursive lock guards the settings and the cache, so locked methods can call each
 * other, while a separate lock guards the installed instance. The writing helpers take full paths
 * and skip the search.
 */
#include "engine/services/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"

namespace engine {
namespace {

std::unique_ptr<FileUtils>& installed() {
    static std::unique_ptr<FileUtils> instance;
    return instance;
}
// Guards only the installed pointer, not the object's own state, which has lock_.
std::mutex& installLock() {
    static std::mutex lock;
    return lock;
}

std::string withTrailingSlash(std::string path) {
    // An empty path stays empty: a slash here would turn "no folder" into the file system root.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string currentDirectory() {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string() : withTrailingSlash(cwd.string());
}

bool statIs(const std::string& path, mode_t kind) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder. Masking with S_IFMT compares
    // the file type and ignores the permission bits.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

}  // namespace

const char* describe(ReadResult result) {
    switch (result) {
        case ReadResult::Ok: return "read";
        case ReadResult::Missing: return "missing";
        case ReadResult::NotAFile: return "not a regular file";
        case ReadResult::TooLarge: return "too large";
        case ReadResult::Failed: return "unreadable";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new enumerator is left out of the switch.
    return "unreadable";
}

FileUtils* FileUtils::getInstance() {
    // Held across the check and the creation, so two threads cannot each make an instance.
    std::lock_guard<std::mutex> guard(installLock());
    if (!installed()) {
        if (!EngineContext::isOpen()) return outsideContext("FileUtils");
        installed().reset(new FileUtils());
    }
    return installed().get();
}

FileUtils* FileUtils::getInstanceIfAlive() {
    std::lock_guard<std::mutex> guard(installLock());
    return installed().get();
}

void FileUtils::setInstance(FileUtils* instance) {
    std::lock_guard<std::mutex> guard(installLock());
    // Takes ownership, so the object must come from new. The previous instance is deleted here,
    // and pointers to it taken earlier become invalid; null leaves none installed.
    installed().reset(instance);
}

FileUtils::FileUtils() : defaultRoot_(currentDirectory()) { rebuildSearchPaths(); }

FileUtils::~FileUtils() = default;

void FileUtils::takeSettingsFrom(const FileUtils& other) {
    if (&other == this) return;
    // Both locks are taken together, so two objects copying from each other at the same time
    // cannot deadlock.
    std::scoped_lock guard(lock_, other.lock_);
    defaultRoot_ = other.defaultRoot_;
    requestedSearchPaths_ = other.requestedSearchPaths_;
    resolutions_ = other.resolutions_;
    lookupDictionary_ = other.lookupDictionary_;
    writablePath_ = other.writablePath_;
    popupNotify_ = other.popupNotify_;
    // The search paths and the cache are not copied: the paths are derived again from the copied
    // settings, and the cache starts empty.
    rebuildSearchPaths();
}

// --- where resources are looked for ----------------------------------------------------------

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    defaultRoot_ = withTrailingSlash(path);
    // Relative search paths hang from the root, so they must be worked out again when it changes.
    rebuildSearchPaths();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return defaultRoot_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    requestedSearchPaths_ = paths;
    rebuildSearchPaths();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (front) {
        requestedSearchPaths_.insert(requestedSearchPaths_.begin(), path);
    } else {
        requestedSearchPaths_.push_back(path);
    }
    rebuildSearchPaths();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // These are the expanded paths, including the root, not the list given to setSearchPaths.
    return searchPaths_;
}

// Expands the requested paths against the root. With root "/game/" and requests "mods" and
// "/opt/art" the result is "/game/mods/", "/opt/art/", "/game/". The root is added last unless a
// request already names it, which lets a caller choose its place. Except during construction, the
// caller holds lock_.
void FileUtils::rebuildSearchPaths() {
    searchPaths_.clear();
    bool rootListed = false;
    for (const std::string& requested : requestedSearchPaths_) {
        std::string path = isAbsolutePath(requested) ? requested : defaultRoot_ + requested;
        path = withTrailingSlash(path);
        rootListed = rootListed || path == defaultRoot_;
        searchPaths_.push_back(path);
    }
    if (!rootListed) searchPaths_.push_back(defaultRoot_);
    fullPathCache_.clear();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    resolutions_.clear();
    bool emptyListed = false;
    for (const std::string& folder : order) {
        emptyListed = emptyListed || folder.empty();
        resolutions_.push_back(withTrailingSlash(folder));
    }
    // The empty entry stands for the folder itself, so a file without a resolution variant is
    // still found. The order {"hd"} becomes "hd/", "".
    if (!emptyListed) resolutions_.push_back("");
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return resolutions_;
}

void FileUtils::setFilenameLookupDictionary(
    const std::unordered_map<std::string, std::string>& dict) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    lookupDictionary_ = dict;
    fullPathCache_.clear();
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto found = lookupDictionary_.find(filename);
    // Looked up once only: a replacement name that is itself a key is not replaced again.
    return found == lookupDictionary_.end() ? filename : found->second;
}

// --- resolution ------------------------------------------------------------------------------

std::string FileUtils::fullPathForFilename(const std::string& filename) {
    return resolve(filename).path;
}

// Turns a name into a path and records whether the overlay supplied it. An absolute path skips the
// dictionary, the overlay and the cache, and is checked on disk at each call. Only successes are
// cached, so a missing file is searched for again next time, while a cached path is returned
// without checking that it still exists.
FileUtils::Resolved FileUtils::resolve(const std::string& filename) {
    if (filename.empty()) return {};
    if (isAbsolutePath(filename)) {
        if (isRegularFile(filename)) return {filename, false};
        notifyMissing("no file at", filename);
        return {};
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto cached = fullPathCache_.find(filename);
    if (cached != fullPathCache_.end()) return cached->second;

    // The overlay is asked first, so its file wins over one of the same name on disk.
    Resolved found{fullPathFromOverlay(filename), true};
    if (found.path.empty()) found = {searchDisk(filename), false};
    if (found.path.empty()) {
        notifyMissing("no file found for", filename);
        return {};
    }
    fullPathCache_.emplace(filename, found);
    return found;
}

// The overlay named `filename` but could not produce it: answer from disk from now on.
std::string FileUtils::diskPathAfterOverlayFailed(const std::string& filename) {
    std::string onDisk = searchDisk(filename);
    if (onDisk.empty()) {
        // With the entry gone, the next request starts over and asks the overlay again.
        fullPathCache_.erase(filename);
    } else {
        fullPathCache_[filename] = {onDisk, false};
    }
    return onDisk;
}

// Builds each candidate as search path, folder, resolution, name. For "ui/button.png" with search
// path "/game/" and resolutions "hd/" and "", it tries "/game/ui/hd/button.png", then
// "/game/ui/button.png". Search paths form the outer loop, so an earlier path wins even if a later
// one has a better-placed resolution. The caller holds lock_, since the lists are read here.
std::string FileUtils::searchDisk(const std::string& filename) const {
    const std::string renamed = getNewFilename(filename);
    const size_t slash = renamed.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : renamed.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? renamed : renamed.substr(slash + 1);
    for (const std::string& searchPath : searchPaths_) {
        for (const std::string& resolution : resolutions_) {
            std::string candidate = searchPath + folder + resolution + name;
            if (isRegularFile(candidate)) return candidate;
        }
    }
    return "";
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    fullPathCache_.clear();
}

// The base class has no overlay: these three answers mean "not there" and send the callers to
// disk.
std::string FileUtils::fullPathFromOverlay(const std::string&) { return ""; }
bool FileUtils::readFromOverlay(const std::string&, size_t, Data&) { return false; }
long FileUtils::fileSizeFromOverlay(const std::string&) { return -1; }

// --- reading ---------------------------------------------------------------------------------

bool FileUtils::isFileExist(const std::string& filename) {
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) {
    if (dirPath.empty()) return false;
    if (isAbsolutePath(dirPath)) return statIs(dirPath, S_IFDIR);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const std::string& searchPath : searchPaths_) {
        for (const std::string& resolution : resolutions_) {
            // The resolution comes after the whole folder here: "maps" with "hd/" is tried as
            // "maps/hd/". Neither the dictionary nor the overlay is consulted, and the answer is
            // not cached.
            if (statIs(searchPath + dirPath + "/" + resolution, S_IFDIR)) return true;
        }
    }
    return false;
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool FileUtils::isRegularFile(const std::string& fullPath) const {
    return statIs(fullPath, S_IFREG);
}

Data FileUtils::getDataFromFile(const std::string& filename, size_t maxBytes) {
    // Held from resolving to reading, so another thread cannot change the settings in between.
    // resolve takes the same lock again, which needs it to be recursive.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Resolved resolved = resolve(filename);
    if (resolved.path.empty()) return Data();
    Data fromOverlay;
    if (readFromOverlay(resolved.path, maxBytes, fromOverlay)) return fromOverlay;
    // When the overlay named the file but could not deliver it, its path is no use on disk, so the
    // search starts again from the original name.
    const std::string fullPath =
        resolved.fromOverlay ? diskPathAfterOverlayFailed(filename) : resolved.path;
    if (fullPath.empty()) return Data();
    std::vector<uint8_t> bytes;
    const ReadResult result = readRegularFile(fullPath, maxBytes, bytes);
    if (result != ReadResult::Ok) {
        notifyMissing("cannot read", fullPath, describe(result));
        return Data();
    }
    return Data(std::move(bytes));
}

std::string FileUtils::getStringFromFile(const std::string& filename, size_t maxBytes) {
    Data data = getDataFromFile(filename, maxBytes);
    if (data.isNull()) return "";
    // The length is passed on, so zero bytes inside the file are kept.
    return std::string(reinterpret_cast<const char*>(data.bytes()), data.size());
}

// Reads the whole file or nothing, and returns the reason for a failure. `error` is written only
// when a system call fails, so for Missing and Failed but not for TooLarge; a caller should set it
// beforehand.
ReadResult FileUtils::readRegularFile(const std::string& fullPath, size_t maxBytes,
                                      std::vector<uint8_t>& out, int* error) {
    out.clear();
    // Non-blocking, so that a pipe put in a file's place cannot hold the game up.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (error) *error = errno;
        if (errno == ENOENT) return ReadResult::Missing;
        return errno == EISDIR ? ReadResult::NotAFile : ReadResult::Failed;
    }
    struct stat info {};
    ReadResult result = ReadResult::Ok;
    // Asking the open descriptor rather than the path means the file checked is the file read,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        if (error) *error = errno;
        result = ReadResult::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        result = ReadResult::NotAFile;
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        result = ReadResult::TooLarge;
    } else {
        // The size is only a hint: the file may grow or shrink while it is read.
        out.resize(static_cast<size_t>(info.st_size) + 1);
        size_t done = 0;
        while (result == ReadResult::Ok) {
            // The buffer starts one byte larger than the file, so the end shows without growing
            // it: 10 bytes get room for 11, the first read fills 10 and the next returns 0. A file
            // that grew fills the buffer, which doubles up to maxBytes + 1. Filling that last byte
            // proves the file is over the limit.
            if (done == out.size()) {
                if (out.size() > maxBytes) {
                    result = ReadResult::TooLarge;
                    break;
                }
                out.resize(std::min(out.size() * 2, maxBytes + 1));
            }
            const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
            if (got == 0) break;
            if (got < 0) {
                // A signal interrupted the read before it got anything, so it is simply tried
                // again.
                if (errno == EINTR) continue;
                if (error) *error = errno;
                result = ReadResult::Failed;
                break;
            }
            done += static_cast<size_t>(got);
        }
        // Cuts off the spare room that was never filled.
        out.resize(done);
    }
    ::close(fd);
    // Bytes read before a failure are dropped, so the caller cannot mistake them for the whole
    // file.
    if (result != ReadResult::Ok) out.clear();
    return result;
}

// Accepts only names made of ordinary parts joined by single slashes, such as "a/b.png". The check
// is on the text alone and does not touch the disk.
bool FileUtils::isPlainRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // The `<=` gives a trailing slash one more round: for "a/" the second part starts at 2, the
    // size, has length 0 and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const size_t length = end - start;
        const bool dots = (length == 1 && path[start] == '.') ||
                          (length == 2 && path.compare(start, 2, "..") == 0);
        if (length == 0 || dots) return false;   // "a//b", a folder "a/", "." or ".."
        start = end + 1;
    }
    return true;
}

long FileUtils::getFileSize(const std::string& filename) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Resolved resolved = resolve(filename);
    if (resolved.path.empty()) return -1;
    // A negative size means the overlay has no answer, while 0 is a valid size for an empty file.
    const long overlaySize = fileSizeFromOverlay(resolved.path);
    if (overlaySize >= 0) return overlaySize;
    const std::string fullPath =
        resolved.fromOverlay ? diskPathAfterOverlayFailed(filename) : resolved.path;
    struct stat info {};
    // An empty path, left when the disk search also failed, makes stat fail and so gives -1 too.
    if (::stat(fullPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long>(info.st_size);
}

// --- writing ---------------------------------------------------------------------------------

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    return writeDataToFile(data.bytes(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const void* bytes, size_t size, const std::string& fullPath) {
    // A null pointer is allowed only with size 0, which creates an empty file.
    if (fullPath.empty() || (size > 0 && !bytes)) return false;
    FILE* file = std::fopen(fullPath.c_str(), "wb");
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    // Closing flushes buffered bytes, so a full disk may show only here. fclose stands first in
    // the condition so that it runs even after a short write.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) {
    return writeDataToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // create_directories reports no error for a folder that already exists, so that counts as
    // success.
    return !error && statIs(path, S_IFDIR);
}

bool FileUtils::removeFile(const std::string& path) {
    // unlink does not remove folders, and on a link it removes the link, not its target.
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool FileUtils::removeDirectory(const std::string& path) {
    // remove_all would delete a plain file as well, so anything but a folder is refused first.
    if (!statIs(path, S_IFDIR)) return false;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) {
    // rename replaces an existing file at the new path, and fails when the two paths are on
    // different file systems.
    return !oldFullPath.empty() && !newFullPath.empty() &&
           std::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

std::string FileUtils::defaultWritablePath() {
    // Relative paths are ignored, as the XDG base directory rules say: they would hang from
    // whatever folder the game was started in.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && isAbsolutePath(dataHome)) return withTrailingSlash(dataHome) + "Tavomi/";
    const char* home = std::getenv("HOME");
    if (home && isAbsolutePath(home)) return withTrailingSlash(home) + ".local/share/Tavomi/";
    return "";
}

std::string FileUtils::getWritablePath() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Worked out on first use. If no default can be found the path stays empty, and the next call
    // tries again.
    if (writablePath_.empty()) {
        writablePath_ = defaultWritablePath();
        if (!writablePath_.empty()) createDirectory(writablePath_);
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // An empty path clears the setting, so the next getWritablePath falls back to the default.
    writablePath_ = withTrailingSlash(path);
    if (!writablePath_.empty()) createDirectory(writablePath_);
}

void FileUtils::setPopupNotify(bool notify) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    popupNotify_ = notify;
}

bool FileUtils::isPopupNotify() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return popupNotify_;
}

void FileUtils::notifyMissing(const char* what, const std::string& filename, const char* why) const {
    // With a reason the line ends like `cannot read "x": too large`; without one both trailing
    // parts are empty strings, because a null must not reach %s.
    if (isPopupNotify()) log("FileUtils: %s \"%s\"%s%s", what, filename.c_str(), why ? ": " : "", why ? why : "");
}

}  // namespace engine
