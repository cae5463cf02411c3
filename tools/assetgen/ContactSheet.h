// ContactSheet: one review picture with every frame of every sheet, enlarged, named, on a
// checkerboard, followed by the loose images and each language's texts in its own font.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/TtfText.h"

namespace assetgen {

struct ContactSection {
  std::string title;
  Frames frames;
  int zoom = 3;
};

struct TextSample {
  std::string label;     // which language or table
  std::string fontPath;  // the subset font the game uses for it
  const char* script;    // shaping script, or null
  std::vector<std::string> lines;
};

Canvas makeContactSheet(const std::vector<ContactSection>& sections, const std::vector<TextSample>& texts,
                        TtfText& ttf, const std::string& labelFont);

}  // namespace assetgen
