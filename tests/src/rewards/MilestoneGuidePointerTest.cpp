// The milestone guide pointer on its own, led by a small track: where the hand stands and
// when it moves, the pointer gate it takes and gives back, and the three-card dialogue.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/ui/GuidePointerPriorityGate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "rewards/MilestoneDefinition.h"
#include "rewards/MilestoneGuidePointer.h"
#include "rewards/MilestoneManagerBody.h"
#include "rewards/MilestoneTuning.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;
using Owner = GuidePointerPriorityGate::PointerOwner;
using Placement = MilestoneGuidePointer::Placement;

// One goal, current at index 0 of the first loop; the walk-throughs never resolve.
class Track final : public MilestoneGuidePointer::Host {
public:
    // The runner has two jobs: routines run on it, and PointerLife hands it out as the object
    // whose death means the track is gone. It is kept as an engine Ref, so it tests as null once
    // its object is destroyed.
    explicit Track(engine::RectTransform* runner) : runner_(runner) {}
    const MilestoneTuning& PointerTuning() const override { return tuning; }
    // A null goal is how the host says there is nothing to lead to; tests flip hasGoal instead of
    // rebuilding the track.
    const MilestoneDefinition* PointerGoal() const override { return hasGoal ? &goal : nullptr; }
    const MilestoneState& PointerGoalState() const override { return state; }
    int PointerGoalIndex() const override { return index; }
    int PointerLoopNumber() const override { return 1; }
    bool PointerGoalIsIntro() const override { return true; }
    bool PointerGoalIsFirstIntro() const override { return false; }
    bool PointerGoalClaimAllowed() const override { return true; }
    int PointerThreeCardsIndex() const override { return threeCards; }
    // Both onboarding placements decline, so the hand's place comes from the goal's own
    // pointerAnchor and pointerOffset.
    bool TryGetSoulCardOnboardingPlacement(Placement&) override { return false; }
    bool TryGetFirstEquipPlacement(Placement&) override { return false; }
    const MilestonePanel::Views& PointerPanel() const override { return views; }
    engine::Ref<engine::Object> PointerLife() override { return engine::Ref<engine::Object>(runner_.get()); }
    engine::RoutineHandle StartPointerRoutine(engine::Routine r) override { return runner_->StartRoutine(std::move(r)); }
    void StopPointerRoutine(engine::RoutineHandle& h) override {
        // The check is needed because TearDown hides the pointer even after a test has destroyed
        // the runner object.
        if (runner_) runner_->StopRoutine(h);
    }

    MilestoneTuning tuning;
    MilestoneDefinition goal;
    MilestoneState state;
    MilestonePanel::Views views;
    bool hasGoal = true;
    int index = 0;
    // With -1 no goal is the three-card one. The dialogue tests set 0, which matches index, so the
    // current goal becomes it.
    int threeCards = -1;

    GameObject* RunnerObject() const { return runner_->gameObject(); }

private:
    engine::Ref<engine::RectTransform> runner_;
};

class MilestoneGuidePointerTest : public vtest::EngineTest {
public:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        // The gate's owner is static and would carry over from one test to the next, so it is
        // cleared here and again in TearDown.
        GuidePointerPriorityGate::ResetStatics();
        // Hooks are shared by the whole process. The set found here is kept and an empty one put
        // in, so no dialogue or screen hook answers unless a test sets it.
        saved_ = MilestoneManager::GetHooks();
        MilestoneManagerBody::ReplaceHooks({});
        track = std::make_unique<Track>(engine::UiFactory::CreateNode("Runner", nullptr));
        hand = engine::UiFactory::CreateNode("Hand", nullptr)->gameObject();
        hand->AddComponent<GuidePointer>();
        anchor = engine::UiFactory::CreateNode("Anchor", nullptr);
        track->goal.type = MilestoneType::KillEnemies;
        track->goal.pointerAnchor = anchor;
        track->goal.pointerOffset = {3, -4};
        track->tuning.guidePointersOnlyFirstLoop = false;
        // The hand goes in as the second template and the first stays null, so ShownTemplate has
        // just one object it can name.
        pointer.Bind(nullptr, hand);
    }
    void TearDown() override {
        // Hiding comes first because it needs the track alive and gives the pointer gate back
        // before the gate is reset.
        pointer.Hide(*track);
        MilestoneManagerBody::ReplaceHooks(saved_);
        GuidePointerPriorityGate::ResetStatics();
        vtest::EngineTest::TearDown();
    }

    MilestoneGuidePointer pointer;
    std::unique_ptr<Track> track;
    GameObject* hand = nullptr;
    engine::RectTransform* anchor = nullptr;
    MilestoneManager::Hooks saved_;
};

