/*
 * Serializes the live node tree and the game state record to JSON text. dumpRunningScene asks the
 * Director for the scene, and describe walks down from it, taking each node's class from className
 * and nesting the results under "children". The ordered JSON type keeps keys in the order they are
 * assigned, so that order is part of the output. Nothing is cached: each call reads the nodes or
 * the game afresh.
 */
#include "shell/SceneDump.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <typeinfo>
#include <vector>

#include "app/RxnGame.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Transition.h"

namespace shell {
namespace {

using Json = nlohmann::ordered_json;

Json describe(const engine::Node& node) {
    Json out;
    out["class"] = className(node);
    out["tag"] = node.getTag();
    out["name"] = node.getName();
    engine::Rect box = node.getWorldBoundingBox();
    out["x"] = box.origin.x;
    out["y"] = box.origin.y;
    out["w"] = box.size.width;
    out["h"] = box.size.height;
    out["visible"] = node.isVisible();
    out["opacity"] = node.getOpacity();
    const engine::Color3B& color = node.getColor();
    out["color"] = {color.r, color.g, color.b};
    if (auto* label = dynamic_cast<const engine::Label*>(&node)) out["text"] = label->getString();
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(&node))
        if (engine::SpriteFrame* frame = sprite->getSpriteFrame())
            if (!frame->getName().empty()) out["frame"] = frame->getName();

    Json children = Json::array();
    // The two scenes of a transition go in by hand, the old one first and both ahead of the node's
    // own children; either may be null and is then left out.
    if (auto* transition = dynamic_cast<const engine::TransitionScene*>(&node)) {
        if (transition->getOutScene()) children.push_back(describe(*transition->getOutScene()));
        if (transition->getInScene()) children.push_back(describe(*transition->getInScene()));
    }
    for (const engine::Node* child : node.getChildren()) children.push_back(describe(*child));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

// The class's own name is the last <length><name> of its mangled name ("N6engine6SpriteE",
// "12RxnPlayLayer", a local class's "Z...E5Local"); read here rather than by the full demangler,
// which would cost the page a good part of its download.
std::string className(const engine::Node& node) {
    // For "N6engine6SpriteE" the loop skips N, reads 6 and takes "engine", reads 6 again and
    // replaces it with "Sprite", then skips E and ends.
    const std::string mangled = typeid(node).name();
    std::string name;
    for (size_t at = 0; at < mangled.size();) {
        if (!std::isdigit(static_cast<unsigned char>(mangled[at]))) {
            if (mangled[at] == 'I') break;   // template arguments: the name is before them
            ++at;
            continue;
        }
        size_t length = 0;
        while (at < mangled.size() && std::isdigit(static_cast<unsigned char>(mangled[at])))
            length = length * 10 + size_t(mangled[at++] - '0');
        // Comparing with the bytes that remain keeps the substring inside the text; a zero or
        // overlong length ends the scan with the name found so far.
        if (length == 0 || length > mangled.size() - at) break;
        name = mangled.substr(at, length);
        at += length;
    }
    return name.empty() ? mangled : name;
}

std::string dumpRunningScene(const engine::Node* pause, const engine::Node* board) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return "null";
    Json out = describe(*scene);
    if (pause) out["pause"] = describe(*pause);
    if (board) out["board"] = describe(*board);
    return out.dump();
}

std::string dumpGameState() {
    const RxnGame* game = peekSharedGame();
    if (!game) return "{}";
    Json out = Json::object();
    for (const RxnGameField& field : rxnGameFields()) {
        const int32_t* slot = field.slot(*game);
        // A count of 0 marks a single value, written as a number; otherwise slot points at the
        // first of count values, written as an array.
        out[field.name] = field.count ? Json(std::vector<int32_t>(slot, slot + field.count)) : Json(*slot);
    }
    return out.dump();
}

}  // namespace shell
