// The run's seams into features that are not in the game yet (the eternal flow,
// milestones, spell clean-up). Each does the least that keeps the run correct without its feature:
// a "nothing pending" answer, no effect, or the neutral value. The feature that
// arrives replaces the body here.
#include <algorithm>

#include "app/ui/GuidePointerPriorityGate.h"
#include "app/ui/TooltipSystem.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "leaderboards/LeaderboardManager.h"
#include "rewards/MilestoneManager.h"
#include "eternal/EternalPathSelectionController.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeManager.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "progression/UpgradeManager.h"
#include "run/EnemySpawnerBody.h"
#include "spells/SpellManager.h"

// --- eternal run ------------------------------------------------------------------------

bool EnemySpawnerBody::HasLiveEternalWaveSession() const { return EternalWaveSession::HasActiveSession(); }
// A live eternal run waits for its modifier: the overlay takes the choice, then the run starts.
bool EnemySpawnerBody::IsEternalPathChoicePending() const {
    return IsEternalWaveActive() && EternalRunModifierService::IsSelectionPending();
}
void EnemySpawnerBody::ShowEternalPathChoice() {
    engine::Ref<EnemySpawnerBody> self(this);
    EternalPathSelectionController::ShowSelectionWithIntro([self](EternalRunModifierId) {
        if (self && !self->IsEternalPathChoicePending()) self->StartGame();
    });
}
bool EnemySpawnerBody::IsEternalPracticeIntroRunning() const { return intro.Active(); }
bool EnemySpawnerBody::TryBeginEternalPracticeIntro() {
    return ShouldStartEternalDummyIntro() && BeginEternalDummyIntro();
}
// The phase could not begin (no dummy or no button): it is not offered again.
void EnemySpawnerBody::ClearEternalPracticeIntroPending() {
    if (EternalPracticeIntro::Pending()) EternalPracticeIntro::SetPending(false);
}
void EnemySpawnerBody::StopEternalPracticeIntro(bool finish) { StopEternalDummyIntro(finish); }
engine::Routine EnemySpawnerBody::RunEternalBossWaveAdds() { co_await SpawnPrestigeAddsGradual(); }
// A timed fight outside the eternal slot with the eternal flag on: the run goes home.
void EnemySpawnerBody::ReturnToNormalRunAfterEternalTimeout() {
    NotifyBossFightEnded("time_up");
    ReturnToNormalRun();
}
void EnemySpawnerBody::RecordEternalWorldBeaten(int world) {
    if (PrestigeManager* prestige = PrestigeManager::Instance) prestige->UpdatePrestigeProgress(world);
}
// No revives left, the speedrun ends (in the normal slot it reads as stopped and writes
// nothing), and the boost flag goes off.
void EnemySpawnerBody::EndEternalBoostAtGameOver() { PrestigeManager::EndPrestigeBoost(); }
// The first boss fight of the live eternal run starts its speedrun clock.
void EnemySpawnerBody::StartEternalSpeedrunClockIfNeeded() {
    if (isPrestigeBoost && IsEternalWaveActive() && !PrestigeSpeedrunTracker::IsRunning()) PrestigeSpeedrunTracker::BeginRun();
}
void EnemySpawnerBody::HideEternalBossRewardText() {
    if (PrestigeManager* prestige = PrestigeManager::Instance) prestige->HideBossRewardText();
}
void EnemySpawnerBody::CheckEternalFeatureUnlocks() {
    if (PrestigeManager* prestige = PrestigeManager::Instance) prestige->CheckFeatureUnlocks();
}
int EnemySpawnerBody::GetEternalUnlockWorldNumber() const { return PrestigeManager::GetPrestigeButtonUnlockWorldNumberStatic(); }
void EnemySpawnerBody::PlayPrestigeBoostEffect() {
    if (prestigeBoostEffect) prestigeBoostEffect->SetActive(true);
}
void EnemySpawnerBody::StopPrestigeBoostEffect() {
    if (prestigeBoostEffect) prestigeBoostEffect->SetActive(false);
}
void EnemySpawnerBody::StartBossTimerEnrageOn(EnemyMovement* boss) {
    if (boss) boss->StartBossTimerEnrage();
}
float EnemySpawnerBody::GetBossEnrageAttackSpeedBonusPercent(const EnemyMovement* boss) const {
    return boss ? boss->BossTimerEnrageAttackSpeedBonusPercent() : 0.0f;
}
void EnemySpawnerBody::ConsiderEternalBossRushAndAddCleanup(bool wasEternalBoss) {
    cleanup.ConsiderBossDeath(*this, wasEternalBoss);
}
void EnemySpawnerBody::ResetEternalModifierRuntimeState() { EternalRunModifierService::ResetRuntimeStateForCurrentRun(); }
void EnemySpawnerBody::NotifyEternalBossWaveCompleted() { EternalRunModifierService::OnBossWaveCompleted(); }
void EnemySpawnerBody::NotifyEternalModifierKill(bool isBoss) { EternalRunModifierService::OnEnemyKilled(isBoss); }
void EnemySpawnerBody::MultiplyBurnStacksOfActiveEnemies(int multiplier) {
    // One buffer for every scan, emptied before and after.
    static std::vector<EnemyMovement*> buffer = [] {
        std::vector<EnemyMovement*> b;
        b.reserve(256);
        return b;
    }();
    GetActiveEnemies(&buffer);
    for (EnemyMovement* enemy : buffer)
        if (enemy && !enemy->isDead) enemy->MultiplyBurnStacksForModifier(multiplier);
    buffer.clear();
}

