// LocalizedString: the one service every displayed text comes from.
//
// Two sources: the language table "lang.csv" (one row per key, one column per interface
// language; the main source, switched by SetLocalized) and a string table chosen once from the
// device language ("String" + code + ".txt"), asked only when the language table has no text.
// When neither has a text the key itself comes back, so a missing text shows as its key.
//
// The language index is a column of the language table once one is attached (0 is the key
// column); before that it is the string-table language: 0 EN, 1 SC, 2 TC, 3 JP.
//
// Main thread only; the global pointer is not guarded.
#pragma once

#include <cstdint>
#include <string>

class xnCSVReader;
class xnExtstrMini;

// String-table language codes, by string-table language.
extern const char* const langCode[4];

class LocalizedString {
public:
    // The instance, made with Create() when there is none.
    static LocalizedString* Share();
    // Makes the instance with the string table of the device language; true when one exists.
    static bool Create();
    // Replaces the instance by a new one with `language` and the string table at `path`, and
    // no language table; true when the string table loaded.
    static bool Create(int language, const char* path);
    // Reads a language table (comma separated) through the engine's file search and attaches
    // it with language 0, making the instance first when needed; false, with nothing changed,
    // when the file cannot be read or is empty.
    static bool Create(const char* path);
    static void Destroy();

    // The text of `key` in `language` (-1: the current one): the language table's, else the
    // string table's (keys without regard to case), else the key.
    std::string GetString(const char* key, int language) const;
    // The language table's text only, or empty.
    std::string GetStringCsv(const char* key, int language) const;

    // Selects the language table column named `name` (without regard to case) from column 1 on;
    // 0 when none matches, -1 without a language table. Returns the new index.
    int SetLocalized(const char* name);
    // With a language table: selects that column, or 0 when it is out of range. Without one:
    // replaces the instance by one with that string-table language (0..3; other values change
    // nothing). Returns the new index. The instance this is called on may be gone afterwards:
    // use Share() again.
    int SetLocalized(int language);

    // The string-table code of the current index (0..3), else empty.
    std::string GetResourcesPath() const;
    int GetLanguage() const { return language; }

private:
    explicit LocalizedString(int language) : language(language) {}
    ~LocalizedString();

    int32_t language = -1;
    xnExtstrMini* strings = nullptr;
    xnCSVReader* table = nullptr;
};

extern LocalizedString* g_pLocalizedString;

// The string-table language for a locale's language and country codes ("zh", "TW"):
// simplified Chinese 1, traditional Chinese 2, Japanese 3, anything else 0.
int StringTableLanguageOf(const char* language, const char* country);
