/*
 * Plans and builds the label fonts in two steps. planFonts pairs each font file with its sources
 * and gathers the characters it must hold. buildFonts then writes those characters to a text file,
 * runs the subsetting script as a child process and loads the result into the data tree. The plans
 * carry all per-font data between the steps, so a new text source belongs in planFonts and a new
 * script option in buildFonts.
 */
#include "tools/assetgen/Fonts.h"

#include "engine/base/Utf8.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "tools/assetgen/Texts.h"
#include "tools/assetgen/TtfText.h"

// POSIX leaves this declaration to the program; handing it to posix_spawn gives the child our
// environment.
extern char** environ;

namespace assetgen {
namespace {

// These names serve both as the plans' licence entries and as file names in the tree, so the index
// lines match the files added.
const char* const kDejavuLicence = "LICENSE-DejaVu.txt";
const char* const kDroidLicence = "LICENSE-DroidSansFallback.txt";
const char* const kNanumLicence = "LICENSE-Nanum.txt";
const char* const kLomaLicence = "LICENSE-Loma.txt";

// Returns the child's exit code, or -1 if it could not start, could not be waited for or was ended
// by a signal. posix_spawn does not search PATH, so argv[0] must be a path to the program.
int runAndWait(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the call; posix_spawn wants non-const pointers.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sorted set of characters of some strings, as UTF-8.
std::string characterSet(const std::vector<std::string>& strings) {
  std::set<char32_t> cps;
  // Printable ASCII, 0x20 to 0x7e, goes in whatever the texts hold; control characters such as
  // line breaks are dropped below.
  for (char32_t c = 0x20; c < 0x7f; ++c) cps.insert(c);
  for (const std::string& s : strings)
    for (char32_t c : decodeUtf8(s))
      if (c >= 0x20) cps.insert(c);
  std::string out;
  for (char32_t c : cps) engine::utf8::append(out, c);
  return out;
}

}  // namespace

std::vector<FontPlan> planFonts(const FontSources& src) {
  // Vietnamese and Thai keep their whole alphabets (a few dozen glyphs), so any text in those
  // languages shows, tone marks and vowel signs included.
  // One font a language, in the game's order: its file and, from its code, its family.
  auto file = [](int language) { return std::string(kLanguages[language].font); };
  auto family = [](int language) { return std::string("Tavomi ") + kLanguages[language].code; };
  // The initialisers follow FontPlan's field order, and the row numbers follow kLanguages. The
  // last field, text, stays empty until the loop below fills it.
  std::vector<FontPlan> plans = {
      {file(0), family(0), src.droidFallback, src.dejavuSansBold, false, {kDroidLicence, kDejavuLicence}, "", ""},
      {file(1), family(1), src.dejavuSansBold, "", false, {kDejavuLicence}, "", ""},
      {file(2), family(2), src.droidFallback, src.dejavuSansBold, false, {kDroidLicence, kDejavuLicence}, "", ""},
      {file(3), family(3), src.nanumGothicBold, "", false, {kNanumLicence}, "", ""},
      {file(4), family(4), src.lomaBold, "", true, {kLomaLicence}, thaiAlphabet(), ""},
      {file(5), family(5), src.dejavuSansBold, "", false, {kDejavuLicence}, vietnameseAlphabet(), ""},
  };
  const std::vector<std::string> credits = creditTexts();
  for (FontPlan& plan : plans) {
    // Every text of every table that names this font, and the credits in every font.
    std::vector<std::string> texts = credits;
    texts.push_back(plan.alphabet);
    for (int lang = 0; lang < kLanguageCount; ++lang) {
      // Matching by file name rather than index means languages that name the same font pool their
      // texts.
      if (kLanguages[lang].font != plan.file) continue;
      for (const TextRow& row : languageTable()) texts.push_back(row.text[lang]);
    }
    for (const StringTable& table : stringTables()) {
      if (tableFont(table) != plan.file) continue;
      for (const auto& entry : table.entries) texts.push_back(entry.second);
    }
    plan.text = characterSet(texts);
  }

  return plans;
}

bool buildFonts(const std::vector<FontPlan>& plans, const FontSources& src, const std::string& workDir,
                DataTree& tree) {
  std::error_code ec;
  std::filesystem::create_directories(workDir, ec);
  std::string index = "Fonts of Tavomi: subsets of Debian's font packages, renamed.\n\n";
  for (const FontPlan& plan : plans) {
    std::string textFile = workDir + "/" + plan.file + ".txt";
    std::string outFile = workDir + "/" + plan.file;
    if (!writeFile(textFile, Bytes(plan.text.begin(), plan.text.end()))) return false;
    // No shell is involved, so a family name with a space or a path with one stays a single
    // argument.
    std::vector<std::string> argv = {src.python, src.subsetScript, "--font", plan.source, "--text-file", textFile,
                                     "--family", plan.family, "--out", outFile};
    if (!plan.latin.empty()) argv.insert(argv.end(), {"--latin", plan.latin});
    if (plan.shaping) argv.push_back("--layout");
    Bytes font;
    // The output is read only after exit code 0, so a file left from an earlier run is not taken
    // for a fresh one.
    if (runAndWait(argv) != 0 || !readFile(outFile, font)) {
      std::fprintf(stderr, "assetgen: could not make the font %s\n", plan.file.c_str());
      return false;
    }
    tree.add("Data/fonts/" + plan.file, font);
    // Only the file name is kept, so the index does not depend on where the source fonts are
    // installed.
    index += plan.file + " (" + plan.family + "): from " + std::filesystem::path(plan.source).filename().string();
    if (!plan.latin.empty()) index += ", Latin letters from " + std::filesystem::path(plan.latin).filename().string();
    index += "; licences:";
    for (const std::string& l : plan.licences) index += " " + l;
    index += "\n";
  }
  const std::pair<const char*, std::string> licences[] = {{kDejavuLicence, src.licenceDejavu},
                                                          {kDroidLicence, src.licenceDroid},
                                                          {kNanumLicence, src.licenceNanum},
                                                          {kLomaLicence, src.licenceLoma}};
  for (const auto& [name, path] : licences) {
    Bytes text;
    if (!readFile(path, text)) {
      std::fprintf(stderr, "assetgen: cannot read the licence %s\n", path.c_str());
      return false;
    }
    tree.add(std::string("Data/fonts/") + name, text);
  }
  tree.addText("Data/fonts/FONTS.txt", index);
  return true;
}

}  // namespace assetgen
