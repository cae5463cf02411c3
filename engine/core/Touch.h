// Touch: one finger (or the mouse) on the screen, from touch-down to touch-up.
// Locations are in design units, y up; "InView" locations are the frame pixels it came from
// (y down), converted through the View.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location, const Vec2& locationInView);

    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }
    Vec2 getLocationInView() const { return locationInView_; }
    Vec2 getPreviousLocationInView() const { return previousLocationInView_; }
    Vec2 getStartLocationInView() const { return startLocationInView_; }

    // A new position of the same finger: the current one becomes the previous one.
    void moveTo(const Vec2& location, const Vec2& locationInView);

    bool init(int id, const Vec2& location, const Vec2& locationInView);

private:
    int id_ = 0;
    Vec2 location_, previousLocation_, startLocation_;
    Vec2 locationInView_, previousLocationInView_, startLocationInView_;
};

}  // namespace engine
