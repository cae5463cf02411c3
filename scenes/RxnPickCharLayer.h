// RxnPickCharLayer: character select. The sixteen fighters in a 4 x 4 grid slide in from the
// left; fighters not won yet stand dark and cannot be chosen, won ones can be tapped, and one
// won more than once wears its count (x2 to x9), the lives it fights with. Back leads to the
// title.
#pragma once

#include "engine/scene/Layer.h"
#include "ui/SimpleButton.h"

class RxnPickCharLayer : public engine::Layer {
public:
    static RxnPickCharLayer* create();
    ~RxnPickCharLayer() override;
    bool init() override;

    void onPressBtn0(engine::Ref* sender, XControlEvent kind);
    void onPressBtn1(engine::Ref* sender, XControlEvent kind);
    void onPressBtn2(engine::Ref* sender, XControlEvent kind);
    void onPressBtn3(engine::Ref* sender, XControlEvent kind);
    void onPressBtn4(engine::Ref* sender, XControlEvent kind);
    void onPressBtn5(engine::Ref* sender, XControlEvent kind);
    void onPressBtn6(engine::Ref* sender, XControlEvent kind);
    void onPressBtn7(engine::Ref* sender, XControlEvent kind);
    void onPressBtn8(engine::Ref* sender, XControlEvent kind);
    void onPressBtn9(engine::Ref* sender, XControlEvent kind);
    void onPressBtn10(engine::Ref* sender, XControlEvent kind);
    void onPressBtn11(engine::Ref* sender, XControlEvent kind);
    void onPressBtn12(engine::Ref* sender, XControlEvent kind);
    void onPressBtn13(engine::Ref* sender, XControlEvent kind);
    void onPressBtn14(engine::Ref* sender, XControlEvent kind);
    void onPressBtn15(engine::Ref* sender, XControlEvent kind);
    void onPressBtnGo(engine::Ref* sender, XControlEvent kind);   // back to the title

    void onPressChar(int index);

private:
    using Handler = void (RxnPickCharLayer::*)(engine::Ref*, XControlEvent);
    SimpleButton::Callback bind(Handler handler);
};
