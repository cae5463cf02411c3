// InitWorld: the logo scene. The maker's logo fades in on white, holds, and the scene then
// creates the localization service and cross-fades to the title.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class InitWorld : public engine::Layer {
public:
    static constexpr int kBackgroundTag = 0;
    static constexpr int kLogoTag = 1;

    static engine::Scene* scene();
    static InitWorld* create();
    bool init() override;

    void LoadMenu();
    void menuCallbackNext(engine::Ref* sender);
};
