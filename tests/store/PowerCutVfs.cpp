/*
 * Simulates a power cut under SQLite by standing between it and the "unix" VFS. Real files always
 * hold what the running system sees, while a model beside them records what was synced and what is
 * only cached, for file contents and folder entries alike. After install(), arm() starts an empty
 * model and picks a cut point; writes, truncations, syncs and deletes count as points, and from
 * the chosen one on they fail. reboot() then rewrites the real files as the disk might have kept
 * them. All of it shares the one global machine.
 */
#include "tests/store/PowerCutVfs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sqlite3.h"

namespace powercut {
namespace {

using Bytes = std::vector<uint8_t>;

// One file's contents, as synced, and the changes since that are only cached.
struct Inode {
    // Either a write of bytes at offset, or a truncation, which carries no bytes.
    struct Change {
        bool truncate = false;
        sqlite3_int64 offset = 0;   // or the new size of a truncation
        Bytes bytes;
    };
    Bytes synced;
    // Kept in the order made, since a later write may cover an earlier one.
    std::vector<Change> cached;
    // Like the real VFS: a journal made new syncs its folder with its first sync.
    bool syncsFolder = false;
};

// Lands the first length bytes of a write; a truncation ignores length. A write past the end fills
// the gap with zeros: 4 bytes at offset 20 of a 10-byte file give 24 bytes, with 10 to 19 zero.
void apply(Bytes& contents, const Inode::Change& change, size_t length) {
    if (change.truncate) {
        contents.resize(size_t(change.offset));
        return;
    }
    const size_t at = size_t(change.offset);
    if (contents.size() < at + length) contents.resize(at + length);
    std::copy_n(change.bytes.begin(), length, contents.begin() + std::ptrdiff_t(at));
}

// A name created for an inode, or deleted (inode null).
struct EntryChange {
    std::string path;
    std::shared_ptr<Inode> inode;
};

// The maps and the open files share inodes, so a deleted file lives on while a handle or the
// synced folder still refers to it.
struct Machine {
    std::map<std::string, std::shared_ptr<Inode>> current;   // what the running system sees
    std::map<std::string, std::shared_ptr<Inode>> synced;    // the folder as on disk
    std::vector<EntryChange> cachedEntries;
    // Negative means the power never goes.
    int cutAt = -1;
    int seen = 0;
    bool lost = false;

