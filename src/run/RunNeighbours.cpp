// The run's calls into the other rooms. Each does the least that keeps the run correct
// without its neighbour: a "nothing pending" answer, no effect, or the neutral value.
#include "run/RunNeighbours.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/ui/GuidePointerPriorityGate.h"
#include "app/ui/TooltipSystem.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "eternal/EternalPathSelectionController.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeManager.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "leaderboards/LeaderboardManager.h"
#include "progression/UpgradeManager.h"
#include "rewards/MilestoneManager.h"
#include "run/EnemyRegister.h"
#include "run/EnemySpawner.h"
#include "run/SpawnerTuning.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

// --- eternal run ------------------------------------------------------------------------

bool RunNeighbours::HasLiveEternalWaveSession() { return EternalWaveSession::HasActiveSession(); }
// Both halves count: a selection still marked as pending must not hold up a run that is not
// eternal.
bool RunNeighbours::IsEternalPathChoicePending() {
    return RunView::IsEternalWaveActive() && EternalRunModifierService::IsSelectionPending();
}
void RunNeighbours::ShowEternalPathChoice(EnemySpawner& run) {
    // The choice arrives later, from the overlay, so the callback holds a Ref it can test and not
    // the plain reference, which would dangle if the spawner were destroyed while the player
    // decides.
    engine::Ref<EnemySpawner> self(&run);
    EternalPathSelectionController::ShowSelectionWithIntro([self](EternalRunModifierId) {
        // The chosen modifier is ignored here. What counts is whether a selection is still
        // outstanding after it, because starting then would run the wave loop under an open
        // choice.
        if (self && !IsEternalPathChoicePending()) self->StartGame();
    });
}
// Can be called at each boss fight: once the clock runs, the IsRunning test keeps a later call
// from starting the speedrun again and losing the elapsed time.
void RunNeighbours::StartEternalSpeedrunClockIfNeeded(bool prestigeBoost) {
    if (prestigeBoost && RunView::IsEternalWaveActive() && !PrestigeSpeedrunTracker::IsRunning())
        PrestigeSpeedrunTracker::BeginRun();
}
void RunNeighbours::RecordEternalWorldBeaten(int world) {
    if (PrestigeManager* prestige = PrestigeManager::Instance) prestige->UpdatePrestigeProgress(world);
}
// A static call, so unlike its neighbours it needs no instance check.
void RunNeighbours::EndEternalBoost() { PrestigeManager::EndPrestigeBoost(); }
void RunNeighbours::HideEternalBossRewardText() {
    if (PrestigeManager* prestige = PrestigeManager::Instance) prestige->HideBossRewardText();
}
void RunNeighbours::CheckEternalFeatureUnlocks() {
    if (PrestigeManager* prestige = PrestigeManager::Instance) prestige->CheckFeatureUnlocks();
}
int RunNeighbours::EternalUnlockWorldNumber() { return PrestigeManager::GetPrestigeButtonUnlockWorldNumberStatic(); }
void RunNeighbours::ResetEternalModifierRuntimeState() { EternalRunModifierService::ResetRuntimeStateForCurrentRun(); }
void RunNeighbours::NotifyEternalBossWaveCompleted() { EternalRunModifierService::OnBossWaveCompleted(); }
void RunNeighbours::NotifyEternalModifierKill(bool isBoss) { EternalRunModifierService::OnEnemyKilled(isBoss); }
// Gathers the field into a list first and multiplies afterwards, so the loop does not walk the
// register itself while stacks change. The list is a function static shared by all calls, so this
// must not be entered again from within the loop or from another thread.
void RunNeighbours::MultiplyBurnStacks(const EnemyRegister& field, int multiplier) {
    // One buffer for every scan, emptied before and after.
    static std::vector<EnemyMovement*> buffer = [] {
        // Room for 256 enemies up front. A fuller field makes the vector grow once, and the larger
        // capacity then stays for later scans.
        std::vector<EnemyMovement*> b;
        b.reserve(256);
        return b;
    }();
    field.GetActive(&buffer);
    for (EnemyMovement* enemy : buffer)
        if (enemy && !enemy->isDead) enemy->MultiplyBurnStacksForModifier(multiplier);
    // Drops the pointers so that none outlives its enemy between scans; clear keeps the reserved
    // memory.
    buffer.clear();
}

// --- the boss's enrage --------------------------------------------------------------------

