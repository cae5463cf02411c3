// PausePanel: the shell's pause, over the frozen game. Escape or the pad's Start opens it during
// a run and on the title; it offers resume, leave the run (in a run only: the screen's back
// button), the music and effects volumes, reduced flashing and quitting the game. The launcher
// puts it up as the Director's overlay and hands it every input while it is open; it holds the
// choices and their values, the launcher carries them out.
#pragma once

#include <optional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace shell {

// What the player set in the pause, remembered by the window between starts.
struct PlayerComfort {
    static constexpr int kMaxVolume = 10;
    int musicVolume = kMaxVolume;     // 0..kMaxVolume
    int effectsVolume = kMaxVolume;   // 0..kMaxVolume
    bool reduceFlashing = false;
};

class PausePanel : public engine::Node {
public:
    enum class Choice { Resume, LeaveRun, MusicVolume, EffectsVolume, ReduceFlashing, Quit };

    // Over the whole design area of the running view, in the current language.
    static PausePanel* create(bool inRun, const PlayerComfort& comfort);
    bool initWith(bool inRun, const PlayerComfort& comfort);

    const std::vector<Choice>& choices() const { return choices_; }
    Choice selected() const { return choices_[selected_]; }
    // Moves the selection by `rows`, stopping at the ends.
    void moveSelection(int rows);
    void select(Choice choice);

    // The row under a design point; for a volume row `side` says which half (-1 left, +1 right).
    std::optional<Choice> choiceAt(engine::Vec2 point, int& side) const;

    // A volume by `step` (clamped), reduced flashing turned over (any step); other choices
    // change nothing. True when a value changed.
    bool adjust(Choice choice, int step);
    const PlayerComfort& comfort() const { return comfort_; }

private:
    void showRows();

    std::vector<Choice> choices_;
    std::vector<engine::Node*> rows_;   // children, one per choice
    float top_ = 0;                     // where the first row starts
    size_t selected_ = 0;
    PlayerComfort comfort_;
};

}  // namespace shell
