// MenuFocus: the keyboard and gamepad on the menu screens. On a screen without answer buttons
// the arrows move a frame between the buttons a finger could press now, and the confirm keys
// press the framed one. The frame is a node inside the framed button: it is drawn with it, goes
// with it when the scene goes, and shows in a dump as a "FocusFrame".
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

class SimpleButton;

namespace shell {

enum class FocusMove { Left, Right, Up, Down };

// Of the centres `targets`, the one nearest `from` in the direction of `move`: only centres
// strictly beyond `from` that way count, scored by the distance along the direction plus three
// times the distance across it (so a button straight ahead wins over a nearer one off to the
// side). The first of equals wins. -1 when none lies that way.
int nearestInDirection(const engine::Vec2& from, const std::vector<engine::Vec2>& targets, FocusMove move);

// The buttons under `root` a finger could press now (enabled, shown, not empty), in drawing
// order.
std::vector<SimpleButton*> pressableButtons(engine::Node* root);
// True when `root` holds a button with an answer role: the play scene, where keys press answers.
bool hasAnswerButtons(const engine::Node* root);

// The frame drawn around the focused button.
class FocusFrame : public engine::Node {
public:
    static constexpr float kThickness = 1.0f;   // design units, outside the button's rectangle
    static FocusFrame* create();
    bool init() override;
    // Sits in `button`, around its content rectangle.
    void frame(SimpleButton* button);
    void draw(const engine::DrawContext& context) override;
};

class MenuFocus {
public:
    MenuFocus() = default;
    MenuFocus(const MenuFocus&) = delete;
    MenuFocus& operator=(const MenuFocus&) = delete;
    ~MenuFocus();

    // Keeps the frame on a pressable button of `scene`, the scene being shown: where it is when
    // it can still be pressed, else on the first one. No frame on a screen with answer buttons
    // or with nothing to press.
    void follow(engine::Node* scene);
    // Moves the frame to the nearest button of its scene in that direction; stays at the edge.
    void move(FocusMove move);
    // The framed button, or null.
    SimpleButton* focused() const;

private:
    FocusFrame* frame_ = nullptr;   // retained
};

}  // namespace shell
