/*
 * Lets text commands drive the shared RxnGame through two tables: scene names paired with its go
 * methods, and the field list from rxnGameFields. Setting and listing use the same field list, so
 * names and table sizes agree between them.
 */
#include "shell/GameControl.h"

#include <cstdint>

#include "app/RxnGame.h"
#include "shell/Script.h"

namespace shell {

// The name must match exactly, case included. An unknown one changes no scene.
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

std::vector<std::string> storedFieldSetLines() {
    std::vector<std::string> lines;
    const RxnGame& game = *sharedGame();
    for (const RxnGameField& f : rxnGameFields()) {
        if (!f.stored) continue;
        const int32_t* slot = f.slot(game);
        // A count of 0 marks a plain field, giving a line such as "set lang 2". A table gives one
        // line per entry, such as "set hisym 0 500", and the loop below does nothing for a plain
        // field.
        if (f.count == 0) lines.push_back("set " + std::string(f.name) + " " + std::to_string(*slot));
        for (int i = 0; i < f.count; ++i)
            lines.push_back("set " + std::string(f.name) + " " + std::to_string(i) + " " + std::to_string(slot[i]));
    }
    return lines;
}

bool setGameField(const std::string& field, int index, int value, std::string& error) {
    for (const RxnGameField& f : rxnGameFields()) {
        if (field != f.name) continue;
        // A plain field needs a negative index and a table needs one from 0 to count - 1. With a
        // count of 5, both -1 and 5 are refused; with a count of 0, index 0 is refused.
        if ((f.count == 0) != (index < 0) || (f.count > 0 && index >= f.count)) {
            error = f.count ? "'" + field + "' needs an index 0.." + std::to_string(f.count - 1)
                            : "'" + field + "' takes no index";
            return false;
        }
        if (value < f.min || value > f.max) {
            error = "'" + field + "' holds " + std::to_string(f.min) + ".." + std::to_string(f.max);
            return false;
        }
        f.slot(*sharedGame())[f.count ? index : 0] = value;
        return true;
    }
    error = "unknown field '" + cutForMessage(field) + "'";
    return false;
}

}  // namespace shell
