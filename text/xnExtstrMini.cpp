/*
 * Turns key=value text into a lookup table. Import finds and reads a file, then ImportFromMemory
 * copies its bytes, cuts the copy at line-feeds and gives non-empty lines to AddLine, which
 * rewrites escapes, splits the line through StringData and stores the pair. The map holds bare
 * pointers into that copy, so strings from Find are valid only until Free.
 */
#include "text/xnExtstrMini.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/services/FileUtils.h"

namespace {
constexpr size_t kZeroTail = 10;   // zeros after the copied bytes, so every line ends in a NUL
}

StringData::StringData(char* line) {
    char* equals = line ? std::strchr(line, '=') : nullptr;
    if (!equals) return;
    *equals = '\0';
    char* text = equals + 1;
    if (*text == '"') ++text;
    const size_t length = std::strlen(text);
    // The length test keeps a value that is a lone quote from indexing before its text: the
    // leading quote is already skipped and length is 0.
    if (length > 0 && text[length - 1] == '"') text[length - 1] = '\0';
    key = line;
    value = text;
}

xnExtstrMini* xnExtstrMini::Import(const char* path) {
    if (!path || !*path) return nullptr;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    const engine::Data data = files->getDataFromFile(fullPath, engine::limits::kTextFileBytes);
    static_assert(engine::limits::kTextFileBytes <= INT_MAX, "a table's size is an int");
    if (data.isNull()) return nullptr;
    return ImportFromMemory(data.bytes(), static_cast<int>(data.size()));
}

xnExtstrMini* xnExtstrMini::ImportFromMemory(const void* data, int length) {
    // Null data with length 0 passes and gives an empty table.
    if (length < 0 || (!data && length > 0)) return nullptr;
    void* memory = std::malloc(sizeof(xnExtstrMini));
    if (!memory) return nullptr;
    xnExtstrMini* table = new (memory) xnExtstrMini();
    const size_t size = static_cast<size_t>(length);
    table->text = static_cast<char*>(std::malloc(size + kZeroTail));
    table->entries = new (std::nothrow) std::map<const char*, const char*, char_cmp>();
    if (!table->text || !table->entries) {
        // Free copes with a half-built table, since both members start null and releasing null
        // does nothing.
        table->Free();
        return nullptr;
    }
    if (size > 0) std::memcpy(table->text, data, size);
    std::memset(table->text + size, 0, kZeroTail);

    char* const end = table->text + size;
    for (char* line = table->text; line < end;) {
        char* lineEnd = static_cast<char*>(std::memchr(line, '\n', end - line));
        // A last line without a line-feed ends at the first tail zero, so the write below stays
        // inside the buffer.
        if (!lineEnd) lineEnd = end;
        *lineEnd = '\0';
        if (lineEnd > line) table->AddLine(line);
        line = lineEnd + 1;
    }
    return table;
}

void xnExtstrMini::AddLine(char* line) {
    const size_t length = std::strlen(line);
    // Written as i + 1 < length because length - 1 would wrap for a line that begins with a NUL.
    // The swap keeps the length: "a/nb" becomes "a", space, line-feed, "b".
    for (size_t i = 0; i + 1 < length; ++i) {
        if ((line[i] == '/' || line[i] == '\\') && line[i + 1] == 'n') {
            line[i] = ' ';
            line[i + 1] = '\n';
            ++i;
        }
    }
    if (length < 3 || line[0] == ';') return;
    const StringData entry(line);
    if (entry.key) entries->emplace(entry.key, entry.value);
}

const char* xnExtstrMini::Find(const char* key) const {
    if (!key || !entries) return nullptr;
    const auto found = entries->find(key);
    return found == entries->end() ? nullptr : found->second;
}

const char* xnExtstrMini::GetString(const char* key) const {
    const char* value = Find(key);
    // The fallback is the caller's own pointer, so its lifetime is the caller's; a null key gives
    // null.
    return value ? value : key;
}

void xnExtstrMini::Free() {
    delete entries;
    std::free(text);
    // Matches the malloc and placement new in ImportFromMemory; plain delete would not.
    this->~xnExtstrMini();
    std::free(this);
}
