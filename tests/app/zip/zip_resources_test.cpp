/*
 * Tests ZipFileUtils, a file service that looks in registered ZIP archives before loose files. The
 * fixture installs a new one as the global instance over a scratch folder; add() writes an archive
 * there and registers it, and the reads then go through the ordinary file calls. Archives come
 * from the real zip tool, and some are damaged byte by byte afterwards. Loose files with different
 * contents sit beside many members, so the text read back tells which source answered. Registered
 * archives and cached entries are the state that carries over between calls, so the order of
 * adding, reading, purging and removing matters.
 */
#include "app/ZipFileUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/ArchiveSettings.h"
#include "tests/app/zip/InfoZip.h"
#include "tests/support/TempFolder.h"

namespace {
using ziptest::Entry;
using ziptest::makeZip;

// Compressed and encrypted with the password that add() passes by default; the two must agree or
// the members cannot be read.
const ziptest::ZipOptions kEncrypted{kArchivePassword, false};

class ZipResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = new ZipFileUtils();
        engine::FileUtils::setInstance(files);
        files->setDefaultResourceRootPath(root.path());
        files->setWritablePath(root.path() + "user");
        files->setPopupNotify(false);
        // Relative paths are taken from the resource root, and the root itself is added as the
        // last place to look.
        files->setSearchPaths({"Data", "Data/TavomiData", "Data/fonts"});
    }
    // Runs before the fixture's members are destroyed, so the instance is unset while the scratch
    // folder still exists.
    void TearDown() override { engine::FileUtils::setInstance(nullptr); }

    // Puts `bytes` at `fileName` under the resource root and registers it.
    bool add(const std::string& fileName, const std::string& bytes,
             const char* password = kArchivePassword, bool inMemory = true) {
        root.write(fileName, bytes);
        // With inMemory the record holds the archive's bytes; without it the record's data is null
        // and reads go to a copy in the writable folder.
        return files->addZipResource(fileName.c_str(), password, inMemory);
    }

    TempFolder root;
    ZipFileUtils* files = nullptr;
};

TEST_F(ZipResourcesTest, WithoutArchivesEverythingComesFromLooseFiles) {
    root.write("Data/TavomiData/rxn_ui.plist", "loose");
    long size = 1234;
    EXPECT_EQ(files->fullPathForFilenameFromZipResource("TavomiData/rxn_ui.plist"), "");
    // This call and the size call take the exact member name, while the path lookup above goes
    // through the search paths.
    EXPECT_EQ(files->getFileDataFromZipResource("Data/TavomiData/rxn_ui.plist", &size), nullptr);
    EXPECT_EQ(size, 1234);   // untouched when no archive is registered
    // -1 stands for no such member, which keeps it apart from an empty member of size 0.
    EXPECT_EQ(files->getFileSizeFromZipResource("Data/TavomiData/rxn_ui.plist"), -1);

    EXPECT_EQ(files->fullPathForFilename("TavomiData/rxn_ui.plist"),
              root.path() + "Data/TavomiData/rxn_ui.plist");
    EXPECT_EQ(files->getStringFromFile("TavomiData/rxn_ui.plist"), "loose");
    EXPECT_EQ(files->getFileSize("TavomiData/rxn_ui.plist"), 5);
}

// A member is held to the limit of what the caller reads, as a loose file would be; the archive
// keeps it for callers that may read more.
TEST_F(ZipResourcesTest, AMemberOverTheReadersLimitIsNotRead) {
    // One byte over the limit, so the read falls through to the loose file; below, a limit equal
    // to the size lets the member through.
    const std::string sheet(engine::limits::kSheetFileBytes + 1, '<');
    ASSERT_TRUE(add("Resources.zip", makeZip({{"Data/TavomiData/big.plist", sheet}}, kEncrypted)));
    root.write("Data/TavomiData/big.plist", "loose");
    EXPECT_EQ(files->getStringFromFile("TavomiData/big.plist", engine::limits::kSheetFileBytes), "loose");
    files->purgeCachedEntries();
    EXPECT_EQ(files->getStringFromFile("TavomiData/big.plist", sheet.size()).size(), sheet.size());
}

