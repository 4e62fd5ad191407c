#pragma once
// The flask's gauge on screen: one slider per charge (the first in the bottle, the others
// each under a holder shown while its charge exists), the glow while a charge is ready,
// the bottle's tint locked bright while the first charge is full, the flash of each grant
// and the force field ring until every charge is full. Owned by the flask, which hands it
// the bank's numbers and the tuning per call; included only by the flask's own sources
// (and their tests). Any scene object may be missing.
//
//   gauge.Bind(views);                                    // the "Flask" scene part
//   gauge.ShowTotal(total, capacity, chargeReady, tuning);
//   gauge.UpdateForceField(total, capacity, maxSlots);
#include <cstddef>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Slider;
}  // namespace engine

struct FlaskTuning;

class FlaskGauge {
public:
    struct Views {
        engine::Ref<engine::Slider> soulSlider;
        std::vector<engine::Ref<engine::Slider>> sideSliders;  // each under its own parent
        engine::Ref<engine::GameObject> globeFullEffect;
        engine::Ref<engine::GameObject> soulForceField;
        engine::Ref<engine::Image> soulFeedbackImage;
        engine::Ref<engine::Image> brightnessFeedbackImage;
    };

    // The force field counts as shown until the gauge hides it.
    void Bind(Views views);
    const Views& Bound() const { return views_; }
    bool HasSoulSlider() const;
    // The first slider and the side sliders.
    int SliderCount() const { return static_cast<int>(views_.sideSliders.size()) + 1; }

    // Shows the side holders of the first `slots - 1` side sliders; `onlyChanged` leaves a
    // holder alone that already shows as it should.
    void ShowSideHolders(int slots, bool onlyChanged);
    void EmptySide(size_t index);
    void ApplyMaxValues(int capacity);
    // Splits `total` over the shown sliders, sets the glow and the bright lock.
    void ShowTotal(int total, int capacity, bool chargeReady, const FlaskTuning& tuning);
    void ShowGlow(bool show);
    // The Spirit Moth's lock keeps the glow on.
    void HoldGlowOn();
    void UpdateForceField(int total, int capacity, int maxSlots);
    void Flash(const FlaskTuning& tuning);
    // The feedback images at rest.
    void ResetFeedback(const FlaskTuning& tuning);

    bool ForceFieldActive() const { return forceFieldIsActive_; }
    bool BrightnessLockedWhite() const { return brightnessLockedWhite_; }
    float AddedAlpha() const { return currentAddedAlpha_; }

private:
    static bool HolderShown(const engine::Slider* side);

    Views views_;
    bool forceFieldIsActive_ = true;
    float currentAddedAlpha_ = 0;
    bool brightnessLockedWhite_ = false;
    engine::TweenHandle fadeOutTween_, alphaTween_, brightnessSequence_;
};
