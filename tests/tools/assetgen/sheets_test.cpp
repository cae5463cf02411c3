// The sprite sheets: their format, the frames each scene looks up, and the sizes the layouts
// of the scenes are built around.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "TestData.h"
#include "tools/assetgen/Art.h"
#include "tools/assetgen/Png.h"

namespace assetgen::test {
namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Sheet {
  std::string texture;
  int width = 0, height = 0;
  std::map<std::string, Rect> frames;
  std::map<std::string, std::string> sourceSize, offset;
  std::map<std::string, bool> rotated;
  Canvas pixels;
};

const tinyxml2::XMLElement* valueFor(const tinyxml2::XMLElement* dict, const char* key) {
  for (auto* k = dict ? dict->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key"))
    if (k->GetText() && std::string(k->GetText()) == key) return k->NextSiblingElement();
  return nullptr;
}

std::string textOf(const tinyxml2::XMLElement* e) { return e && e->GetText() ? e->GetText() : ""; }

// Loads "TavomiData/<name>.plist" and its texture; the failure is reported by the caller.
Sheet loadSheet(const std::string& plist) {
  Sheet s;
  tinyxml2::XMLDocument doc;
  std::string xml = readText("Data/" + plist);
  if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return s;
  const auto* root = doc.FirstChildElement("plist") ? doc.FirstChildElement("plist")->FirstChildElement("dict") : nullptr;
  const auto* meta = valueFor(root, "metadata");
  if (textOf(valueFor(meta, "format")) != "2") return s;
  s.texture = textOf(valueFor(meta, "textureFileName"));
  std::sscanf(textOf(valueFor(meta, "size")).c_str(), "{%d,%d}", &s.width, &s.height);
  const auto* frames = valueFor(root, "frames");
  for (auto* k = frames ? frames->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key")) {
    const auto* f = k->NextSiblingElement("dict");
    Rect r;
    std::sscanf(textOf(valueFor(f, "frame")).c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h);
    std::string name = textOf(k);
    s.frames[name] = r;
    s.sourceSize[name] = textOf(valueFor(f, "sourceSize"));
    s.offset[name] = textOf(valueFor(f, "offset"));
    const auto* rot = valueFor(f, "rotated");
    s.rotated[name] = rot && std::string(rot->Name()) == "true";
  }
  std::string dir = plist.substr(0, plist.rfind('/') + 1);
  s.pixels = decodePng(readData("Data/" + dir + s.texture));
  return s;
}

const std::map<std::string, Sheet>& sheets() {
  static const std::map<std::string, Sheet> all = {
      {"title", loadSheet("TavomiData/rxn_title.plist")},
      {"char", loadSheet("TavomiData/rxnchar.plist")},
      {"ui", loadSheet("TavomiData/rxn_ui.plist")},
      {"ui2", loadSheet("TavomiData/rxnui2.plist")},
  };
  return all;
}

Canvas frameArt(const std::string& sheet, const std::string& name) {
  const Sheet& s = sheets().at(sheet);
  const Rect& r = s.frames.at(name);
  return s.pixels.crop(r.x, r.y, r.w, r.h);
}

std::vector<std::string> numbered(const std::string& prefix, int from, int to, const std::string& suffix) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i) + suffix);
  return out;
}

std::vector<std::string> fighterFrames(bool allPoses) {
  std::vector<std::string> out;
  for (int c = 1; c <= 16; ++c)
    for (int k = 1; k <= (allPoses ? 3 : 1); ++k) out.push_back("p_" + std::to_string(c) + "_" + std::to_string(k) + ".png");
  return out;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(SpriteSheets, AreFormatTwoPropertyListsWithFramesInsideTheirTexture) {
  for (const auto& [id, s] : sheets()) {
    SCOPED_TRACE(id);
    ASSERT_FALSE(s.frames.empty());
    ASSERT_EQ(s.pixels.width(), s.width);
    ASSERT_EQ(s.pixels.height(), s.height);
    for (const auto& [name, r] : s.frames) {
      SCOPED_TRACE(name);
      EXPECT_GT(r.w, 0);
      EXPECT_GT(r.h, 0);
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, s.width);
      EXPECT_LE(r.y + r.h, s.height);
      EXPECT_FALSE(s.rotated.at(name));
      EXPECT_EQ(s.offset.at(name), "{0,0}");
      EXPECT_EQ(s.sourceSize.at(name), "{" + std::to_string(r.w) + "," + std::to_string(r.h) + "}");
    }
  }
}

