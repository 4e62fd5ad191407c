/*
 * Turns the bank's numbers into slider values, a glow, a tint and a force field ring, and animates
 * the flash of a grant. Which side holders are active is itself state: ShowSideHolders sets it,
 * and ShowTotal and UpdateForceField read it back from the scene, so the holders must be set
 * before either runs. The bright lock ties ShowTotal to Flash: while it is on, a flash leaves the
 * tint at its full colour and moves only the alpha of the other feedback image.
 */
#include "flask/FlaskGauge.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Ease.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "flask/FlaskTuning.h"

void FlaskGauge::Bind(Views views) {
    views_ = std::move(views);
    forceFieldIsActive_ = true;
}

bool FlaskGauge::HasSoulSlider() const { return static_cast<bool>(views_.soulSlider); }

// A slider without a parent stands in as its own holder, the same choice ShowSideHolders makes.
bool FlaskGauge::HolderShown(const engine::Slider* s) {
    engine::Transform* parent = s->transform().parent();
    return parent ? parent->gameObject()->activeSelf() : s->gameObject()->activeSelf();
}

void FlaskGauge::ShowSideHolders(int slots, bool onlyChanged) {
    auto& sides = views_.sideSliders;
    for (size_t k = 0; k < sides.size(); ++k) {
        if (!sides[k]) continue;
        engine::Transform* parent = sides[k]->transform().parent();
        engine::GameObject* holder = parent ? parent->gameObject() : sides[k]->gameObject();
        // The bottle takes the first slot, so 3 slots show the side sliders 0 and 1.
        const bool shown = static_cast<int>(k) < slots - 1;
        if (!onlyChanged || holder->activeSelf() != shown) holder->SetActive(shown);
    }
}

void FlaskGauge::EmptySide(size_t index) {
    if (index < views_.sideSliders.size() && views_.sideSliders[index]) views_.sideSliders[index]->SetValueWithoutNotify(0);
}

void FlaskGauge::ApplyMaxValues(int capacity) {
    // At least 1, so a capacity of zero still leaves the sliders a usable range.
    const float max = static_cast<float>(std::max(1, capacity));
    auto apply = [max](engine::Slider* s) {
        if (!s || s->maxValue == max) return;
        s->maxValue = max;
        s->UpdateVisuals();
    };
    apply(views_.soulSlider.get());
    for (auto& s : views_.sideSliders) apply(s.get());
}

void FlaskGauge::ShowTotal(int total, int capacity, bool chargeReady, const FlaskTuning& tuning) {
    engine::Slider* soulSlider = views_.soulSlider.get();
    if (!soulSlider) return;
    const int max = std::max(1, capacity);
    ApplyMaxValues(capacity);
    const int first = std::min(total, max);
    soulSlider->SetValueWithoutNotify(static_cast<float>(first));
    int rest = total - first;
    for (auto& s : views_.sideSliders) {
        if (!s) continue;
        int value = 0;
        // A hidden side is set to zero and takes nothing from the rest. With capacity 100, total
        // 250 and sides shown, hidden, shown, the bottle gets 100 and the sides 100, 0 and 50.
        if (HolderShown(s.get())) {
            value = std::clamp(rest, 0, max);
            rest -= value;
        }
        s->SetValueWithoutNotify(static_cast<float>(value));
    }
    ShowGlow(chargeReady);
    if (engine::Image* bright = views_.brightnessFeedbackImage.get()) {
        const float v = soulSlider->value(), m = soulSlider->maxValue;
        // The tolerance grows with the maximum, since a fixed one would be too fine for large
        // float values.
        const bool full = std::fabs(v - m) <= 1e-6f * std::max(1.0f, std::fabs(m));
        // Acts only when the lock changes, so a flash under way in a bottle that is not full plays
        // on. Running tweens are killed before the colour is set, or they would paint over it.
        if (full && !brightnessLockedWhite_) {
            engine::Tween::Kill(bright);
            brightnessSequence_.Kill();
            bright->color = tuning._targetFullBrightnessColor;
            brightnessLockedWhite_ = true;
        } else if (!full && brightnessLockedWhite_) {
            engine::Tween::Kill(bright);
            brightnessSequence_.Kill();
            bright->color = tuning.baseBrightnessColor;
            brightnessLockedWhite_ = false;
        }
    }
}

void FlaskGauge::ShowGlow(bool show) {
    engine::GameObject* glow = views_.globeFullEffect.get();
    if (glow && glow->activeSelf() != show) glow->SetActive(show);
}

void FlaskGauge::HoldGlowOn() {
    engine::GameObject* glow = views_.globeFullEffect.get();
    if (glow && !glow->activeSelf()) glow->SetActive(true);
}

void FlaskGauge::UpdateForceField(int total, int capacity, int maxSlots) {
    if (!views_.soulForceField) return;
    // Counts the bottle, then each shown side. The ring stays until the larger of this count and
    // maxSlots is filled: with capacity 100, maxSlots 2 and 3 sliders shown, up to a total of 300.
    // The product is taken in 64 bits so that it cannot overflow an int.
    int shown = 1;
    for (auto& s : views_.sideSliders)
        if (s && HolderShown(s.get())) ++shown;
    const bool active = static_cast<long long>(total) < static_cast<long long>(capacity) * std::max(maxSlots, shown);
    if (active == forceFieldIsActive_) return;
    forceFieldIsActive_ = active;
    views_.soulForceField->SetActive(active);
}

