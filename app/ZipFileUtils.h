// ZipFileUtils: the engine's file utility with the resource archives laid over the resource
// folders. Once an archive is registered, every resource lookup asks the archives first (the
// newest first) and falls back to the loose files when none holds the name; scenes keep asking
// for names such as "TavomiData/rxn_ui.plist".
//
// Member names are relative to the resource root, "/"-separated and case-sensitive
// ("Data/TavomiData/rxn_ui.plist"). A member that cannot be read (wrong password, damaged
// data) counts as not in that archive from then on; the older archives and then the loose
// files are tried.
// Adding or removing an archive purges the engine's resolved-name cache.
//
// Every operation holds the file lock for its whole locate-open-read-close sequence, so engine
// worker threads may read while the main thread does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ZipReader.h"
#include "engine/services/FileUtils.h"

// One registered archive.
struct ZipResourcesData {
    std::string name;                                   // as passed at registration
    unzFile handle = nullptr;                           // the open reader
    std::string password;                               // empty: members are read plain
    std::shared_ptr<const std::vector<uint8_t>> data;   // the archive bytes; null in file mode
    std::shared_ptr<zipreader::Directory> members;      // its readable members
};

class ZipFileUtils : public engine::FileUtils {
public:
    // The file utility in use; on the first call a ZipFileUtils replaces the plain one, keeping
    // its root, search paths and other settings. First call at start-up, before other threads
    // hold on to the plain one.
    static ZipFileUtils* getInstance();

    ZipFileUtils() = default;
    ~ZipFileUtils() override;

    // Registers the archive file `name` (resolved like any resource). In memory mode the whole
    // archive stays in RAM; in file mode it is copied to the writable folder under `name` and
    // read from there. False, with nothing registered, when it cannot be read or is no ZIP.
    [[nodiscard]] bool addZipResource(const char* name, const char* password, bool inMemory);
    // Closes and forgets the oldest archive registered under exactly `name`.
    bool removeZipResource(const char* name);

    // The member name under which the archives hold `filename`, or "".
    std::string fullPathForFilenameFromZipResource(const std::string& filename);
    // The member's bytes, newest archive first; null when none can read it. `size` is set to
    // the member's size (0 when not read) and left alone when no archive is registered.
    std::unique_ptr<unsigned char[]> getFileDataFromZipResource(const std::string& memberName,
                                                                long* size);
    // The member's declared uncompressed size, or -1.
    long getFileSizeFromZipResource(const std::string& memberName);

    std::vector<ZipResourcesData> getZipResources() const;

protected:
    std::string fullPathFromOverlay(const std::string& filename) override;
    bool readFromOverlay(const std::string& fullPath, size_t maxBytes, engine::Data& out) override;
    long fileSizeFromOverlay(const std::string& fullPath) override;

private:
    bool readMember(const std::string& memberName, uint64_t maxBytes, std::vector<uint8_t>& out);
    bool openArchive(const char* name, bool inMemory, ZipResourcesData& record);

    std::vector<ZipResourcesData> archives_;   // in registration order
};