// Each scene finds every frame it asks for in the sheets in the cache at that moment: the
// sheets it loads itself, and for the two scenes that load none, those of the scene always
// before them (the level select follows the character select, the credits follow the title).
TEST(SpriteSheets, EverySceneFindsItsFrames) {
  const std::vector<std::string> answerButtons =
      join({numbered("btn_x", 1, 4, ".png"), numbered("btn_x", 1, 4, "a.png"), numbered("btn_p", 1, 4, ".png"),
            numbered("btn_p", 1, 4, "a.png"), {"btn_z1.png", "btn_z1a.png"}, numbered("key_x", 1, 4, ".png"),
            numbered("key_p", 1, 4, ".png")});
  const std::vector<std::string> flags = {"lang_ch.png", "lang_en.png", "lang_jp.png",
                                          "lang_kr.png", "lang_th.png", "lang_vn.png"};
  struct Scene {
    const char* name;
    std::vector<std::string> cached;
    std::vector<std::string> frames;
  };
  const Scene scenes[] = {
      // The title draws its logo before it loads the interface sheets.
      {"title logo", {"title"}, {"logo_c.png", "logo_e.png"}},
      {"title", {"title", "ui", "ui2"}, join({{"btn_x4.png", "btn_rank.png", "btn9_b.png"}, flags})},
      {"character select", {"ui", "char"}, join({{"btn_x4.png", "btn9_b.png"}, fighterFrames(false)})},
      {"level select", {"ui", "char"}, {"btn9_b.png"}},
      {"play", {"ui", "char"},
       join({{"bg_game.png", "bg_btn.png", "bar2.png", "bar2_bg.png", "btn_back.png", "e_1_1.png", "e_1_2.png",
              "e_1_3.png", "rage_1.png", "rage_2.png", "rage_3.png"},
             answerButtons, fighterFrames(true)})},
      {"door", {"ui", "ui2", "char"},
       join({{"bg_door.png", "door1.png", "door2.png", "barx_bg.png", "barx.png", "logo_c.png", "logo_e.png",
              "btn9_b.png"},
             fighterFrames(true)})},
      {"credits", {"title", "ui", "ui2"}, {"btn9_b.png"}},
      {"waiting box", {"ui"}, {"connecting.png", "btn9_b.png"}},
  };
  for (const Scene& scene : scenes) {
    for (const std::string& frame : scene.frames) {
      bool found = false;
      for (const std::string& sheet : scene.cached) found = found || sheets().at(sheet).frames.count(frame);
      EXPECT_TRUE(found) << scene.name << " cannot find " << frame;
    }
  }
}

