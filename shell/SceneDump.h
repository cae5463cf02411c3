// The launcher's JSON views of the game: the running scene graph (`dump`) and the game state
// record (`state`).
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace shell {

// The C++ class name of `node` as written, without namespaces ("Sprite", "SimpleButton").
std::string className(const engine::Node& node);

// One JSON document: the running scene (a transition shows its old and new scenes as its
// children), each node with class, tag, name, world rect, visible, opacity, colour, text of
// labels, sprite frame name and children. "null" when no scene runs.
// With the shell's pause or local board open, the scene has it as "pause" or "board", described
// as a node.
std::string dumpRunningScene(const engine::Node* pause = nullptr, const engine::Node* board = nullptr);

// The game state fields by name; "{}" before the game state exists.
std::string dumpGameState();

}  // namespace shell