    // Replays the changes in order, so a name created and then deleted ends up gone. This makes
    // names durable, not contents; those wait for the file's own sync.
    void syncFolder() {
        for (const EntryChange& e : cachedEntries) {
            if (e.inode) synced[e.path] = e.inode;
            else synced.erase(e.path);
        }
        cachedEntries.clear();
    }
    // False when the power is gone, before or at this cut point.
    bool reach() {
        // With cutAt 3, the calls numbered 0 to 2 succeed and the fourth fails, as do all after
        // it, because lost stays set. Counting goes on regardless.
        if (!lost && cutAt >= 0 && seen == cutAt) lost = true;
        ++seen;
        return !lost;
    }
};

Machine machine;
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs* defaultBefore = nullptr;
constexpr const char* kShimName = "powercut";
constexpr const char* kCipherOverShim = "multipleciphers-powercut";

// base must come first, because SQLite passes a pointer to it that is cast back to the whole. The
// real VFS's file lies directly behind this struct in the same block.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::shared_ptr<Inode> inode;
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }
Inode& inodeOf(sqlite3_file* f) { return *reinterpret_cast<ShimFile*>(f)->inode; }

int shimClose(sqlite3_file* f) {
    auto* file = reinterpret_cast<ShimFile*>(f);
    const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    // SQLite frees the block without running destructors, so the reference has to be dropped by
    // hand. Closing syncs nothing; cached changes stay in the model.
    file->inode.reset();
    return rc;
}
// Reads the real file, so SQLite sees its own unsynced writes, as it would through the system's
// cache.
int shimRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), out, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    // A write refused here reaches neither the model nor the real file, which keeps the two in
    // step.
    if (!machine.reach()) return SQLITE_IOERR_WRITE;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Takes a copy, as the buffer belongs to SQLite and may be reused after the call.
    inodeOf(f).cached.push_back({false, offset, Bytes(bytes, bytes + amount)});
    return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (!machine.reach()) return SQLITE_IOERR_TRUNCATE;
    inodeOf(f).cached.push_back({true, size, {}});
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int) {
    // When the cut falls on the sync itself, the changes stay cached, and reboot() decides what
    // became of them.
    if (!machine.reach()) return SQLITE_IOERR_FSYNC;
    Inode& inode = inodeOf(f);
    // The real file is not synced; durability exists only in the model.
    for (const Inode::Change& c : inode.cached) apply(inode.synced, c, c.bytes.size());
    inode.cached.clear();
    if (inode.syncsFolder) {
        machine.syncFolder();
        inode.syncsFolder = false;
    }
    return SQLITE_OK;
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int shimLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    // A size hint makes the real VFS grow the file behind the model's back.
    if (op == SQLITE_FCNTL_SIZE_HINT) return SQLITE_NOTFOUND;
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
// SQLite decides from such answers how to journal and sync, so it behaves here as on the real VFS.
int shimDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1: no shared memory and no memory mapping, so every byte goes through xWrite.
const sqlite3_io_methods kShimMethods = {
    1, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
    shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

Bytes readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<ShimFile*>(f);
    // SQLite calls xClose after a failed open if the methods are set, so they stay null until
    // everything has succeeded.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    if (!name) return SQLITE_CANTOPEN;   // temporary files are not the store's
    const std::string path = name;
    // Asked before the real open, which may create the file.
    const bool existed = std::filesystem::exists(path);
    // Without power no new file can appear, but existing ones still open.
    if (!existed && machine.lost) return SQLITE_CANTOPEN;
    const int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    std::shared_ptr<Inode>& inode = machine.current[path];
    // A name deleted and made again gets a new inode, while the synced folder may still hold the
    // old one. A known file keeps its inode along with its cached changes.
    if (!existed || !inode) {
        inode = std::make_shared<Inode>();
        if (existed) {
            // Known from before the shim: as it is on disk.
            inode->synced = readWhole(path);
            machine.synced[path] = inode;
        } else {
            machine.cachedEntries.push_back({path, inode});
            const int type = flags & 0x0fff00;   // the kind of file, as the real VFS reads it
            inode->syncsFolder = type == SQLITE_OPEN_MAIN_JOURNAL || type == SQLITE_OPEN_SUPER_JOURNAL ||
                                 type == SQLITE_OPEN_WAL;
        }
    }
    file->inode = inode;
    file->base.pMethods = &kShimMethods;
    return SQLITE_OK;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncFolder) {
    if (!machine.reach()) return SQLITE_IOERR_DELETE;
    // Passes 0 because syncing the folder is the model's business, done below when SQLite asks for
    // it.
    const int rc = realVfs->xDelete(realVfs, name, 0);
    if (rc != SQLITE_OK) return rc;
    machine.current.erase(name);
    machine.cachedEntries.push_back({name, nullptr});
    if (syncFolder) machine.syncFolder();
    return SQLITE_OK;
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
int shimRandomness(sqlite3_vfs*, int size, char* out) { return realVfs->xRandomness(realVfs, size, out); }
int shimSleep(sqlite3_vfs*, int micros) { return realVfs->xSleep(realVfs, micros); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int shimGetLastError(sqlite3_vfs*, int size, char* out) { return realVfs->xGetLastError(realVfs, size, out); }

sqlite3_vfs shim;

// The contents a cached change leaves: all of it, its first part, or nothing.
size_t landedLength(const Inode::Change& c, Landing landing, bool lastWrite, std::mt19937& random) {
    // A truncation that lands gives 0, while SIZE_MAX means the change never landed, so the two
    // must be kept apart.
    const size_t whole = c.truncate ? 0 : c.bytes.size();
    switch (landing) {
        case Landing::Nothing: return SIZE_MAX;
        case Landing::Everything: return whole;
        case Landing::LastTorn: return lastWrite ? whole / 2 : whole;
        case Landing::Scattered: break;
    }
    // Each change draws for itself: a quarter are lost, a quarter are writes cut short or whole
    // truncations, and half land whole. A later change can thus survive an earlier lost one. The
    // max avoids dividing by zero for an empty write.
    switch (random() % 4) {
        case 0: return SIZE_MAX;
        case 1: return c.truncate ? 0 : random() % std::max<size_t>(whole, 1);
        default: return whole;
    }
}

}  // namespace

void install() {
    defaultBefore = sqlite3_vfs_find(nullptr);
    realVfs = sqlite3_vfs_find("unix");
    shim = sqlite3_vfs{};
    shim.iVersion = 1;
    // Room for both structs in one block; shimOpen places the real file behind its own.
    shim.szOsFile = int(sizeof(ShimFile)) + realVfs->szOsFile;
    shim.mxPathname = realVfs->mxPathname;
    shim.zName = kShimName;
    shim.xOpen = shimOpen;
    shim.xDelete = shimDelete;
    shim.xAccess = shimAccess;
    shim.xFullPathname = shimFullPathname;
    shim.xRandomness = shimRandomness;
    shim.xSleep = shimSleep;
    shim.xCurrentTime = shimCurrentTime;
    shim.xGetLastError = shimGetLastError;
    sqlite3_vfs_register(&shim, 0);
    // Puts the cipher VFS over the shim and makes it the default, so databases opened without
    // naming a VFS pass through both.
    sqlite3mc_vfs_create(kShimName, 1);
}

void uninstall() {
    // Undoes install() from the top: the old default returns first, then the cipher layer goes
    // before the shim it calls.
    sqlite3_vfs_register(defaultBefore, 1);
    sqlite3mc_vfs_destroy(kCipherOverShim);
    sqlite3_vfs_unregister(&shim);
}

// Call with every file closed: an open handle would go on writing to an inode the new model no
// longer lists.
void arm(int cutPoint) {
    machine = Machine{};
    machine.cutAt = cutPoint;
}

// After a run armed with a negative point, this is the number of points to try, from 0 to one
// less.
int cutPointsSeen() { return machine.seen; }
bool powerLost() { return machine.lost; }

void reboot(Landing landing, uint32_t seed) {
    std::mt19937 random(seed);
    // The folder: the synced entries and a prefix of the cached changes.
    size_t entries = 0;
    switch (landing) {
        case Landing::Nothing: entries = 0; break;
        case Landing::Everything:
        case Landing::LastTorn: entries = machine.cachedEntries.size(); break;
        // The added 1 lets the prefix be anything from no change to all of them.
        case Landing::Scattered: entries = random() % (machine.cachedEntries.size() + 1); break;
    }
    std::map<std::string, std::shared_ptr<Inode>> folder = machine.synced;
    for (size_t e = 0; e < entries; ++e) {
        const EntryChange& change = machine.cachedEntries[e];
        if (change.inode) folder[change.path] = change.inode;
        else folder.erase(change.path);
    }
    std::map<std::string, Bytes> contents;
    for (const auto& [path, inode] : folder) {
        Bytes bytes = inode->synced;
        // Found per file, so LastTorn halves the last write of each one, even if a truncation
        // follows it.
        size_t lastWrite = SIZE_MAX;
        for (size_t c = 0; c < inode->cached.size(); ++c)
            if (!inode->cached[c].truncate) lastWrite = c;
        for (size_t c = 0; c < inode->cached.size(); ++c) {
            const size_t length = landedLength(inode->cached[c], landing, c == lastWrite, random);
            if (length != SIZE_MAX) apply(bytes, inode->cached[c], length);
        }
        contents[path] = std::move(bytes);
    }
    // Every name the machine ever had that did not survive goes.
    for (const auto* names : {&machine.current, &machine.synced}) {
        for (const auto& entry : *names)
            if (!folder.count(entry.first)) std::filesystem::remove(entry.first);
    }
    // Also covers names in neither map; removing a file that is already gone does no harm.
    for (const EntryChange& change : machine.cachedEntries)
        if (!folder.count(change.path)) std::filesystem::remove(change.path);
    // Brings back files whose deletion never reached the disk, and cuts the others to what
    // survived.
    for (const auto& [path, bytes] : contents) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The next open finds these files unknown and takes them as fully synced.
    machine = Machine{};
}

}  // namespace powercut
