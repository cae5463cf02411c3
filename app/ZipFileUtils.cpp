/*
 * Lays ZIP archives over the engine's file lookup. addZipResource() opens an archive, reads its
 * directory into a map and appends the record to archives_, the list the other methods work on.
 * The engine then comes in through the three overlay hooks: one turns a file name into a member
 * name, the others read that member or give its size. Lookups and reads walk archives_ backwards,
 * so a later registration hides an earlier one, and both use the same member maps, so a member
 * dropped after a failed read is no longer found by name.
 */
#include "app/ZipFileUtils.h"

#include <cstring>
#include <mutex>
#include <new>

#include "engine/base/Log.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The folder part of a "/"-separated name, "" when it has none.
std::string folderOf(const std::string& name) {
    // "packs/a.zip" gives "packs", without the slash.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

}  // namespace

ZipFileUtils* ZipFileUtils::getInstance() {
    engine::FileUtils* current = engine::FileUtils::getInstance();
    if (auto* zip = dynamic_cast<ZipFileUtils*>(current)) return zip;
    auto* zip = new ZipFileUtils();
    // The settings are taken over before the swap, so the new utility is never installed without
    // the root and search paths already in use.
    zip->takeSettingsFrom(*current);
    engine::FileUtils::setInstance(zip);
    return zip;
}

ZipFileUtils::~ZipFileUtils() {
    // Handles are plain values that a record does not close by itself; a registered one is closed
    // here or in removeZipResource().
    for (ZipResourcesData& archive : archives_) unzClose(archive.handle);
}

// --- registration ----------------------------------------------------------------------------

bool ZipFileUtils::openArchive(const char* name, bool inMemory, ZipResourcesData& record) {
    // Held through a shared pointer so that the bytes keep their address when the record is moved
    // or copied; in memory mode the reader works directly on them.
    auto bytes = std::make_shared<std::vector<uint8_t>>(
        getDataFromFile(name, engine::limits::kArchiveFileBytes).takeBuffer());
    const uint64_t archiveBytes = bytes->size();
    if (inMemory) {
        record.handle = zipreader::openMemory(bytes->data(), bytes->size());
        // Keeps the bytes alive as long as the record. File mode leaves data null, and the bytes
        // are freed on return.
        record.data = bytes;
    } else {
        // A copy in the writable folder under the archive's own name, which therefore must
        // stay inside that folder.
        if (bytes->empty() || !zipreader::isSafeMemberName(name)) return false;
        const std::string copy = getWritablePath() + name;
        // For "packs/a.zip" the folder "packs" has to exist in the writable folder before the copy
        // can be written.
        const std::string folder = folderOf(name);
        if (!folder.empty() && !createDirectory(getWritablePath() + folder)) return false;
        if (!writeDataToFile(bytes->data(), bytes->size(), copy)) return false;
        record.handle = zipreader::openFile(copy);
    }
    auto members = std::make_shared<zipreader::Directory>();
    if (record.handle && !zipreader::readDirectory(record.handle, archiveBytes, *members)) {
        unzClose(record.handle);
        // Clearing the handle lets the test below treat an unreadable directory like an archive
        // that did not open.
        record.handle = nullptr;
    }
    if (!record.handle) {
        // A file that could not be read at all has been reported by the read.
        if (!bytes->empty()) engine::log("ZipFileUtils: \"%s\" is not a readable archive", name);
        return false;
    }
    record.members = members;
    return true;
}

bool ZipFileUtils::addZipResource(const char* name, const char* password, bool inMemory) {
    if (!name) return false;
    Lock guard(getLock());
    ZipResourcesData record;
    record.name = name;
    record.password = password ? password : "";
    if (!openArchive(name, inMemory, record)) return false;
    // Reached only after a successful open, so a failure leaves the list unchanged. Names are not
    // checked for duplicates; the same archive may be registered twice.
    archives_.push_back(std::move(record));
    purgeCachedEntries();   // names resolved before may now come from the archive
    return true;
}

bool ZipFileUtils::removeZipResource(const char* name) {
    if (!name) return false;
    Lock guard(getLock());
    for (auto archive = archives_.begin(); archive != archives_.end(); ++archive) {
        if (archive->name != name) continue;
        unzClose(archive->handle);
        // Erasing invalidates the iterator, so the loop must end here. The remaining archives keep
        // their order and with it their precedence.
        archives_.erase(archive);
        purgeCachedEntries();   // forget names resolved through it
        return true;
    }
    return false;
}

std::vector<ZipResourcesData> ZipFileUtils::getZipResources() const {
    Lock guard(getLock());
    // The copies share the member maps and archive bytes with the originals. Their handles stay
    // usable only while the archive is registered, and the caller must not close them.
    return archives_;
}

// --- lookup and reads ------------------------------------------------------------------------