void FlaskGauge::ResetFeedback(const FlaskTuning& tuning) {
    // Only the colours change here: running tweens, the added alpha and the bright lock stay as
    // they are.
    if (views_.soulFeedbackImage) views_.soulFeedbackImage->color.a = tuning.baseAlpha;
    if (views_.brightnessFeedbackImage) views_.brightnessFeedbackImage->color = tuning.baseBrightnessColor;
}

void FlaskGauge::Flash(const FlaskTuning& t) {
    if (views_.soulFeedbackImage) {
        engine::Image* image = views_.soulFeedbackImage.get();
        // Flashes stack: each adds to what earlier ones left, and the sum returns to zero only
        // when a fade-out has finished.
        currentAddedAlpha_ = std::clamp(currentAddedAlpha_ + t.flashAddition, 0.0f, 2.0f / 255.0f - t.baseAlpha);
        // The rise and the fade write the same alpha, so both end before a new rise starts from
        // the alpha now on screen.
        fadeOutTween_.Kill();
        alphaTween_.Kill();
        engine::Tween::Kill(image);
        engine::Ref<engine::Image> target = image;
        const float up = t.baseAlpha + currentAddedAlpha_;
        // Copied because the callbacks run after this call has returned. They hold the image by
        // Ref and test it each time, as it may be gone by then.
        const float baseAlpha = t.baseAlpha, fadeOutDuration = t.fadeOutDuration, waitBeforeFade = t.waitBeforeFade;
        alphaTween_ = engine::Tween::To([target] { return target ? target->color.a : 0.0f; },
                                        [target](float a) {
                                            if (target) target->color.a = a;
                                        },
                                        up, t.fadeInDuration)
                          .SetEase(engine::Ease::InOutSine)
                          .SetTarget(image)
                          .OnComplete([this, target, baseAlpha, fadeOutDuration, waitBeforeFade] {
                              if (!target) return;
                              // The wait is this tween's delay, so a flash arriving during it can
                              // still kill the fade and build on the raised alpha.
                              fadeOutTween_ = engine::Tween::To([target] { return target ? target->color.a : 0.0f; },
                                                                [target](float a) {
                                                                    if (target) target->color.a = a;
                                                                },
                                                                baseAlpha, fadeOutDuration)
                                                  .SetDelay(waitBeforeFade)
                                                  .SetEase(engine::Ease::InOutSine)
                                                  .SetTarget(target.get())
                                                  .OnComplete([this] {
                                                      currentAddedAlpha_ = 0;
                                                      fadeOutTween_ = {};
                                                  });
                          });
    }
    if (views_.brightnessFeedbackImage) {
        engine::Image* image = views_.brightnessFeedbackImage.get();
        if (brightnessLockedWhite_) {
            const engine::Color c = image->color, target = t._targetFullBrightnessColor;
            const float d = (c.r - target.r) * (c.r - target.r) + (c.g - target.g) * (c.g - target.g) +
                            (c.b - target.b) * (c.b - target.b) + (c.a - target.a) * (c.a - target.a);
            // Squared distance, so this means a colour off by about 0.00001 or more. It repaints
            // the full colour if something else, such as ResetFeedback, has changed it under the
            // lock.
            if (d >= 1e-10f) {
                engine::Tween::Kill(image);
                image->color = target;
            }
            return;
        }
        engine::Tween::Kill(image);
        brightnessSequence_.Kill();
        engine::Ref<engine::Image> target = image;
        const engine::Color base = t.baseBrightnessColor;
        // Each channel stops at 1: a base of 0.9 with an addition of 0.3 gives 1, not 1.2. Alpha
        // is always 1 at the peak, whatever the base has.
        const engine::Color bright{std::clamp(base.r + t.flashBrightnessAddition, 0.0f, 1.0f),
                                   std::clamp(base.g + t.flashBrightnessAddition, 0.0f, 1.0f),
                                   std::clamp(base.b + t.flashBrightnessAddition, 0.0f, 1.0f), 1};
        auto get = [target] { return target ? target->color : engine::Color{}; };
        auto set = [target](engine::Color c) {
            if (target) target->color = c;
        };
        auto seq = engine::Sequence::Create();
        seq.Append(engine::Tween::To(get, set, bright, t.fadeInDuration).SetEase(engine::Ease::InOutSine))
            .AppendInterval(t.waitBeforeFade)
            .Append(engine::Tween::To(get, set, base, t.fadeOutDuration).SetEase(engine::Ease::InOutSine))
            .SetTarget(image)
            .OnComplete([this, target, base] {
                // The lock is tested again at the end, so a finishing pulse cannot put the base
                // colour over the locked one.
                if (target && !brightnessLockedWhite_) target->color = base;
            });
        brightnessSequence_ = seq;
    }
}
