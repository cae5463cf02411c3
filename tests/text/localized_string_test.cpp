/*
 * Checks which text a key gives as language tables (CSV) and string tables (key=value files) are
 * loaded, replaced, missing or damaged. The fixture writes both kinds into a scratch folder,
 * points the engine's file search at it and sets the device locale; each test then goes through
 * Create, Share, SetLocalized and GetString. The service is one global instance, so state passes
 * from call to call: SetUp and TearDown destroy it, and loops that need a fresh start destroy it
 * themselves. One index serves two numberings: a column while a language table is attached,
 * otherwise a string table (0 EN, 1 SC, 2 TC, 3 JP).
 */
#include "text/LocalizedString.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "tests/support/TempFolder.h"

namespace {

// Columns 1..6 in the order of the title's language names.
const std::string kLangCsv =
    "1,2,3,4,5,6,7\r\n"
    "key,ChineseTraditional,English,Japanese,Korean,Thai,Vietnamese\r\n"
    "FontName,fonts/tc.ttf,fonts/en.ttf,fonts/jp.ttf,fonts/kr.ttf,fonts/th.ttf,fonts/vn.ttf\r\n"
    "txtOk,\xE7\xA2\xBA\xE5\xAE\x9A,OK,\xE7\xA2\xBA\xE8\xAA\x8D,\xED\x99\x95\xEC\x9D\xB8,"
    "\xE0\xB8\x95\xE0\xB8\x81\xE0\xB8\xA5\xE0\xB8\x87,\xC4\x90\xE1\xBB\x93ng \xC3\xBD\r\n"
    "txtBack,,Back\r\n"
    "txtEmpty,,\r\n"
    "txtReplay,\"Again, again\",Replay\r\n";

// txtBack is also a row of lang.csv, where only the English cell is filled, so the text returned
// tells which source answered. txtOnlyStrings is in no row of that table and can come only from
// here.
const char kStringsEN[] = "txtBack=Go back\ntxtOnlyStrings=\"From strings\"\nTXTUPPER=upper\n";
const char kStringsJP[] = "txtOnlyStrings=JP strings\n";
const char kStringsTC[] = "txtOnlyStrings=TC strings\n";

// Scratch resources on the engine's search path, a clean service and a known device locale.
class LocalizedStringTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    // The locale has to be in place before a test first calls Create or Share, because the string
    // table is chosen from it when the instance is made. There is deliberately no StringSC.txt:
    // tests rely on index 1 having no file.
    void SetUp() override {
        dir_.write("lang.csv", kLangCsv);
        dir_.write("StringEN.txt", kStringsEN);
        dir_.write("StringJP.txt", kStringsJP);
        dir_.write("StringTC.txt", kStringsTC);
        files_ = engine::FileUtils::getInstance();
        // The file service is shared by the whole process, so its search paths are kept here and
        // put back in TearDown. Otherwise later tests would search a folder that has been removed.
        savedPaths_ = files_->getSearchPaths();
        files_->setSearchPaths({dir_.path()});
        files_->purgeCachedEntries();
        // Installed anew for each test, since one of them takes the device locale away.
        engine::setDeviceLocale(std::make_unique<engine::SdlDeviceLocale>());
        SetDeviceLocale("en_US.UTF-8");
        LocalizedString::Destroy();
    }
    void TearDown() override {
        LocalizedString::Destroy();
        files_->setSearchPaths(savedPaths_);
        files_->purgeCachedEntries();
    }
    // LANGUAGE is cleared so that a value set on the machine running the tests cannot take part in
    // the answer. The change is to the process environment and outlasts the test; SetUp sets it
    // again for the next one.
    static void SetDeviceLocale(const char* locale) {
        setenv("LANG", locale, 1);
        unsetenv("LANGUAGE");
    }
    // The service with "lang.csv" attached and `language` selected by name.
    LocalizedString* WithTable(const char* language) {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(LocalizedString::Create("lang.csv"));
        LocalizedString* service = LocalizedString::Share();
        service->SetLocalized(language);
        return service;
    }

    TempFolder dir_;
    engine::FileUtils* files_ = nullptr;
    std::vector<std::string> savedPaths_;
};

// Chinese splits by country: TW, HK and MO give 2, anything else listed, or no country, gives 1.
// Letter case does not matter, and a language without a string table of its own, or a null one,
// gives 0.
TEST(StringTableLanguage, LocaleGivesThisLanguage) {
    struct Case {
        const char* language;
        const char* country;
        int expected;
    };
    const Case cases[] = {
        {"zh", "CN", 1}, {"zh", "SG", 1}, {"zh", nullptr, 1}, {"zh", "TW", 2}, {"zh", "HK", 2},
        {"zh", "MO", 2}, {"ZH", "tw", 2}, {"ja", "JP", 3}, {"ja", nullptr, 3}, {"en", "US", 0},
        {"ko", "KR", 0}, {"th", "TH", 0}, {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringTableLanguageOf(c.language, c.country), c.expected)
            << (c.language ? c.language : "null") << "_" << (c.country ? c.country : "null");
    }
}

