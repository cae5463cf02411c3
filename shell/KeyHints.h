// Key hints: when the player's last input was a key or a pad button, each answer button wears
// the key that presses it (A, B, X, Y), small in its corner, so the shape set needs no guessing.
// The shell puts them on the scene's buttons and takes them off again at the next touch.
#pragma once

namespace engine {
class Node;
}

namespace shell {

class KeyHints {
public:
    static constexpr const char* kName = "keyHint";   // the hints' name in the scene graph

    // Puts a hint on every answer button of `root` that has none (shown), or takes them all off.
    static void show(engine::Node* root, bool shown);
};

}  // namespace shell