TEST(SpriteSheets, FrameSizesFitTheSceneLayouts) {
  struct Size {
    const char* frame;
    int w, h;
  };
  const Size sizes[] = {
      {"btn_x1.png", 24, 24},  {"btn_p1a.png", 24, 24}, {"btn_z1.png", 24, 24},  // 24 x 24 answer buttons
      {"key_x1.png", 12, 12},  {"key_p4.png", 12, 12},                           // nine keys at 12 spacing
      {"p_1_1.png", 24, 32},   {"e_1_1.png", 24, 32},                            // the 20 x 32 fighter touch area
      {"bg_btn.png", 86, 90},                                                    // sockets at the button positions
      {"btn9_b.png", 64, 24},                                                    // 5-pixel border round 54 x 14
      {"door1.png", 22, 46},   {"door2.png", 22, 46},                            // centred 21 apart, one column shared
      {"bg_door.png", 137, 88}, {"bg_game.png", 140, 88},                        // the widest design is 140
      {"bar2.png", 92, 2},     {"bar2_bg.png", 92, 2},   {"barx.png", 96, 6},   {"barx_bg.png", 100, 10},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.frame);
    const Rect& r = sheets().at(sheets().at("ui").frames.count(s.frame) ? "ui" : "char").frames.at(s.frame);
    EXPECT_EQ(r.w, s.w);
    EXPECT_EQ(r.h, s.h);
  }
  // Every fighter, every pose and the enemy share one size, so their anchors line up.
  for (const auto& [name, r] : sheets().at("char").frames)
    if (name[0] == 'p' || name[0] == 'e') {
      EXPECT_TRUE(r.w == 24 && r.h == 32) << name;
    }
}

// The door scene centres the halves at (58, 45) and (79, 45) and the prize at (69, 44), from
// the backdrop's bottom-left. The closed halves must fill the doorway to its edge, pixel for
// pixel, and hide the prize; the prize must stand on the hall floor, not float in the dark.
TEST(SpriteSheets, DoorHalvesFillTheDoorwayAndHideThePrize) {
  Canvas bg = frameArt("ui", "bg_door.png");
  Canvas half = frameArt("ui", "door1.png"), prize = frameArt("char", "p_1_1.png");
  const int H = bg.height();
  struct Box {
    double x0, y0, x1, y1;  // backdrop pixels, y down
  };
  auto boxAt = [H](const Canvas& art, double cx, double cy) {
    return Box{cx - art.width() / 2.0, H - cy - art.height() / 2.0, cx + art.width() / 2.0, H - cy + art.height() / 2.0};
  };
  Box left = boxAt(half, 58, 45), right = boxAt(half, 79, 45), fighter = boxAt(prize, 69, 44);
  for (double edge : {left.x0, left.x1, left.y0, left.y1, right.x0, right.x1})
    ASSERT_EQ(edge, static_cast<int>(edge)) << "a half's edge falls between pixels";
  ASSERT_GE(left.x1, right.x0) << "a gap at the seam";
  const int x0 = static_cast<int>(left.x0), x1 = static_cast<int>(right.x1) - 1;
  const int y0 = static_cast<int>(left.y0), y1 = static_cast<int>(left.y1) - 1;
  EXPECT_EQ(x0 + x1 + 1, bg.width()) << "the door is off the backdrop's centre";
  // Along every edge of the closed door, the doorway's edge: the colour changes there.
  for (int y = y0; y <= y1; ++y) {
    EXPECT_NE(bg.at(x0, y), bg.at(x0 - 1, y)) << "left edge, row " << y;
    EXPECT_NE(bg.at(x1, y), bg.at(x1 + 1, y)) << "right edge, row " << y;
  }
  for (int x = x0; x <= x1; ++x) {
    EXPECT_NE(bg.at(x, y0), bg.at(x, y0 - 1)) << "top edge, column " << x;
    EXPECT_NE(bg.at(x, y1), bg.at(x, y1 + 1)) << "bottom edge, column " << x;
  }
  EXPECT_TRUE(fighter.x0 >= x0 && fighter.x1 <= x1 + 1 && fighter.y0 >= y0 && fighter.y1 <= y1 + 1);
  // At the doorway's sides the hall floor runs from his feet to the threshold, unlike the wall
  // behind his head.
  int bx, by, bw, bh;
  ASSERT_TRUE(prize.bounds(bx, by, bw, bh));
  const int headRow = static_cast<int>(fighter.y0) + by, feetRow = headRow + bh - 1;
  for (int x : {x0, x1}) {
    EXPECT_EQ(bg.at(x, feetRow), bg.at(x, y1)) << "column " << x;
    EXPECT_NE(bg.at(x, feetRow), bg.at(x, headRow)) << "column " << x;
  }
}

