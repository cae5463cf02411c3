// The language table, the string tables and the fonts: every key the game looks up is there in
// all six languages, and every character of every text has a glyph in the font its language
// names.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestData.h"
#include "content_settings.h"
#include "tools/assetgen/Texts.h"
#include "tools/assetgen/TtfText.h"

namespace assetgen::test {
namespace {

const char* const kKeys[] = {"FontName", "txtModeX", "txtModeP", "Credit", "txtOk", "txtMoreGame", "txtReplay",
                             "txtPickLevel", "txtLevel", "txtBack", "txtPickChr", "btn_ok", "btn_cancel"};
const char* const kLanguages[] = {"ChineseTraditional", "English", "Japanese", "Korean", "Thai", "Vietnamese"};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Cells of one line of the game's CSV: commas separate, a quoted cell may hold commas and
// doubled quotes.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

struct LanguageTable {
  size_t firstLineCells = 0;
  std::vector<std::string> columns;
  std::map<std::string, std::vector<std::string>> rows;
};

LanguageTable loadLanguageTable() {
  LanguageTable t;
  std::vector<std::string> l = lines(readText("Data/lang.csv"));
  if (l.size() < 2) return t;
  t.firstLineCells = cells(l[0]).size();
  t.columns = cells(l[1]);
  for (size_t i = 2; i < l.size(); ++i) {
    std::vector<std::string> c = cells(l[i]);
    t.rows.emplace(c[0], c);
  }
  return t;
}

std::map<std::string, std::string> loadStringTable(const std::string& code) {
  std::map<std::string, std::string> out;
  for (const std::string& l : lines(readText("Data/String" + code + ".txt"))) {
    if (l.size() < 3 || l[0] == ';') continue;
    size_t eq = l.find('=');
    if (eq != std::string::npos) out.emplace(l.substr(0, eq), l.substr(eq + 1));
  }
  return out;
}

std::vector<std::string> creditLines() {
  std::vector<std::string> out = TAVOMI_CONTENT_TEXTROLLS;
  std::vector<std::string> screen = TAVOMI_CONTENT_CREDIT_LINES;
  out.insert(out.end(), screen.begin(), screen.end());
  return out;
}

class Texts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
  static void TearDownTestSuite() { TTF_Quit(); }

