/*
 * Drives a milestone manager through its notifications and claims, and checks progress, saved
 * keys, screen locks, held claims and panel texts. Make builds the manager on an inactive object,
 * hands it its intro and loop lists and a panel of bare widgets, then wakes it; m points at the
 * newest one. Notifications count towards the current milestone, and a claim moves the track on.
 * Saved values outlive a manager, so the restart tests call Restart, run the subsystem startup
 * phase again and then call Make with the same lists.
 */
#include "rewards/MilestoneManagerBody.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using engine::GameObject;
using T = MilestoneType;
using MyGame::PPAdapter;

// Increase and reward default to 0, so a test names them when it reads them: a reward of 7 shows
// up as the popup text "+7".
MilestoneDefinition Def(T type, int target, int increase = 0, int reward = 0) {
    MilestoneDefinition d;
    d.type = type;
    d.targetValue = target;
    d.targetIncreasePerRepeat = increase;
    d.rewardSoulShards = reward;
    return d;
}

class Milestones : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // Has to come before the first Make; a test that restarts repeats this phase before it
        // makes its second manager.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        saved_ = MilestoneManager::GetHooks();
        MilestoneManagerBody::ReplaceHooks({});
    }
    void TearDown() override {
        MilestoneManagerBody::ReplaceHooks(saved_);
        engine::Random::SetSource(nullptr);
        SaveTest::TearDown();
    }
    // A manager with these lists and a panel; woken and started.
    MilestoneManagerBody* Make(std::vector<MilestoneDefinition> intro, std::vector<MilestoneDefinition> loops) {
        auto* go = GameObject::Create("MilestoneManager");
        // The object stays inactive while it is put together, so the manager does not wake before
        // its tuning and panel are in place.
        go->SetActive(false);
        m = go->AddComponent<MilestoneManagerBody>();
        MilestoneTuning tuning;
        tuning.introMilestones = std::move(intro);
        tuning.milestones = std::move(loops);
        m->SetTuning(tuning);
        MilestonePanel::Views v;
        v.milestoneTitleText = GameObject::Create("Title")->AddComponent<engine::Label>();
        v.milestoneProgressText = GameObject::Create("Progress")->AddComponent<engine::Label>();
        v.milestoneProgressSlider = engine::UiFactory::CreateSlider("Bar", nullptr);
        auto* claim = GameObject::Create("Claim");
        v.claimButton = claim->AddComponent<engine::Button>();
        v.claimButtonCanvasGroup = claim->AddComponent<engine::PanelGroup>();
        v.rewardPopupText = GameObject::Create("Popup")->AddComponent<engine::Label>();
        // The views are moved into the panel, so tests reach the widgets through panel.Bound()
        // from here on.
        m->panel.Bind(std::move(v));
        go->SetActive(true);
        // Gives the manager frames to start in before the test looks at it.
        Frames(2);
        return m;
    }
    void Claim() { m->OnClaimButtonPressed(); }
    // Returns a reference into the track, so a test sees the live state. With one of the two lists
    // empty, the index is simply the position in the other.
    MilestoneState& S(int i) { return m->track.StateForTests(i); }

    MilestoneManagerBody* m = nullptr;
    MilestoneManagerBody::Hooks saved_;
};

TEST_F(Milestones, AReachWorldMilestoneReadsItsStageAndCompletesAtItsWorld) {
    // Set before Make so that the manager starts in this world. Worlds are shown as stage and
    // world within it: 12 reads 2-2 and the target 15 reads 2-5.
    PPAdapter::SetInt("WorldNumber", 12);
    Make({}, {Def(T::ReachWorld, 15)});
    EXPECT_EQ(m->panel.Bound().milestoneTitleText->text(), "Beat World 2-5");
    EXPECT_EQ(m->panel.Bound().milestoneProgressText->text(), "Progress 2-2");
    EXPECT_FALSE(S(0).isCompleted);
}

