// assetgen: makes every content file of the game.
//
//   assetgen --out DIR [--work DIR] [--contact-sheet FILE.png] [--icons DIR] [--page DIR]
//
// DIR receives the loose resource tree under DIR/Data/ and the packed DIR/Resources.zip. The
// work folder holds scratch files (font subsets in the making). With --contact-sheet it also
// draws one review picture of every frame and every language's texts; with --icons it writes
// the desktop icon as DIR/hicolor/NxN/apps/tavomi.png, for installing; with --page, what the
// browser page ships: its icons and favicon, the archive without the music and the music as
// loose files beside it (the page fetches the tracks once the game runs). The same inputs always
// give the same bytes: no clocks, no unseeded randomness, fixed dates in the archive.
#include <fnmatch.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assetgen_config.h"
#include "content_settings.h"
#include "tools/assetgen/Archive.h"
#include "tools/assetgen/Art.h"
#include "tools/assetgen/Audio.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/Fonts.h"
#include "tools/assetgen/Mockups.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/SpriteSheet.h"
#include "tools/assetgen/Texts.h"

using namespace assetgen;

namespace {

struct Options {
  std::string out, work, contactSheet, icons, page;
};

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    if (a == "--out") o.out = argv[++i];
    else if (a == "--work") o.work = argv[++i];
    else if (a == "--contact-sheet") o.contactSheet = argv[++i];
    else if (a == "--icons") o.icons = argv[++i];
    else if (a == "--page") o.page = argv[++i];
    else return false;
  }
  if (o.work.empty()) o.work = o.out + ".work";
  return !o.out.empty();
}

// The build macros fill FontSources by position, so their order must follow the order of its
// fields.
FontSources fontSources() {
  return FontSources{ASSETGEN_PYTHON,          ASSETGEN_SUBSET_SCRIPT,      ASSETGEN_FONT_DEJAVU_SANS,
                     ASSETGEN_FONT_DEJAVU_SANS_BOLD, ASSETGEN_FONT_DROID_FALLBACK, ASSETGEN_FONT_NANUM_GOTHIC_BOLD,
                     ASSETGEN_FONT_LOMA_BOLD,  ASSETGEN_LICENCE_DEJAVU,     ASSETGEN_LICENCE_DROID,
                     ASSETGEN_LICENCE_NANUM,   ASSETGEN_LICENCE_LOMA};
}

// The sheets, and which frames each holds. The door scene draws the logo without loading the
// title sheet, so the logos are in the second interface sheet too; everything the play,
// select and door scenes share is in the first.
std::vector<SpriteSheet> drawSheets(TtfText& ttf, const LetteringFonts& lettering) {
  SpriteSheet title("Data/TavomiData/rxn_title.plist"), fighters("Data/TavomiData/rxnchar.plist");
  SpriteSheet ui("Data/TavomiData/rxn_ui.plist"), ui2("Data/TavomiData/rxnui2.plist");
  Frames f;
  drawFighters(f);
  for (auto& [name, art] : f) fighters.add(name, art);
  // The one map is reused for each sheet, so it is emptied in between; otherwise the fighters'
  // frames would land in the interface sheet too.
  f.clear();
  drawInterface(f, ttf, lettering);
  drawScenery(f);
  for (auto& [name, art] : f) ui.add(name, art);
  f.clear();
  drawTitleLogos(f, ttf, lettering);
  for (auto& [name, art] : f) title.add(name, art), ui2.add(name, art);
  // main picks the fighter sheet as sheets[1] for the desktop icon, so this order has to stay.
  return {title, fighters, ui, ui2};
}

