#pragma once
// The eternal run inside the spawner: the preparation phase around its practice dummies, the
// reset before a new eternal run, the boss wave's adds, and the castle's fall, revive and
// the way home. No state of its own (the dummies are EternalPracticeIntro's, where the run
// stands is the spawner's): the spawner is its Host, handed on each call, and runs its
// routines. Included only by the run's own sources (and their tests).
//
//   if (EternalFlow::ShouldStartIntro(host)) EternalFlow::BeginIntro(host);
//   EternalFlow::SuspendAndShowRevivePanel(host, life);   // the castle fell
//   EternalFlow::ReturnToNormalRun(host);                 // saves, switches slot, reloads
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "run/EternalPlans.h"

namespace engine {
class Component;
class GameObject;
class Collider2D;
}  // namespace engine
class EnemyMovement;
class LifeManager;
struct SpawnerSceneRefs;

class EternalFlow {
public:
    // The plans' questions come with it: the adds walk the wave's plan.
    class Host : public EternalPlans::Host {
    public:
        virtual const SpawnerSceneRefs& EventSceneRefs() const = 0;
        virtual bool FlowPrestigeBoost() const = 0;
        virtual void SetPrestigeBoost(bool boost) = 0;
        virtual void SetPrestigeSuspended(bool suspended) = 0;
        virtual void SetFlowGameOver(bool gameOver) = 0;
        virtual void SetFlowPausedByRevivePanel(bool paused) = 0;
        virtual void SetWaitingForPlayer(bool waiting) = 0;
        virtual void SetEventWave(int wave, bool battleBoss) = 0;
        virtual void SetBattleBoss(bool battleBoss) = 0;
        virtual void SetWorldAndWave(int world, int wave) = 0;
        virtual void SetAutoContinue(bool on) = 0;
        virtual void ResetAdditionalBossTimer() = 0;
        virtual void SuppressSaves() = 0;
        virtual void SaveRun() = 0;
        // --- the practice dummies ---
        virtual bool IntroActive() const = 0;
        virtual bool IntroHasDummy() const = 0;
        virtual void EnterIntro() = 0;
        virtual void StartIntroDummies() = 0;
        virtual void DespawnIntroDummies() = 0;
        virtual void StopIntro() = 0;
        // --- the flow's routines and the boss fight ---
        virtual void StopWaveLoop() = 0;
        virtual void StopBossWave() = 0;
        // Every routine of the run (the loop, the boss wave, the goblin, the event's, the texts').
        virtual void StopRunRoutinesForReset() = 0;
        // The loop starts again unless it or the boss wave runs.
        virtual void ResumeWaveLoopIfIdle() = 0;
        virtual bool FlowBossFightActive() const = 0;
        virtual void NotifyFlowBossFightEnded(std::string_view reason) = 0;
        virtual void ResetBossFightForRetry(std::string_view reason, bool notifyAttempt) = 0;
        virtual void SetBossTimerActive(bool active) = 0;
        virtual void ShowBossTimer(bool visible) = 0;
        virtual void ResetBossTimerFill(bool hide) = 0;
        virtual void ClearField() = 0;
        virtual void ClearCombat(bool resetCooldowns) = 0;
        virtual bool BossDefeatedThisWave() const = 0;
        virtual bool SpawnCountedNormal() = 0;
        virtual bool SpawnCountedBig() = 0;
        virtual engine::Vector3 RandomPointIn(const engine::Collider2D* area) const = 0;
        virtual engine::GameObject* WorldRoot() const = 0;
        virtual engine::GameObject* SpawnFromPool(engine::GameObject* prefab, engine::Vector3 position,
                                                  engine::GameObject* parent) = 0;
        virtual void RegisterEnemy(engine::GameObject* enemy, bool blocksWaveProgress) = 0;
        // --- the manual event and the texts ---
        virtual void SetEventActive(bool active) = 0;
        virtual void DropManualEvent() = 0;
        virtual void PauseManualEventForRevivePanel() = 0;
        virtual void StopWorldAndWaveTexts() = 0;
        virtual void StopWaveSkipBanner() = 0;
        virtual void ShowStatusLine(std::string text, engine::Color color, float duration) = 0;
        // --- the boss button ---
        virtual void ShowEventBossButton(bool visible) = 0;
        virtual void EnableBossButtonWithStartLabel() = 0;
        virtual void HideEternalBossReward() = 0;
        // --- the rest of the run ---
        virtual void ResetEternalModifiers() = 0;
        virtual void ResetCastleRegenDebuff() = 0;
        virtual void PlayBoostEffect() = 0;
        virtual void StopBoostEffect() = 0;
        virtual bool RevivePromptUsed() const = 0;
        virtual void NoteRevivePromptUsed() = 0;
        virtual void ShowRevivePanel(LifeManager* life) = 0;
        // The spawner as a component, so the way home can tell whether it still lives.
        virtual engine::Component& FlowComponent() = 0;

    protected:
        ~Host() = default;
    };

    // --- the preparation phase ---
    static bool ShouldStartIntro(const Host& host);
    // The phase begins (true), or was on already; false without a dummy template or boss button.
    static bool BeginIntro(Host& host);
    static void StopIntro(Host& host, bool consumePendingFlag);

    // --- the reset and the new run ---
    static void PrepareForReset(Host& host);
    static void StartRunFromWorldOne(Host& host);

    // --- the boss wave's adds ---
    static bool ShouldAbortAdds(const Host& host);
    static engine::Routine SpawnAddsGradual(Host& host);
    static EnemyMovement* SpawnBossAdd(Host& host, engine::GameObject* addTemplate);

    // --- the fall, the revive and the way home ---
    static void SuspendAndShowRevivePanel(Host& host, LifeManager* life);
    static void MarkRevivePromptUsed(Host& host);
    static void ReenterAfterRevive(Host& host);
    static void ReturnToNormalRun(Host& host);
    // A blank line shows "Try Again".
    static void ShowFailFeedback(Host& host, const std::string& message);

private:
    static void ShowPreparationWorldText(Host& host);
    static void AutoReviveAfterDeath(Host& host, LifeManager* life);
    static void PauseFlowForRevivePanel(Host& host);
    static void ResumeWaveFlow(Host& host);
};