TEST_F(ZipResourcesTest, MembersAreFoundThroughTheSearchPaths) {
    const std::string sheet(5000, 's');
    ASSERT_TRUE(add("Resources.zip",
                    makeZip({{"Data/TavomiData/rxn_ui.plist", sheet},
                             {"Data/fonts/font.ttf", "font"},
                             {"TavomiData/sfx/only_at_root.mp3", "root"},
                             {"Data/TavomiData/sfx/both.mp3", "data"},
                             {"TavomiData/sfx/both.mp3", "root copy"}},
                            kEncrypted)));
    // Same name as a member: reading this text would mean that the loose file had been preferred.
    root.write("Data/TavomiData/rxn_ui.plist", "loose copy");

    EXPECT_EQ(files->fullPathForFilenameFromZipResource("TavomiData/rxn_ui.plist"),
              "Data/TavomiData/rxn_ui.plist");
    // A member's full path is its bare name in the archive, without the resource root that a loose
    // file's path starts with.
    EXPECT_EQ(files->fullPathForFilename("TavomiData/rxn_ui.plist"), "Data/TavomiData/rxn_ui.plist");
    EXPECT_EQ(files->fullPathForFilename("rxn_ui.plist"), "Data/TavomiData/rxn_ui.plist");
    EXPECT_EQ(files->fullPathForFilename("font.ttf"), "Data/fonts/font.ttf");
    EXPECT_EQ(files->fullPathForFilename("TavomiData/sfx/only_at_root.mp3"),
              "TavomiData/sfx/only_at_root.mp3");   // through the root, the last search path
    // "Data/" is tried before the root, so the copy under Data is found first.
    EXPECT_EQ(files->fullPathForFilename("TavomiData/sfx/both.mp3"), "Data/TavomiData/sfx/both.mp3");

    EXPECT_TRUE(files->isFileExist("TavomiData/rxn_ui.plist"));
    EXPECT_EQ(files->getStringFromFile("TavomiData/rxn_ui.plist"), sheet);   // the archive wins
    EXPECT_EQ(files->getFileSize("TavomiData/rxn_ui.plist"), 5000);
    EXPECT_EQ(files->getStringFromFile("TavomiData/sfx/both.mp3"), "data");

    // An odd starting value, so that the 4 below must have been written by the call.
    long size = -7;
    std::unique_ptr<unsigned char[]> bytes =
        files->getFileDataFromZipResource("Data/fonts/font.ttf", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(bytes.get(), "font", 4), 0);
    EXPECT_EQ(files->getFileSizeFromZipResource("Data/TavomiData/rxn_ui.plist"), 5000);
    // The search paths would find this name under Data, but the size call does not use them.
    EXPECT_EQ(files->getFileSizeFromZipResource("TavomiData/rxn_ui.plist"), -1);   // not a member
}

TEST_F(ZipResourcesTest, ResolutionFoldersAndLookupDictionaryApply) {
    ASSERT_TRUE(add("Resources.zip", makeZip({{"Data/img/hd/logo.png", "hd logo"},
                                              {"Data/img/logo.png", "plain logo"},
                                              {"Data/new.png", "renamed"}},
                                             kEncrypted)));
    files->setSearchResolutionsOrder({"hd"});
    // The resolution folder goes between the directory and the file name: Data/ + img/ + hd/ +
    // logo.png.
    EXPECT_EQ(files->fullPathForFilename("img/logo.png"), "Data/img/hd/logo.png");
    files->setSearchResolutionsOrder({});
    // The same request must now give another path, so a result remembered from the old order would
    // fail here.
    EXPECT_EQ(files->fullPathForFilename("img/logo.png"), "Data/img/logo.png");

    files->setFilenameLookupDictionary({{"old.png", "new.png"}});
    // The dictionary swaps the name first and the search paths apply to the new one, giving
    // Data/new.png.
    EXPECT_EQ(files->fullPathForFilenameFromZipResource("old.png"), "Data/new.png");
    EXPECT_EQ(files->getStringFromFile("old.png"), "renamed");
}

TEST_F(ZipResourcesTest, MemberNamesAreCaseSensitive) {
    ASSERT_TRUE(add("Resources.zip",
                    makeZip({{"data/tavomidata/rxn_ui.plist", "lower case"}}, kEncrypted)));
    // The member differs from the request in case alone. Names in the archive are compared
    // exactly, so the loose file answers.
    root.write("Data/TavomiData/rxn_ui.plist", "loose");
    EXPECT_EQ(files->fullPathForFilenameFromZipResource("TavomiData/rxn_ui.plist"), "");
    EXPECT_EQ(files->getStringFromFile("TavomiData/rxn_ui.plist"), "loose");
}

