// Touch: one finger (or the mouse) on the screen, from touch-down to touch-up.
// Locations are in design units, y up: a shell turns its frame pixels into design points
// (Director::frameToDesign) before it hands a touch on.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);

    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }

    // A new position of the same finger: the current one becomes the previous one.
    void moveTo(const Vec2& location);

    bool init(int id, const Vec2& location);

private:
    int id_ = 0;
    Vec2 location_, previousLocation_, startLocation_;
};

}  // namespace engine
