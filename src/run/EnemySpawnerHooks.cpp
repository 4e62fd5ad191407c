// The run's seams into features that are not in the game yet (the eternal flow,
// events, the bonus goblin, milestones, spell clean-up). Each does the least that keeps the run correct without its feature:
// a "nothing pending" answer, no effect, or the neutral value. The feature that
// arrives replaces the body here.
#include <algorithm>

#include "app/ui/GuidePointerPriorityGate.h"
#include "app/ui/TooltipSystem.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "eternal/EternalRunModifierService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "progression/UpgradeManager.h"
#include "run/EnemySpawner.h"

// --- eternal run ------------------------------------------------------------------------

bool EnemySpawner::HasLiveEternalWaveSession() const { return false; }
bool EnemySpawner::IsEternalPathChoicePending() const { return false; }
void EnemySpawner::ShowEternalPathChoice() {}
bool EnemySpawner::IsEternalPracticeIntroRunning() const { return false; }
// Nothing to begin, so the pending flag (none yet) is as good as cleared.
bool EnemySpawner::TryBeginEternalPracticeIntro() { return false; }
void EnemySpawner::ClearEternalPracticeIntroPending() {}
void EnemySpawner::StopEternalPracticeIntro(bool) {}
engine::Routine EnemySpawner::RunEternalBossWaveAdds() { co_return; }
void EnemySpawner::StopEternalBossCleanup() {}
// Without the eternal flow there is no normal run to return to: farm as after a loss.
void EnemySpawner::ReturnToNormalRunAfterEternalTimeout() {
    NotifyBossFightEnded("time_up");
    ClearAllEnemies();
    battleBoss = false;
    waveInWorld = 4;
    SaveData();
}
bool EnemySpawner::TrySpawnBossFromEternalPlan(bool, bool) { return false; }
bool EnemySpawner::TrySpawnEternalWavePlanEntries() { return false; }
void EnemySpawner::RecordEternalWorldBeaten(int) {}
void EnemySpawner::EndEternalBoostAtGameOver() {}
void EnemySpawner::StartEternalSpeedrunClockIfNeeded() {}
void EnemySpawner::HideEternalBossRewardText() {}
void EnemySpawner::CheckEternalFeatureUnlocks() {}
// The eternal-wave manager's unlock world; 100 while there is none.
int EnemySpawner::GetEternalUnlockWorldNumber() const { return 100; }
void EnemySpawner::PlayPrestigeBoostEffect() {
    if (prestigeBoostEffect) prestigeBoostEffect->SetActive(true);
}
void EnemySpawner::StopPrestigeBoostEffect() {
    if (prestigeBoostEffect) prestigeBoostEffect->SetActive(false);
}
void EnemySpawner::StartBossTimerEnrageOn(EnemyMovement* boss) {
    if (boss) boss->StartBossTimerEnrage();
}
float EnemySpawner::GetBossEnrageAttackSpeedBonusPercent(const EnemyMovement* boss) const {
    return boss ? boss->BossTimerEnrageAttackSpeedBonusPercent() : 0.0f;
}
void EnemySpawner::ConsiderEternalBossRushAndAddCleanup(bool) {}
void EnemySpawner::ResetEternalModifierRuntimeState() { EternalRunModifierService::NotifyWorldStarted(); }
void EnemySpawner::NotifyEternalBossWaveCompleted() { EternalRunModifierService::NotifyWorldStarted(); }
void EnemySpawner::NotifyEternalModifierKill(bool) {}

// --- events and the goblin -------------------------------------------------------------------

void EnemySpawner::RememberEventColours() {}
// Every manual event ends with the castle; none can run yet, so only the tracking resets.
void EnemySpawner::EndManualEventsAtGameOver() {
    milestoneCreditedForActiveEvent = false;
    activeManualEventId.reset();
    manualEventEnemiesAlive = 0;
    manualEventEnemiesPendingSpawn = 0;
}
void EnemySpawner::StopManualEventForBossFight() {
    StopRoutine(eventCoroutine);
    eventCoroutine = {};
    ClearAllEnemies();
    isEventActive = false;
}
void EnemySpawner::FinalizeActiveManualEvent() { activeManualEventId.reset(); }
void EnemySpawner::StartBonusGoblinRoutine() {}
void EnemySpawner::SpawnBonusGoblin() {}

engine::Routine EnemySpawner::ShowWaveSkipFloatingFeedback() {
    if (!enableNormalWaveSkipFeedback || !IsNormalSlotActive()) co_return;
    co_await waveSkip.Play(waveText, transform().position());
}

// --- neighbours -------------------------------------------------------------------------------

void EnemySpawner::NotifyMilestoneBossAttempted(int) {}
void EnemySpawner::SubmitCompletedWorldToLeaderboard(int) {}
void EnemySpawner::ResetSpellCooldowns() {}
void EnemySpawner::ClearSpellProjectilesAndTraps() {}
void EnemySpawner::ClearLightningStrikes() {}
// The castle's own resets clear the wall sprites, disarm the bulwark and tell the buff bar.
void EnemySpawner::ResetCastleThorns() {
    if (lifeManager) lifeManager->ResetThorns();
}
void EnemySpawner::ResetCastleEternalRegenDebuff() {
    if (lifeManager) lifeManager->ResetEternalBossLifeRegenDebuff();
}
void EnemySpawner::ShowBossButtonTooltip(std::string_view text, float seconds) {
    TooltipSystem* tooltip = TooltipSystem::Instance;
    if (!tooltip || !spawnBossButton) return;
    tooltip->Show(std::string(text), &spawnBossButton->transform(), seconds, true);
}
void EnemySpawner::SetupAutoProgressTooltip() {
    engine::Toggle* toggle = autoProgressToggle.get();
    if (!toggle) return;
    auto* trigger = toggle->GetComponent<TooltipTrigger>();
    if (!trigger) trigger = toggle->gameObject()->AddComponent<TooltipTrigger>();
    trigger->tooltipText = autoContinueAfterBoss ? autoProgressTooltipTextOn : autoProgressTooltipTextOff;
    trigger->duration = std::max(0.25f, autoProgressTooltipDuration);
    trigger->backgroundColor = autoProgressTooltipBackground;
    trigger->textColor = autoProgressTooltipTextColor;
}
// -1 while the game scene has no stat-upgrade manager: the level is unknown.
int EnemySpawner::GetAttackUpgradeLevel() const {
    return UpgradeManager::Instance ? UpgradeManager::Instance->GetUpgradeLevel(UpgradeType::Attack) : -1;
}
bool EnemySpawner::RequestBossGuidePointer() {
    return GuidePointerPriorityGate::Request(GuidePointerPriorityGate::PointerOwner::Boss);
}
void EnemySpawner::ReleaseBossGuidePointer() {
    GuidePointerPriorityGate::Release(GuidePointerPriorityGate::PointerOwner::Boss);
}
bool EnemySpawner::OwnsBossGuidePointer() const {
    return GuidePointerPriorityGate::IsOwner(GuidePointerPriorityGate::PointerOwner::Boss);
}
