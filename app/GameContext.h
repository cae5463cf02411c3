// GameContext: the owner of the game's own singletons for one run, as the EngineContext is of
// the engine's: the state record (with the scene builders, every one registered here), the
// localized strings and the Java bridge's state. Made after the
// EngineContext and ended before it. Making one ends whatever was left from before it, and
// ending it leaves nothing behind, so a second run in one process starts as a new process would.
// One lives at a time.
#pragma once

#include "app/RxnGame.h"

class GameContext {
public:
    GameContext();
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

private:
    GameState state_;
};
