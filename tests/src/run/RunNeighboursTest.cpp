// The run's calls into the other rooms: without the neighbours in the scene each answers
// the neutral value and does nothing, and the auto-continue toggle keeps one tooltip that
// follows the switch.
#include <gtest/gtest.h>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "run/RunNeighbours.h"
#include "run/SpawnerTuning.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// Loads no scene and builds no managers, so the calls below find none of their neighbours.
class RunNeighboursAlone : public savetest::SaveTest {};

TEST_F(RunNeighboursAlone, WithoutTheOtherRoomsEachCallIsNeutral) {
    // -1 cannot be mistaken for a real level, while 0 could mean an upgrade not yet bought.
    EXPECT_EQ(RunNeighbours::AttackUpgradeLevel(), -1) << "no upgrade manager: unknown";
    EXPECT_FALSE(RunNeighbours::IsEternalPathChoicePending()) << "the normal slot waits for no modifier";
    EXPECT_FLOAT_EQ(RunNeighbours::BossEnrageAttackSpeedBonusPercent(nullptr), 0.0f);
    // None of these may reach a missing neighbour.
    RunNeighbours::StartBossTimerEnrageOn(nullptr);
    RunNeighbours::NotifyMilestoneBossAttempted(3);
    RunNeighbours::NotifyMilestoneEventPortalCompleted();
    RunNeighbours::SubmitCompletedWorldToLeaderboard(3);
    RunNeighbours::ResetSpellCooldowns();
    RunNeighbours::ClearSpellProjectilesAndTraps();
    RunNeighbours::ClearLightningStrikes();
    RunNeighbours::ResetCastleThorns(nullptr);
    RunNeighbours::ResetCastleEternalRegenDebuff(nullptr);
    RunNeighbours::RecordEternalWorldBeaten(3);
    RunNeighbours::HideEternalBossRewardText();
    RunNeighbours::CheckEternalFeatureUnlocks();
    // A real button is used first, so the missing tooltip side is tested by itself; the null
    // button after it tests the other half.
    auto* button = engine::GameObject::Create("Boss")->AddComponent<engine::Button>();
    RunNeighbours::ShowBossButtonTooltip(button, "Finish the Event first!", 1.5f);
    RunNeighbours::ShowBossButtonTooltip(nullptr, "Finish the Event first!", 1.5f);
}

TEST_F(RunNeighboursAlone, TheAutoContinueToggleKeepsOneTooltipThatFollowsTheSwitch) {
    SpawnerTuning tuning;
    // Chosen below the floor of 0.25 s, so the check at the end shows the floor at work and not
    // the tuned value.
    tuning.autoProgressTooltipDuration = 0.1f;
    auto* toggle = engine::GameObject::Create("Auto")->AddComponent<engine::Toggle>();
    RunNeighbours::SetupAutoProgressTooltip(toggle, true, tuning);
    // The second call, with the switch off, must find the trigger added by the first and rewrite
    // its text. A second trigger would leave two tooltips on one toggle.
    RunNeighbours::SetupAutoProgressTooltip(toggle, false, tuning);
    auto triggers = toggle->gameObject()->GetComponents<TooltipTrigger>();
    ASSERT_EQ(triggers.size(), 1u) << "set up again, not added again";
    EXPECT_EQ(triggers[0]->tooltipText, tuning.autoProgressTooltipTextOff);
    EXPECT_FLOAT_EQ(triggers[0]->duration, 0.25f) << "shown at least a quarter of a second";
    // A missing toggle must be passed over without a crash; there is nothing to check afterwards.
    RunNeighbours::SetupAutoProgressTooltip(nullptr, true, tuning);
}

}  // namespace
