// A running engine with a game context of the test's own on it (see GameHarness): the record at
// its first-start values, every scene's builder registered, and no localized strings, store or
// bridge state from before the test. Made after the engine and ended before it, as the game does.
#pragma once

#include <optional>

#include "app/GameContext.h"
#include "tests/support/GameHarness.h"

class GameContextHarness : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        gameContext_.emplace();
    }
    void TearDown() override {
        gameContext_.reset();
        GameHarness::TearDown();
    }

private:
    std::optional<GameContext> gameContext_;
};