TEST_F(ZipResourcesTest, LaterArchiveWinsAndRemovalPurgesIt) {
    ASSERT_TRUE(add("first.zip", makeZip({{"Data/a.txt", "first"}, {"Data/b.txt", "only first"}},
                                         kEncrypted)));
    EXPECT_EQ(files->getStringFromFile("a.txt"), "first");
    ASSERT_TRUE(add("second.zip", makeZip({{"Data/a.txt", "second"}}, kEncrypted)));
    EXPECT_EQ(files->getStringFromFile("a.txt"), "second");   // registering purged the cache
    // The newest archive is asked first, but a name it lacks is still found in the older one.
    EXPECT_EQ(files->getStringFromFile("b.txt"), "only first");

    EXPECT_FALSE(files->removeZipResource("never.zip"));
    EXPECT_FALSE(files->removeZipResource(nullptr));
    ASSERT_TRUE(files->removeZipResource("second.zip"));
    // The cached bytes of the removed archive must go with it, or this would still read "second".
    EXPECT_EQ(files->getStringFromFile("a.txt"), "first");
    ASSERT_TRUE(files->removeZipResource("first.zip"));
    EXPECT_EQ(files->fullPathForFilename("a.txt"), "");
    EXPECT_TRUE(files->getZipResources().empty());
}

TEST_F(ZipResourcesTest, SameNameTwiceMakesTwoRecordsAndRemovalTakesTheOldest) {
    root.write("other.zip", makeZip({{"Data/x.txt", "other"}}, kEncrypted));
    ASSERT_TRUE(add("same.zip", makeZip({{"Data/x.txt", "old"}}, kEncrypted)));
    // Registers although its member is encrypted: a missing password shows when a member is read,
    // not when the archive is opened.
    ASSERT_TRUE(files->addZipResource("other.zip", nullptr, true));
    ASSERT_TRUE(add("same.zip", makeZip({{"Data/x.txt", "new"}}, kEncrypted)));

    std::vector<ZipResourcesData> records = files->getZipResources();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].password, "");   // null password
    EXPECT_EQ(records[2].password, kArchivePassword);
    EXPECT_NE(records[2].data, nullptr);

    ASSERT_TRUE(files->removeZipResource("same.zip"));
    // The local vector is a copy and does not follow the removal, so it is fetched again. The
    // order was same (old), other, same (new); taking out the oldest match leaves other, same
    // (new).
    records = files->getZipResources();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "other.zip");
    EXPECT_EQ(records[1].name, "same.zip");
    EXPECT_EQ(files->getStringFromFile("x.txt"), "new");
}