TEST_F(LocalizedStringTest, DeviceLanguagePicksTheStringTable) {
    struct Case {
        const char* locale;
        int language;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", 3, "JP", "JP strings"},
        {"zh_TW.UTF-8", 2, "TC", "TC strings"},
        {"en_GB.UTF-8", 0, "EN", "From strings"},
        {"zh_CN.UTF-8", 1, "SC", "txtOnlyStrings"},   // no StringSC.txt: the key shows
    };
    for (const Case& c : cases) {
        // Without this the next Create would find the earlier instance, return true and keep the
        // earlier language.
        LocalizedString::Destroy();
        SetDeviceLocale(c.locale);
        // Create returns whether the string table was loaded, not whether an instance was made.
        // For zh_CN it returns false, yet Share still gives an instance with language 1 and code
        // "SC".
        EXPECT_EQ(LocalizedString::Create(), c.language != 1) << c.locale;
        LocalizedString* service = LocalizedString::Share();
        EXPECT_EQ(service->GetLanguage(), c.language) << c.locale;
        EXPECT_EQ(service->GetResourcesPath(), c.code) << c.locale;
        EXPECT_EQ(service->GetString("txtOnlyStrings", -1), c.text) << c.locale;
        EXPECT_TRUE(LocalizedString::Create()) << "an instance exists";
        EXPECT_EQ(LocalizedString::Share(), service);
    }
}

TEST_F(LocalizedStringTest, WithoutADeviceLocaleTheFirstStringTableIsTaken) {
    engine::setDeviceLocale(nullptr);
    SetDeviceLocale("ja_JP.UTF-8");   // nobody asks the system
    EXPECT_TRUE(LocalizedString::Create());
    EXPECT_EQ(LocalizedString::Share()->GetLanguage(), 0);
    EXPECT_EQ(LocalizedString::Share()->GetResourcesPath(), "EN");
}

// Attaching a language table selects no language: the index is 0, the column that holds the keys,
// so txtOk gives "txtOk" until SetLocalized is called. The device's string table is loaded as
// well, which is where "From strings" comes from.
TEST_F(LocalizedStringTest, LanguageTableStartsAtTheKeyColumn) {
    ASSERT_EQ(g_pLocalizedString, nullptr);
    ASSERT_TRUE(LocalizedString::Create("lang.csv"));
    LocalizedString* service = LocalizedString::Share();
    EXPECT_EQ(service, g_pLocalizedString);
    EXPECT_EQ(service->GetLanguage(), 0);
    EXPECT_EQ(service->GetString("txtOk", -1), "txtOk");
    EXPECT_EQ(service->GetString("txtOnlyStrings", -1), "From strings");
}

// Index -1 means the selected language, here column 1. An index outside 0 to 6 finds no cell, so
// the lookup goes on to the string table and then the key.
TEST_F(LocalizedStringTest, TextsFallBackFromTableToStringsToKey) {
    LocalizedString* service = WithTable("ChineseTraditional");
    struct Case {
        const char* key;
        int language;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"txtOk", -1, "\xE7\xA2\xBA\xE5\xAE\x9A"},
        {"txtReplay", -1, "Again, again"},
        {"txtBack", -1, "Go back"},                // empty cell: the string table
        {"txtEmpty", -1, "txtEmpty"},              // empty cell, no string: the key
        {"txtOnlyStrings", -1, "From strings"},    // no row: the string table
        {"txtupper", -1, "upper"},                 // string-table keys ignore case
        {"txtok", -1, "txtok"},                    // table keys are exact: nothing, the key
        {"nothing", -1, "nothing"},
        {"txtOk", 2, "OK"},                        // an explicit column
        {"txtBack", 2, "Back"},
        {"txtOk", 0, "txtOk"},                     // the key column
        {"txtOk", 7, "txtOk"},                     // past the columns
        {"txtOk", -2, "txtOk"},
        {"FontName", 5, "fonts/th.ttf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service->GetString(c.key, c.language), c.expected) << c.key << " " << c.language;
    }
    // GetStringCsv stops at the language table, so an empty cell and a missing row both give an
    // empty string. GetString would go on to the string table for these two keys.
    EXPECT_EQ(service->GetStringCsv("txtBack", -1), "");
    EXPECT_EQ(service->GetStringCsv("txtOnlyStrings", -1), "");
    EXPECT_EQ(service->GetString(nullptr, -1), "");
}

