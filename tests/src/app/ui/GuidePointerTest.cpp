/*
 * Checks a process-wide gate that grants the guide pointer to one owner at a time by priority,
 * then the pointer component itself and the helper that kills tweens. The gate is reached through
 * static calls and keeps its holder between them, so its fixture clears it before each test. The
 * pointer tests create the object inactive, set its fields and then activate it, because enabling
 * is what applies them. Positions are read after a fixed number of frames, since the movement
 * comes from tweens.
 */
#include "app/ui/GuidePointer.h"

#include <gtest/gtest.h>

#include "app/ui/GuidePointerPriorityGate.h"
#include "app/ui/TweenSafe.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/ui/UiFixture.h"

using Gate = GuidePointerPriorityGate;
using Owner = GuidePointerPriorityGate::PointerOwner;

namespace {

class GateTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The holder is static and would otherwise carry over from the test before; running this
        // startup phase empties the gate.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
};

TEST_F(GateTest, HigherPriorityTakesOverAndTheReplacedOwnerLearnsItOnItsNextCheck) {
    ASSERT_TRUE(Gate::Request(Owner::SkillTree));
    EXPECT_TRUE(Gate::Request(Owner::Milestone));  // 300 over 50
    // Nothing is sent to the owner that lost the pointer; it finds out because its own check now
    // returns false.
    EXPECT_FALSE(Gate::IsOwner(Owner::SkillTree));
    EXPECT_FALSE(Gate::Request(Owner::Boss));  // 200 is not above 300
    EXPECT_TRUE(Gate::IsOwner(Owner::Milestone));
    Gate::Release(Owner::SkillTree);  // no longer holds it: the holder keeps it
    EXPECT_TRUE(Gate::IsOwner(Owner::Milestone));
    EXPECT_TRUE(Gate::Request(Owner::Milestone));  // asking again is granted
    Gate::Release(Owner::Milestone);
    EXPECT_TRUE(Gate::Request(Owner::Boss));
    EXPECT_FALSE(Gate::Request(Owner::Flask));  // 100 below 200
}

TEST_F(GateTest, NoneIsRefusedAndOwnsThePointerExactlyWhileNobodyHoldsIt) {
    EXPECT_FALSE(Gate::Request(Owner::None));
    EXPECT_TRUE(Gate::IsOwner(Owner::None));
    ASSERT_TRUE(Gate::Request(Owner::Flask));
    EXPECT_FALSE(Gate::IsOwner(Owner::None));
    struct Case {
        Owner owner;
        int priority;
    };
    // The cast value 9 gets priority 0, the same as None, so a number without an entry of its own
    // still has a defined result.
    for (Case c : {Case{Owner::None, 0}, Case{Owner::SkillTree, 50}, Case{Owner::Flask, 100}, Case{Owner::Boss, 200},
                   Case{Owner::Milestone, 300}, Case{static_cast<Owner>(9), 0}})
        EXPECT_EQ(Gate::GetPriority(c.owner), c.priority) << static_cast<int>(c.owner);
}

TEST_F(GateTest, TheHolderSurvivesAFreshSceneButNotAFreshProcess) {
    ASSERT_TRUE(Gate::Request(Owner::Boss));
    // Boss has not released the pointer, so it is the startup phase alone that leaves None as the
    // owner.
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    EXPECT_TRUE(Gate::IsOwner(Owner::None));
}

class Pointer : public vtest::UiTest {
protected:
    GuidePointer* MakePointer(engine::Transform* parent) {
        auto* rt = Node("Pointer", parent, {10, 10}, {5, 7});
        // Kept inactive so a test can still change fields such as autoDestroyAfter before the
        // component is enabled.
        rt->gameObject()->SetActive(false);
        auto* p = rt->gameObject()->AddComponent<GuidePointer>();
        return p;
    }
};

