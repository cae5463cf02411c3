// Affine transforms: composition order, inverse, bounds of a transformed rectangle.
#include <gtest/gtest.h>

#include "engine/base/Geometry.h"

using namespace engine;

namespace {

AffineTransform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

TEST(GeometryTest, ConcatAppliesTheRightHandSideFirst) {
    // The scale turns (1, 1) into (2, 3), then the translation gives (12, 3). The swapped product
    // below moves first, to (11, 1), then scales to (22, 3).
    Vec2 p = translate(10, 0).concat(scale(2, 3)).apply({1, 1});
    EXPECT_EQ(p, Vec2(12, 3));
    Vec2 q = scale(2, 3).concat(translate(10, 0)).apply({1, 1});
    EXPECT_EQ(q, Vec2(22, 3));
}

TEST(GeometryTest, InverseUndoesAndASingularTransformGivesIdentity) {
    AffineTransform t{0.5f, -0.8f, 1.5f, 0.3f, 7, -2};
    Vec2 p = t.inverse().apply(t.apply({3, 4}));
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    // The determinant is 1*4 - 2*2 = 0, so no inverse exists and the point must come back
    // unchanged.
    AffineTransform singular{1, 2, 2, 4, 0, 0};
    EXPECT_EQ(singular.inverse().apply({5, 6}), Vec2(5, 6));
}

TEST(GeometryTest, TransformedRectangleBoundsAndEdgesCount) {
    AffineTransform flipY{2, 0, 0, -2, 0, 100};  // y down, as frame pixels
    // The y range 1..6 maps to 98..88, so the origin must be the smaller mapped corner.
    Rect r = flipY.applyToRect(Rect(1, 1, 10, 5));
    EXPECT_EQ(r, Rect(2, 88, 20, 10));
    // (22, 98) is the far corner, 2+20 and 88+10: the maximum edges count as inside.
    EXPECT_TRUE(r.containsPoint({22, 98}));
    EXPECT_FALSE(r.containsPoint({22.01f, 98}));
}

}  // namespace
