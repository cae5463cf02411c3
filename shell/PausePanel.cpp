/*
 * Keeps a list of choices, the index of the selected one and a copy of the player's settings, and
 * shows them as a column of framed rows under a title. A change of selection or value ends in
 * showRows, which throws the rows away and builds them again from that state, so nothing has to be
 * updated in place. choiceAt goes the other way, from a point to a choice and a side, which a
 * caller can hand to select and adjust before reading the new values through comfort.
 */
#include "shell/PausePanel.h"

#include <algorithm>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace shell {
namespace {

constexpr float kRowWidth = 96, kRowHeight = 17, kRowGap = 4;

std::string text(const char* key) { return LocalizedString::Share()->GetString(key, -1); }

// A text with its "%d" replaced by a number.
std::string withNumber(std::string format, int number) {
    // A translation without "%d" stays as it is, and the number is then not shown.
    const size_t at = format.find("%d");
    if (at != std::string::npos) format.replace(at, 2, std::to_string(number));
    return format;
}

}  // namespace

// Written out because initWith takes arguments. On success the new panel's reference goes to the
// autorelease pool, so a caller that keeps the panel must retain it or attach it; one that failed
// to initialise was never given to the pool and is deleted directly.
PausePanel* PausePanel::create(bool inRun, const PlayerComfort& comfort) {
    auto* panel = new PausePanel();
    if (panel->initWith(inRun, comfort)) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool PausePanel::initWith(bool inRun, const PlayerComfort& comfort) {
    if (!Node::init()) return false;
    // A copy: adjust changes only this one, and the caller's own settings stay as they were until
    // it reads comfort().
    comfort_ = comfort;
    choices_ = {Choice::Resume, Choice::LeaveRun, Choice::MusicVolume, Choice::EffectsVolume, Choice::ReduceFlashing,
                Choice::Quit};
    // Relies on LeaveRun standing second in the list above; a new order there needs a new position
    // here.
    if (!inRun) choices_.erase(choices_.begin() + 1);

    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    // Dark enough that the frozen screen's own title and focus frame do not read through the rows.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 215), size.width, size.height));
    // Centres the column on the screen's middle. A row with its gap takes 17 + 4 = 21, so six
    // choices take 126 and start 63 above the middle, while five start 52.5 above it.
    const float top = size.height / 2 + (choices_.size() * (kRowHeight + kRowGap)) / 2;
    if (engine::Label* title = LO_createLabel(text("txtPaused"), 70, 0.2f, engine::Color3B(255, 64, 0), 255)) {
        title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        title->setPosition(size.width / 2, top + 14);
        title->setName("title");
        addChild(title);
    }
    // showRows works from top_, the content size and choices_, so all three have to be set before
    // it is called.
    top_ = top;
    showRows();
    return true;
}

void PausePanel::showRows() {
    // Made anew on every change: a framed text fits its frame when it is made.
    for (engine::Node* row : rows_) removeChild(row, true);
    // rows_ holds plain pointers without references of its own, so they must not be used once the
    // rows have left the tree.
    rows_.clear();
    const float centre = getContentSize().width / 2;
    for (size_t i = 0; i < choices_.size(); ++i) {
        std::string caption;
        switch (choices_[i]) {
            case Choice::Resume: caption = text("txtResume"); break;
            case Choice::LeaveRun: caption = text("txtLeaveRun"); break;
            // The minus and plus mark the two halves that choiceAt reports as side -1 and 1.
            case Choice::MusicVolume: caption = "- " + withNumber(text("txtMusic"), comfort_.musicVolume) + " +"; break;
            case Choice::EffectsVolume:
                caption = "- " + withNumber(text("txtEffects"), comfort_.effectsVolume) + " +";
                break;
            case Choice::ReduceFlashing: caption = text(comfort_.reduceFlashing ? "txtFlashOn" : "txtFlashOff"); break;
            case Choice::Quit: caption = text("txtQuit"); break;
        }
        const bool selected = i == selected_;
        engine::Scale9Sprite* row = LO_createLabel(kRowWidth, kRowHeight, 0, 0, 0, caption.c_str(), 40, 0.2f, 0.2f,
                                                   255, selected ? 230 : 255, selected ? 0 : 255);
        if (!row) continue;
        row->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Row centres start 8.5 below top_ and go down by 21: the third row, i = 2, is centred
        // 50.5 below it.
        row->setPosition(centre, top_ - kRowHeight / 2 - i * (kRowHeight + kRowGap));
        row->setName(selected ? "selected" : "choice");
        addChild(row);
        rows_.push_back(row);
    }
}

void PausePanel::moveSelection(int rows) {
    const int last = static_cast<int>(choices_.size()) - 1;
    // The sum is made in int because selected_ is unsigned: a move of -1 from row 0 would wrap to
    // a huge index, where here it gives -1 and is clamped to 0.
    selected_ = static_cast<size_t>(std::clamp(static_cast<int>(selected_) + rows, 0, last));
    showRows();
}

// A choice that is not in the list, such as LeaveRun outside a run, leaves the selection where it
// was.
void PausePanel::select(Choice choice) {
    for (size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i] == choice) selected_ = i;
    showRows();
}

std::optional<PausePanel::Choice> PausePanel::choiceAt(engine::Vec2 point, int& side) const {
    for (size_t i = 0; i < rows_.size() && i < choices_.size(); ++i) {
        const engine::Rect box = rows_[i]->getWorldBoundingBox();
        if (!box.containsPoint(point)) continue;
        // A point exactly on the middle counts as the right half. `side` is set for whichever row
        // is hit, not just the volumes, and keeps its old value when the point misses them all,
        // for example in the gap between two rows.
        side = point.x < box.getMidX() ? -1 : 1;
        return choices_[i];
    }
    return std::nullopt;
}

bool PausePanel::adjust(Choice choice, int step) {
    // Tells a real change from one the clamp swallowed: at 10 a step of 1 gives 10 again, so
    // adjust returns false and the rows are not rebuilt.
    auto volume = [&](int& value) {
        const int changed = std::clamp(value + step, 0, PlayerComfort::kMaxVolume);
        if (changed == value) return false;
        value = changed;
        return true;
    };
    bool changed = false;
    if (choice == Choice::MusicVolume) changed = volume(comfort_.musicVolume);
    if (choice == Choice::EffectsVolume) changed = volume(comfort_.effectsVolume);
    // Either direction turns the flag over, while a step of 0 changes nothing, as with the
    // volumes.
    if (choice == Choice::ReduceFlashing && step != 0) {
        comfort_.reduceFlashing = !comfort_.reduceFlashing;
        changed = true;
    }
    if (changed) showRows();
    return changed;
}

}  // namespace shell