TEST_F(MilestoneGuidePointerTest, TheHandStandsOnTheGoalsAnchorAndIsRemadeOnlyWhenItMustBe) {
    pointer.Update(*track, false);
    GameObject* shown = pointer.Shown();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, hand) << "a copy of the template, not the template";
    EXPECT_EQ(pointer.ShownTemplate(), hand);
    // The copy is parented to the anchor, so the goal's offset {3, -4} can be read straight from
    // its anchoredPosition.
    EXPECT_EQ(shown->transform().parent(), &anchor->transform());
    EXPECT_EQ(engine::RectTransform::Of(shown)->anchoredPosition, (engine::Vector2{3, -4}));
    EXPECT_TRUE(pointer.StandsOn(&anchor->transform(), 0));
    // The goal index is part of what a hand is made for: the right anchor with index 1 does not
    // match a hand made for index 0.
    EXPECT_FALSE(pointer.StandsOn(&anchor->transform(), 1)) << "made for another goal";

    pointer.Update(*track, false);
    EXPECT_EQ(pointer.Shown(), shown) << "same goal, same anchor: kept";
    track->index = 1;  // a new goal on the same anchor
    pointer.Update(*track, false);
    // The anchor has not changed here, so the new index alone forces a new hand.
    EXPECT_NE(pointer.Shown(), shown);
    EXPECT_TRUE(pointer.StandsOn(&anchor->transform(), 1));

    // The host still returns the goal; the claimed flag in its state is enough to take the hand
    // away.
    track->state.isClaimed = true;  // nothing left to lead to
    pointer.Update(*track, false);
    EXPECT_FALSE(pointer.Shown());
}

TEST_F(MilestoneGuidePointerTest, TheGateIsTakenWhileShownAndOnlyWhatWasTakenIsGivenBack) {
    pointer.Update(*track, false);
    ASSERT_TRUE(pointer.Shown());
    EXPECT_TRUE(GuidePointerPriorityGate::IsOwner(Owner::Milestone));
    pointer.Hide(*track);
    EXPECT_FALSE(pointer.Shown());
    EXPECT_EQ(GuidePointerPriorityGate::CurrentOwner(), Owner::None);

    // With nothing to lead to, the boss's hand keeps its gate; a goal takes it over.
    ASSERT_TRUE(GuidePointerPriorityGate::Request(Owner::Boss));
    track->hasGoal = false;
    // Neither the Update without a goal nor the Hide after it may release the gate, since this
    // pointer does not hold it at that moment.
    pointer.Update(*track, false);
    pointer.Hide(*track);
    EXPECT_TRUE(GuidePointerPriorityGate::IsOwner(Owner::Boss));
    track->hasGoal = true;
    // The boss has not released the gate in between: showing a hand for a goal takes the ownership
    // from it.
    pointer.Update(*track, false);
    EXPECT_TRUE(pointer.Shown());
    EXPECT_TRUE(GuidePointerPriorityGate::IsOwner(Owner::Milestone));
}

