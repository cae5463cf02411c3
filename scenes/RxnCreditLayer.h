// RxnCreditLayer: the credits. Who made the music, the code and the pictures, in one column of
// centred lines, with OK (back to the title) and more games (the maker's page in the store).
// The title music plays on.
#pragma once

#include "engine/scene/Layer.h"
#include "ui/SimpleButton.h"

class RxnCreditLayer : public engine::Layer {
public:
    static constexpr int kLineCount = 16;

    static RxnCreditLayer* create();
    ~RxnCreditLayer() override;
    void onEnter() override;

    void onPressOK(engine::Ref* sender, XControlEvent kind);
    void onPressMoregame(engine::Ref* sender, XControlEvent kind);

private:
    using Handler = void (RxnCreditLayer::*)(engine::Ref*, XControlEvent);
    SimpleButton* addButton(const char* key, float x, float y, Handler handler);
};
