// A long play: one launcher, a bot that plays like a restless player for many runs. It taps and
// presses keys, answers right and wrong, lets prompts run out, leaves with the back button,
// goes to the background and back, visits the credits, changes the language, breaks doors,
// takes OK or replay, sometimes with a second impatient tap. After every run
// the settings file must read as well-formed XML holding what the game holds; the launcher's
// resident memory is sampled along the way and must not climb; at the end it must quit cleanly
// with nothing from the sanitizers on its standard error.
//
// TAVOMI_SOAK_RUNS (default 20) sets the number of runs, TAVOMI_SOAK_SEED (default 1) the bot's
// choices; scripts/soak.sh plays 200 under the sanitizers.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/PlayerFixture.h"

namespace {

using namespace player;

// How much the resident size may rise between two stretches of fifty runs once the caches are
// full: a rare busy moment lifts the heap's high-water mark for good, by a few per cent, and
// under the sanitizers freed blocks wait in a quarantine before they are reused.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kRssSlackPercent = 10;
#else
constexpr long kRssSlackPercent = 5;
#endif

int fromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// The launcher's resident memory in kB, from the kernel's own account of it.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// UserDefault.xml as an XML reader sees it: key -> value, or nothing when the file is not
// well-formed or an entry is not a whole number.
std::optional<std::map<std::string, long>> readSettings(const fs::path& file) {
    tinyxml2::XMLDocument document;
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string(root->Name()) != "settings") return std::nullopt;
    std::map<std::string, long> values;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* key = e->Attribute("key");
        const char* value = e->Attribute("value");
        if (std::string(e->Name()) != "int" || !key || !value) return std::nullopt;
        char* end = nullptr;
        const long number = std::strtol(value, &end, 10);
        if (!*value || *end) return std::nullopt;
        values[key] = number;
    }
    return values;
}

// What the bot has done, to prove the soak went everywhere.
struct Coverage {
    int runs = 0, levels[5] = {}, sets[2] = {}, languages[6] = {};
    int doorsBroken = 0, doorScenes = 0, replays = 0, oks = 0, backs = 0, credits = 0;
    int distracted = 0, backgrounds = 0;
    int byKeys = 0, byTouch = 0;
    size_t sounds = 0, bridgeCalls = 0;
};