TEST_F(MilestoneGuidePointerTest, NoGoalOrNoAnchorOrNoTemplateMeansNoHand) {
    // Each case spoils one condition of a set-up that would otherwise show a hand, so a failure
    // names the condition that was ignored.
    struct Case {
        const char* name;
        std::function<void(MilestoneGuidePointerTest&)> arrange;
    };
    const Case cases[] = {
        {"no goal", [](MilestoneGuidePointerTest& t) { t.track->hasGoal = false; }},
        {"anchor hidden", [](MilestoneGuidePointerTest& t) { t.anchor->gameObject()->SetActive(false); }},
        {"no template", [](MilestoneGuidePointerTest& t) { t.pointer.Bind(nullptr, nullptr); }},
        {"dialogue open", [](MilestoneGuidePointerTest&) {
             MilestoneManager::SetHook(&MilestoneManager::Hooks::isDialogueOpen, [] { return true; });
         }},
    };
    for (const Case& c : cases) {
        // The fixture is rebuilt by hand for each case, on top of the test framework's own calls.
        // The pointer object stays the same throughout, so TearDown's Hide clears it between
        // cases, and SetUp binds the template again after the case that removed it.
        SetUp();
        c.arrange(*this);
        pointer.Update(*track, false);
        EXPECT_FALSE(pointer.Shown()) << c.name;
        // The gate is checked as well as the hand, because a gate held without a hand would keep
        // other pointers away.
        EXPECT_NE(GuidePointerPriorityGate::CurrentOwner(), Owner::Milestone) << c.name;
        TearDown();
    }
}

TEST_F(MilestoneGuidePointerTest, TheThreeCardDialogueIsOfferedAgainWhenItCouldNotShow) {
    track->threeCards = 0;
    int asked = 0;
    // The hook returns this as its report of whether the dialogue opened; false stands for a
    // dialogue that could not show.
    bool answer = false;
    std::function<void()> dismiss;
    MilestoneManager::SetHook(&MilestoneManager::Hooks::showArcherLine,
                              [&](const std::string& line, std::function<void()> onDismiss) {
                                  ++asked;
                                  EXPECT_EQ(line, MilestoneGuidePointer::IntroSpawnThreeCardsLine);
                                  dismiss = std::move(onDismiss);
                                  return answer;
                              });
    // A refused showing must not use up the offer, so the same call succeeds below once the hook
    // answers true.
    EXPECT_FALSE(pointer.TryShowIntroSpawnThreeCardsDialogue(*track, nullptr));
    EXPECT_TRUE(pointer.IsIntroSpawnThreeCardsPointerDelayed(*track)) << "no hand before the dialogue was seen";
    answer = true;
    EXPECT_TRUE(pointer.TryShowIntroSpawnThreeCardsDialogue(*track, nullptr));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(pointer.TryShowIntroSpawnThreeCardsDialogue(*track, nullptr)) << "once per goal and claim count";
    // The count is still 2: the repeat is turned down before the hook is asked.
    EXPECT_EQ(asked, 2);

    // The offer is remembered by goal and claim count together, so going from 0 to 1 claims opens
    // it again though the index is still 0.
    track->state.timesClaimed = 1;  // the same goal come round again
    EXPECT_TRUE(pointer.TryShowIntroSpawnThreeCardsDialogue(*track, nullptr));
    EXPECT_EQ(asked, 3);
}

TEST_F(MilestoneGuidePointerTest, ADialogueAnsweredAfterTheTrackIsGoneChangesNothing) {
    track->threeCards = 0;
    std::function<void()> dismiss;
    MilestoneManager::SetHook(&MilestoneManager::Hooks::showArcherLine, [&](const std::string&, std::function<void()> d) {
        // The callback is kept and not run, so the test can fire it after the track's object has
        // gone.
        dismiss = std::move(d);
        return true;
    });
    bool continued = false;
    ASSERT_TRUE(pointer.TryShowIntroSpawnThreeCardsDialogue(*track, [&] { continued = true; }));
    // This destroys the runner's object and not the Track, so the late answer is stopped by the
    // life reference alone.
    engine::DestroyImmediate(track->RunnerObject());
    ASSERT_TRUE(dismiss);
    dismiss();
    EXPECT_FALSE(continued);
}

}  // namespace
