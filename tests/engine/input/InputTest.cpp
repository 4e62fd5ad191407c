/*
 * Drives the engine's input state through its queue: each test queues raw events, runs a frame and
 * reads what game code would see. Down and up flags last for one frame, while held state lasts
 * until the release is applied. Touches are reported by index and keep their finger id, and the
 * first finger can also act as mouse button 0.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class InputTest : public vtest::EngineTest {};

TEST_F(InputTest, QueuedEventsApplyAtTheNextFrameInOrder) {
    Input::QueueMouseButton(0, true, {10, 20});
    EXPECT_FALSE(Input::GetMouseButton(0)) << "nothing until the frame starts";
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 20}));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0)) << "held";
    Input::QueueMouseButton(0, false, {12, 20});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));

    // A tap inside one frame: down and up both show, held does not linger.
    Input::QueueMouseButton(0, true, {1, 1});
    // Both edges are recorded in the same frame, so a quick tap is not lost even though the button
    // is already up when the state is read.
    Input::QueueMouseButton(0, false, {1, 1});
    Input::QueueScroll({0, 2});
    Input::QueueScroll({0, 1});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 3}));
    // Press, release and two scrolls make four events. They keep queue order, so index 1 is the
    // release, while the scroll amounts add up: 2 + 1 = 3.
    ASSERT_EQ(Input::FrameEvents().size(), 4u);
    EXPECT_EQ(Input::FrameEvents()[1].type, InputEvent::Type::MouseButton);
    EXPECT_FALSE(Input::FrameEvents()[1].down);
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{}));
}

TEST_F(InputTest, KeysHaveDownHeldAndUp) {
    Input::QueueKey(KeyCode::Escape, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    Input::QueueKey(KeyCode::Escape, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Count)) << "out of range reads as up";
}

TEST_F(InputTest, TouchesMoveThroughTheirPhases) {
    Input::QueueTouch(4, {100, 100}, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // With no new event a finger that is still down turns from Began to Stationary.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::QueueTouch(4, {110, 100}, TouchPhase::Moved);
    // Two moves in one frame merge into one touch whose delta is the sum: 10 + 5 = 15 from the
    // place it had the frame before.
    Input::QueueTouch(4, {115, 100}, TouchPhase::Moved);
    Input::QueueTouch(9, {300, 300}, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{15, 0}));
    Input::QueueTouch(4, {115, 100}, TouchPhase::Canceled);
    Input::QueueTouch(9, {300, 300}, TouchPhase::Ended);
    // A finished touch stays listed for the frame that reports its end, so its last phase can be
    // read, and is gone one frame later.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    Input::QueueTouch(5, {1, 1}, TouchPhase::Moved);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0) << "a finger never seen to begin is ignored";
}

TEST_F(InputTest, FirstFingerDrivesTheMouseUnlessSwitchedOff) {
    Input::QueueTouch(1, {50, 60}, TouchPhase::Began);
    Input::QueueTouch(2, {500, 600}, TouchPhase::Began);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{50, 60})) << "the first finger, not the second";
    EXPECT_FALSE(Input::mousePresent()) << "no real mouse reported";
    // Lifting the first finger releases the simulated button although finger 2 is still down.
    Input::QueueTouch(1, {50, 60}, TouchPhase::Ended);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    Input::SetSimulateMouseWithTouches(false);
    Input::QueueTouch(3, {70, 80}, TouchPhase::Began);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{50, 60}));
    // Finger 1 has ended, so the two touches are finger 2, still down, and the new finger 3.
    // Touches go on being tracked with the simulation off; just the mouse stays where it was.
    EXPECT_EQ(Input::touchCount(), 2);
}

}  // namespace
