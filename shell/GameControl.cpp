#include "shell/GameControl.h"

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

namespace {

struct Field {
    const char* name;
    int32_t* slot;
    int count;       // 0: a plain field
    int min, max;    // the values the game itself can hold there
    bool stored;     // kept in the stored settings
};

std::vector<Field> fieldsOf(RxnGame* game) {
    return {
        {"mode", &game->mode, 0, 0, 1, false},
        {"level", &game->level, 0, 0, 4, false},
        {"character", &game->character, 0, 0, 15, false},
        {"pendingScore", &game->pendingScore, 0, 0, INT32_MAX, false},
        {"lastScore", &game->lastScore, 0, 0, INT32_MAX, false},
        {"lang", &game->lang, 0, 0, 5, true},
        {"coin", &game->coin, 0, 0, INT32_MAX, true},
        {"hisym", game->hisym, 5, 0, INT32_MAX, true},
        {"hichr", game->hichr, 5, 0, INT32_MAX, true},
        {"unlock", game->unlock, 16, 0, 9, true},
    };
}

}  // namespace

std::vector<std::string> storedFieldSetLines() {
    std::vector<std::string> lines;
    for (const Field& f : fieldsOf(sharedGame())) {
        if (!f.stored) continue;
        if (f.count == 0) lines.push_back("set " + std::string(f.name) + " " + std::to_string(*f.slot));
        for (int i = 0; i < f.count; ++i)
            lines.push_back("set " + std::string(f.name) + " " + std::to_string(i) + " " + std::to_string(f.slot[i]));
    }
    return lines;
}

bool setGameField(const std::string& field, int index, int value, std::string& error) {
    for (const Field& f : fieldsOf(sharedGame())) {
        if (field != f.name) continue;
        if ((f.count == 0) != (index < 0) || (f.count > 0 && index >= f.count)) {
            error = f.count ? "'" + field + "' needs an index 0.." + std::to_string(f.count - 1)
                            : "'" + field + "' takes no index";
            return false;
        }
        if (value < f.min || value > f.max) {
            error = "'" + field + "' holds " + std::to_string(f.min) + ".." + std::to_string(f.max);
            return false;
        }
        f.slot[f.count ? index : 0] = value;
        return true;
    }
    error = "unknown field '" + field + "'";
    return false;
}

}  // namespace desktop