TEST_F(ZipResourcesTest, ArchivesThatCannotBeOpenedAreNotRegistered) {
    root.write("Data/TavomiData/rxn_ui.plist", "loose");
    const std::string valid = makeZip({{"Data/TavomiData/rxn_ui.plist", "zipped"}}, kEncrypted);
    // makeZip gives an empty string on failure, and size() - 22 below would then wrap round and
    // make substr throw.
    ASSERT_FALSE(valid.empty());
    struct Case {
        const char* label;
        std::string bytes;
    };
    // A local header is 30 bytes before its name, and an end record without a comment is 22, so
    // the cuts fall inside or right at these structures.
    const Case cases[] = {
        {"text, not a ZIP", "this is not an archive at all"},
        {"empty file", ""},
        {"ZIP header only", valid.substr(0, 30)},
        {"cut before the end record", valid.substr(0, valid.size() - 10)},
        {"end record without its directory", valid.substr(valid.size() - 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(add("Resources.zip", c.bytes));
        EXPECT_FALSE(add("Resources.zip", c.bytes, kArchivePassword, false));
        EXPECT_TRUE(files->getZipResources().empty());
        // A refused archive must leave nothing behind that hides the loose file.
        EXPECT_EQ(files->getStringFromFile("TavomiData/rxn_ui.plist"), "loose");
    }
    EXPECT_FALSE(files->addZipResource("missing.zip", kArchivePassword, true));
    EXPECT_FALSE(files->addZipResource(nullptr, kArchivePassword, true));
}

TEST_F(ZipResourcesTest, EveryTruncationIsRefusedOrReadsCorrectly) {
    const std::string contents(3000, 'q');
    const std::string valid = makeZip({{"Data/a.txt", contents}, {"Data/b.txt", "bee"}}, kEncrypted);
    root.write("Data/a.txt", "loose a");
    for (size_t length = 0; length < valid.size(); length += 3) {
        SCOPED_TRACE(length);
        // The result is ignored because either answer is allowed for a cut archive. What must not
        // happen is a read that gives part of the contents or wrong bytes.
        add("cut.zip", valid.substr(0, length));
        const std::string a = files->getStringFromFile("a.txt");
        EXPECT_TRUE(a == contents || a == "loose a");
        files->removeZipResource("cut.zip");
    }
}

// Byte offsets in a ZIP: the central directory entry's sizes and name, the local header's name.
size_t findSignature(const std::string& zip, const char* signature, size_t from = 0) {
    return zip.find(std::string(signature, 4), from);
}
void putLe32(std::string& zip, size_t at, uint32_t value) {
    // ZIP numbers are stored lowest byte first: 0xFFFFFFF0 is written as F0 FF FF FF.
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(value >> (8 * i));
}

TEST_F(ZipResourcesTest, UnreadableMembersCountAsNotInTheArchive) {
    const std::string body(4000, 'B');
    // Stored and not encrypted, so the body appears in the archive as it is and can be found and
    // changed there.
    const std::string plain = makeZip({{"Data/a.txt", body}}, {"", true});
    ASSERT_FALSE(plain.empty());

    std::string flipped = plain;   // one data byte changed: the checksum no longer matches
    flipped[flipped.find(body) + 100] = 'C';

    std::string huge = plain;      // declares 4 GiB for a 4000-byte stored member
    const size_t central = findSignature(huge, "PK\x01\x02");
    // Offset 24 of a central directory entry is the uncompressed size; the compressed size at 20
    // stays 4000. The value stays below 0xFFFFFFFF, which would mean that the size is in a Zip64
    // field.
    putLe32(huge, central + 24, 0xFFFFFFF0u);

    // An empty member whose local header claims 64 KiB of extra fields: its bytes would start
    // past the end of the archive.
    std::string pastTheEnd = makeZip({{"Data/a.txt", ""}}, {"", true});
    const size_t local = findSignature(pastTheEnd, "PK\x03\x04");
    // The two bytes at offset 28 are the local header's extra field length, now 65535. The central
    // directory is unchanged, so the archive still opens.
    pastTheEnd[local + 28] = pastTheEnd[local + 29] = '\xff';

    std::string dotted = makeZip({{"Data/xx/a.txt", body}}, {"", true});
    for (size_t at = dotted.find("Data/xx/"); at != std::string::npos;
         at = dotted.find("Data/xx/", at + 1)) {
        // Both names are 8 characters long, so no offset or length in the archive shifts. The loop
        // changes the local header and the central directory alike, keeping the two in agreement.
        dotted.replace(at, 8, "Data/../");
    }

    struct Case {
        const char* label;
        std::string archive;
        const char* password;
        const char* request;
        bool inMemory = true;
    };
    const Case cases[] = {
        {"wrong password", makeZip({{"Data/a.txt", body}}, kEncrypted), "Wrong#pw1", "a.txt"},
        {"password needed but none given", makeZip({{"Data/a.txt", body}}, kEncrypted), nullptr, "a.txt"},
        {"checksum mismatch", flipped, nullptr, "a.txt"},
        {"declared size beyond the archive", huge, nullptr, "a.txt"},
        {"bytes past the end, in memory", pastTheEnd, nullptr, "a.txt"},
        {"bytes past the end, from a file", pastTheEnd, nullptr, "a.txt", false},
        {"name climbing out with ..", dotted, nullptr, "../a.txt"},
    };
    root.write("Data/a.txt", "loose a");
    // "../a.txt" looked up under Data leads to this file, so a refused member name falls back to
    // it.
    root.write("a.txt", "loose root a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Registration has to succeed: the directory of these archives is readable, and the
        // trouble appears when the member is read.
        ASSERT_TRUE(add("bad.zip", c.archive, c.password, c.inMemory));
        files->purgeCachedEntries();
        const std::string expected = std::string(c.request) == "a.txt" ? "loose a" : "loose root a";
        EXPECT_EQ(files->getStringFromFile(c.request), expected);
        long size = -7;
        EXPECT_EQ(files->getFileDataFromZipResource("Data/a.txt", &size), nullptr);
        // Once an archive is registered a failed read sets the size to 0, unlike the call with no
        // archives, which leaves it alone.
        EXPECT_EQ(size, 0);
        EXPECT_EQ(files->getFileSizeFromZipResource("Data/a.txt"), -1);
        // In the dotted archive this is the member's literal name, and it is still reported as
        // absent.
        EXPECT_EQ(files->getFileSizeFromZipResource("Data/../a.txt"), -1);
        ASSERT_TRUE(files->removeZipResource("bad.zip"));
    }
}

TEST_F(ZipResourcesTest, UnreadableMemberFallsBackToAnOlderArchive) {
    ASSERT_TRUE(add("old.zip", makeZip({{"Data/a.txt", "old and good"}}, kEncrypted)));
    ASSERT_TRUE(add("new.zip", makeZip({{"Data/a.txt", "other password"}}, {"Else#pw12", false})));
    // A failed read in the newest archive moves on to the next older one. There is no loose a.txt
    // here, so stopping at the failure would give no text.
    EXPECT_EQ(files->getStringFromFile("a.txt"), "old and good");
}

TEST_F(ZipResourcesTest, LongMemberNamesAreReadWhole) {
    // Longer than minizip's own 256-byte name buffer.
    std::string longName = "Data/";
    // The whole name comes to 5 + 3 * 101 + 8 = 316 characters.
    for (int part = 0; part < 3; ++part) longName += std::string(100, static_cast<char>('a' + part)) + "/";
    longName += "deep.txt";
    ASSERT_TRUE(add("Resources.zip", makeZip({{longName, "deep"}}, kEncrypted)));
    // Dropping the first 5 characters removes "Data/", which the search path puts back.
    EXPECT_EQ(files->getStringFromFile(longName.substr(5)), "deep");
    // One character short of the real name: a comparison that looked at just the beginning would
    // wrongly match.
    EXPECT_EQ(files->getFileSizeFromZipResource(longName.substr(0, longName.size() - 1)), -1);
}

TEST_F(ZipResourcesTest, FileModeReadsFromACopyInTheWritableFolder) {
    const std::string archive = makeZip({{"Data/a.txt", "from the copy"}}, kEncrypted);
    ASSERT_TRUE(add("packs/Resources.zip", archive, kArchivePassword, false));
    // The copy keeps the archive's subfolder, packs/, below the writable folder.
    const std::string copy = root.path() + "user/packs/Resources.zip";
    EXPECT_EQ(files->getStringFromFile(copy), archive);
    EXPECT_EQ(files->getZipResources().at(0).data, nullptr);

    std::filesystem::remove(root.path() + "packs/Resources.zip");   // the original may go
    EXPECT_EQ(files->getStringFromFile("a.txt"), "from the copy");

    // The copy is written under the archive's own name, which must stay in the folder:
    // "../escaped.zip" is found (as Data/../escaped.zip) but not copied out of user/w/.
    root.write("escaped.zip", archive);
    // The folder must exist on disk, or the file system could not resolve Data/../escaped.zip.
    std::filesystem::create_directories(root.path() + "Data");
    files->setWritablePath(root.path() + "user/w");
    // Shows that the archive can be found, so the refusal that follows comes from where its copy
    // would go and not from a missing file.
    ASSERT_TRUE(files->isFileExist("../escaped.zip"));
    EXPECT_FALSE(files->addZipResource("../escaped.zip", kArchivePassword, false));
    EXPECT_FALSE(std::filesystem::exists(root.path() + "user/escaped.zip"));
}

TEST_F(ZipResourcesTest, ConcurrentReadsGetTheirOwnMembers) {
    std::vector<Entry> entries;
    for (int i = 0; i < 8; ++i) {
        // Each member has its own letter and its own length, from 20000 to 27000, so bytes mixed
        // up between threads show as a wrong length or wrong content.
        entries.push_back({"Data/m" + std::to_string(i) + ".bin",
                           std::string(20000 + 1000 * i, static_cast<char>('a' + i))});
    }
    ASSERT_TRUE(add("Resources.zip", makeZip(entries, kEncrypted)));
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round) {
                // In the same round the four threads ask for different members, and each thread
                // moves on to the next one, so reads of several members overlap.
                const Entry& entry = entries[static_cast<size_t>((t + round) % 8)];
                if (engine::FileUtils::getInstance()->getStringFromFile(entry.name.substr(5)) !=
                    entry.contents) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    // Checked after the joins, when no reader can still be counting.
    EXPECT_EQ(wrong, 0);
}

TEST_F(ZipResourcesTest, InstallingKeepsTheSettingsAlreadyMade) {
    // Starts from a plain file service with settings of its own. getInstance() must replace it,
    // carry the root and search paths over, and return the same object when called again.
    engine::FileUtils::setInstance(new engine::FileUtils());
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(root.path());
    engine::FileUtils::getInstance()->setSearchPaths({"Data"});
    ZipFileUtils* installed = ZipFileUtils::getInstance();
    EXPECT_EQ(engine::FileUtils::getInstance(), installed);
    EXPECT_EQ(ZipFileUtils::getInstance(), installed);
    EXPECT_EQ(installed->getSearchPaths(),
              (std::vector<std::string>{root.path() + "Data/", root.path()}));
}

}  // namespace
