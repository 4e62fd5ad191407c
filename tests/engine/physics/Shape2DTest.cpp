/*
 * Exercises overlap, distance, point and ray queries on circles, boxes and capsules against
 * answers worked out by hand. The shapes are built inline, so the tests share no state and can run
 * in any order. In the overlap table each pair goes through Overlaps in both argument orders and
 * then through Distance, which ties the yes/no answer to the measured gap. The other tests check
 * the points, normals and signs that these queries return.
 */
#include "engine/physics/Shape2D.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace engine::shape2d;

namespace {

TEST(Shape2D, OverlapAcrossShapeKindsIncludingTurnedBoxes) {
    struct Case {
        const char* what;
        Shape a, b;
        bool overlaps;
    };
    // Boxes take a centre, half extents and an angle in degrees. The corner rows hinge on the
    // distance to (1, 1): from (1.5, 1.5) it is 0.707, within the radius 0.8, and from (1.7, 1.7)
    // it is 0.99, outside. Turned by 45 degrees, the unit box reaches 1.414 along x, just past the
    // circle's edge at 1.4.
    const Case cases[] = {
        {"circles apart", MakeCircle({0, 0}, 1), MakeCircle({2.1f, 0}, 1), false},
        {"circles touching", MakeCircle({0, 0}, 1), MakeCircle({2, 0}, 1), true},
        {"circle near box corner", MakeCircle({1.5f, 1.5f}, 0.8f), MakeBox({0, 0}, {1, 1}, 0), true},
        {"circle beyond box corner", MakeCircle({1.7f, 1.7f}, 0.8f), MakeBox({0, 0}, {1, 1}, 0), false},
        {"box turned 45 reaches further", MakeCircle({1.6f, 0}, 0.2f), MakeBox({0, 0}, {1, 1}, 45), true},
        {"box not turned", MakeCircle({1.6f, 0}, 0.2f), MakeBox({0, 0}, {1, 1}, 0), false},
        {"boxes crossing like a plus", MakeBox({0, 0}, {3, 0.2f}, 0), MakeBox({0, 0}, {0.2f, 3}, 0), true},
        {"turned boxes separated on a diagonal axis", MakeBox({0, 0}, {1, 1}, 45), MakeBox({2.5f, 0}, {1, 1}, 0), false},
        {"box inside box", MakeBox({0, 0}, {0.1f, 0.1f}, 10), MakeBox({0, 0}, {2, 2}, 0), true},
        {"capsule side against circle", MakeCapsule({0, -1}, {0, 1}, 0.5f), MakeCircle({1, 0.9f}, 0.6f), true},
        {"capsule end misses", MakeCapsule({0, -1}, {0, 1}, 0.5f), MakeCircle({1, 1.9f}, 0.6f), false},
        {"capsule through box without vertex inside", MakeCapsule({-3, 0}, {3, 0}, 0.1f), MakeBox({0, 0}, {1, 1}, 0),
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps) << c.what;
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps) << c.what << " (swapped)";
        // Touching counts as overlap, so a distance of zero must pass; the small tolerance absorbs
        // rounding.
        EXPECT_EQ(Distance(c.a, c.b).distance <= 1e-5f, c.overlaps) << c.what << " (distance)";
    }
}

TEST(Shape2D, DistanceGivesSurfacePointsAndDepth) {
    // The box face is at x = 1 and the circle starts at x = 3, so the gap is 2 and the normal
    // points from the first shape to the second.
    auto d = Distance(MakeBox({0, 0}, {1, 1}, 0), MakeCircle({4, 0}, 1));
    EXPECT_NEAR(d.distance, 2, 1e-5);
    EXPECT_NEAR(d.pointA.x, 1, 1e-5);
    EXPECT_NEAR(d.pointB.x, 3, 1e-5);
    EXPECT_NEAR(d.normal.x, 1, 1e-5);

    auto deep = Distance(MakeBox({0, 0}, {1, 1}, 0), MakeCircle({0.5f, 0}, 0.25f));
    EXPECT_NEAR(deep.distance, -0.75f, 1e-5) << "circle centre 0.5 inside the right face, plus its radius";
    EXPECT_NEAR(deep.normal.x, 1, 1e-5);
}

TEST(Shape2D, PointTestsAndClosestPoints) {
    Shape cap = MakeCapsule({0, -1}, {0, 1}, 0.5f);
    // Past the capsule's end the distance is measured to (0, 1): 0.447 for the first point, inside
    // the radius 0.5, and 0.602 for the second.
    EXPECT_TRUE(ContainsPoint(cap, {0.4f, 1.2f}));
    EXPECT_FALSE(ContainsPoint(cap, {0.45f, 1.4f}));
    Vector2 q = ClosestPoint(cap, {3, 0.5f});
    EXPECT_NEAR(q.x, 0.5f, 1e-5);
    EXPECT_NEAR(q.y, 0.5f, 1e-5);

    Shape box = MakeBox({1, 1}, {1, 0.5f}, 90);  // now 1 wide, 2 tall
    // The turned box covers x from 0.5 to 1.5 and y from 0 to 2; swapping the coordinates of the
    // inside point puts it outside, so an ignored angle would fail both checks.
    EXPECT_TRUE(ContainsPoint(box, {1.4f, 1.9f}));
    EXPECT_FALSE(ContainsPoint(box, {1.9f, 1.4f}));
    float inside = PointDistance(box, {1, 1});
    EXPECT_NEAR(inside, -0.5f, 1e-5) << "negative inside: depth to the nearest face";
}

TEST(Shape2D, RaysHitFacesWithNormalsAndMissBeyondRange) {
    RayHit h;
    ASSERT_TRUE(Raycast(MakeBox({5, 0}, {1, 1}, 0), {0, 0.5f}, {1, 0}, 10, &h));
    EXPECT_NEAR(h.t, 4, 1e-5);
    EXPECT_NEAR(h.normal.x, -1, 1e-5);
    // The near face is 4 away, so a range of 3.9 stops short of it.
    EXPECT_FALSE(Raycast(MakeBox({5, 0}, {1, 1}, 0), {0, 0.5f}, {1, 0}, 3.9f, &h));

    ASSERT_TRUE(Raycast(MakeCapsule({0, 5}, {4, 5}, 1), {2, 0}, {0, 1}, 10, &h));
    EXPECT_NEAR(h.t, 4, 1e-5) << "the flat side of a capsule";
    EXPECT_NEAR(h.normal.y, -1, 1e-5);
    ASSERT_TRUE(Raycast(MakeCapsule({0, 5}, {4, 5}, 1), {-3, 5}, {1, 0}, 10, &h));
    EXPECT_NEAR(h.t, 2, 1e-5) << "the round end";

    // A ray that starts inside hits at once, with t exactly 0 and a normal opposite to its
    // direction.
    ASSERT_TRUE(Raycast(MakeCircle({0, 0}, 1), {0, 0}, {1, 0}, 10, &h));
    EXPECT_EQ(h.t, 0);
    EXPECT_NEAR(h.normal.x, -1, 1e-5);
}

}  // namespace