TEST_F(Milestones, TheKeysAreGlobalAndSurviveARestart) {
    Make({}, {Def(T::KillEnemies, 3), Def(T::SpawnBow, 1)});
    // Two kills of three leave the milestone unfinished, so what must survive the restart is a
    // partial count.
    m->NotifyEnemyKilled(2);
    EXPECT_EQ(S(0).currentProgress, 2);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // The default of -1 tells a missing key from a saved 0.
    EXPECT_EQ(PPAdapter::GetInt("MilestoneManager_v3_0_Progress", -1), 2) << "the eternal slot reads the same key";
    // The normal slot is made current again before the restart, so the second manager loads under
    // the same slot as the first.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    Make({}, {Def(T::KillEnemies, 3), Def(T::SpawnBow, 1)});
    EXPECT_EQ(S(0).currentProgress, 2);
    EXPECT_EQ(m->track.CurrentIndex(), 0);
}

TEST_F(Milestones, AClaimBeforeARestartKeepsTheGuidesAndTheLockedScreens) {
    // The order matters: claiming the kill milestone makes the bow one at index 1 current, while
    // the spell one at index 2 is still ahead. That is why the armory is open below and the spells
    // are not.
    const std::vector<MilestoneDefinition> intro = {Def(T::KillEnemies, 1), Def(T::SpawnBow, 1), Def(T::SpawnSpell, 1)};
    Make(intro, {});
    m->NotifyEnemyKilled(1);
    Claim();
    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    Make(intro, {});
    // Having a claim in the save must not be read as having finished the walk-throughs, so all
    // three flags still have to be false after loading.
    EXPECT_FALSE(m->onboarding.FirstEquipDone(T::SpawnBow));
    EXPECT_FALSE(m->onboarding.FirstEquipDone(T::SpawnSpell));
    EXPECT_FALSE(m->onboarding.SoulUpgradeGuideDone());
    EXPECT_FALSE(m->IsMainPanelToggleUnlocked(1)) << "spells";
    EXPECT_TRUE(m->IsMainPanelToggleUnlocked(2)) << "armory: its bow milestone is current";
}

TEST_F(Milestones, ADrawPastTheTargetStopsAtIt) {
    Make({}, {Def(T::SpawnBow, 5)});
    m->NotifyBowSpawned(3);
    // 3 + 10 would be 13; the count is held at the target of 5.
    m->NotifyBowSpawned(10);
    EXPECT_EQ(S(0).currentProgress, 5);
    EXPECT_TRUE(S(0).isCompleted);
    // Completing the bow draw also records that the armory was opened by it, with no claim needed.
    EXPECT_TRUE(m->unlocks.Has(MilestoneScreenUnlocks::Opened::ArmoryByBow));
}

TEST_F(Milestones, BossFightsCountOnlyInTheFirstWorld) {
    Make({}, {Def(T::KillBoss, 5)});
    // World 7 still counts and world 15 does not, so the limit is the first stage of worlds and
    // not world 1 alone.
    m->NotifyBossAttempted(7);
    EXPECT_EQ(S(0).currentProgress, 1);
    m->NotifyBossAttempted(15);
    EXPECT_EQ(S(0).currentProgress, 1);
    m->NotifyBossAttempted(0);  // taken as world 1
    EXPECT_EQ(S(0).currentProgress, 2);
}

TEST_F(Milestones, CountsForAnotherMilestoneAreLost) {
    Make({}, {Def(T::SpawnBow, 1), Def(T::KillEnemies, 3)});
    // The bow milestone is current, so these five kills go nowhere. Were they kept, the kill
    // milestone would already be past its target of 3 when its turn comes.
    m->NotifyEnemyKilled(5);
    // Without this flag the first loop would hold the bow claim and the track would stay at index
    // 0.
    m->onboarding.SetFirstEquipDoneForTests(T::SpawnBow, true);
    m->NotifyBowSpawned(1);
    Claim();
    EXPECT_EQ(m->track.CurrentIndex(), 1);
    EXPECT_EQ(S(1).currentProgress, 0);
}