// A name is looked up among the column names without regard to case, and its column becomes the
// language: "Thai" gives 5. An unknown, empty or null name gives 0, the same answer as the real
// column "key", so 0 does not tell a match from a miss.
TEST_F(LocalizedStringTest, SetLocalizedByName) {
    LocalizedString* service = WithTable("English");
    struct Case {
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {"english", 2}, {"ENGLISH", 2}, {"ChineseTraditional", 1}, {"Thai", 5},
        {"Vietnamese", 6}, {"key", 0}, {"French", 0}, {"", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service->SetLocalized(c.name), c.expected) << (c.name ? c.name : "null");
        EXPECT_EQ(service->GetLanguage(), c.expected);
    }
    // The last case left column 0 selected, so English is chosen again to show that the texts
    // follow the index.
    service->SetLocalized("english");
    EXPECT_EQ(service->GetString("FontName", -1), "fonts/en.ttf");
}

// The table has seven columns, so 0 to 6 are accepted and anything else falls back to 0 instead of
// keeping the former choice.
TEST_F(LocalizedStringTest, SetLocalizedByIndexWithTable) {
    LocalizedString* service = WithTable("English");
    const std::pair<int, int> cases[] = {{3, 3}, {6, 6}, {0, 0}, {7, 0}, {-1, 0}, {1000, 0}};
    for (const auto& [asked, expected] : cases) {
        EXPECT_EQ(service->SetLocalized(asked), expected) << asked;
        EXPECT_EQ(LocalizedString::Share(), service) << "the instance stays";
    }
    service->SetLocalized(4);
    EXPECT_EQ(service->GetString("txtOk", -1), "\xED\x99\x95\xEC\x9D\xB8");
}

TEST_F(LocalizedStringTest, WithoutTableNamesGiveMinusOneAndIndexesLoadStringTables) {
    ASSERT_TRUE(LocalizedString::Create());
    // A name needs a language table to be looked up in. The failed call returns -1 and also leaves
    // the resources path empty, although the English strings were loaded by Create.
    EXPECT_EQ(LocalizedString::Share()->SetLocalized("English"), -1);
    EXPECT_EQ(LocalizedString::Share()->GetResourcesPath(), "");

    EXPECT_EQ(LocalizedString::Share()->SetLocalized(3), 3);
    // The instance is fetched again after the switch, so the test does not depend on an earlier
    // pointer outliving the load of another string table.
    LocalizedString* service = LocalizedString::Share();
    EXPECT_EQ(service->GetResourcesPath(), "JP");
    EXPECT_EQ(service->GetString("txtOnlyStrings", -1), "JP strings");
    // No string table exists for these: what is loaded stays.
    EXPECT_EQ(service->SetLocalized(4), 3);
    // The return value is the language still in force, not the one asked for.
    EXPECT_EQ(service->SetLocalized(-1), 3);
    EXPECT_EQ(LocalizedString::Share()->GetString("txtOnlyStrings", -1), "JP strings");
}

// The codes follow the string-table numbering even while a language table is attached. Column 1 of
// lang.csv is ChineseTraditional, yet index 1 gives "SC"; columns 4 and 6 are valid languages but
// have no code.
TEST_F(LocalizedStringTest, ResourcesPathByIndex) {
    LocalizedString* service = WithTable("English");
    const std::pair<int, const char*> cases[] = {{0, "EN"}, {1, "SC"}, {2, "TC"}, {3, "JP"},
                                                 {4, ""}, {6, ""}};
    for (const auto& [index, code] : cases) {
        service->SetLocalized(index);
        EXPECT_EQ(service->GetResourcesPath(), code) << index;
    }
}

// A language table that cannot be loaded makes no instance when there is none, and leaves an
// existing one with its table and language. A file of zero bytes counts as such a failure.
TEST_F(LocalizedStringTest, MissingLanguageTableChangesNothing) {
    EXPECT_FALSE(LocalizedString::Create("missing.csv"));
    EXPECT_EQ(g_pLocalizedString, nullptr);

    LocalizedString* service = WithTable("Thai");
    EXPECT_FALSE(LocalizedString::Create("missing.csv"));
    dir_.write("empty.csv", "");
    EXPECT_FALSE(LocalizedString::Create("empty.csv"));
    EXPECT_FALSE(LocalizedString::Create(""));
    // The cast gives the null the type of a file name, so that overload is the one called.
    EXPECT_FALSE(LocalizedString::Create(static_cast<const char*>(nullptr)));
    EXPECT_EQ(LocalizedString::Share(), service);
    EXPECT_EQ(service->GetLanguage(), 5);
    EXPECT_EQ(service->GetString("FontName", -1), "fonts/th.ttf");
}

