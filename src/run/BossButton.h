#pragma once
// The boss button ("FIGHT BOSS" while farming, "Start Wave" in the eternal slot, "Continue"
// after a won fight that waits), its tap guard, the auto-continue toggle and the start of a
// boss fight from where the run stands. No state of its own (the guard is
// BossButtonTapGuard's, the hold before the first boss FirstBossGuide's, where the run
// stands the spawner's): the spawner is its Host, handed on each call. Included only by the
// run's own sources (and their tests).
//
//   BossButton::OnClick(host);                // the button's click
//   BossButton::OnAutoContinueToggle(host, on);
//   BossButton::SetVisible(refs, false);
#include <string>
#include <string_view>

class BossButtonTapGuard;
class RunFlow;
class WaveSkipQueue;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class BossButton {
public:
    // In the eternal slot; "FIGHT BOSS" (the face's) elsewhere.
    static constexpr const char* LabelStartWave = "Start Wave";

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        // The button, the toggle, the wave label and the castle.
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        // --- where the run stands ---
        virtual RunFlow& Flow() = 0;
        virtual int CurrentWorld() const = 0;
        virtual int CurrentWave() const = 0;
        virtual void SetCurrentWave(int wave) = 0;
        virtual bool IsEternalBoost() const = 0;
        virtual bool NormalSlotActive() const = 0;
        virtual bool IsEternalPathChoicePending() const = 0;
        virtual void ShowEternalPathChoice() = 0;
        virtual bool IsManualEventRunning() const = 0;
        virtual void StopManualEventForBossFight() = 0;
        virtual bool IntroActive() const = 0;
        virtual void StopEternalPracticeIntro(bool finish) = 0;
        // --- the tap guard and the first boss's hold ---
        virtual BossButtonTapGuard& TapGuard() = 0;
        virtual const BossButtonTapGuard& TapGuard() const = 0;
        virtual bool FirstBossHoldActive() const = 0;
        // The tap that starts the first boss: the hold is over for good.
        virtual void FinishFirstBossHold() = 0;
        virtual void ShowFirstBossPointer() = 0;
        virtual void HideFirstBossPointer() = 0;
        // --- the fight and the loop ---
        virtual bool IsBossTimerRunning() const = 0;
        virtual void SetBossTimerActive(bool active) = 0;
        virtual bool BossWaveRunning() const = 0;
        virtual void BeginBossWave() = 0;
        virtual int StartingWaveAfterWin() const = 0;
        virtual void StopWaveLoop() = 0;
        virtual void StartWaveLoop() = 0;
        virtual bool WaveLoopRunning() const = 0;
        virtual void ClearField() = 0;
        virtual void ClearCombat(bool resetCooldowns) = 0;
        // --- the texts ---
        virtual WaveSkipQueue& SkipQueue() = 0;
        virtual void StopWaveSkipBanner() = 0;
        // The world line as a routine of its own.
        virtual void ShowWorldLine(int world) = 0;

    protected:
        ~Host() = default;
    };

    // --- the button's look ---
    static void SetVisible(const SpawnerSceneRefs& refs, bool visible);
    // Shown to the player: active, and not faded out by a screen that covers it.
    static bool IsVisible(const SpawnerSceneRefs& refs);
    static void SetLabel(const SpawnerSceneRefs& refs, std::string_view label);
    static std::string StartLabel();
    static void SetStartLabel(const SpawnerSceneRefs& refs);
    // Shown farming at wave 4 outside the eternal slot and events; the first boss's hand with it.
    static void RestoreState(Host& host);

    // --- taps ---
    // `force`: start over from what shows now (waking, a restored button).
    static void TrackVisibility(Host& host, bool force);
    static void OnClick(Host& host);
    // Clears the field and starts the boss wave of the current world.
    static void StartBossFight(Host& host);
    static void OnAutoContinueToggle(Host& host, bool value);

private:
    static bool TapGuardActive(const Host& host);
    // A won fight that waited goes on to the next world.
    static void ResumeAfterBossPause(Host& host);
};