std::string ZipFileUtils::fullPathForFilenameFromZipResource(const std::string& filename) {
    Lock guard(getLock());
    if (archives_.empty()) return "";
    const std::string renamed = getNewFilename(filename);
    const size_t slash = renamed.rfind('/');
    // Unlike folderOf(), this keeps the slash, because the parts are later joined without adding
    // one. Folder and file are split so that a resolution folder can go between them.
    const std::string folder = slash == std::string::npos ? "" : renamed.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? renamed : renamed.substr(slash + 1);
    const std::string root = getDefaultResourceRootPath();
    const std::vector<std::string> searchPaths = getSearchPaths();
    const std::vector<std::string> resolutions = getSearchResolutionsOrder();

    // The archive loop is outermost: a match in a newer archive wins even when an older one has
    // the name under an earlier search path.
    for (auto archive = archives_.rbegin(); archive != archives_.rend(); ++archive) {
        for (const std::string& searchPath : searchPaths) {
            // Members are named from the resource root; a search path outside it has none.
            if (searchPath.compare(0, root.size(), root) != 0) continue;
            // With root "assets/", search path "assets/Data/" and file name
            // "TavomiData/rxn_ui.plist", the prefix is "Data/TavomiData/" and the member, with no
            // resolution folder, "Data/TavomiData/rxn_ui.plist". Search paths and resolution
            // folders must therefore end in a slash.
            const std::string prefix = searchPath.substr(root.size()) + folder;
            for (const std::string& resolution : resolutions) {
                std::string member = prefix + resolution + file;
                if (archive->members->count(member)) return member;
            }
        }
    }
    return "";
}

bool ZipFileUtils::readMember(const std::string& memberName, uint64_t maxBytes,
                              std::vector<uint8_t>& out) {
    for (auto archive = archives_.rbegin(); archive != archives_.rend(); ++archive) {
        auto member = archive->members->find(memberName);
        if (member == archive->members->end()) continue;
        // The limit belongs to the caller, so the member stays listed: a later read with a higher
        // limit may still succeed, while this one goes on to older archives.
        if (member->second.size > maxBytes) {
            engine::log("ZipFileUtils: \"%s\" in \"%s\" is too large", memberName.c_str(),
                        archive->name.c_str());
            continue;
        }
        if (zipreader::readMember(archive->handle, member->second, archive->password, out,
                                  archive->data.get())) {
            return true;
        }
        // Wrong password or damaged bytes: the archive cannot change, so it never holds this
        // member for us.
        engine::log("ZipFileUtils: \"%s\" in \"%s\" is damaged or has another password",
                    memberName.c_str(), archive->name.c_str());
        // The iterator is dead after this; the loop goes on with the next older archive. Later
        // lookups no longer find the name here.
        archive->members->erase(member);
    }
    return false;
}

std::unique_ptr<unsigned char[]> ZipFileUtils::getFileDataFromZipResource(
    const std::string& memberName, long* size) {
    Lock guard(getLock());
    if (archives_.empty()) return nullptr;
    // Set after the empty-list test, which must leave size alone, and before the read, so that a
    // failure reports 0.
    if (size) *size = 0;
    std::vector<uint8_t> bytes;
    if (!readMember(memberName, engine::limits::kArchiveMemberBytes, bytes)) return nullptr;
    // The extra byte is not counted in size and is left unset, so callers must go by size and not
    // expect a terminator. A failed allocation gives null instead of throwing.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes.size() + 1]);
    if (!buffer) return nullptr;
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    if (size) *size = static_cast<long>(bytes.size());
    return buffer;
}

long ZipFileUtils::getFileSizeFromZipResource(const std::string& memberName) {
    Lock guard(getLock());
    for (auto archive = archives_.rbegin(); archive != archives_.rend(); ++archive) {
        auto member = archive->members->find(memberName);
        // Taken from the directory without reading the member. If the newest copy then proves
        // unreadable, the bytes may come from an older archive and differ in length.
        if (member != archive->members->end()) return static_cast<long>(member->second.size);
    }
    return -1;
}

// --- the engine's hooks ----------------------------------------------------------------------

std::string ZipFileUtils::fullPathFromOverlay(const std::string& filename) {
    return fullPathForFilenameFromZipResource(filename);
}

bool ZipFileUtils::readFromOverlay(const std::string& fullPath, size_t maxBytes, engine::Data& out) {
    if (archives_.empty()) return false;
    std::vector<uint8_t> bytes;
    if (!readMember(fullPath, maxBytes, bytes)) return false;
    // out is assigned only on success; on false it keeps what the caller had in it.
    out = engine::Data(std::move(bytes));
    return true;
}

long ZipFileUtils::fileSizeFromOverlay(const std::string& fullPath) {
    return getFileSizeFromZipResource(fullPath);
}
