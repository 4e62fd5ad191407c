#pragma once
// The overflow portal: while the field stays full it opens (by chance, with a cooldown),
// takes in the normal and big spawns the cap refuses, and every pulse releases its own
// enemy as soon as there is room. The part owns the one open portal (its object, the flags
// it changed, its pulse and its timer), the cooldown and the warnings given once; the
// spawner is its Host, handed on each call, and keeps the register, the crowd pressure and
// the scene. Included only by the run's own sources (and their tests).
//
//   if (portal.TryQueueSpawn(host, prefab)) return true;   // taken in: nothing is placed
//   if (portal.IsActive(dead)) portal.Release(host);       // its flags back, its pulse stopped
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Collider2D;
class Label;
class Slider;
class Transform;
}  // namespace engine
class EnemyMovement;
class PortalEnemy;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class OverflowPortal {
public:
    // The open portal, shared with its pulse routine so a portal replaced mid-pulse ends it.
    struct State {
        engine::Ref<engine::GameObject> Portal;
        engine::Ref<EnemyMovement> Movement;
        engine::Ref<PortalEnemy> PortalEnemyComponent;
        engine::RoutineHandle PulseCoroutine;
        engine::Ref<engine::GameObject> TimerObject;
        engine::Ref<engine::Label> TimerText;
        bool TimerObjectCreated = false;
        engine::Ref<engine::GameObject> TimerSliderObject;
        engine::Ref<engine::Slider> TimerSlider;
        bool OriginalIsElite = false, OriginalIsPortal = false, OriginalCanSplit = false, OriginalIsBigEnemy = false,
             OriginalUseDeathAnimationSequence = false;
        // The last text shown, so the label is only rewritten when its tenths change.
        std::string LastTimerText;
    };
    using StatePtr = std::shared_ptr<State>;

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        // The scene's overflow area, found by name once when none was handed over.
        virtual void RememberOverflowPortalSpawnPanel(engine::Collider2D* area) = 0;
        // Enemies and effects made at run time live under it; may be absent.
        virtual engine::GameObject* FieldRoot() const = 0;
        virtual bool IsRunOver() const = 0;
        virtual bool IsBossTimerRunning() const = 0;
        virtual bool IsEternalBoost() const = 0;
        virtual bool IsEventRunning() const = 0;
        virtual int CurrentWorld() const = 0;
        // --- the crowd pressure ---
        virtual int PressureStacks() const = 0;
        virtual bool IsCrowdFull() const = 0;
        virtual void AddPressureStack() = 0;
        virtual void RecoverPressureOnSpawn() = 0;
        virtual void RefreshCrowdScaling() = 0;
        // --- placement and the register ---
        virtual engine::Vector3 RandomPointIn(const engine::Collider2D* area) const = 0;
        // A place for a portal-sized enemy in the area, clear of the other portals.
        virtual engine::Vector2 PortalPlaceIn(const engine::Collider2D* area, const engine::GameObject* prefab,
                                              engine::Vector2 fallback) const = 0;
        virtual engine::GameObject* PlaceFromPool(engine::GameObject* prefab, engine::Vector3 position) = 0;
        virtual void Register(engine::GameObject* enemy, bool blocksWaveProgress) = 0;
        // Out of the register without a kill and without its death's consequences.
        virtual void ForgetWithoutKill(engine::GameObject* enemy) = 0;
        // --- its routines ---
        virtual bool CanRunHostRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& routine) = 0;

    protected:
        ~Host() = default;
    };

    // --- opening and absorbing ---
    bool CanUse(Host& host);
    // A spawn refused by the full field: true when an open portal took it in.
    bool TryQueueSpawn(Host& host, engine::GameObject* prefab);
    bool TryOpenForPressure(Host& host);
    bool TryEnsureActive(Host& host);

    // --- the open portal ---
    // False (and the state released) once the portal object died.
    bool HasActive(Host& host);
    bool IsActive(const engine::GameObject* enemy) const { return enemy && active_ && active_->Portal.get() == enemy; }
    const State* Active() const { return active_.get(); }
    // The open portal's state, released with its flags restored and its pulse stopped.
    void Release(Host& host);
    void RemoveWithoutKill(Host& host, std::string_view reason, bool stopPulse = true);

    // --- health and releases ---
    engine::BigDouble PortalHealth(const Host& host);
    engine::BigDouble ReleaseHealth(const Host& host);
    static int EnemiesPerPulse(const SpawnerTuning& tuning);
    // Around `center` within the tuned radius, pushed clear of the castle.
    static engine::Vector2 ReleasePosition(const Host& host, engine::Vector2 center);
    // "12.0s": tenths of a second, always with a point.
    static std::string FormatTimer(float seconds);

    // When the next try may open one (game time).
    float NextAllowedTime() const { return nextAllowedTime_; }
    void SetNextAllowedTime(float time) { nextAllowedTime_ = time; }

private:
    engine::GameObject* ResolvePrefab(const Host& host);
    engine::GameObject* ResolveReleasePrefab(const Host& host);
    engine::Collider2D* ResolveSpawnPanel(Host& host);
    static bool RollOpenChance(const SpawnerTuning& tuning);
    static bool IsStateAlive(const State* state);
    void ReleaseState(Host& host, const StatePtr& state, bool restoreOriginals, bool stopPulse);

    engine::BigDouble EstimateEliteHealth(const Host& host);
    static engine::BigDouble EstimateScaledHealth(const Host& host, const engine::BigDouble& baseHealth, bool isBoss);
    static engine::BigDouble EstimateEnemyHealth(const Host& host, const engine::GameObject* prefab);

    engine::Routine PulseRoutine(Host& host, StatePtr state);
    engine::Routine PulseCountdown(Host& host, StatePtr state, float duration);
    engine::Routine ReleasePulse(Host& host, StatePtr state);
    engine::Routine WaitForReleaseSlot(Host& host, StatePtr state);
    bool SpawnRelease(Host& host, engine::Vector2 position);
    static void PlaySpawnEffect(const Host& host, engine::Vector2 position);
    static engine::Routine FadeInSpawn(engine::Ref<engine::GameObject> enemy, float duration);

    static void AttachTimer(const Host& host, State* state);
    static void SetTimer(const Host& host, State* state, float seconds);
    static void DestroyTimer(State* state);
    static void PositionTimer(const Host& host, State* state);
    static void ConfigureTimerText(const Host& host, engine::Label* label, bool preservePrefabLayout);

    StatePtr active_;
    float nextAllowedTime_ = 0;
    bool triedResolveSpawnPanel_ = false;
    bool warnedMissingPrefab_ = false;
    bool warnedMissingReleasePrefab_ = false;
};
