// The flask's own onboarding hand: shown while wanted and the gate is the flask's, gone
// when unwanted, switched off or outranked, back once the gate is free again.
#include <gtest/gtest.h>

#include "app/ui/GuidePointerPriorityGate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskOnboardingPointer.h"
#include "support/EngineFixture.h"

namespace {

using Gate = GuidePointerPriorityGate;

class FlaskOnboardingPointerTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The gate's owner is static and outlives a test, so it is cleared before and after each
        // one. A leftover owner could otherwise refuse the flask's request.
        Gate::ResetStatics();
        canvas = engine::UiFactory::CreateCanvas("Flask", 0);
        // The hand template stands outside the canvas, so the anchor starts empty and its child
        // count shows just what the pointer put there.
        hand = engine::UiFactory::CreateNode("Hand", nullptr)->gameObject();
        anchor = engine::UiFactory::CreateNode("Anchor", &canvas->transform());
    }
    void TearDown() override {
        Gate::ResetStatics();
        EngineTest::TearDown();
    }
    engine::Canvas* canvas = nullptr;
    engine::GameObject* hand = nullptr;
    engine::RectTransform* anchor = nullptr;
};

TEST_F(FlaskOnboardingPointerTest, ShownWhileWantedAndTheGateIsTheFlasksAndGoneOtherwise) {
    FlaskOnboardingPointer pointer;
    pointer.Want(true, true);
    EXPECT_FALSE(pointer.IsActive()) << "no template bound: no hand";

    pointer.Bind(hand, anchor);
    // The two flags are separate: the first says the hand is wanted, the second that it is
    // switched on. It takes both to show it.
    pointer.Want(true, false);
    EXPECT_FALSE(pointer.IsActive()) << "switched off by the tuning";
    pointer.Want(true, true);
    ASSERT_TRUE(pointer.IsActive());
    EXPECT_TRUE(Gate::IsOwner(Gate::PointerOwner::Flask));
    EXPECT_EQ(anchor->transform().childCount(), 1) << "one hand under the anchor";
    pointer.Want(true, true);
    EXPECT_EQ(anchor->transform().childCount(), 1) << "asked again: still one";

    pointer.Want(false, true);
    EXPECT_FALSE(pointer.IsActive());
    EXPECT_EQ(Gate::CurrentOwner(), Gate::PointerOwner::None) << "the gate is given back";
}

TEST_F(FlaskOnboardingPointerTest, AnOutrankedHandGoesAndComesBackWhenTheGateIsFree) {
    FlaskOnboardingPointer pointer;
    pointer.Bind(hand, anchor);
    pointer.Want(true, true);
    ASSERT_TRUE(pointer.IsActive());
    // The higher-ranked owner gets the gate although the flask holds it. The pointer notices this
    // at its next Sync.
    ASSERT_TRUE(Gate::Request(Gate::PointerOwner::Milestone));
    pointer.Sync(true);
    Frame();
    EXPECT_FALSE(pointer.IsActive()) << "the milestones' hand ranks higher";
    // A further Sync asks in vain while the gate is taken.
    pointer.Sync(true);
    EXPECT_FALSE(pointer.IsActive()) << "not while the gate is theirs";
    Gate::Release(Gate::PointerOwner::Milestone);
    // Want is not called again: the pointer remembers that it is wanted, and Sync alone brings the
    // hand back.
    pointer.Sync(true);
    EXPECT_TRUE(pointer.IsActive()) << "still wanted: back";
    // Remove takes the hand away even though it was still wanted and the gate was the flask's.
    pointer.Remove();
    Frame();
    EXPECT_FALSE(pointer.IsActive());
}

}  // namespace
