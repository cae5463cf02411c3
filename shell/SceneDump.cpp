#include "shell/SceneDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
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
    if (auto* transition = dynamic_cast<const engine::TransitionScene*>(&node)) {
        if (transition->getOutScene()) children.push_back(describe(*transition->getOutScene()));
        if (transition->getInScene()) children.push_back(describe(*transition->getInScene()));
    }
    for (const engine::Node* child : node.getChildren()) children.push_back(describe(*child));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

std::string className(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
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
        out[field.name] = field.count ? Json(std::vector<int32_t>(slot, slot + field.count)) : Json(*slot);
    }
    return out.dump();
}

}  // namespace shell