// --- neighbours -------------------------------------------------------------------------------

void EnemySpawnerBody::NotifyMilestoneBossAttempted(int world) {
    if (MilestoneManager* milestones = MilestoneManager::Instance) milestones->NotifyBossAttempted(world);
}
void EnemySpawnerBody::NotifyMilestoneEventPortalCompleted() {
    if (MilestoneManager* milestones = MilestoneManager::Instance) milestones->NotifyEventPortalCompleted();
}
void EnemySpawnerBody::SubmitCompletedWorldToLeaderboard(int world) {
    if (LeaderboardManager* board = LeaderboardManager::Instance; board && board->IsAlive()) board->SubmitScore(world, true);
}
void EnemySpawnerBody::ResetSpellCooldowns() {
    if (SpellManager* spells = SpellManager::Instance) spells->ResetAllCooldowns();
}
void EnemySpawnerBody::ClearSpellProjectilesAndTraps() {
    if (SpellManager* spells = SpellManager::Instance) spells->ClearAllTrackedProjectiles();
}
void EnemySpawnerBody::ClearLightningStrikes() {
    if (SpellManager* spells = SpellManager::Instance) spells->ClearLightningStrikes();
}
// The castle's own resets clear the wall sprites, disarm the bulwark and tell the buff bar.
void EnemySpawnerBody::ResetCastleThorns() {
    if (lifeManager) lifeManager->ResetThorns();
}
void EnemySpawnerBody::ResetCastleEternalRegenDebuff() {
    if (lifeManager) lifeManager->ResetEternalBossLifeRegenDebuff();
}
void EnemySpawnerBody::ShowBossButtonTooltip(std::string_view text, float seconds) {
    TooltipSystem* tooltip = TooltipSystem::Instance;
    if (!tooltip || !spawnBossButton) return;
    tooltip->Show(std::string(text), &spawnBossButton->transform(), seconds, true);
}
void EnemySpawnerBody::SetupAutoProgressTooltip() {
    engine::Toggle* toggle = autoProgressToggle.get();
    if (!toggle) return;
    auto* trigger = toggle->GetComponent<TooltipTrigger>();
    if (!trigger) trigger = toggle->gameObject()->AddComponent<TooltipTrigger>();
    trigger->tooltipText = flow.AutoContinue() ? autoProgressTooltipTextOn : autoProgressTooltipTextOff;
    trigger->duration = std::max(0.25f, autoProgressTooltipDuration);
    trigger->backgroundColor = autoProgressTooltipBackground;
    trigger->textColor = autoProgressTooltipTextColor;
}
// -1 while the game scene has no stat-upgrade manager: the level is unknown.
int EnemySpawnerBody::GetAttackUpgradeLevel() const {
    return UpgradeManager::Instance ? UpgradeManager::Instance->GetUpgradeLevel(UpgradeType::Attack) : -1;
}
bool EnemySpawnerBody::RequestBossGuidePointer() {
    return GuidePointerPriorityGate::Request(GuidePointerPriorityGate::PointerOwner::Boss);
}
void EnemySpawnerBody::ReleaseBossGuidePointer() {
    GuidePointerPriorityGate::Release(GuidePointerPriorityGate::PointerOwner::Boss);
}
bool EnemySpawnerBody::OwnsBossGuidePointer() const {
    return GuidePointerPriorityGate::IsOwner(GuidePointerPriorityGate::PointerOwner::Boss);
}
