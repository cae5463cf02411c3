// Texts: every string the game looks up, in its six interface languages (the language table
// "lang.csv") and in the four device-language string tables ("StringEN.txt" ...), plus the
// credit lines from the build settings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/Languages.h"   // the game's languages: columns, flags and fonts, in its order

namespace assetgen {

struct TextRow {
  const char* key;
  const char* text[kLanguageCount];
};
const std::vector<TextRow>& languageTable();

struct StringTable {
  const char* code;  // "EN", "SC", "TC", "JP": the file is "String" + code + ".txt"
  std::vector<std::pair<const char*, const char*>> entries;
};
const std::vector<StringTable>& stringTables();
// A string table's "FontName" value.
std::string tableFont(const StringTable& table);

// The language table in the game's CSV format: a first line that only gives the column count,
// a second line naming the columns, then one row per key.
std::string languageCsv();
// A string table file: one "key=value" line per entry after a comment line.
std::string stringTableFile(const StringTable& table);
// The title's text roll and the credits screen, as configured.
std::vector<std::string> creditTexts();
// Every letter of a script, for fonts that must show any text in it, not only ours: the
// Vietnamese alphabet with all its tone marks, and the Thai block (letters, vowel signs, tone
// marks, digits).
std::string vietnameseAlphabet();
std::string thaiAlphabet();

}  // namespace assetgen