void addSounds(DataTree& tree) {
  using namespace audio;
  // These paths come from the build settings and are relative to Data/, while the effect names
  // further down are fixed and go under Data/TavomiData/sfx/.
  const std::pair<const char*, MusicTrack> music[] = {{TAVOMI_CONTENT_MUSIC_TITLE, MusicTrack::Title},
                                                      {TAVOMI_CONTENT_MUSIC_SELECT, MusicTrack::Select},
                                                      {TAVOMI_CONTENT_MUSIC_PLAY, MusicTrack::Play},
                                                      {TAVOMI_CONTENT_MUSIC_DOOR, MusicTrack::Door}};
  for (const auto& [path, track] : music) tree.add(std::string("Data/") + path, encodeMp3(musicTrack(track), 128));
  const std::pair<const char*, Effect> effects[] = {
      {"A1_04072(tick)_click.mp3", Effect::Click},     {"hit2.mp3", Effect::Hit2},
      {"hit3.mp3", Effect::Hit3},                       {"sfx005(fail)_pdie.mp3", Effect::Die},
      {"rage.mp3", Effect::Rage},                       {"A1_08155(collaspe)_hitdoor.mp3", Effect::DoorHit},
      {"boom A1_05103_doorbrk.mp3", Effect::DoorBreak}};
  for (const auto& [name, effect] : effects)
    tree.add(std::string("Data/TavomiData/sfx/") + name, encodeMp3(effectSound(effect), 128));
}

void addTexts(DataTree& tree) {
  tree.addText("Data/lang.csv", languageCsv());
  for (const StringTable& t : stringTables())
    tree.addText(std::string("Data/String") + t.code + ".txt", stringTableFile(t));
}

// An .ico of one PNG picture, as browsers take for a favicon.
Bytes icoOf(const Bytes& png, int size) {
  Bytes ico = {0, 0, 1, 0, 1, 0, uint8_t(size), uint8_t(size), 0, 0, 1, 0, 32, 0};
  for (uint32_t v : {uint32_t(png.size()), uint32_t(6 + 16)})
    for (int shift = 0; shift < 32; shift += 8) ico.push_back(uint8_t(v >> shift));
  ico.insert(ico.end(), png.begin(), png.end());
  return ico;
}

bool writeIcons(const std::string& dir, const Canvas& icon) {
  for (int size : kIconSizes) {
    const std::string n = std::to_string(size);
    if (!writeFile(dir + "/hicolor/" + n + "x" + n + "/apps/tavomi.png", encodePng(icon.averaged(size, size))))
      return false;
  }
  const std::string svg = iconSvg(icon);
  return writeFile(dir + "/hicolor/scalable/apps/tavomi.svg", Bytes(svg.begin(), svg.end()));
}

// The music waits for the first frame in the page: the title's first notes may come late,
// the logo and title may not.
constexpr const char* kPageLateFiles = "Data/TavomiData/bgm/*";

bool writePage(const std::string& dir, const DataTree& tree, ArchiveOptions archive, const std::string& work,
               const Canvas& fighter) {
  const Canvas icon = drawAppIcon(fighter);
  for (int size : kPageIconSizes)
    if (!writeFile(dir + "/icon-" + std::to_string(size) + ".png", encodePng(icon.scaled(size / icon.width()))))
      return false;
  const Canvas maskable = drawMaskableIcon(fighter);
  if (!writeFile(dir + "/icon-maskable.png", encodePng(maskable.scaled(kMaskableIconSize / maskable.width()))) ||
      !writeFile(dir + "/favicon.ico", icoOf(encodePng(icon), icon.width())))
    return false;
  archive.exclude.push_back(kPageLateFiles);
  const Bytes zip = packArchive(tree, archive, work + "/page-Resources.zip");
  if (zip.empty() || !writeFile(dir + "/Resources.zip", zip)) return false;
  for (const auto& [path, bytes] : tree.files())
    if (fnmatch(kPageLateFiles, path.c_str(), 0) == 0 && !writeFile(dir + "/" + path, bytes)) return false;
  return true;
}

