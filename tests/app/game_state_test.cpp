#include "app/RxnGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameContext.h"
#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "tests/support/FailingSaves.h"

namespace {

namespace fs = std::filesystem;

// Each test gets an empty writable folder and a fresh stored-settings instance.
class GameState : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("tavomi-state-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::FileUtils::getInstance()->setWritablePath(dir.string() + "/");
        engine::UserDefault::destroyInstance();
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        fs::remove_all(dir);
    }

    static RxnGame loaded() {
        RxnGame game{};
        game.load();
        return game;
    }
    static engine::UserDefault& store() { return *engine::UserDefault::getInstance(); }

    fs::path dir;
};

TEST_F(GameState, FirstStartDefaults) {
    RxnGame game = loaded();
    EXPECT_EQ(game.unlock[0], 1);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(game.unlock[i], 0) << i;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(game.hisym[i], 0);
        EXPECT_EQ(game.hichr[i], 0);
    }
    EXPECT_EQ(game.coin, 0);
    EXPECT_EQ(game.lang, 0);
    EXPECT_EQ(game.getUnlockCharCount(), 1);
    EXPECT_FALSE(game.isCharUnlock2());
}

// The values are stored directly, past save(). Language 5 is the highest accepted and 6 already
// falls back to 0, while the coins beside it load unchanged.
TEST_F(GameState, StoredValuesAreClampedOnLoad) {
    struct Case {
        int storedCoin, storedLang, coin, lang;
    } cases[] = {
        {-5, -3, 0, 0},      // negative coins and language load as 0
        {120, 5, 120, 5},
        {7, 6, 7, 0},        // a language past the last one is damage: the default
        {7, 99, 7, 0},
    };
    for (const Case& c : cases) {
        store().setIntegerForKey("coin", c.storedCoin);
        store().setIntegerForKey("lang", c.storedLang);
        RxnGame game = loaded();
        EXPECT_EQ(game.coin, c.coin) << c.storedCoin;
        EXPECT_EQ(game.lang, c.lang) << c.storedLang;
    }
}

// Every stored field reads a value the game never writes there as its first start's value.
TEST_F(GameState, AStoredValueOutOfItsFieldsRangeLoadsAsTheFirstStartsValue) {
    struct Case {
        int index, stored, loaded;
    } cases[] = {
        {0, 10, 1},   // more copies than the door ever gives: the first fighter, owned once
        {0, -1, 1},
        {7, 12, 0},
        {7, 9, 9},    // the most the door gives
    };
    for (const Case& c : cases) {
        const std::string key = "unlock" + std::to_string(c.index);
        store().setIntegerForKey(key.c_str(), c.stored);
        EXPECT_EQ(loaded().unlock[c.index], c.loaded) << key << " " << c.stored;
        store().setIntegerForKey(key.c_str(), c.loaded);
    }
    store().setIntegerForKey("hisym3", -8);
    store().setIntegerForKey("hichr1", 250);
    RxnGame game = loaded();
    EXPECT_EQ(game.hisym[3], 0);
    EXPECT_EQ(game.hichr[1], 250);
}

TEST_F(GameState, SaveWritesEveryStoredFieldAndSurvivesAReload) {
    RxnGame game = loaded();
    for (int i = 0; i < 5; ++i) {
        game.hisym[i] = 10 + i;
        game.hichr[i] = 20 + i;
    }
    // Slot 0 gets 0, so the stored value has to win over the first-start default of 1. Slot 15
    // gets 5.
    for (int i = 0; i < 16; ++i) game.unlock[i] = i % 10;
    game.coin = 345;
    game.lang = 4;
    game.mode = 1;   // in memory only
    game.save();

    engine::UserDefault::destroyInstance();   // as a new process would
    RxnGame again = loaded();
    EXPECT_EQ(0, std::memcmp(again.hisym, game.hisym, sizeof game.hisym));
    EXPECT_EQ(0, std::memcmp(again.hichr, game.hichr, sizeof game.hichr));
    EXPECT_EQ(0, std::memcmp(again.unlock, game.unlock, sizeof game.unlock));
    EXPECT_EQ(again.coin, 345);
    EXPECT_EQ(again.lang, 4);
    EXPECT_EQ(again.mode, 0);
    // Reading by key pins the stored names; the default of -1 would show a missing key.
    EXPECT_EQ(store().getIntegerForKey("hichr4", -1), 24);
    EXPECT_EQ(store().getIntegerForKey("unlock15", -1), 5);
}

// A save that cannot reach the disk must be heard of, and must not lose what the run earned.
TEST_F(GameState, AFailedSaveIsLoggedAndThePlayGoesOn) {
    RxnGame game = loaded();
    std::vector<std::string> logged;
    engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
    game.coin = 80;
    {
        FailingSaves full;   // no room for the new file
        game.save();
    }
    engine::setLogSink(nullptr);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("cannot save"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("progress not saved"), std::string::npos) << logged[1];
    EXPECT_EQ(game.coin, 80);
    EXPECT_EQ(store().getIntegerForKey("coin"), 80);   // still there for the next save point

    game.save();
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(loaded().coin, 80);
}

TEST_F(GameState, DoorPriceFollowsTheOwnedFighters) {
    struct Case {
        int owned, price;
    } cases[] = {{1, 50}, {3, 50}, {4, 100}, {7, 100}, {8, 200}, {16, 200}};
    GameContext context;
    RxnGame* game = sharedGame();
    for (const Case& c : cases) {
        for (int i = 0; i < 16; ++i) game->unlock[i] = i < c.owned ? 1 : 0;
        EXPECT_EQ(game->getUnlockCharCount(), c.owned);
        EXPECT_EQ(getunlockscore(), c.price) << c.owned;
    }
}

TEST_F(GameState, SecondCopyOfAFighterIsSeen) {
    RxnGame game = loaded();
    EXPECT_FALSE(game.isCharUnlock2());
    // A slot holds a number of copies, but the count is of fighters: slot 0 with 1 and slot 11
    // with 2 make 2, not 3.
    game.unlock[11] = 2;
    EXPECT_TRUE(game.isCharUnlock2());
    EXPECT_EQ(game.getUnlockCharCount(), 2);
}

}  // namespace