  // Every code point of every text has a glyph, and the whole text renders (shaped as Thai
  // for the Thai font).
  static void expectRenders(const std::string& font, const std::vector<std::string>& texts, const char* script) {
    TTF_Font* f = TTF_OpenFont(dataPath("Data/fonts/" + font).c_str(), 40);
    ASSERT_NE(f, nullptr) << font << ": " << TTF_GetError();
    TTF_SetFontScriptName(f, script);
    for (const std::string& text : texts) {
      for (char32_t cp : decodeUtf8(text))
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << font << " has no glyph U+" << std::hex << unsigned(cp) << " in \"" << text << "\"";
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
      ASSERT_NE(s, nullptr) << text;
      EXPECT_GT(s->w, 0);
      SDL_FreeSurface(s);
    }
    TTF_CloseFont(f);
  }
};

TEST_F(Texts, LanguageTableHasEveryKeyInEveryLanguage) {
  LanguageTable t = loadLanguageTable();
  ASSERT_EQ(t.columns.size(), 7u);
  EXPECT_EQ(t.firstLineCells, t.columns.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.columns[i + 1], kLanguages[i]);
  for (const char* key : kKeys) {
    ASSERT_TRUE(t.rows.count(key)) << key;
    const std::vector<std::string>& row = t.rows.at(key);
    ASSERT_EQ(row.size(), 7u) << key;
    for (int i = 1; i < 7; ++i) {
      EXPECT_FALSE(row[i].empty()) << key << " in " << kLanguages[i - 1];
      // The table reader turns "/n" into a line break; no text here means one.
      EXPECT_EQ(row[i].find("/n"), std::string::npos) << key;
    }
  }
}

// Each level caption is a printf format with exactly one integer conversion.
TEST_F(Texts, LevelCaptionsFormatOneInteger) {
  std::vector<std::string> row = loadLanguageTable().rows["txtLevel"];
  ASSERT_EQ(row.size(), 7u);
  std::vector<std::string> captions(row.begin() + 1, row.end());
  for (const char* code : {"EN", "SC", "TC", "JP"}) captions.push_back(loadStringTable(code)["txtLevel"]);
  for (const std::string& f : captions) {
    size_t first = f.find('%');
    ASSERT_NE(first, std::string::npos) << f;
    EXPECT_EQ(f.compare(first, 2, "%d"), 0) << f;
    EXPECT_EQ(f.find('%', first + 1), std::string::npos) << f;
    char out[64];
    std::snprintf(out, sizeof out, f.c_str(), 5);
    EXPECT_NE(std::string(out).find('5'), std::string::npos) << f;
  }
}

TEST_F(Texts, EveryLanguageRendersWithItsOwnFont) {
  LanguageTable t = loadLanguageTable();
  for (int lang = 1; lang < 7; ++lang) {
    SCOPED_TRACE(kLanguages[lang - 1]);
    std::vector<std::string> texts = creditLines();  // the credits show in every language's font
    for (const char* key : kKeys) texts.push_back(t.rows[key][lang]);
    texts.push_back("1P - 000000 Ready Hi: 12345678 x9 3x7 30/50");
    expectRenders(t.rows["FontName"][lang], texts, lang == 5 ? "Thai" : "Zyyy");
  }
}

TEST_F(Texts, StringTablesCoverEveryKeyAndRenderInTheirFont) {
  for (const char* code : {"EN", "SC", "TC", "JP"}) {
    SCOPED_TRACE(code);
    std::map<std::string, std::string> table = loadStringTable(code);
    std::vector<std::string> texts;
    for (const char* key : kKeys) {
      ASSERT_TRUE(table.count(key)) << key;
      EXPECT_FALSE(table[key].empty()) << key;
      texts.push_back(table[key]);
    }
    expectRenders(table["FontName"], texts, "Zyyy");
  }
}

// The Vietnamese and Thai fonts hold their whole scripts, not only the letters of our texts.
TEST_F(Texts, VietnameseAndThaiFontsHoldTheirWholeScripts) {
  LanguageTable t = loadLanguageTable();
  expectRenders(t.rows["FontName"][6], {vietnameseAlphabet(), "Mỗi người đều có quyền tự do, Đặng Thị Ngọc Hưởng"},
                "Zyyy");
  expectRenders(t.rows["FontName"][5], {thaiAlphabet(), "สวัสดีครับ ภาษาไทย เล่นอีกครั้ง ๑๒๓"}, "Thai");
}

// The Thai font keeps its shaping tables, so marks sit on their consonants.
TEST_F(Texts, ThaiFontKeepsItsShapingTables) {
  std::string font = loadLanguageTable().rows["FontName"][5];
  Bytes b = readData("Data/fonts/" + font);
  ASSERT_GT(b.size(), 12u);
  int tables = b[4] << 8 | b[5];
  std::vector<std::string> tags;
  for (int i = 0; i < tables && 12 + 16 * i + 4 <= int(b.size()); ++i) tags.emplace_back(b.begin() + 12 + 16 * i, b.begin() + 16 + 16 * i);
  for (const char* needed : {"GSUB", "GPOS", "GDEF"})
    EXPECT_NE(std::find(tags.begin(), tags.end(), needed), tags.end()) << needed;
}

TEST_F(Texts, EveryFontHasItsLicenceBesideIt) {
  std::string index = readText("Data/fonts/FONTS.txt");
  LanguageTable t = loadLanguageTable();
  for (int lang = 1; lang < 7; ++lang) {
    const std::string& font = t.rows["FontName"][lang];
    size_t at = index.find(font + " ");
    ASSERT_NE(at, std::string::npos) << font;
    std::string entry = index.substr(at, index.find('\n', at) - at);
    size_t licences = entry.find("licences:");
    ASSERT_NE(licences, std::string::npos) << entry;
    std::istringstream names(entry.substr(licences + 9));
    int count = 0;
    for (std::string name; names >> name; ++count) EXPECT_GT(readData("Data/fonts/" + name).size(), 500u) << name;
    EXPECT_GT(count, 0) << font;
  }
}

}  // namespace
}  // namespace assetgen::test