bool writeContactSheet(const std::string& path, const std::vector<SpriteSheet>& sheets, const Frames& loose,
                       const std::vector<FontPlan>& fonts, const std::string& fontDir, TtfText& ttf,
                       const std::string& labelFont) {
  Frames all;
  for (const SpriteSheet& s : sheets) all.insert(s.frames().begin(), s.frames().end());
  std::vector<ContactSection> sections;
  sections.push_back({"Scene mock-ups (126 x 224)",
                      drawMockups(all, loose.at("Pellaro_logo.png"), ttf, fontDir + "/" + fonts[1].file,
                                  TAVOMI_CONTENT_TEXTROLLS, TAVOMI_CONTENT_CREDIT_LINES),
                      1});
  for (const SpriteSheet& s : sheets) sections.push_back({s.plistPath(), s.frames(), 3});
  sections.push_back({"Loose images (Data/TavomiData/)", loose, 1});
  std::vector<TextSample> texts;
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    TextSample sample{kLanguages[lang].langKey, fontDir + "/" + kLanguages[lang].font,
                      lang == 4 ? "Thai" : nullptr, {}};
    for (const TextRow& row : languageTable()) sample.lines.push_back(row.text[lang]);
    texts.push_back(sample);
  }
  TextSample credits{"Text roll and credits (" + fonts[1].file + ")", fontDir + "/" + fonts[1].file, nullptr,
                     creditTexts()};
  texts.push_back(credits);
  return writeFile(path, encodePng(makeContactSheet(sections, texts, ttf, labelFont)));
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parseOptions(argc, argv, opt)) {
    std::fprintf(stderr, "usage: assetgen --out DIR [--work DIR] [--contact-sheet FILE.png] [--icons DIR] [--page DIR]\n");
    return 2;
  }
  TtfText ttf;
  if (!ttf.ok()) {
    std::fprintf(stderr, "assetgen: SDL_ttf does not start\n");
    return 1;
  }
  const FontSources src = fontSources();
  const LetteringFonts lettering{src.dejavuSansBold, src.droidFallback, src.nanumGothicBold, src.lomaBold};

  DataTree tree;
  std::vector<SpriteSheet> sheets = drawSheets(ttf, lettering);
  for (SpriteSheet& s : sheets) s.writeTo(tree);
  Frames loose;
  loose["pixel.png"] = Canvas(1, 1, Rgba{255, 255, 255, 255});
  loose["Pellaro_logo.png"] = drawMakerLogo(ttf, lettering);
  const Canvas appIcon = drawAppIcon(sheets[1].frames().at("p_1_1.png"));
  loose["icon.png"] = appIcon.scaled(2);   // the window's icon, at the size desktops ask most
  for (const auto& [name, art] : loose) tree.add("Data/TavomiData/" + name, encodePng(art));
  addSounds(tree);
  addTexts(tree);
  std::vector<FontPlan> fonts = planFonts(src);
  if (!buildFonts(fonts, src, opt.work, tree)) return 1;

  ArchiveOptions archive{ASSETGEN_ARCHIVE_PASSWORD, ASSETGEN_ARCHIVE_LEVEL, ASSETGEN_ARCHIVE_EXCLUDE};
  Bytes zip = packArchive(tree, archive, opt.work + "/Resources.zip");
  if (zip.empty()) return 1;
  tree.add("Resources.zip", zip);
  for (const auto& [path, bytes] : tree.files())
    if (bytes.empty()) {
      std::fprintf(stderr, "assetgen: %s came out empty\n", path.c_str());
      return 1;
    }
  if (!tree.writeTo(opt.out)) return 1;

  if (!opt.contactSheet.empty() &&
      !writeContactSheet(opt.contactSheet, sheets, loose, fonts, opt.work, ttf, src.dejavuSansBold))
    return 1;
  if (!opt.icons.empty() && !writeIcons(opt.icons, appIcon)) return 1;
  if (!opt.page.empty() && !writePage(opt.page, tree, archive, opt.work, sheets[1].frames().at("p_1_1.png"))) return 1;
  return 0;
}
