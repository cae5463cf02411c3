// Play-throughs of the whole game: the texts of every language as lang.csv gives them, and a
// fixture whose helpers walk the menus by their captions, as a player reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Player.h"

namespace player {

// The languages as the title's grid shows them: their name in lang.csv and their flag.
struct Language {
    const char* name;
    const char* flag;
};
const Language kLanguages[6] = {{"ChineseTraditional", "lang_ch.png"}, {"English", "lang_en.png"},
                                {"Japanese", "lang_jp.png"},           {"Korean", "lang_kr.png"},
                                {"Thai", "lang_th.png"},               {"Vietnamese", "lang_vn.png"}};

// lang.csv as the game ships it: key -> text per language, in the order of kLanguages.
class Texts {
public:
    Texts() {
        std::ifstream in(std::string(TAVOMI_DATA_DIR) + "/Data/lang.csv");
        std::vector<std::vector<std::string>> rows;
        for (std::string line; std::getline(in, line);) {
            if (line.find('"') != std::string::npos) return;   // a quoted field needs a real CSV reader
            std::vector<std::string> cells;
            std::istringstream fields(line);
            for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
            rows.push_back(cells);
        }
        if (rows.size() < 3) return;
        // The second row names the language of each column.
        for (const Language& language : kLanguages) {
            size_t column = 0;
            while (column < rows[1].size() && rows[1][column] != language.name) ++column;
            if (column == rows[1].size()) return;
            for (size_t r = 2; r < rows.size(); ++r)
                table_[rows[r][0]].push_back(column < rows[r].size() ? rows[r][column] : "");
        }
        loaded_ = true;
    }
    // Every language's column was found and the file read as plain comma-separated cells.
    bool loaded() const { return loaded_; }
    std::string operator()(const std::string& key, int lang) const {
        auto found = table_.find(key);
        return found == table_.end() ? "?" + key : found->second[lang];
    }
    // The level caption: the language's "txtLevel" with the level's number.
    std::string level(int lang, int level) const {
        char caption[64];
        std::snprintf(caption, sizeof caption, (*this)("txtLevel", lang).c_str(), level + 1);
        return caption;
    }

private:
    std::map<std::string, std::vector<std::string>> table_;
    bool loaded_ = false;
};

}  // namespace player

class PlayerFixture : public Launcher {
protected:
    void SetUp() override {
        Launcher::SetUp();
        ASSERT_TRUE(texts.loaded()) << "lang.csv of " << TAVOMI_DATA_DIR;
    }
    // Taps the shown button captioned `caption` and waits for the scene `next`; false if either
    // is not there.
    bool tapThrough(LauncherSession& s, const std::string& caption, const std::string& next) {
        Json button = player::buttonLabelled(s.ask("dump"), caption);
        if (button.is_null()) {
            ADD_FAILURE() << "no button '" << caption << "' on the screen";
            return false;
        }
        player::tap(s, button);
        s.send("wait 0.6");   // the fade
        if (player::waitForScene(s, next).is_null()) {
            ADD_FAILURE() << "'" << caption << "' did not lead to " << next;
            return false;
        }
        return true;
    }
    // From character select: fighter `k`, into level select.
    bool pickFighter(LauncherSession& s, int k) {
        s.send("wait 0.5");   // the fighters slide in
        Json fighter = player::fighterButton(s.ask("dump"), k);
        if (fighter.is_null()) {
            ADD_FAILURE() << "fighter " << k << " cannot be picked";
            return false;
        }
        player::tap(s, fighter);
        s.send("wait 0.6");
        return !player::waitForScene(s, "RxnLevelLayer").is_null();
    }
    bool pickFighterAndLevel(LauncherSession& s, int lang, int k, int level) {
        return pickFighter(s, k) && tapThrough(s, texts.level(lang, level), "RxnPlayLayer");
    }
    // From the title: a button set, fighter `k`, level `level`, into the run.
    bool toRun(LauncherSession& s, int lang, bool xSet, int k, int level) {
        return tapThrough(s, texts(xSet ? "txtModeX" : "txtModeP", lang), "RxnPickCharLayer") &&
               pickFighterAndLevel(s, lang, k, level);
    }
    // After a run that scored: the door scene up to its exit buttons, opened to their width.
    Json doorExits(LauncherSession& s, int lang) {
        const std::string ok = texts("txtOk", lang);
        auto ready = [&](const Json& d) {
            return player::layerOf(d) == "RxnDoorLayer" && !player::buttonLabelled(d, ok).is_null();
        };
        if (player::waitFor(s, ready, 20, 0.25).is_null()) return Json();
        s.send("wait 0.2");
        return s.ask("dump");
    }

    const player::Texts texts;
};

