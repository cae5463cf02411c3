// PausedCue: what the window shows over the frozen game while it is in the background (the
// window lost the focus): the picture dimmed, and "paused" across its middle. The launcher puts
// it up as the Director's overlay, so it is in no scene and in no dump.
#pragma once

#include "engine/scene/Node.h"

namespace shell {

class PausedCue : public engine::Node {
public:
    static constexpr const char* kText = "paused";
    // Over the whole design area of the running view.
    static PausedCue* create();
    bool init() override;
};

}  // namespace shell
