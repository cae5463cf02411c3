// Resources.zip against a real peer: Info-ZIP's unzip lists, tests and extracts it with the
// archive password, refuses a wrong one, and every member equals its loose twin.
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestData.h"
#include "assetgen_config.h"

namespace assetgen::test {
namespace {

namespace fs = std::filesystem;

// Runs a command, returning its exit status and standard output.
int run(const std::string& command, std::string* output = nullptr) {
  // The command goes through the shell, so quoting and redirections work; only standard output is
  // captured.
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::string out;
  // Reads to end of file before pclose, so a long listing can't leave the child blocked on a full
  // pipe.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  if (output) *output = out;
  // A child ended by a signal has no exit status and gives -1, like a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep the shell from expanding spaces, brackets or dollar signs; the text itself
// must contain no single quote.
std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string unzip() { return TAVOMI_UNZIP; }
std::string archive() { return quoted(dataPath("Resources.zip")); }

// The loose files the archive should hold: all of them but those the packing settings leave out.
std::set<std::string> looseTree() {
  const std::vector<std::string> excluded = ASSETGEN_ARCHIVE_EXCLUDE;
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dataPath("Data"))) {
    if (!e.is_regular_file()) continue;
    // Taken relative to the folder above Data, so paths start with "Data/" as the member names do.
    std::string path = fs::relative(e.path(), dataPath("")).generic_string();
    bool packed = true;
    // fnmatch returns 0 on a match, so one matching pattern is enough to leave a file out. With
    // flags 0, a * also matches slashes and so reaches into subfolders.
    for (const std::string& pattern : excluded) packed = packed && fnmatch(pattern.c_str(), path.c_str(), 0) != 0;
    if (packed) out.insert(path);
  }
  return out;
}

TEST(ResourceArchive, HoldsTheWholeTreeUnderRootRelativeNames) {
  std::string listing;
  // -Z1 prints bare member names, one a line.
  ASSERT_EQ(run(unzip() + " -Z1 " + archive(), &listing), 0);
  std::set<std::string> members;
  size_t start = 0;
  for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    members.insert(listing.substr(start, end - start));
  // Fails for a missing member and for an extra one, including a folder entry, since looseTree
  // lists regular files only.
  EXPECT_EQ(members, looseTree());
  // Known names from different folders, so two empty sets can't pass as equal.
  EXPECT_TRUE(members.count("Data/TavomiData/rxn_ui.plist"));
  EXPECT_TRUE(members.count("Data/TavomiData/sfx/hit2.mp3"));
  EXPECT_TRUE(members.count("Data/lang.csv"));
}

// The page's archive is the same but for the music, which lies beside it as loose files the
// page fetches later, byte for byte the tree's.
TEST(ResourceArchive, ThePageArchiveLeavesTheMusicBesideIt) {
  std::string listing;
  const std::string page = std::string(TAVOMI_TEST_PAGE_DIR);
  ASSERT_EQ(run(unzip() + " -Z1 " + quoted(page + "/Resources.zip"), &listing), 0);
  std::set<std::string> members, expected, music;
  size_t start = 0;
  for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    members.insert(listing.substr(start, end - start));
  for (const std::string& path : looseTree())
    (path.rfind("Data/TavomiData/bgm/", 0) == 0 ? music : expected).insert(path);
  EXPECT_EQ(members, expected);
  ASSERT_EQ(music.size(), 4u);
  for (const std::string& path : music) {
    Bytes loose;
    EXPECT_TRUE(readFile(page + "/" + path, loose)) << path;
    EXPECT_EQ(loose, readData(path)) << path;
  }
  EXPECT_EQ(run(unzip() + " -tqq -P " + quoted(ASSETGEN_ARCHIVE_PASSWORD) + " " + quoted(page + "/Resources.zip")), 0);
}

TEST(ResourceArchive, EveryMemberIsEncryptedWithThePassword) {
  std::string details;
  ASSERT_EQ(run(unzip() + " -Z -v " + archive(), &details), 0);
  size_t encrypted = 0, start = 0;
  for (size_t end; (end = details.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = details.substr(start, end - start);
    // " encrypted" also occurs within "not encrypted", hence the second search to rule that out.
    if (line.find("file security status:") != std::string::npos && line.find(" encrypted") != std::string::npos &&
        line.find("not encrypted") == std::string::npos)
      ++encrypted;
  }
  EXPECT_EQ(encrypted, looseTree().size());
  // -t decompresses each member and checks its CRC without writing files.
  EXPECT_EQ(run(unzip() + " -tqq -P " + quoted(ASSETGEN_ARCHIVE_PASSWORD) + " " + archive()), 0);
  EXPECT_NE(run(unzip() + " -tqq -P " + quoted("not-the-pw") + " " + archive() + " 2>/dev/null"), 0);
}

TEST(ResourceArchive, ExtractsToTheLooseFiles) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path out = fs::temp_directory_path() / ("tavomi-archive-" + std::to_string(::getpid()));
  // Clears leftovers first, as unzip would otherwise ask before overwriting them.
  fs::remove_all(out);
  ASSERT_EQ(run(unzip() + " -qq -P " + quoted(ASSETGEN_ARCHIVE_PASSWORD) + " " + archive() + " -d " + quoted(out.string())), 0);
  for (const std::string& f : looseTree()) {
    Bytes packed;
    ASSERT_TRUE(readFile((out / f).string(), packed)) << f;
    EXPECT_EQ(packed, readData(f)) << f;
  }
  fs::remove_all(out);
}

}  // namespace
}  // namespace assetgen::test
