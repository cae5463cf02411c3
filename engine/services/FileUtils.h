// FileUtils: the one object through which the engine finds and reads every resource file.
//
// Relative names are resolved against an ordered list of search paths (each stored with the
// default resource root in front and a trailing "/"; the root itself is always the last entry)
// and, inside each, against an ordered list of resolution folders (by default one empty folder).
// A renaming dictionary is applied first; resolved names are cached until purgeCachedEntries().
//
// Overlays (the game's resource archive) plug in by subclassing and overriding the three
// protected hooks; install the subclass with FileUtils::setInstance before anything loads
// (takeSettingsFrom carries over what was already set). Every hook is called with getLock()
// held, so an overlay may keep per-read state. When the overlay named a file but then cannot
// produce its bytes (a damaged member), the read falls back to the search on disk.
//
// Thread safety: resolution, reads and size queries hold the recursive lock getLock(); changing
// search paths is meant for the main thread before or between loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Limits.h"

namespace engine {

// A whole file's bytes. Empty (isNull) when the file could not be read or has no bytes.
class Data {
public:
    Data() = default;
    explicit Data(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const uint8_t* bytes() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    bool isNull() const { return bytes_.empty(); }
    const std::vector<uint8_t>& buffer() const { return bytes_; }
    std::vector<uint8_t> takeBuffer() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// What a bounded read of one file found.
enum class ReadResult {
    Ok,
    Missing,    // no file of that name
    NotAFile,   // a folder, a device, a pipe: nothing to read whole
    TooLarge,   // over the limit given
    Failed,     // could not be opened or read (permission, I/O error)
};
const char* describe(ReadResult result);

class FileUtils {
public:
    // The installed instance; within a context a plain FileUtils is made on first use when none
    // was installed, without one the answer is outsideContext().
    static FileUtils* getInstance();
    // The installed instance, or null: never creates one.
    static FileUtils* getInstanceIfAlive();
    // Installs `instance` (taking ownership) and deletes the previous one; null goes back to
    // a fresh plain FileUtils on the next getInstance().
    static void setInstance(FileUtils* instance);

    FileUtils();
    virtual ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Copies root, search paths, resolution order, lookup dictionary, writable path and popup
    // setting from `other` (for an overlay replacing the instance already in use).
    void takeSettingsFrom(const FileUtils& other);

    // --- where resources are looked for --------------------------------------------------
    // The folder relative search paths hang from; stored with a trailing "/". Defaults to the
    // working directory at creation. Changing it re-derives the search paths.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // Replaces the search paths. Relative entries get the root prefix, every entry a trailing
    // "/", and the root itself is appended as the last entry unless given explicitly.
    void setSearchPaths(const std::vector<std::string>& paths);
    // Adds one path in front of all others, or just before the root entry (which stays last).
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // Subfolders tried inside each search path, in order; entries get a trailing "/" and the
    // empty folder is appended when missing. Default: { "" }.
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    std::vector<std::string> getSearchResolutionsOrder() const;

    // Renaming applied to a requested name before it is searched for.
    void setFilenameLookupDictionary(const std::unordered_map<std::string, std::string>& dict);
    std::string getNewFilename(const std::string& filename) const;

    // The path under which `filename` is found: an absolute name that exists is returned as
    // is; a relative one goes through the cache, the overlay and then the search paths.
    // "" when not found (and one log line when popup notify is on).
    std::string fullPathForFilename(const std::string& filename);
    // Forgets every resolved name, so files added or removed since are seen.
    void purgeCachedEntries();

    // --- reading ----------------------------------------------------------------------------
    bool isFileExist(const std::string& filename);
    bool isDirectoryExist(const std::string& dirPath);
    static bool isAbsolutePath(const std::string& path);
    // Whole-file reads of at most `maxBytes`; a larger file reads as nothing (one log line).
    Data getDataFromFile(const std::string& filename, size_t maxBytes = limits::kOtherFileBytes);
    std::string getStringFromFile(const std::string& filename, size_t maxBytes = limits::kOtherFileBytes);
    // The file at `fullPath` whole, if it is a regular file of at most `maxBytes`. Never
    // blocks on a pipe and never reads a device. `error` gets errno when the result is Failed.
    static ReadResult readRegularFile(const std::string& fullPath, size_t maxBytes,
                                      std::vector<uint8_t>& out, int* error = nullptr);
    // Relative, "/"-separated, with no empty, "." or ".." part, no backslash and no NUL: a
    // name that stays inside the folder it is taken from.
    static bool isPlainRelativePath(const std::string& path);
    long getFileSize(const std::string& filename);   // -1 when there is no such file

    // --- writing (full paths; no search) ------------------------------------------------------
    // False when any byte did not reach the file (a full disk shows at the close). They need no
    // instance: the screenshot writer's thread writes with them, in a context or without one.
    [[nodiscard]] static bool writeDataToFile(const Data& data, const std::string& fullPath);
    [[nodiscard]] static bool writeDataToFile(const void* bytes, size_t size, const std::string& fullPath);
    [[nodiscard]] static bool writeStringToFile(const std::string& text, const std::string& fullPath);
    bool createDirectory(const std::string& path);       // with all missing parents
    bool removeFile(const std::string& path);
    bool removeDirectory(const std::string& path);       // with everything inside it
    [[nodiscard]] bool renameFile(const std::string& oldFullPath, const std::string& newFullPath);

    // The folder where the game may write, with a trailing "/"; created when first asked for.
    // Default: defaultWritablePath(); "" when there is none.
    std::string getWritablePath();
    // $XDG_DATA_HOME/Tavomi/, else $HOME/.local/share/Tavomi/, each only when absolute; "" when
    // neither is: no folder is guessed (a shared one like /tmp is anyone's to plant links in).
    static std::string defaultWritablePath();
    void setWritablePath(const std::string& path);

    // When on, a name that cannot be resolved or read logs one line (engine/base/Log.h).
    void setPopupNotify(bool notify);
    bool isPopupNotify() const;

    // Held around every resolution and read; overlays hold it for their whole read sequence.
    std::recursive_mutex& getLock() const { return lock_; }

protected:
    // Overlay hooks, called with getLock() held.
    // A relative name not in the cache: the overlay's full path for it, or "" to search disk.
    virtual std::string fullPathFromOverlay(const std::string& filename);
    // A resolved full path: true with `out` filled when the overlay holds the file and it is
    // no larger than `maxBytes`.
    virtual bool readFromOverlay(const std::string& fullPath, size_t maxBytes, Data& out);
    // A resolved full path: its size when the overlay holds it, else -1.
    virtual long fileSizeFromOverlay(const std::string& fullPath);

    // Disk side of the resolution, for overlays that want it.
    bool isRegularFile(const std::string& fullPath) const;

private:
    struct Resolved {
        std::string path;
        bool fromOverlay = false;
    };
    Resolved resolve(const std::string& filename);
    std::string searchDisk(const std::string& filename) const;
    std::string diskPathAfterOverlayFailed(const std::string& filename);
    void rebuildSearchPaths();
    void notifyMissing(const char* what, const std::string& filename, const char* why = nullptr) const;

    mutable std::recursive_mutex lock_;
    std::string defaultRoot_;
    std::vector<std::string> requestedSearchPaths_;   // as given by the caller
    std::vector<std::string> searchPaths_;            // derived: root prefix, trailing "/"
    std::vector<std::string> resolutions_{""};
    std::unordered_map<std::string, std::string> lookupDictionary_;
    std::unordered_map<std::string, Resolved> fullPathCache_;
    std::string writablePath_;
    bool popupNotify_ = true;
};

}  // namespace engine
