/*
 * Records where a touch started, where it is and where it was before its latest move, in design
 * units and frame pixels alike.
 */
#include "engine/core/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location, const Vec2& locationInView) {
    return createWithInit<Touch>(id, location, locationInView);
}

bool Touch::init(int id, const Vec2& location, const Vec2& locationInView) {
    id_ = id;
    // All three start equal, so getDelta is zero until the first moveTo.
    location_ = previousLocation_ = startLocation_ = location;
    locationInView_ = previousLocationInView_ = startLocationInView_ = locationInView;
    return true;
}

void Touch::moveTo(const Vec2& location, const Vec2& locationInView) {
    previousLocation_ = location_;
    previousLocationInView_ = locationInView_;
    location_ = location;
    locationInView_ = locationInView;
}

}  // namespace engine
