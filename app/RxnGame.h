// RxnGame: the game-wide state record and scene navigation.
//
// The choices made on the way into a run (mode, fighter, level) and the last run's result live
// in memory only; the language, the coins, the high scores and the fighter unlock counts are
// stored settings, loaded on first use and written back by save() at exactly three points:
// after a run is closed, after a door is bought, after a language is picked.
#pragma once

#include <cstdint>

namespace engine {
class Node;
class Layer;
class Scene;
}

class RxnGame {
public:
    // In memory only, 0 in every new process.
    int32_t mode;          // 1: the X button set, 0: the P set
    int32_t level;         // 0..4
    int32_t character;     // 0..15
    int32_t pendingScore;  // still to be counted up in the door scene
    int32_t lastScore;
    // Stored.
    int32_t lang;          // 0..5, see langKey
    int32_t coin;
    int32_t hisym[5];      // best score per level, X set
    int32_t hichr[5];      // best score per level, P set
    int32_t unlock[16];    // per fighter: 0 locked, 1..9 available (more wins, more lives)

    void load();
    void save();

    int getUnlockCharCount() const;
    bool isCharUnlock2() const;

    // Adds the localized title logo to `parent`; `antiAlias` picks the sheet's filtering.
    void ui_logo(engine::Node* parent, float scaleX, float scaleY, float x, float y,
                 float anchorX, float anchorY, bool antiAlias);

    static engine::Scene* sceneWithLayer(engine::Layer* layer);
    // Null, and nothing changes, while another scene change is pending or fading.
    static engine::Scene* goSceneWithLayer(engine::Layer* layer);
    void goTitle();
    void goCredit();
    void goPickChar();
    void goPickLevel();
    void goPlay();
    void goDoor();
    // The game has no battle mode: these do nothing.
    void goBattle();
    void goBattleInfo();
};

// The single instance, created zero-filled and loaded on the first call.
RxnGame* sharedGame();
// The instance if it has been created, else null; for tools that must not trigger the load.
RxnGame* peekSharedGame();

// Coin price of the next door: 50 while fewer than 4 fighters are owned, 100 below 8, else 200.
int getunlockscore();
