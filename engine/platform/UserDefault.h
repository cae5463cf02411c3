// UserDefault: the game's stored settings, integers under string keys, kept in one file in the
// writable folder ("UserDefault.xml").
//
// flush() replaces the file crash-safely: the new contents go to "UserDefault.xml.tmp" in the
// same folder, are forced to disk, renamed over the old file, and the folder entry is forced to
// disk too. A crash at any point leaves either the old or the new settings. A file that is
// damaged, truncated or not ours loads as "no keys"; entries that do not parse are skipped.
//
// Main thread only.
#pragma once

#include <map>
#include <string>

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.xml";

    // The instance, loaded from the writable folder on first use.
    static UserDefault* getInstance();
    // Drops the instance; the next getInstance() loads from disk again (unflushed changes lost).
    static void destroyInstance();

    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    void setIntegerForKey(const char* key, int value);   // kept in memory until flush()
    // Writes every key to disk; false when the file could not be replaced (old file kept).
    bool flush();

    // Forgets the keys in memory and reads the file again from the current writable folder.
    void reload();
    const std::string& getFilePath() const { return filePath_; }

private:
    UserDefault() = default;
    bool writeAtomically(const std::string& text) const;

    std::string filePath_;
    std::map<std::string, int> values_;
};

}  // namespace engine
