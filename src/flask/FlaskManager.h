#pragma once
// The soul flask, as the other rooms see it: souls from kills, bosses and time away
// fill its charges; each charge pays one card draw. Its designer numbers are one
// record (FlaskTuning), assigned whole from data/flask.json.
//
// The component itself is FlaskManagerBody (flask/FlaskManagerBody.h): the gauge,
// the draw screen, the eternal slot's refill and all run-time state are private to
// the flask's own sources. Add a call here only when another room needs it.
//
// Rebuilt with the game scene; the soul bank it feeds survives scene loads.
#include <optional>
#include <type_traits>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "flask/FlaskHooks.h"
#include "flask/FlaskTuning.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
}  // namespace engine

class FlaskManager : public engine::Component, public SingletonSlot<FlaskManager> {
public:
    // What rooms above this floor answer (FlaskHooks.h), filled by scene parts: the milestones'
    // two by "Flask" (FlaskScenePart.cpp), the soul event's two by the run's
    // (run/RunFlaskHooksScenePart.cpp); cleared at start-up.
    using Hooks = FlaskHooks;
    template <class F> static void SetHook(F Hooks::*hook, std::type_identity_t<F> fn) { hooks_.*hook = std::move(fn); }
    static const Hooks& GetHooks() { return hooks_; }

    // Raised when a tap starts a draw, and when that draw is settled.
    static engine::Event<>& ManualCardSpawnStarted();
    static engine::Event<>& ManualCardSpawnResolved();

    // --- souls in ---
    // One soul particle's grant.
    virtual void AddSoul() = 0;
    // Souls counted into the flask over 1.42 s (boss kills, time away).
    virtual engine::Routine AnimateAddSouls(int amount) = 0;
    virtual void GrantFullDrawChargeReward() = 0;
    // What a boss of the current world pays (none in the eternal slot).
    virtual int GetBossSoulRewardForCurrentWorld() = 0;
    // A kill's soul chance after the flask's buff, skills and the eternal run's modifiers.
    static float CalculateEffectiveSoulParticleChance(float baseChance, float maxBeforeFlask,
                                                      std::optional<float> flaskMultiplierOverride);
    // The souls a time away of `minutesAway` earns at `efficiency`.
    virtual int CalculateOfflineSoulsForMinutes(double minutesAway, float efficiency,
                                                double temporarySoulChanceMinutes) = 0;

    // --- charges and the draw ---
    virtual bool HasAvailableDrawCharge() const = 0;
    bool AreDrawChargesDepleted() const { return !HasAvailableDrawCharge(); }
    // False when the charges are already full or never fill by themselves.
    virtual bool TryGetTimeUntilDrawChargesFull(engine::TimeSpan& time) = 0;
    static bool IsEternalWaveActive();
    // A draw is dealing or the Spirit Moth holds the flask.
    virtual bool IsBusy() const = 0;
    virtual bool IsManualCardSpawnInProgress() const = 0;
    // The draw screen is on screen (in the hierarchy).
    virtual bool IsDrawScreenShown() const = 0;
    virtual void ResetForPrestige() = 0;

    // --- the Spirit Moth's free draw ---
    virtual void BeginSpiritMothAnimationLock() = 0;
    virtual void EndSpiritMothAnimationLock() = 0;
    // Started on the flask: a draw that spends no souls and keeps a random card.
    virtual engine::Routine RunSpiritMothAutoDrawSequence(float previewDurationOverride,
                                                          float revealDelayOverride) = 0;

    // The templates of the card views the flask shows its kept cards with (eternal or normal).
    virtual engine::GameObject* CardStatsTemplate(bool eternal) const = 0;

    // --- the designer record as a whole ---
    virtual const FlaskTuning& Tuning() const = 0;
    virtual void SetTuning(const FlaskTuning& tuning) = 0;

    // The tap target and where kept cards fly (the bottom bar's inventory button).
    virtual engine::Button* SliderButton() const = 0;
    virtual engine::RectTransform* InventoryButton() const = 0;

protected:
    FlaskManager() = default;
    FlaskManager(const FlaskManager&) = default;
    static inline Hooks hooks_;
};
