// LocalBoard: the leaderboard where the phone's is missing. The trophy shows the stored high
// scores of each level for both button sets, in the game's language; any key, pad button or
// touch closes it. The launcher puts it up as the Director's overlay.
#pragma once

#include "engine/scene/Node.h"

namespace shell {

class LocalBoard : public engine::Node {
public:
    static LocalBoard* create();
    bool init() override;
};

}  // namespace shell
