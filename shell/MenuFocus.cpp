/*
 * Moves a visible focus among buttons by keeping one frame node as a child of the focused button;
 * the frame's parent is the only record of where the focus is. follow puts the frame on a
 * pressable button or takes it off, and move picks a neighbour by the centres of the buttons
 * pressable at that moment. Both collect the buttons anew on a call, so no list can go stale
 * between frames. The frame is made in follow, so move does nothing until follow has found a
 * button.
 */
#include "shell/MenuFocus.h"

#include <cmath>

#include "engine/scene/Scene.h"
#include "ui/SimpleButton.h"

namespace shell {
namespace {

// With 3, a button 40 ahead and exactly in line scores 40, while one 20 ahead and 10 aside scores
// 20 + 30 = 50 and loses.
constexpr float kAcrossWeight = 3.0f;
// Drawn above whatever the button holds.
constexpr int kFrameZOrder = 1000;
const engine::Color3B kFrameColour(255, 224, 64);

engine::Vec2 centreOf(const engine::Node* node) {
    engine::Rect box = node->getWorldBoundingBox();
    return engine::Vec2(box.getMidX(), box.getMidY());
}

}  // namespace

int nearestInDirection(const engine::Vec2& from, const std::vector<engine::Vec2>& targets, FocusMove move) {
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        const float dx = targets[i].x - from.x, dy = targets[i].y - from.y;
        float along = 0, across = 0;
        switch (move) {
            case FocusMove::Left: along = -dx, across = dy; break;
            case FocusMove::Right: along = dx, across = dy; break;
            case FocusMove::Up: along = dy, across = dx; break;
            case FocusMove::Down: along = -dy, across = dx; break;
        }
        // This also drops the button the move starts from, whose offset is 0, so move can pass the
        // whole list without taking it out.
        if (along <= 0) continue;
        const float score = along + kAcrossWeight * std::fabs(across);
        // The test on best accepts the first candidate whatever its score, so the starting 0 in
        // bestScore is never compared.
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

std::vector<SimpleButton*> pressableButtons(engine::Node* root) {
    std::vector<SimpleButton*> buttons;
    if (!root) return buttons;
    engine::forEachInDrawOrder(*root, [&buttons](engine::Node& node) {
        auto* button = asButton(&node);
        if (!button || !button->isEnabled() || !button->isShownWithAncestors()) return;
        const engine::Size& size = button->getContentSize();
        if (size.width > 0 && size.height > 0) buttons.push_back(button);
    });
    return buttons;
}

// Goes by the role alone, without the enabled and shown tests of pressableButtons, so a disabled
// answer button still counts.
bool hasAnswerButtons(const engine::Node* root) {
    bool found = false;
    if (!root) return found;
    engine::forEachInDrawOrder(*root, [&found](const engine::Node& node) {
        auto* button = asButton(&node);
        if (!button) return;
        const ButtonRole role = button->getRole();
        found = found || role == ButtonRole::AnswerA || role == ButtonRole::AnswerB || role == ButtonRole::AnswerX ||
                role == ButtonRole::AnswerY;
    });
    return found;
}

FocusFrame* FocusFrame::create() { return engine::createWithInit<FocusFrame>(); }

bool FocusFrame::init() {
    if (!Node::init()) return false;
    setColor(kFrameColour);
    setAnchorPoint(engine::Vec2(0, 0));
    return true;
}

void FocusFrame::frame(SimpleButton* button) {
    retain();   // removing it from its old button must not end it
    removeFromParentAndCleanup(false);
    const engine::Size& size = button->getContentSize();
    // A button of 50 by 20 gets a frame of 52 by 22 at (-1, -1), which leaves one unit outside it
    // on each side.
    setContentSize(engine::Size(size.width + 2 * kThickness, size.height + 2 * kThickness));
    setPosition(-kThickness, -kThickness);
    button->addChild(this, kFrameZOrder);
    release();
}

void FocusFrame::draw(const engine::DrawContext& context) {
    const float w = getContentSize().width, h = getContentSize().height, t = kThickness;
    context.drawQuad(0, engine::Rect(0, 0, w, t));
    context.drawQuad(0, engine::Rect(0, h - t, w, t));
    // The side bars stop short of the top and bottom ones, so no corner is drawn twice.
    context.drawQuad(0, engine::Rect(0, t, t, h - 2 * t));
    context.drawQuad(0, engine::Rect(w - t, t, t, h - 2 * t));
}

// The framed button may outlive this object, so the frame is taken out of it before the reference
// is given up.
MenuFocus::~MenuFocus() {
    if (frame_) {
        frame_->removeFromParentAndCleanup(true);
        engine::safeRelease(frame_);
    }
}

SimpleButton* MenuFocus::focused() const { return frame_ ? asButton(frame_->getParent()) : nullptr; }

void MenuFocus::follow(engine::Node* scene) {
    std::vector<SimpleButton*> buttons;
    // On a screen with answer buttons the list stays empty, and the branch for nothing to press
    // then takes the frame away.
    if (!hasAnswerButtons(scene)) buttons = pressableButtons(scene);
    SimpleButton* current = focused();
    // A button that was disabled or hidden, or that belongs to another scene, is not in the new
    // list, so the frame leaves it for the first button.
    for (SimpleButton* button : buttons)
        if (button == current) return;
    if (buttons.empty()) {
        // Only the tree lets go of the frame here; the reference in frame_ stays, so a later call
        // can use the same node again.
        if (frame_) frame_->removeFromParentAndCleanup(true);
        return;
    }
    if (!frame_) {
        frame_ = FocusFrame::create();
        if (!frame_) return;
        frame_->retain();
    }
    frame_->frame(buttons.front());
}

void MenuFocus::move(FocusMove move) {
    SimpleButton* current = focused();
    if (!current) return;
    // The list comes from the framed button's own scene. buttons and centres share their indexes,
    // so the index found among the centres also picks the button.
    std::vector<SimpleButton*> buttons = pressableButtons(current->getScene());
    std::vector<engine::Vec2> centres;
    for (SimpleButton* button : buttons) centres.push_back(centreOf(button));
    int next = nearestInDirection(centreOf(current), centres, move);
    if (next >= 0) frame_->frame(buttons[static_cast<size_t>(next)]);
}

}  // namespace shell