// Stretching the nine-slice must not smear its border: every border row is uniform along the
// stretched width, every border column along the stretched height, and the centre is flat.
TEST(SpriteSheets, NineSliceFrameStretchesCleanly) {
  Canvas f = frameArt("ui", "btn9_b.png");
  const int cx = 5, cy = 5, cw = 54, ch = 14;
  for (int y = 0; y < f.height(); ++y)
    for (int x = cx; x < cx + cw; ++x)
      ASSERT_EQ(f.at(x, y), f.at(cx, y)) << "row " << y << " varies at x " << x;
  for (int x = 0; x < f.width(); ++x)
    for (int y = cy; y < cy + ch; ++y)
      ASSERT_EQ(f.at(x, y), f.at(x, cy)) << "column " << x << " varies at y " << y;
  EXPECT_EQ(f.at(cx, cy).a, 255);
}

// The four sockets of the button panel sit under the four answer buttons, whose centres the
// play scene puts at (43, 22), (67, 45), (19, 45), (43, 68) from the panel's bottom-left, and
// each is at least as large as a 24 x 24 button.
TEST(SpriteSheets, ButtonPanelSocketsLieUnderTheButtons) {
  Canvas panel = frameArt("ui", "bg_btn.png");
  const int centres[4][2] = {{43, 22}, {67, 45}, {19, 45}, {43, 68}};
  Rgba socket = panel.at(43, panel.height() - 22);
  for (const auto& c : centres) {
    int x = c[0], y = panel.height() - c[1];
    for (int dy = -11; dy <= 11; ++dy)
      for (int dx = -11; dx <= 11; ++dx)
        if (dx * dx + dy * dy <= 121) {
          ASSERT_EQ(panel.at(x + dx, y + dy), socket) << c[0] << "," << c[1];
        }
  }
  EXPECT_NE(panel.at(43, panel.height() - 45), socket);  // the middle, between the sockets
}

TEST(SpriteSheets, SixteenDistinctFightersInThreeDistinctPoses) {
  std::vector<Canvas> stands;
  for (int c = 1; c <= 16; ++c) {
    std::string base = "p_" + std::to_string(c) + "_";
    Canvas poses[3] = {frameArt("char", base + "1.png"), frameArt("char", base + "2.png"), frameArt("char", base + "3.png")};
    for (int k = 0; k < 3; ++k) {
      int drawn = 0;
      for (const Rgba& p : poses[k].pixels()) drawn += p.opaque();
      EXPECT_GT(drawn, 200) << base << k + 1;
    }
    EXPECT_NE(poses[0].pixels(), poses[1].pixels()) << base;
    EXPECT_NE(poses[0].pixels(), poses[2].pixels()) << base;
    for (const Canvas& other : stands) EXPECT_NE(other.pixels(), poses[0].pixels()) << base << " repeats a fighter";
    stands.push_back(poses[0]);
  }
}

// Backdrops and bars are drawn edge to edge: no hole shows the screen behind them.
TEST(SpriteSheets, BackdropsAreOpaque) {
  for (const char* name : {"bg_game.png", "bg_door.png", "door1.png", "door2.png", "bar2.png", "bar2_bg.png", "barx.png"}) {
    Canvas art = frameArt("ui", name);
    int holes = 0;
    for (const Rgba& p : art.pixels()) holes += p.a != 255;
    EXPECT_EQ(holes, 0) << name;
  }
}

