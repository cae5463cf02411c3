// xnExtstrMini: a key=value string table ("String" + language code + ".txt").
//
// One entry a line, lines split at line-feeds (empty lines vanish, a carriage return before the
// line-feed stays in the line). In every line "/n" and "\n" (backslash, n) become a space and a
// line-feed. Lines starting with ";" and lines shorter than 3 bytes are skipped, as are lines
// without "=". The key is everything before the first "=", the value everything after it, with
// one leading and one trailing double quote dropped; nothing is trimmed. Keys compare without
// regard to letter case and the first entry of a key wins. A NUL byte ends its line's text.
//
// Keys and values point into one copy of the file's bytes, cut up in place. The table and its
// copy come from the C allocator; release the table with Free().
#pragma once

#include <strings.h>

#include <map>

// Orders C strings without regard to ASCII letter case.
struct char_cmp {
    bool operator()(const char* a, const char* b) const { return strcasecmp(a, b) < 0; }
};

// One line split into key and value, in place (the "=" and a closing quote become NULs); both
// null when the line holds no "=".
struct StringData {
    explicit StringData(char* line);
    const char* key = nullptr;
    const char* value = nullptr;
};

class xnExtstrMini {
public:
    // Reads a resource through the engine's file search; null when it cannot be read or is empty.
    static xnExtstrMini* Import(const char* path);
    // Builds a table from a copy of the bytes; null for a negative length or null bytes.
    static xnExtstrMini* ImportFromMemory(const void* data, int length);

    // The value for `key`, or `key` itself when there is none.
    const char* GetString(const char* key) const;
    // The value for `key`, or null when there is none.
    const char* Find(const char* key) const;
    size_t GetCount() const { return entries ? entries->size() : 0; }

    // Releases the entries, the text and the table itself.
    void Free();

private:
    xnExtstrMini() = default;
    ~xnExtstrMini() = default;
    void AddLine(char* line);

    std::map<const char*, const char*, char_cmp>* entries = nullptr;
    char* text = nullptr;
};
