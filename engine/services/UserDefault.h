// UserDefault: the game's stored settings, integers under string keys, kept in one file in the
// writable folder ("UserDefault.xml").
//
// flush() replaces the file crash-safely (engine/services/AtomicFile.h): the new contents go to
// a temporary file of this save's own in the same folder, are forced to disk, renamed over the
// old file, and the folder entry is forced to disk too. A crash at any point leaves either the
// old or the new settings; a second writer on the folder never empties the first's file.
//
// The file is the player's progress, so loading never gives up more than it must:
// - A file that is not one whole settings document (cut short, a flipped bit, a NUL, entries
//   that do not parse, a key written twice) gives every entry that is still well formed on its
//   own, the first of a key twice. The damaged file is kept as "UserDefault.xml.damaged"
//   before the first flush replaces it.
// - A file that is there but cannot be read whole (no permission, a folder, a device, a pipe,
//   over limits::kSettingsFileBytes) is never written over: the settings live in memory only
//   and every flush fails. It is reported once in the log. Likewise when there is no writable
//   folder at all.
// A failed flush is logged with its cause.
//
// Main thread only.
#pragma once

#include <map>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.xml";
    static constexpr const char* kDamagedSuffix = ".damaged";

    // The instance, loaded from the writable folder on first use.
    static UserDefault* getInstance();
    // Makes the instance without reading anything: the first getInstance() reads the file from
    // the writable folder of that moment, so a set-up may still choose the folder.
    static void createInstance();
    static UserDefault* getInstanceIfAlive();   // never creates or loads one
    // Drops the instance; the next getInstance() loads from disk again (unflushed changes lost).
    static void destroyInstance();

    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    bool hasKey(const char* key) const;   // ever stored
    void setIntegerForKey(const char* key, int value);   // kept in memory until flush()
    // Writes every key to disk; false when the file could not be replaced (old file kept), or
    // must not be (it could not be read).
    [[nodiscard]] bool flush();

    // Forgets the keys in memory and reads the file again from the current writable folder.
    void reload();
    const std::string& getFilePath() const { return filePath_; }

private:
    UserDefault() = default;
    bool readDocument(const std::string& text);
    void readEntriesOneByOne(const std::string& text);
    bool readEntry(const tinyxml2::XMLElement* entry);
    bool writeAtomically(const std::string& path, const std::string& text) const;

    std::string filePath_;
    std::map<std::string, int> values_;
    bool loaded_ = false;
    bool unreadable_ = false;   // there, but not read: never written over
    bool damaged_ = false;      // read in part: damagedText_ is kept aside before the next flush
    std::string damagedText_;
};

}  // namespace engine
