/*
 * Lets a caller steer the shared RxnGame by name: goToScene() calls the scene change listed for a
 * name, and setGameField() writes one number into the game's state. Both search a small table and
 * return false for a name that is not in it; setGameField() also fills error, which is left
 * untouched on success.
 */
#include "desktop/GameControl.h"

#include <cstdint>

#include "app/RxnGame.h"

namespace desktop {

bool goToScene(const std::string& name) {
    RxnGame* game = sharedGame();
    struct Target {
        const char* name;
        void (RxnGame::*go)();
    };
    static const Target kTargets[] = {
        {"title", &RxnGame::goTitle},         {"credit", &RxnGame::goCredit}, {"pickchar", &RxnGame::goPickChar},
        {"picklevel", &RxnGame::goPickLevel}, {"play", &RxnGame::goPlay},     {"door", &RxnGame::goDoor},
    };
    for (const Target& target : kTargets)
        if (name == target.name) {
            (game->*target.go)();
            return true;
        }
    return false;
}

bool setGameField(const std::string& field, int index, int value, std::string& error) {
    RxnGame* game = sharedGame();
    struct Field {
        const char* name;
        int32_t* slot;
        int count;       // 0: a plain field
        int min, max;    // the values the game itself can hold there
    };
    // Built anew on each call, since the slots point into the game object just fetched.
    const Field kFields[] = {
        {"mode", &game->mode, 0, 0, 1},
        {"level", &game->level, 0, 0, 4},
        {"character", &game->character, 0, 0, 15},
        {"pendingScore", &game->pendingScore, 0, 0, INT32_MAX},
        {"lastScore", &game->lastScore, 0, 0, INT32_MAX},
        {"lang", &game->lang, 0, 0, 5},
        {"coin", &game->coin, 0, 0, INT32_MAX},
        {"hisym", game->hisym, 5, 0, INT32_MAX},
        {"hichr", game->hichr, 5, 0, INT32_MAX},
        {"unlock", game->unlock, 16, 0, 9},
    };
    for (const Field& f : kFields) {
        if (field != f.name) continue;
        // A negative index means that none was given. A plain field demands that, while an array
        // demands 0 to count - 1, so "unlock" takes 0..15 and refuses 16.
        if ((f.count == 0) != (index < 0) || (f.count > 0 && index >= f.count)) {
            error = f.count ? "'" + field + "' needs an index 0.." + std::to_string(f.count - 1)
                            : "'" + field + "' takes no index";
            return false;
        }
        if (value < f.min || value > f.max) {
            error = "'" + field + "' holds " + std::to_string(f.min) + ".." + std::to_string(f.max);
            return false;
        }
        // A bare store: no method of the game runs because of it.
        f.slot[f.count ? index : 0] = value;
        return true;
    }
    error = "unknown field '" + field + "'";
    return false;
}

}  // namespace desktop