void RunNeighbours::StartBossTimerEnrageOn(EnemyMovement* boss) {
    if (boss) boss->StartBossTimerEnrage();
}
// Without a boss the bonus is 0 percent, which adds nothing to an attack speed.
float RunNeighbours::BossEnrageAttackSpeedBonusPercent(const EnemyMovement* boss) {
    return boss ? boss->BossTimerEnrageAttackSpeedBonusPercent() : 0.0f;
}

// --- neighbours -------------------------------------------------------------------------------

void RunNeighbours::NotifyMilestoneBossAttempted(int world) {
    if (MilestoneManager* milestones = MilestoneManager::Instance) milestones->NotifyBossAttempted(world);
}
void RunNeighbours::NotifyMilestoneEventPortalCompleted() {
    if (MilestoneManager* milestones = MilestoneManager::Instance) milestones->NotifyEventPortalCompleted();
}
void RunNeighbours::SubmitCompletedWorldToLeaderboard(int world) {
    // The instance alone is not enough: the board must also report itself alive, or the score is
    // not submitted.
    if (LeaderboardManager* board = LeaderboardManager::Instance; board && board->IsAlive()) board->SubmitScore(world, true);
}
void RunNeighbours::ResetSpellCooldowns() {
    if (SpellManager* spells = SpellManager::Instance) spells->ResetAllCooldowns();
}
void RunNeighbours::ClearSpellProjectilesAndTraps() {
    if (SpellManager* spells = SpellManager::Instance) spells->ClearAllTrackedProjectiles();
}
void RunNeighbours::ClearLightningStrikes() {
    if (SpellManager* spells = SpellManager::Instance) spells->ClearLightningStrikes();
}
void RunNeighbours::ResetCastleThorns(LifeManager* castle) {
    if (castle) castle->ResetThorns();
}
void RunNeighbours::ResetCastleEternalRegenDebuff(LifeManager* castle) {
    if (castle) castle->ResetEternalBossLifeRegenDebuff();
}
// The button's transform is the tooltip's anchor, so a missing button means no tooltip at all and
// not one in a default place.
void RunNeighbours::ShowBossButtonTooltip(engine::Button* button, std::string_view text, float seconds) {
    TooltipSystem* tooltip = TooltipSystem::Instance;
    if (!tooltip || !button) return;
    tooltip->Show(std::string(text), &button->transform(), seconds, true);
}
// The text is picked from autoContinue at the moment of the call and does not follow the toggle by
// itself, so call this again whenever the setting flips. An existing trigger is reused, which
// keeps repeated calls from stacking several on one toggle.
void RunNeighbours::SetupAutoProgressTooltip(engine::Toggle* toggle, bool autoContinue, const SpawnerTuning& tuning) {
    if (!toggle) return;
    auto* trigger = toggle->GetComponent<TooltipTrigger>();
    if (!trigger) trigger = toggle->gameObject()->AddComponent<TooltipTrigger>();
    trigger->tooltipText = autoContinue ? tuning.autoProgressTooltipTextOn : tuning.autoProgressTooltipTextOff;
    // Shows for at least a quarter of a second: a tuned 0.1 becomes 0.25, while 3 stays 3.
    trigger->duration = std::max(0.25f, tuning.autoProgressTooltipDuration);
    trigger->backgroundColor = tuning.autoProgressTooltipBackground;
    trigger->textColor = tuning.autoProgressTooltipTextColor;
}
// Test for -1 before comparing: a check such as level < 5 would otherwise also hold when the level
// is unknown.
int RunNeighbours::AttackUpgradeLevel() {
    return UpgradeManager::Instance ? UpgradeManager::Instance->GetUpgradeLevel(UpgradeType::Attack) : -1;
}
// Request, release and ownership test all name the same owner, Boss. They must stay in step, or
// the release would not give back what the request took.
bool RunNeighbours::RequestBossGuidePointer() {
    return GuidePointerPriorityGate::Request(GuidePointerPriorityGate::PointerOwner::Boss);
}
void RunNeighbours::ReleaseBossGuidePointer() {
    GuidePointerPriorityGate::Release(GuidePointerPriorityGate::PointerOwner::Boss);
}
bool RunNeighbours::OwnsBossGuidePointer() {
    return GuidePointerPriorityGate::IsOwner(GuidePointerPriorityGate::PointerOwner::Boss);
}
