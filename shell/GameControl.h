// Shortcuts into the game for scripts: go straight to a scene, or set a field of the game state,
// the way the menus would before a run. They change memory only; nothing is saved by them.
#pragma once

#include <string>
#include <vector>

namespace shell {

// "title", "credit", "pickchar", "picklevel", "play", "door". False for any other name.
bool goToScene(const std::string& name);

// A field as `state` names it: mode, level, character, pendingScore, lastScore, lang, coin, or
// a table entry (hisym, hichr with index 0..4, unlock with 0..15; `index` -1 for a plain field).
// False with `error` set for an unknown field, a missing or stray index, or a value out of range.
bool setGameField(const std::string& field, int index, int value, std::string& error);

// The `set` lines that give a game started afresh the stored fields (lang, coin, the high
// scores, the unlocks) as they are now, one table entry a line: how a recording begins.
std::vector<std::string> storedFieldSetLines();

}  // namespace shell
