/*
 * Holds integer settings in memory and stores them in a small XML file in the writable folder.
 * getInstance loads the file on first use; setting a value changes only the map, and flush writes
 * the whole map out. A file that is absent or does not parse leaves the map empty, so lookups
 * return their defaults. Saving goes through a temporary file that is synced and then renamed over
 * the old one.
 */
#include "engine/platform/UserDefault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <tinyxml2.h>

#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kRootElement = "settings";
constexpr const char* kEntryElement = "int";

std::unique_ptr<UserDefault>& instance() {
    static std::unique_ptr<UserDefault> userDefault;
    return userDefault;
}

// Whole decimal text within int range, nothing else.
bool parseInt(const char* text, int& value) {
    if (!text || !*text) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would be
    // taken for a failure.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // "12x" fails because parsing stops at the x; "3000000000" fits a long long but exceeds
    // INT_MAX.
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted call wrote nothing and is repeated from the same offset; a short write
        // moves the offset and the loop sends the rest.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash is kept so that a file directly under the root gives "/" and not an empty path.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder; the rename is then as durable as they allow.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!instance()) {
        instance().reset(new UserDefault());
        instance()->reload();
    }
    return instance().get();
}

void UserDefault::destroyInstance() { instance().reset(); }

int UserDefault::getIntegerForKey(const char* key, int defaultValue) const {
    if (!key) return defaultValue;
    auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second;
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    if (key) values_[key] = value;
}

void UserDefault::reload() {
    // Values set since the last flush are discarded here, even when the file then turns out to be
    // unreadable.
    values_.clear();
    filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;

    std::ifstream file(filePath_, std::ios::binary);
    if (!file) return;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string(root->Name()) != kRootElement) return;
    for (const tinyxml2::XMLElement* entry = root->FirstChildElement(kEntryElement); entry;
         entry = entry->NextSiblingElement(kEntryElement)) {
        const char* key = entry->Attribute("key");
        int value = 0;
        // A bad entry is skipped without losing the others; parseInt also rejects a missing value
        // attribute. For a repeated key the last valid entry wins.
        if (key && parseInt(entry->Attribute("value"), value)) values_[key] = value;
    }
}

bool UserDefault::flush() {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement(kRootElement);
    document.InsertEndChild(root);
    for (const auto& [key, value] : values_) {
        tinyxml2::XMLElement* entry = document.NewElement(kEntryElement);
        entry->SetAttribute("key", key.c_str());
        entry->SetAttribute("value", value);
        root->InsertEndChild(entry);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating null, which must not end up in the file.
    return writeAtomically(std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)));
}

bool UserDefault::writeAtomically(const std::string& text) const {
    // The path is set by reload, so nothing can be saved before it has run.
    if (filePath_.empty()) return false;
    const std::string temporary = filePath_ + ".tmp";
    // Being in the same folder keeps the rename within one file system; O_TRUNC drops what an
    // interrupted save left behind.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The bytes must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), filePath_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new file is already in place here: false now means only that the rename was not
    // confirmed on disk.
    return syncFolderOf(filePath_);
}

}  // namespace engine
