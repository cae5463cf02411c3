// Fonts: one font per interface language, cut down (by subset_font.py, on fontTools) to the
// characters that language's texts use, plus the text-roll and credit lines and printable
// ASCII, which every label font must show. Licence texts go beside them.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/DataTree.h"

namespace assetgen {

struct FontSources {
  std::string python, subsetScript;
  std::string dejavuSans, dejavuSansBold, droidFallback, nanumGothicBold, lomaBold;
  std::string licenceDejavu, licenceDroid, licenceNanum, licenceLoma;
};

struct FontPlan {
  std::string file;    // under Data/fonts/, as named by "FontName"
  std::string family;  // the subset's own name
  std::string source;  // the font its glyphs come from
  std::string latin;   // a second font for the Latin letters the first lacks, or empty
  bool shaping;        // keep the layout tables (Thai)
  std::vector<std::string> licences;  // licence file names under Data/fonts/
  std::string alphabet;  // a whole script kept beyond the texts, or empty
  std::string text;      // every character the subset must hold
};

// The six language fonts with the text each must cover, from the language table, the string
// tables and the credit lines.
std::vector<FontPlan> planFonts(const FontSources& src);
// Runs the subsetter for every plan (work files go to `workDir`) and adds the fonts, their
// licence texts and a "FONTS.txt" index to the tree. False, with a message, on failure.
bool buildFonts(const std::vector<FontPlan>& plans, const FontSources& src, const std::string& workDir,
                DataTree& tree);

}  // namespace assetgen