TEST_F(Milestones, InTheEternalSlotNothingCountsAndTheClaimIsDimmed) {
    Make({}, {Def(T::KillEnemies, 1)});
    // Completed in the normal slot first, so that the slot, and not missing progress, is what
    // blocks the claim below.
    m->NotifyEnemyKilled(1);
    ASSERT_TRUE(S(0).isCompleted);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    m->UpdateUI(false);
    EXPECT_FALSE(m->panel.Bound().claimButton->interactable);
    EXPECT_FLOAT_EQ(m->panel.Bound().claimButtonCanvasGroup->alpha, 0.4f);
    EXPECT_FALSE(m->pointer.Shown());
    // Calls the handler directly, past the dimmed button, so the manager itself has to refuse the
    // claim.
    Claim();
    EXPECT_FALSE(S(0).isClaimed);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

TEST_F(Milestones, AFreshSaveOpensScreensOneByOne) {
    Make({Def(T::ReachAttackLevel, 3), Def(T::ReleaseSouls, 1)}, {});
    EXPECT_FALSE(m->IsMainPanelToggleUnlocked(1)) << "spells";
    EXPECT_FALSE(m->IsMainPanelToggleUnlocked(2)) << "armory";
    EXPECT_FALSE(m->IsMainPanelToggleUnlocked(3)) << "soul cards";
    EXPECT_TRUE(m->IsMainPanelToggleUnlocked(5)) << "summon";
    EXPECT_FALSE(m->IsMainPanelToggleUnlocked(4)) << "mastery without essence";
    std::string text;
    // The call returns true and fills in the text for a locked screen; for the soul cards the text
    // comes from the ReleaseSouls milestone in the intro list.
    EXPECT_TRUE(m->TryGetMainPanelToggleUnlockRequirement(3, text));
    EXPECT_EQ(text, "Release a Soul");
    EXPECT_TRUE(m->TryGetMainPanelToggleUnlockRequirement(4, text));
    EXPECT_EQ(text, "Collect Boss Essence");
}

TEST_F(Milestones, ALockedSoulScreenWithoutASoulMilestoneFallsBack) {
    // The list holds no soul milestone to take a text from, so a general sentence has to stand in.
    Make({Def(T::ReachAttackLevel, 3)}, {});
    std::string text;
    EXPECT_TRUE(m->TryGetMainPanelToggleUnlockRequirement(3, text));
    EXPECT_EQ(text, "Complete a soul milestone");
}

TEST_F(Milestones, TheQuestGateOpensAfterTheIntroOrFromWorldTwo) {
    Make({Def(T::KillEnemies, 1)}, {Def(T::SpawnBow, 1)});
    EXPECT_FALSE(m->IsQuestPanelButtonUnlocked());
    PPAdapter::SetInt("WorldNumber", 2);
    EXPECT_TRUE(m->IsQuestPanelButtonUnlocked());
    // Back to world 1, so that the second opening of the gate can come from the finished intro
    // alone.
    PPAdapter::SetInt("WorldNumber", 1);
    m->NotifyEnemyKilled(1);
    Claim();
    EXPECT_TRUE(m->track.IntroCompleted());
    EXPECT_TRUE(m->IsQuestPanelButtonUnlocked());
}

TEST_F(Milestones, TheFirstLoopHoldsADrawClaimUntilTheItemIsEquipped) {
    Make({}, {Def(T::SpawnBow, 1, 0, 7), Def(T::KillEnemies, 1)});
    m->NotifyBowSpawned(1);
    ASSERT_TRUE(S(0).isCompleted);
    Claim();
    // The press is ignored although the target is reached; the missing first equip is what holds
    // it.
    EXPECT_FALSE(S(0).isClaimed);
    EXPECT_FALSE(m->panel.Bound().claimButton->interactable);
    m->onboarding.SetFirstEquipDoneForTests(T::SpawnBow, true);
    m->UpdateUI(false);
    EXPECT_TRUE(m->panel.Bound().claimButton->interactable);
    Claim();
    EXPECT_TRUE(S(0).isClaimed);
    EXPECT_EQ(m->panel.Bound().rewardPopupText->text(), "+7");
}

TEST_F(Milestones, ProgressFillsTheBarAndTheClaimFloatsItsReward) {
    Make({}, {Def(T::SpawnBow, 3, 0, 12)});
    m->NotifyBowSpawned(1);
    EXPECT_EQ(m->panel.Bound().milestoneProgressText->text(), "Progress 1/3");
    engine::Slider* bar = m->panel.Bound().milestoneProgressSlider.get();
    // The fill is measured against the slider's own range, so 1 of 3 gives a third whatever its
    // minimum and maximum are.
    EXPECT_NEAR((bar->value() - bar->minValue) / (bar->maxValue - bar->minValue), 1.0f / 3, 1e-5);

    // Set before the draw that completes the milestone (1 + 2 = 3), so the claim below is paid at
    // the first press.
    m->onboarding.SetFirstEquipDoneForTests(T::SpawnBow, true);
    m->NotifyBowSpawned(2);
    auto* popup = engine::RectTransform::Of(m->panel.Bound().rewardPopupText->gameObject());
    // The popup's place is read before the claim, because the claim sets it moving; both later
    // checks measure from here.
    const engine::Vector2 from = popup->anchoredPosition;
    Claim();
    EXPECT_TRUE(m->panel.Bound().rewardPopupText->gameObject()->activeSelf());
    EXPECT_EQ(m->panel.Bound().rewardPopupText->text(), "+12");
    Frames(39);  // 0.65 s: half way in time, more than half way up (eased out)
    EXPECT_GT(popup->anchoredPosition.y - from.y, 40);
    // 39 + 60 frames are 1.65 s at 60 frames a second, past the end of the fade at 0.25 + 1.3 =
    // 1.55 s.
    Frames(60);  // past the fade, which starts 0.25 s in and lasts 1.3 s
    EXPECT_NEAR(popup->anchoredPosition.y, from.y, 1e-3) << "back at its base once done";
    EXPECT_FALSE(m->panel.Bound().rewardPopupText->gameObject()->activeSelf());
}

TEST_F(Milestones, TheThreeCardDialogueComesFirstAndItsHandAFewFramesAfterItCloses) {
    std::string shown;
    std::function<void()> dismiss;
    // The hook must be in place before Make, because the dialogue is offered while the manager
    // starts up.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::showArcherLine, [&](const std::string& line, std::function<void()> onDismiss) {
        shown = line;
        dismiss = std::move(onDismiss);
        return true;
    });
    MilestoneDefinition cards = Def(T::ReleaseSouls, 1);
    cards.titleOverride = "Spawn 3 Cards";
    Make({cards}, {});
    ASSERT_EQ(m->track.GetIntroSpawnThreeCardsIndex(), 0);
    EXPECT_EQ(shown, "Use souls to summon cards.");
    EXPECT_TRUE(m->IsIntroSpawnThreeCardsPointerDelayed()) << "no hand while the dialogue is open";
    ASSERT_TRUE(dismiss);
    dismiss();
    // The delay runs from the dismissal: 6 frames are 0.1 s, and the 4 after them bring it to
    // about 0.167 s, just past 0.15.
    Frames(6);  // 0.1 s
    EXPECT_TRUE(m->IsIntroSpawnThreeCardsPointerDelayed());
    Frames(4);  // past 0.15 s
    EXPECT_FALSE(m->IsIntroSpawnThreeCardsPointerDelayed());
    // Cleared so that a second call of the hook would show up as a line that is no longer empty.
    shown.clear();
    EXPECT_FALSE(m->TryShowIntroSpawnThreeCardsDialogue(nullptr)) << "once per activation";
    EXPECT_EQ(shown, "");
}

}  // namespace
