// The game's six interface languages, in the order the stored `lang` counts them: traditional
// Chinese, English, Japanese, Korean, Thai, Vietnamese. The game, the title's language grid and
// the asset generator all read this one table; a seventh language is a seventh row here, its
// texts in the generator's language table, and its flag and font drawn by the generator.
#pragma once

struct Language {
    const char* code;     // short name: the font's family suffix ("Tavomi TC")
    const char* langKey;  // the language's column in "lang.csv"
    const char* langpng;  // the sprite frame of its flag in the title's grid
    const char* font;     // its font file under Data/fonts/ (the "FontName" text)
};

constexpr int kLanguageCount = 6;
inline constexpr Language kLanguages[kLanguageCount] = {
    {"TC", "ChineseTraditional", "lang_ch.png", "tavomi-tc.ttf"},
    {"EN", "English", "lang_en.png", "tavomi-en.ttf"},
    {"JP", "Japanese", "lang_jp.png", "tavomi-jp.ttf"},
    {"KR", "Korean", "lang_kr.png", "tavomi-kr.ttf"},
    {"TH", "Thai", "lang_th.png", "tavomi-th.ttf"},
    {"VN", "Vietnamese", "lang_vn.png", "tavomi-vn.ttf"},
};
