// RxnLevelLayer: level select. The five levels, each with the best score of the button set
// being played; picking one starts the run, back returns to the character select. Built anew on
// every entry.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "ui/SimpleButton.h"

class RxnLevelLayer : public engine::Layer {
public:
    static constexpr int kLevelCount = 5;
    // A level caption comes from the text tables; longer ones are cut to this many letters.
    static constexpr size_t kCaptionMaxChars = 24;

    static RxnLevelLayer* create();
    ~RxnLevelLayer() override;
    void onEnter() override;

    void onPressBtn(engine::Ref* sender, XControlEvent kind);       // any level button
    void onPressBtnBack(engine::Ref* sender, XControlEvent kind);   // back to the character select

    // The caption of level `level` (0-based) from the "txtLevel" format: it shows level + 1.
    static std::string levelCaption(const std::string& format, int level);

private:
    SimpleButton* levelBtn[kLevelCount] = {};   // owned by the scene graph
};