// Unlike a missing language table, a missing string table still leaves an instance behind, one
// with no strings, so each key comes back as itself.
TEST_F(LocalizedStringTest, MissingStringTableLeavesKeys) {
    EXPECT_FALSE(LocalizedString::Create(0, "StringXX.txt"));
    LocalizedString* service = LocalizedString::Share();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetString("txtBack", -1), "txtBack");
    EXPECT_EQ(service->SetLocalized("English"), -1);
}

// Loading a string table by index and file replaces everything: txtOk was "OK" in the English
// column, but StringJP.txt lacks it, so the key returns.
TEST_F(LocalizedStringTest, NewStringTableDropsTheLanguageTable) {
    WithTable("English");
    EXPECT_TRUE(LocalizedString::Create(3, "StringJP.txt"));
    LocalizedString* service = LocalizedString::Share();
    EXPECT_EQ(service->GetLanguage(), 3);
    EXPECT_EQ(service->GetString("txtOk", -1), "txtOk");
    EXPECT_EQ(service->SetLocalized("English"), -1);
}

// Tables are not merged. The selection goes back to 0, English is now column 1 instead of 2, and
// txtReplay, a row of the first table alone, is gone.
TEST_F(LocalizedStringTest, SecondLanguageTableReplacesTheFirst) {
    WithTable("English");
    dir_.write("other.csv", "1,2\nkey,English\ntxtOk,Fine\n");
    ASSERT_TRUE(LocalizedString::Create("other.csv"));
    LocalizedString* service = LocalizedString::Share();
    EXPECT_EQ(service->GetLanguage(), 0);
    EXPECT_EQ(service->SetLocalized("English"), 1);
    EXPECT_EQ(service->GetString("txtOk", -1), "Fine");
    EXPECT_EQ(service->GetString("txtReplay", -1), "txtReplay");
}

TEST_F(LocalizedStringTest, DestroyForgetsTheInstance) {
    WithTable("English");
    LocalizedString::Destroy();
    EXPECT_EQ(g_pLocalizedString, nullptr);
    // A second call with no instance is allowed.
    LocalizedString::Destroy();
    EXPECT_EQ(LocalizedString::Share()->GetLanguage(), 0);   // made again from the device
    EXPECT_EQ(LocalizedString::Share()->SetLocalized("English"), -1);
}

// Damaged language tables load as whatever rows they still hold; no crash, and the texts fall
// back to the string table and the key as usual.
TEST_F(LocalizedStringTest, DamagedLanguageTablesFallBack) {
    // The fixed seed gives the same 4096 bytes in each run, so the expected results can be written
    // down.
    std::mt19937 rng(3);
    std::string binary(4096, '\0');
    for (char& c : binary) c = static_cast<char>(rng());
    // The first "OK," is the English cell of txtOk, as "txtOk," has a small k. Adding 1 keeps just
    // the "O", which is the text expected from the cut table.
    const size_t cut = kLangCsv.find("OK,") + 1;

    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        int english;              // index after SetLocalized("English")
        const char* txtOk;        // GetString("txtOk", -1) after that
    };
    // Thirty bytes take in the 15 of the first line and then "key,ChineseTrad", so no English
    // column exists and the index is 0. With the unclosed quote, the comma stays inside the cell
    // and the line break ends it; the quote is kept because it has no partner. Only the empty file
    // fails to load, which leaves no table and gives -1.
    const std::vector<Case> cases = {
        {"random bytes", binary, true, 0, "txtOk"},
        {"cut inside a row", kLangCsv.substr(0, cut), true, 2, "O"},
        {"cut inside the column names", kLangCsv.substr(0, 30), true, 0, "txtOk"},
        {"first line only", "1,2,3", true, 0, "txtOk"},
        {"NUL bytes everywhere", std::string(100, '\0'), true, 0, "txtOk"},
        {"an unclosed quote", "1,2,3\nkey,English\ntxtOk,\"OK, then\n", true, 1, "\"OK, then"},
        {"empty", "", false, -1, "txtOk"},
    };
    for (const Case& c : cases) {
        LocalizedString::Destroy();
        dir_.write("broken.csv", c.bytes);
        // The same file name gets new contents in each case, so nothing remembered about the
        // former file may be used.
        files_->purgeCachedEntries();
        EXPECT_EQ(LocalizedString::Create("broken.csv"), c.loads) << c.what;
        LocalizedString* service = LocalizedString::Share();
        EXPECT_EQ(service->SetLocalized("English"), c.english) << c.what;
        EXPECT_EQ(service->GetString("txtOk", -1), c.txtOk) << c.what;
        EXPECT_EQ(service->GetString("txtBack", -1), "Go back") << c.what;
    }
}

}  // namespace
