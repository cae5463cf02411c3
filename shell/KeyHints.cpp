#include "shell/KeyHints.h"

#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "ui/LayoutBuilders.h"
#include "ui/SimpleButton.h"

namespace shell {
namespace {

const char* keyOf(ButtonRole role) {
    switch (role) {
        case ButtonRole::AnswerA: return "A";
        case ButtonRole::AnswerB: return "B";
        case ButtonRole::AnswerX: return "X";
        case ButtonRole::AnswerY: return "Y";
        default: return nullptr;
    }
}

}  // namespace

void KeyHints::show(engine::Node* root, bool shown) {
    if (!root) return;
    std::vector<SimpleButton*> buttons;
    engine::forEachInDrawOrder(*root, [&](const engine::Node& node) {
        auto* button = asButton(&node);
        if (button && keyOf(button->getRole())) buttons.push_back(const_cast<SimpleButton*>(button));
    });
    for (SimpleButton* button : buttons) {
        // Beside the button in its parent, above everything there: the faces are drawn after
        // the buttons. One hint a button, known by the button's role as its tag.
        engine::Node* parent = button->getParent();
        const int tag = static_cast<int>(button->getRole());
        engine::Node* hint = nullptr;
        for (engine::Node* child : parent->getChildren())
            if (child->getName() == kName && child->getTag() == tag) hint = child;
        if (!shown) {
            if (hint) parent->removeChild(hint, true);
            continue;
        }
        if (hint) continue;
        engine::Label* label = LO_createLabel(keyOf(button->getRole()), 40, 0.2f, engine::Color3B(255, 255, 255), 255);
        if (!label) continue;
        label->enableOutline(engine::Color4B(0, 0, 0, 255), 3);
        // The button's top right corner, inside it: over the face, never over its neighbour.
        const engine::Rect box = button->getBoundingBox();
        label->setAnchorPoint(engine::Vec2(1, 1));
        label->setPosition(box.getMaxX() - 1, box.getMaxY() - 1);
        parent->addChild(label, 100, kName);
        label->setTag(tag);
    }
}

}  // namespace shell
