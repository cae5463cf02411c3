// Scene: the root of a scene graph the Director runs. Its content size is the design size and
// it sits at the origin, so its space is the design space.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    Scene();
    bool init() override;
};

}  // namespace engine