class Soak : public PlayerFixture {
protected:
    // Plays until the number of runs is reached; the run loop of a player who never puts the
    // phone down.
    void play(int runs, unsigned seed) {
        rng.seed(seed);
        s = session();
        ASSERT_TRUE(s->running());
        s->send("wait 2.5");
        ASSERT_EQ(layerOf(s->ask("dump")), "RxnTitleLayer");
        lang = s->ask("state")["lang"];
        int runsSinceLanguage = 0;
        while (seen.runs < runs && !::testing::Test::HasFatalFailure()) {
            if (runsSinceLanguage > 0) {
                changeLanguage((lang + 1) % 6);
                runsSinceLanguage = 0;
            }
            if (chance(0.1)) visitCredits();
            const bool xSet = chance(0.5);
            const int level = nextLevel();
            if (!toLevel(xSet, level)) return;
            bool again = true;
            while (again && seen.runs < runs) {
                ++seen.levels[level];
                ++seen.sets[xSet ? 1 : 0];
                ++seen.languages[lang];
                playOneRun(xSet ? 'x' : 'p');
                ++runsSinceLanguage;
                if (::testing::Test::HasFatalFailure()) return;
                afterRun();
                again = leaveTheDoors();
            }
            if (seen.runs < runs && waitForScene(*s, "RxnTitleLayer", 6).is_null()) {
                ADD_FAILURE() << "not back on the title after run " << seen.runs << " but on "
                              << layerOf(s->ask("dump"));
                return;
            }
        }
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Levels in rounds of all five, each round shuffled.
    int nextLevel() {
        if (levelRound.empty()) {
            levelRound = {0, 1, 2, 3, 4};
            std::shuffle(levelRound.begin(), levelRound.end(), rng);
        }
        const int level = levelRound.back();
        levelRound.pop_back();
        return level;
    }

    // The flag on the title opens the grid; the new language's flag rebuilds the title.
    void changeLanguage(int to) {
        Json title = s->ask("dump");
        Json flag = buttonWithPicture(title, kLanguages[lang].flag);
        ASSERT_FALSE(flag.is_null()) << "no flag button on the title";
        tap(*s, flag);
        s->send("wait 0.2");
        flag = buttonWithPicture(s->ask("dump"), kLanguages[to].flag);
        ASSERT_FALSE(flag.is_null()) << "no flag " << to << " in the grid";
        tap(*s, flag);
        s->send("wait 0.6");
        ASSERT_FALSE(waitForScene(*s, "RxnTitleLayer").is_null());
        lang = to;
        ASSERT_EQ(s->ask("state")["lang"], lang);
        ASSERT_FALSE(buttonLabelled(s->ask("dump"), texts("txtModeX", lang)).is_null()) << "title not rebuilt";
        checkSettings("a language change");
    }

    void visitCredits() {
        ++seen.credits;
        ASSERT_TRUE(tapThrough(*s, texts("Credit", lang), "RxnCreditLayer"));
        if (chance(0.5)) tap(*s, buttonLabelled(s->ask("dump"), texts("txtMoreGame", lang)));
        if (chance(0.5)) {
            pressKey(*s, "escape");
            s->send("wait 0.6");
            ASSERT_FALSE(waitForScene(*s, "RxnTitleLayer").is_null());
        } else {
            ASSERT_TRUE(tapThrough(*s, texts("txtOk", lang), "RxnTitleLayer"));
        }
    }

    // Title -> button set -> a fighter (after a change of mind now and then) -> the level.
    bool toLevel(bool xSet, int level) {
        if (chance(0.5)) {
            if (!xSet) pressKey(*s, "down");   // the frame starts on the X set
            pressKey(*s, "enter");
            s->send("wait 0.6");
            if (waitForScene(*s, "RxnPickCharLayer").is_null()) {
                ADD_FAILURE() << "the keys did not pick the button set";
                return false;
            }
        } else if (!tapThrough(*s, texts(xSet ? "txtModeX" : "txtModeP", lang), "RxnPickCharLayer")) {
            return false;
        }
        if (chance(0.1)) {
            ++seen.backs;
            if (!tapThrough(*s, texts("txtBack", lang), "RxnTitleLayer")) return false;
            return toLevel(xSet, level);
        }
        s->send("wait 0.5");
        std::vector<int> owned;
        Json pick = s->ask("dump");
        for (int k = 0; k < 16; ++k)
            if (!fighterButton(pick, k).is_null()) owned.push_back(k);
        if (owned.empty()) {
            ADD_FAILURE() << "no fighter to pick";
            return false;
        }
        tap(*s, fighterButton(pick, owned[upTo(static_cast<int>(owned.size()))]));
        s->send("wait 0.6");
        if (waitForScene(*s, "RxnLevelLayer").is_null()) return false;
        if (chance(0.1)) {
            ++seen.backs;
            pressKey(*s, "escape");
            s->send("wait 0.6");
            if (waitForScene(*s, "RxnPickCharLayer").is_null()) return false;
            pressKey(*s, "enter");   // fighter 0, where the frame starts
            s->send("wait 0.6");
            if (waitForScene(*s, "RxnLevelLayer").is_null()) return false;
        }
        if (chance(0.5)) {
            for (int i = 0; i < level; ++i) pressKey(*s, "down");
            pressKey(*s, "enter");
            s->send("wait 0.6");
            return !waitForScene(*s, "RxnPlayLayer").is_null();
        }
        return tapThrough(*s, texts.level(lang, level), "RxnPlayLayer");
    }

    // One run: right answers with a slip now and then, a prompt left to run out now and then,
    // after a while only wrong answers; sometimes the back button instead, at the end or at any
    // moment (before the first prompt, in the middle of one, after the last life).
    void playOneRun(char set) {
        const bool byKeys = chance(0.5);
        ++(byKeys ? seen.byKeys : seen.byTouch);
        const double slip = chance(0.5) ? 0.02 : 0.15;
        const int patience = upTo(40);   // right answers before giving up
        const bool leaveByBack = chance(0.2);
        bool leaving = false;
        int right = 0;
        for (int turn = 0; turn < 20000; ++turn) {
            Json dump = s->ask("dump");
            Screen screen = look(dump, set);
            if (!screen.playing) {
                ++seen.runs;
                return;
            }
            if ((right >= patience && leaveByBack) || chance(0.001)) {
                if (!leaving) ++seen.backs;
                leaving = true;
                if (byKeys)
                    pressKey(*s, "backspace");
                else
                    tap(*s, buttonWithPicture(dump, "btn_back.png"));
            } else if (!screen.keys.empty()) {
                const int key = screen.keys.front();
                if (chance(0.01)) {
                    ++seen.distracted;
                    s->send("wait 2");   // distracted
                } else if (chance(0.003)) {
                    ++seen.backgrounds;   // a phone call: the game goes to the background
                    s->send("background");
                    s->send("wait 3");
                    s->send("foreground");
                } else if (right >= patience || chance(slip)) {
                    pressAnswer(*s, screen, (key + 1 + upTo(3)) % 4, byKeys);
                } else {
                    pressAnswer(*s, screen, key, byKeys);
                    ++right;
                }
            }
            s->send("step " + std::to_string(1 + upTo(8)));
        }
        ADD_FAILURE() << "run " << seen.runs + 1 << " never ended";
    }

    // After a run: the settings on disk are what the game holds; the memory sample.
    void afterRun() {
        checkSettings("run " + std::to_string(seen.runs));
        // The launcher keeps every audio and bridge call until it is asked for them.
        seen.sounds += s->audio().size();
        seen.bridgeCalls += s->bridge().size();
        if (seen.runs >= 20 && seen.runs % 10 == 0) rss.push_back(residentKb(s->pid()));
    }

    // The door scenes after a scoring run, until the player goes back to the title or replays.
    // Returns true for a replay: the play scene is running.
    bool leaveTheDoors() {
        if (s->ask("state")["lastScore"] == 0) return false;
        while (true) {
            Json door = doorExits(*s, lang);
            if (door.is_null()) {
                ADD_FAILURE() << "no door exits after run " << seen.runs;
                return false;
            }
            ++seen.doorScenes;
            if (!nodesOfClass(door, "RxnChar").empty()) {
                ++seen.doorsBroken;
                checkSettings("a door after run " + std::to_string(seen.runs));
            }
            Json replay = buttonLabelled(door, texts("txtReplay", lang));
            if (!replay.is_null() && chance(0.35)) {
                ++seen.replays;
                if (chance(0.5)) {
                    pressKey(*s, "right");
                    pressKey(*s, "enter");
                } else {
                    tap(*s, replay);
                    if (chance(0.3)) tap(*s, replay);   // an impatient second tap, in the same frame
                }
                s->send("wait 0.6");
                return !waitForScene(*s, "RxnPlayLayer").is_null();
            }
            ++seen.oks;
            if (chance(0.5)) {
                pressKey(*s, "escape");
            } else {
                const Json ok = buttonLabelled(door, texts("txtOk", lang));
                tap(*s, ok);
                if (chance(0.3)) tap(*s, ok);   // an impatient second tap, in the same frame
            }
            s->send("wait 0.6");
            Json next = waitFor(*s, [](const Json& d) { return !layerOf(d).empty(); }, 2);
            if (layerOf(next) != "RxnDoorLayer") return false;
        }
    }

    // The stored settings file: well-formed, every key there, sane, and what `state` holds.
    void checkSettings(const std::string& when) {
        std::optional<std::map<std::string, long>> stored = readSettings(userDir / "UserDefault.xml");
        ASSERT_TRUE(stored) << "the settings file is missing or broken after " << when;
        Json state = s->ask("state");
        std::map<std::string, long> expected{{"coin", state["coin"]}, {"lang", state["lang"]}};
        for (int i = 0; i < 5; ++i) {
            expected["hisym" + std::to_string(i)] = state["hisym"][i];
            expected["hichr" + std::to_string(i)] = state["hichr"][i];
        }
        for (int i = 0; i < 16; ++i) expected["unlock" + std::to_string(i)] = state["unlock"][i];
        EXPECT_EQ(*stored, expected) << "after " << when;
        for (const auto& [key, value] : *stored) {
            EXPECT_GE(value, 0) << key << " after " << when;
            if (key == "lang") {
                EXPECT_LE(value, 5) << when;
            }
            if (key.rfind("unlock", 0) == 0) {
                EXPECT_LE(value, 9) << key << " after " << when;
            }
        }
        EXPECT_GE((*stored)["unlock0"], 1) << "the first fighter is always there, after " << when;
    }

    std::unique_ptr<LauncherSession> s;
    std::mt19937 rng;
    int lang = 0;
    std::vector<int> levelRound;
    Coverage seen;
    std::vector<long> rss;   // kB at runs 20, 30, 40, ...
};

TEST_F(Soak, ManyRunsEverywhereWithoutGrowthOrDamage) {
    const int runs = fromEnvironment("TAVOMI_SOAK_RUNS", 20);
    play(runs, static_cast<unsigned>(fromEnvironment("TAVOMI_SOAK_SEED", 1)));
    ASSERT_EQ(seen.runs, runs);

    std::cout << "runs " << seen.runs << ", door scenes " << seen.doorScenes << ", doors broken " << seen.doorsBroken
              << ", replays " << seen.replays << ", OK " << seen.oks << ", back buttons " << seen.backs
              << ", credits " << seen.credits << ", distracted " << seen.distracted << ", to the background "
              << seen.backgrounds << ", by keys " << seen.byKeys << ", by touch " << seen.byTouch << ", audio calls "
              << seen.sounds << ", bridge calls " << seen.bridgeCalls << "\nlevels";
    for (int n : seen.levels) std::cout << ' ' << n;
    std::cout << "; button sets " << seen.sets[0] << ' ' << seen.sets[1] << "; languages";
    for (int n : seen.languages) std::cout << ' ' << n;
    std::cout << "\nstate " << s->ask("state").dump() << std::endl;

    for (int n : seen.levels) EXPECT_GT(n, 0);
    for (int n : seen.sets) EXPECT_GT(n, 0);
    for (int n : seen.languages) EXPECT_GT(n, 0);
    EXPECT_GT(seen.doorsBroken, 0);
    EXPECT_GT(seen.replays, 0);
    EXPECT_GT(seen.backs, 0);

    // Memory: the launcher's resident size, sampled every ten runs from run 20. Its caches fill
    // over the first few dozen runs; after that it must stay level. One sample says little, so
    // the middle of the last five samples is held against the middle of the five before them.
    std::cout << "VmRSS in kB from run 20, every 10 runs:";
    for (long kb : rss) std::cout << ' ' << kb;
    std::cout << std::endl;
    if (rss.size() >= 10) {
        auto middleOfFive = [](std::vector<long> five) {
            std::nth_element(five.begin(), five.begin() + 2, five.end());
            return five[2];
        };
        const long before = middleOfFive({rss.end() - 10, rss.end() - 5});
        const long last = middleOfFive({rss.end() - 5, rss.end()});
        EXPECT_LE(last * 100, before * (100 + kRssSlackPercent))
            << "resident memory still growing: " << before << " kB, then " << last << " kB";
    }

    EXPECT_EQ(s->finish(), 0);
    std::ifstream errors(userDir / "stderr.txt");
    std::stringstream text;
    text << errors.rdbuf();
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error", "UndefinedBehaviorSanitizer"})
        EXPECT_EQ(text.str().find(report), std::string::npos) << text.str();
}

}  // namespace
