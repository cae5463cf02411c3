// RxnTitleLayer: the title scene. For now it selects the stored language and its font, starts
// the title music and lists the text of every key the game shows, in that language; the menus
// arrive with the menu scenes.
#pragma once

#include "engine/scene/Layer.h"

class RxnTitleLayer : public engine::Layer {
public:
    static RxnTitleLayer* create();
    bool init() override;
};