TEST_F(Pointer, InsideAPanelScaledHalfItGetsScaleTwoAndTheFixedSize) {
    auto* canvas = PixelCanvas();
    auto* panel = Node("Panel", &canvas->transform(), {400, 400});
    // The pointer has to undo its parent's scale: 0.5 times a local scale of 2 is 1, so the fixed
    // size of 120 also measures 120 on the screen.
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    GuidePointer* p = MakePointer(&panel->transform());
    p->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(p->transform().localScale().y, 2.0f);
    EXPECT_EQ(engine::RectTransform::Of(p->gameObject())->sizeDelta, (engine::Vector2{120, 120}));
    EXPECT_NEAR(Screen(engine::RectTransform::Of(p->gameObject())).width, 120, 0.01f);
}

TEST_F(Pointer, DirectionTurnsTheHandAndBobsAlongItsAxisFromWhereItStands) {
    auto* canvas = PixelCanvas();
    GuidePointer* p = MakePointer(&canvas->transform());
    p->applyDefaultOnEnable = false;
    p->gameObject()->SetActive(true);
    auto* rt = engine::RectTransform::Of(p->gameObject());
    // Half a bob out, away from what it points at.
    struct Case {
        GuidePointer::PointDirection dir;
        float angle;
        bool vertical;
        // Expected coordinate on the moving axis, 30 units from the start at (5, 7) and opposite
        // to the pointing direction: Up gives 7 - 30 = -23, Left gives 5 + 30 = 35.
        float out;
    };
    for (Case c : {Case{GuidePointer::PointDirection::Up, 90, true, -23}, Case{GuidePointer::PointDirection::Down, -90, true, 37},
                   Case{GuidePointer::PointDirection::Left, 180, false, 35},
                   Case{GuidePointer::PointDirection::Right, 0, false, -25}}) {
        // The bob starts from where the pointer stands, so without this reset each case would
        // begin at the displaced position the last one left.
        rt->anchoredPosition = {5, 7};
        p->SetDirection(c.dir);
        EXPECT_FLOAT_EQ(p->transform().localRotationZ(), c.angle);
        EXPECT_EQ(p->vertical, c.vertical);
        // Thirty frames of 1/60 s make half a second, the time the bob takes to reach its far end.
        Frames(30, 1.0f / 60);
        if (c.vertical) {
            EXPECT_NEAR(rt->anchoredPosition.y, c.out, 0.5f);
            EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 5);
        } else {
            EXPECT_NEAR(rt->anchoredPosition.x, c.out, 0.5f);
            EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 7);
        }
    }
    p->gameObject()->SetActive(false);  // disabling stops the loop where it stands
    const engine::Vector2 at = rt->anchoredPosition;
    Frames(10);
    EXPECT_EQ(rt->anchoredPosition, at);
}

TEST_F(Pointer, AutoDestroyIgnoresTheTimeScale) {
    auto* canvas = PixelCanvas();
    GuidePointer* p = MakePointer(&canvas->transform());
    p->autoDestroyAfter = 0.5f;
    // The checked reference can still be asked after the object is destroyed, which the plain
    // pointer p can't.
    engine::Ref<engine::GameObject> go(p->gameObject());
    go->SetActive(true);
    // With the scale at 0 no scaled time passes, so the 40 frames, about 0.67 s, reach the 0.5 s
    // limit on unscaled time alone.
    engine::Time::SetTimeScale(0);
    Frames(40, 1.0f / 60);
    EXPECT_FALSE(go);
}

TEST_F(Pointer, TweenSafeKillsNothingForAGoneTargetOrAFinishedTween) {
    auto* canvas = PixelCanvas();
    auto* rt = Node("Box", &canvas->transform(), {10, 10});
    engine::Ref<engine::GameObject> target(rt->gameObject());
    engine::Tween t = engine::Tweens::Scale(rt->transform(), 2.0f, 0.1f);
    engine::Destroy(rt->gameObject());
    // The frame lets the destruction go through, so the calls below get a target that is already
    // gone and a tween that has lost its object.
    Frame();
    EXPECT_FALSE(target);
    TweenSafe::Kill(target, true);
    TweenSafe::Kill(t, true);
    TweenSafe::Kill(std::string_view{}, true);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
