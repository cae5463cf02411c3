#include "engine/services/UserDefault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <tinyxml2.h>

#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"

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
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    createInstance();
    if (!instance()) return nullptr;
    if (!instance()->loaded_) instance()->reload();
    return instance().get();
}

void UserDefault::createInstance() {
    if (instance()) return;
    if (!EngineContext::isOpen()) {
        outsideContext("UserDefault");
        return;
    }
    instance().reset(new UserDefault());
}

UserDefault* UserDefault::getInstanceIfAlive() { return instance().get(); }

void UserDefault::destroyInstance() { instance().reset(); }

int UserDefault::getIntegerForKey(const char* key, int defaultValue) const {
    if (!key) return defaultValue;
    auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second;
}

bool UserDefault::hasKey(const char* key) const { return key && values_.count(key) > 0; }

void UserDefault::setIntegerForKey(const char* key, int value) {
    if (key) values_[key] = value;
}

void UserDefault::reload() {
    values_.clear();
    loaded_ = true;
    unreadable_ = damaged_ = false;
    damagedText_.clear();
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    if (folder.empty()) {
        // Nowhere to keep them: this run's settings live in memory only.
        filePath_.clear();
        unreadable_ = true;
        log("UserDefault: no writable folder; the settings are kept in memory only");
        return;
    }
    filePath_ = folder + kFileName;

    std::vector<uint8_t> bytes;
    int error = 0;
    const ReadResult result = FileUtils::readRegularFile(filePath_, limits::kSettingsFileBytes, bytes, &error);
    if (result == ReadResult::Missing) return;   // a first start
    if (result != ReadResult::Ok) {
        unreadable_ = true;
        log("UserDefault: \"%s\" is %s%s%s; the settings are kept in memory and it is not written over",
            filePath_.c_str(), describe(result), error ? ": " : "", error ? std::strerror(error) : "");
        return;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (readDocument(text)) return;
    values_.clear();
    readEntriesOneByOne(text);
    damaged_ = true;
    damagedText_ = text;
    log("UserDefault: \"%s\" is damaged; the %zu entries still whole are read, and it is kept as \"%s%s\" at the next save",
        filePath_.c_str(), values_.size(), kFileName, kDamagedSuffix);
}

// The whole file as one settings document; false when it is not, or an entry is lost.
bool UserDefault::readDocument(const std::string& text) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string(root->Name()) != kRootElement) return false;
    bool whole = true;
    for (const tinyxml2::XMLElement* entry = root->FirstChildElement(kEntryElement); entry;
         entry = entry->NextSiblingElement(kEntryElement)) {
        whole = readEntry(entry) && whole;
    }
    return whole;
}

// Every entry that is well formed on its own, wherever it stands. An entry is one tag, so it is
// taken from a '<' to the next '>' with no other '<' between them; each byte is looked at once.
void UserDefault::readEntriesOneByOne(const std::string& text) {
    const std::string opening = std::string("<") + kEntryElement;
    size_t start = text.find('<');
    while (start != std::string::npos) {
        const size_t end = text.find_first_of("<>", start + 1);
        if (end == std::string::npos) return;
        if (text[end] == '<') {
            start = end;
            continue;
        }
        if (text.compare(start, opening.size(), opening) == 0) {
            // Read as an empty element, whether it was written as one or as an opening tag.
            std::string tag = text.substr(start, end - start);
            if (tag.back() == '/') tag.pop_back();
            tag += "/>";
            tinyxml2::XMLDocument fragment;
            if (fragment.Parse(tag.data(), tag.size()) == tinyxml2::XML_SUCCESS) {
                const tinyxml2::XMLElement* entry = fragment.RootElement();
                if (entry && std::string(entry->Name()) == kEntryElement) readEntry(entry);
            }
        }
        start = text.find('<', end + 1);
    }
}

// A key is written once, so a second entry of it is damage: the first one stands, since damage
// further on cannot change what came before it.
bool UserDefault::readEntry(const tinyxml2::XMLElement* entry) {
    const char* key = entry->Attribute("key");
    int value = 0;
    return key && parseInt(entry->Attribute("value"), value) && values_.emplace(key, value).second;
}

bool UserDefault::flush() {
    if (unreadable_) return false;   // said at load
    if (damaged_) {
        // What could not be read may still be worth something to someone: it goes aside before
        // the new file replaces it, or nothing is replaced.
        if (!writeAtomically(filePath_ + kDamagedSuffix, damagedText_)) return false;
        damaged_ = false;
        damagedText_.clear();
    }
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
    return writeAtomically(filePath_, std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)));
}

bool UserDefault::writeAtomically(const std::string& path, const std::string& text) const {
    if (path.empty()) return false;
    const char* step = "";
    if (replaceFileAtomically(path, text, &step)) return true;
    log("UserDefault: cannot save \"%s\" (%s: %s)", path.c_str(), step, std::strerror(errno));
    return false;
}

}  // namespace engine