TEST(SpriteSheets, ButtonSetsAndPressedFacesDiffer) {
  for (int i = 1; i <= 4; ++i) {
    std::string n = std::to_string(i);
    EXPECT_NE(frameArt("ui", "btn_x" + n + ".png").pixels(), frameArt("ui", "btn_p" + n + ".png").pixels());
    EXPECT_NE(frameArt("ui", "btn_x" + n + ".png").pixels(), frameArt("ui", "btn_x" + n + "a.png").pixels());
    EXPECT_NE(frameArt("ui", "btn_p" + n + ".png").pixels(), frameArt("ui", "btn_p" + n + "a.png").pixels());
    EXPECT_NE(frameArt("ui", "key_x" + n + ".png").pixels(), frameArt("ui", "key_p" + n + ".png").pixels());
    for (int j = 1; j < i; ++j)
      EXPECT_NE(frameArt("ui", "btn_x" + n + ".png").pixels(), frameArt("ui", "btn_x" + std::to_string(j) + ".png").pixels());
  }
  EXPECT_NE(frameArt("ui", "btn_z1.png").pixels(), frameArt("ui", "btn_z1a.png").pixels());
}

// A language's name is lettered whole on its flag button. Lettering bigger than the plate's
// face (24 x 13) is cut to it, so whole lettering is narrower and lower than the face.
TEST(SpriteSheets, LanguageNamesFitTheirFlags) {
  const Rgba ink = rgb(0x3f3f74);
  for (const char* flag : {"lang_ch.png", "lang_en.png", "lang_jp.png", "lang_kr.png", "lang_th.png", "lang_vn.png"}) {
    SCOPED_TRACE(flag);
    Canvas art = frameArt("ui", flag);
    int left = art.width(), right = -1, top = art.height(), bottom = -1;
    for (int y = 0; y < art.height(); ++y) {
      for (int x = 0; x < art.width(); ++x) {
        if (art.at(x, y) != ink) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "no lettering";
    EXPECT_LT(right - left + 1, 24);
    EXPECT_LT(bottom - top + 1, 13);
  }
}

TEST(LooseImages, WhitePixelAndMakersLogo) {
  Canvas pixel = decodePng(readData("Data/TavomiData/pixel.png"));
  ASSERT_EQ(pixel.width(), 1);
  ASSERT_EQ(pixel.height(), 1);
  EXPECT_EQ(pixel.at(0, 0), (Rgba{255, 255, 255, 255}));
  Canvas logo = decodePng(readData("Data/TavomiData/Pellaro_logo.png"));
  EXPECT_GT(logo.width(), 100);
  EXPECT_GT(logo.height(), 30);
}

// Desktops take an icon from hicolor/NxN/ only when it really is N x N.
Canvas loadIcon(int size) {
  const std::string n = std::to_string(size);
  Bytes png;
  readFile(std::string(TAVOMI_TEST_ICON_DIR) + "/hicolor/" + n + "x" + n + "/apps/tavomi.png", png);
  return decodePng(png);
}

// Alpha-weighted mean colour and mean alpha: the same picture at any size has about the same.
std::array<double, 4> meanColour(const Canvas& c) {
  double r = 0, g = 0, b = 0, a = 0;
  for (const Rgba& p : c.pixels()) {
    r += p.r * p.a;
    g += p.g * p.a;
    b += p.b * p.a;
    a += p.a;
  }
  return {r / a, g / a, b / a, a / c.pixels().size()};
}

TEST(DesktopIcon, EverySizeIsTheSamePictureAtItsFolderSize) {
  const Canvas base = loadIcon(32);
  ASSERT_EQ(base.width(), 32);
  ASSERT_EQ(base.height(), 32);
  EXPECT_FALSE(base.at(0, 0).opaque());   // a rounded tile
  EXPECT_TRUE(base.at(16, 16).opaque());
  std::set<uint32_t> colours;
  for (const Rgba& p : base.pixels()) colours.insert(uint32_t(p.r) << 24 | p.g << 16 | p.b << 8 | p.a);
  EXPECT_GT(colours.size(), 8u);   // a fighter on the tile, not a flat square
  const std::array<double, 4> baseMean = meanColour(base);
  for (int size : kIconSizes) {
    SCOPED_TRACE(size);
    const Canvas icon = loadIcon(size);
    ASSERT_EQ(icon.width(), size);
    ASSERT_EQ(icon.height(), size);
    if (size % 32 == 0) {
      EXPECT_EQ(icon.pixels(), base.scaled(size / 32).pixels());   // whole steps stay sharp
      continue;
    }
    EXPECT_FALSE(icon.at(0, 0).opaque());
    EXPECT_TRUE(icon.at(size / 2, size / 2).opaque());
    const std::array<double, 4> mean = meanColour(icon);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(mean[i], baseMean[i], 3.0) << "channel " << i;
  }
}

// A phone's home screen takes the page's icons at their stated sizes; the maskable one is cut to
// the phone's shape, so it covers every pixel; the favicon is the desktop's 32 x 32 picture.
TEST(PageIcons, SizesFullBleedMaskableAndFavicon) {
  const std::string dir = std::string(TAVOMI_TEST_PAGE_DIR) + "/";
  const auto load = [&](const std::string& name) {
    Bytes png;
    readFile(dir + name, png);
    return decodePng(png);
  };
  Bytes desktopPng;
  readFile(std::string(TAVOMI_TEST_ICON_DIR) + "/hicolor/32x32/apps/tavomi.png", desktopPng);
  const Canvas base = decodePng(desktopPng);
  ASSERT_EQ(base.width(), 32);
  for (int size : kPageIconSizes) {
    SCOPED_TRACE(size);
    EXPECT_EQ(load("icon-" + std::to_string(size) + ".png").pixels(), base.scaled(size / 32).pixels());
  }
  const Canvas maskable = load("icon-maskable.png");
  ASSERT_EQ(maskable.width(), kMaskableIconSize);
  ASSERT_EQ(maskable.height(), kMaskableIconSize);
  for (const Rgba& p : maskable.pixels()) ASSERT_EQ(p.a, 255);
  // The fighter's outline stays inside the middle circle of 80 %.
  const double centre = kMaskableIconSize / 2.0, safe = 0.4 * kMaskableIconSize;
  const Rgba ink = rgb(0x222034);
  for (int y = 0; y < maskable.height(); ++y)
    for (int x = 0; x < maskable.width(); ++x) {
      if (maskable.at(x, y) == ink) {
        ASSERT_LE(std::hypot(x + 0.5 - centre, y + 0.5 - centre), safe) << x << "," << y;
      }
    }

  Bytes ico;
  ASSERT_TRUE(readFile(dir + "favicon.ico", ico));
  ASSERT_GT(ico.size(), 22u);
  EXPECT_EQ(Bytes(ico.begin(), ico.begin() + 6), (Bytes{0, 0, 1, 0, 1, 0}));   // an icon of one picture
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(ico[7], 32);
  const uint32_t length = ico[14] | ico[15] << 8 | ico[16] << 16 | uint32_t(ico[17]) << 24;
  const uint32_t offset = ico[18] | ico[19] << 8 | ico[20] << 16 | uint32_t(ico[21]) << 24;
  ASSERT_EQ(offset + length, ico.size());
  EXPECT_EQ(decodePng(Bytes(ico.begin() + offset, ico.end())).pixels(), base.pixels());
}

// The scalable icon paints exactly the 32-pixel drawing.
TEST(DesktopIcon, ScalableIconPaintsTheSamePixels) {
  std::ifstream in(std::string(TAVOMI_TEST_ICON_DIR) + "/hicolor/scalable/apps/tavomi.svg");
  ASSERT_TRUE(in) << "no scalable icon";
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
  Canvas painted(32, 32);
  const std::regex rect(R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9a-f]{6})"/>)re");
  int rects = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it, ++rects) {
    const Rgba c = rgb(uint32_t(std::stoul((*it)[4].str(), nullptr, 16)));
    for (int i = 0; i < std::stoi((*it)[3].str()); ++i) painted.set(std::stoi((*it)[1].str()) + i, std::stoi((*it)[2].str()), c);
  }
  EXPECT_GT(rects, 32);
  EXPECT_EQ(painted.pixels(), loadIcon(32).pixels());
}

}  // namespace
}  // namespace assetgen::test
