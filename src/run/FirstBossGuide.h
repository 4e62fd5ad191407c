#pragma once
// The guide before the first boss: in the first ten worlds of a normal run the flow holds
// at wave 4 until the player taps the boss button once ("FirstBossTutorialDone" saved),
// with the legacy hand pointing at the button while it is held. This part keeps whether the
// hold is on, whether it was ever finished, and the hand, and enters the hold and shows and
// hides the hand with the spawner as its Host, handed on each call. Included only by the
// run's own sources (and their tests).
#include <algorithm>

#include "app/ui/GuidePointer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

class RunFlow;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class FirstBossGuide {
public:
    using PointDirection = GuidePointer::PointDirection;

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        // The boss button, the hand's template and its anchor.
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        virtual bool IsEternalBoost() const = 0;
        virtual int CurrentWorld() const = 0;
        virtual RunFlow& Flow() = 0;
        virtual void SetCurrentWave(int wave) = 0;
        virtual void RestoreBossButtonState() = 0;
        virtual void SaveRun() = 0;

    protected:
        ~Host() = default;
    };

    bool Active() const { return active_; }
    bool Done() const { return done_; }
    void SetActive(bool active) { active_ = active; }
    void SetDone(bool done) { done_ = done; }

    static bool InFirstWorlds(int worldNumber) { return std::max(1, worldNumber) <= 10; }
    // A run waking at farming wave 4 before the first boss was ever fought is held again.
    bool HoldsOnWake(int waveInWorld, bool battleBoss, bool prestigeBoost, int worldNumber) const {
        return !done_ && waveInWorld == 4 && !battleBoss && !prestigeBoost && InFirstWorlds(worldNumber);
    }
    // The flow may hold at wave 4 for the first boss now.
    bool CanHold(bool prestigeBoost, int worldNumber) const {
        return !active_ && !done_ && !prestigeBoost && InFirstWorlds(worldNumber);
    }
    bool ShouldRun(bool prestigeBoost, int worldNumber) const { return !done_ && !prestigeBoost && worldNumber < 11; }
    // The hold is on and the hand may point.
    bool Pointing(bool prestigeBoost, int worldNumber) const {
        return active_ && !done_ && !prestigeBoost && InFirstWorlds(worldNumber);
    }
    // The tap that starts the first boss: the hold is over for good.
    void Finish() {
        active_ = false;
        done_ = true;
    }

    // Wave 4 of a world the flow just reached holds for the first boss: farming with the
    // button and its hand, saved.
    void TryEnterHold(Host& host);

    // --- the hand ---
    engine::GameObject* Pointer() const { return pointer_.get(); }
    // The player's attack is trained far enough for the hand to mean something.
    static bool HasRequiredAttackLevel(const SpawnerTuning& tuning);
    bool ShouldShowPointer(const Host& host) const;
    // Where the hand points: the anchor (the boss button unless the scene names one), its
    // offset and direction; false while the button or anchor does not show.
    static bool TryGetPointerPlacement(const Host& host, engine::GameObject*& anchor, engine::Vector2& offset,
                                       PointDirection& direction);
    // The legacy hand, made once under its anchor while the guide points; without the legacy
    // hand the milestone guide points through the placement query and this one is hidden.
    void ShowPointer(Host& host);
    void HidePointer();

private:
    bool active_ = false;
    bool done_ = false;
    engine::Ref<engine::GameObject> pointer_;
};
