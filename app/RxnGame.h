// RxnGame: the game-wide state record and scene navigation.
//
// The choices made on the way into a run (mode, fighter, level) and the last run's result live
// in memory only; the language, the coins, the high scores and the fighter unlock counts are
// stored settings, loaded on first use and written back by save() at exactly three points:
// after a run is closed, after a door is bought, after a language is picked. One table,
// rxnGameFields(), names every field: load, save, the launcher's `set` and `state` read it.
//
// The state knows no scene: the start-up registers a builder for each, and the navigation
// builds through them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/Languages.h"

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
    int32_t lang;          // 0..5, an index of kLanguages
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
};

// One field of the record: where it sits, how many entries (0: a plain value), the values the
// game itself can hold there, and whether it is a stored setting (keys "coin", "hisym0", ...).
struct RxnGameField {
    const char* name;
    size_t offset;
    int count;
    int32_t min, max;
    bool stored;
    int32_t* slot(RxnGame& game) const { return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&game) + offset); }
    const int32_t* slot(const RxnGame& game) const {
        return reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&game) + offset);
    }
};
constexpr int kRxnGameFieldCount = 10;
// In the record's order.
const RxnGameField (&rxnGameFields())[kRxnGameFieldCount];

// The scenes navigation reaches, each through the builder the start-up registered for it.
enum class GameScene { Title, Credit, PickChar, PickLevel, Play, Door };
constexpr int kGameSceneCount = 6;
using SceneBuilder = engine::Layer* (*)();

// What one run of the game holds: its record (zero until the first sharedGame() loads it) and
// the scene builders. The game context makes one and installs it for as long as it lives.
struct GameState {
    RxnGame record{};
    bool loaded = false;
    SceneBuilder builders[kGameSceneCount] = {};
};
void installGameState(GameState* state);   // null: none
void registerScene(GameScene scene, SceneBuilder build);

// The record of the installed state, loaded on the first call. Asked with no state installed it
// is a programming error: an assertion in a debug build, a log line and null otherwise.
RxnGame* sharedGame();
// The record if it has been loaded, else null; for tools that must not trigger the load.
RxnGame* peekSharedGame();

// Coin price of the next door: 50 while fewer than 4 fighters are owned, 100 below 8, else 200.
int getunlockscore();
