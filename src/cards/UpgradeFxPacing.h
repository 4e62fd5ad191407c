#pragma once
// How the level-up's flash and sound keep pace with the taps: the running flash, the flash
// held back while a hold levels the card (played once on the release), the wait of the
// last flash (shorter when taps come fast) and the hold's sound scale. Owned by the soul
// armory, which starts and stops the flash routine on its component; included only by the
// soul cards' own sources (and their tests).
//
//   const float wait = pacing.BeginFlash(engine::Time::unscaledTime(), -1, tuning);
//   if (pacing.Suppressed()) pacing.HoldBack(card);
//   if (pacing.SetSuppressed(false)) if (ItemRef held = pacing.TakeHeldBack()) ...replay...
#include <memory>

#include "engine/core/Routine.h"

class Item;
struct SoulArmoryTuning;

class UpgradeFxPacing {
public:
    using ItemRef = std::shared_ptr<Item>;

    // The flash starting at `now` (unscaled seconds): its wait before the view refreshes,
    // `waitOverride` when not negative, else the rapid delay when the last flash began within
    // the rapid window, else the plain delay; never below 0.
    float BeginFlash(float now, float waitOverride, const SoulArmoryTuning& tuning);
    float LastWait() const { return lastWait_; }

    // The flash routine on the armory's component.
    engine::RoutineHandle& Routine() { return routine_; }
    const engine::RoutineHandle& Routine() const { return routine_; }

    // While a hold levels the card, flashes are held back; false when it was already so.
    bool SetSuppressed(bool suppressed);
    bool Suppressed() const { return suppressed_; }
    void HoldBack(const ItemRef& card);
    bool HasHeldBack() const { return heldBack_; }
    // The card whose flash was held back (nullptr when none); nothing is held afterwards.
    ItemRef TakeHeldBack();

    // The level-up sound's volume scale while a hold runs (1 otherwise); kept in [0, 1].
    void SetSoundScale(float scale);
    void ClearSoundScale();
    bool UsesSoundScale() const { return useSoundScale_; }
    float SoundScale() const { return useSoundScale_ ? soundScale_ : 1.0f; }
    float HoldSoundScale() const { return soundScale_; }

private:
    engine::RoutineHandle routine_;
    bool suppressed_ = false;
    bool heldBack_ = false;
    ItemRef heldBackItem_;
    float lastTimestamp_ = -1e30f;
    float lastWait_ = 0;
    bool useSoundScale_ = false;
    float soundScale_ = 1;
};
