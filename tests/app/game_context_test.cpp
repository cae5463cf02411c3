// GameContext: each run of the game gets its singletons afresh and leaves none behind, so a
// second start in one process needs nothing cleared by hand.
#include "app/GameContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/RxnGame.h"
#include "platform/ObjCalls.h"
#include "tests/support/GameHarness.h"

namespace {

using GameContextLife = GameHarness;

int64_t lateClock() { return 1000; }

TEST_F(GameContextLife, ASecondStartBeginsWithTheFirstStartsRecordAndBridge) {
    {
        GameContext first;
        RxnGame* game = sharedGame();
        ASSERT_NE(game, nullptr);
        game->mode = 1;
        game->coin = 40;
        game->unlock[5] = 2;
        ObjCalls::setClock(lateClock);
        ObjCalls::ADS_Init();
        ASSERT_EQ(ObjCalls::lastInterstitialTime, 1000);
    }
    EXPECT_EQ(peekSharedGame(), nullptr);
    GameContext second;
    EXPECT_EQ(peekSharedGame(), nullptr);   // not loaded before it is asked for
    RxnGame* game = sharedGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->mode, 0);
    EXPECT_EQ(game->coin, 0);   // never saved: the stored value is still the first start's
    EXPECT_EQ(game->unlock[0], 1);
    EXPECT_EQ(game->unlock[5], 0);
    EXPECT_EQ(ObjCalls::lastInterstitialTime, 0);
    EXPECT_TRUE(ObjCalls::takeCallLog().empty());
    ObjCalls::ADS_Init();   // on the wall clock again
    EXPECT_GT(ObjCalls::lastInterstitialTime, 1000);
}

TEST_F(GameContextLife, WhatARunSavedIsWhatTheNextRunLoads) {
    {
        GameContext first;
        sharedGame()->coin = 70;
        sharedGame()->hisym[2] = 31;
        sharedGame()->save();
    }
    GameContext second;
    EXPECT_EQ(sharedGame()->coin, 70);
    EXPECT_EQ(sharedGame()->hisym[2], 31);
}

TEST_F(GameContextLife, OneAtATime) {
    GameContext context;
    EXPECT_THROW(GameContext second, std::logic_error);
    EXPECT_NE(sharedGame(), nullptr);   // the refused one changed nothing
}

TEST_F(GameContextLife, TheRecordAskedForWithNoContextIsAnErrorThatSaysSo) {
    EXPECT_DEBUG_DEATH({ EXPECT_EQ(sharedGame(), nullptr); }, "no game context");
    EXPECT_EQ(peekSharedGame(), nullptr);
}

}  // namespace
