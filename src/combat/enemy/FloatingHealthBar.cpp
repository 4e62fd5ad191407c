/*
 * Turns health, maximum and shield numbers into shares of one bar and shows them through images,
 * sliders or both. Awake sets the resting look; after that each UpdateHealthBar call sets the
 * shield, writes the health fill at once, and gives the trailing fill a target to catch up with.
 * The trailing move and the hit flash share a single routine, steered by trailingMoving_ and
 * flashing_, which ends when both flags are down. Shield parts may be built on first need by
 * copying the health parts. Disabling the bar stops the routine and puts the colour and shield
 * back to rest.
 */
#include "combat/enemy/FloatingHealthBar.h"

#include <cmath>
#include <utility>

#include "app/perf/PerformanceRuntime.h"
#include "combat/enemy/EnemyMath.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/anim/Ease.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

using engine::BigDouble;

namespace {
// The performance profile decides these on weaker devices.
bool AllowTrailing() { return PerformanceRuntime::ActiveProfile().allowHealthBarTrailing; }
bool AllowFlash() { return PerformanceRuntime::ActiveProfile().allowHealthBarFlash; }

// A fill that grows from the left edge.
void MakeHorizontalFill(engine::Image* image) {
    // The fill type matters beyond looks: CanDriveValueWithFillImage tests for it when choosing
    // whether an image or its slider carries a value.
    image->type = engine::Image::Type::Filled;
    image->fillMethod = engine::Image::FillMethod::Horizontal;
    image->fillOrigin = 0;
    image->fillClockwise = true;
}

// A display-only slider from 0 to 1.
void MakeValueSlider(engine::Slider* slider) {
    slider->direction = engine::Slider::Direction::LeftToRight;
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->interactable = false;
}

engine::Image* FillImageOf(const engine::Slider* slider) {
    // Null at any step, be it the slider, its fill rect or the image, gives null, so callers need
    // one check.
    engine::RectTransform* fill = slider ? slider->fillRect() : nullptr;
    return fill ? fill->gameObject()->GetComponent<engine::Image>() : nullptr;
}

// The shield goes behind the health when both share a parent and the health comes first.
void PutBehind(engine::Transform& shield, const engine::Transform& health) {
    // Sibling indices can be compared only under one parent. With the health at 2 and the shield
    // at 4, the shield takes index 2 and so comes before the health; a shield already ahead stays
    // where it is.
    if (shield.parent() != health.parent()) return;
    int healthIndex = health.GetSiblingIndex();
    if (healthIndex < shield.GetSiblingIndex()) shield.SetSiblingIndex(healthIndex);
}
}  // namespace

void FloatingHealthBar::Awake() {
    // The fill images hold the values when they can; the sliders only stand in for them.
    for (auto [slider, image] : {std::pair{healthSlider.get(), fillImage.get()},
                                 std::pair{trailingHealthSlider.get(), trailingFillImage.get()}}) {
        if (!slider) continue;
        MakeValueSlider(slider);
        slider->SetValueWithoutNotify(1);
        // A filled image carries the value by itself, so its slider is switched off; otherwise the
        // slider stays on to show it.
        slider->SetEnabled(!CanDriveValueWithFillImage(image));
    }
    // Noted before ResolveShieldImageFromSlider can fill the field. An image found through the
    // slider is left for ConfigureShieldVisual to sort out, while one assigned beforehand is
    // emptied and hidden further down.
    const bool editorShieldImage = static_cast<bool>(shieldFillImage);
    if (shieldSlider) {
        MakeValueSlider(shieldSlider.get());
        ResolveShieldImageFromSlider();
        shieldSlider->SetValueWithoutNotify(0);
        shieldSlider->SetEnabled(true);
        shieldSlider->gameObject()->SetActive(false);
    }
    if (fillImage) {
        fillImage->raycastTarget = false;
        // This replaces any base colour set earlier. The last pair, 11 in hex, is 17/255, or about
        // 0.067 of blue.
        baseFillColor = engine::Color::FromHex("#FF0011").value_or(engine::Color{1, 0, 0, 1});
        fillImage->fillAmount = 1;
    } else {
        baseFillColor = engine::Color{1, 0, 0, 1};
    }
    SetFillColor(baseFillColor);
    if (trailingFillImage) {
        trailingFillImage->raycastTarget = false;
        trailingFillImage->color = engine::Color::FromHex("#A9A9A9").value_or(engine::Color{0.66f, 0.66f, 0.66f, 1});
        trailingFillImage->fillAmount = 1;
    }
    if (editorShieldImage) {
        shieldFillImage->raycastTarget = false;
        MakeHorizontalFill(shieldFillImage.get());
        shieldFillImage->fillAmount = 0;
        shieldFillImage->SetEnabled(false);
    }
    // The kept values match the full fills written above, so a first update below full health
    // counts as a drop and can flash.
    fill_ = 1;
    trailing_ = 1;
}

void FloatingHealthBar::OnCloned(const engine::CloneMap& map) {
    // Each reference is exchanged through the clone map, so that a copied bar drives its own parts
    // and not those of the bar it was copied from.
    fillImage = map.Map(fillImage);
    trailingFillImage = map.Map(trailingFillImage);
    shieldFillImage = map.Map(shieldFillImage);
    healthSlider = map.Map(healthSlider);
    trailingHealthSlider = map.Map(trailingHealthSlider);
    shieldSlider = map.Map(shieldSlider);
}

void FloatingHealthBar::ResolveShieldImageFromSlider() {
    // An image that is already set wins. After that the slider's target graphic is tried, and its
    // fill image is the last resort, which may still leave the field null.
    if (shieldFillImage || !shieldSlider) return;
    if (auto* target = dynamic_cast<engine::Image*>(shieldSlider->targetGraphic())) shieldFillImage = target;
    else shieldFillImage = FillImageOf(shieldSlider.get());
}

void FloatingHealthBar::SetFillColor(engine::Color c) {
    fillColor_ = c;
    if (fillImage) fillImage->color = c;
}

void FloatingHealthBar::SetTrailing(float value) {
    trailing_ = value;
    // The amount is stored on the image whatever its type. The slider gets it too when the image
    // is missing or is not a filled one.
    if (trailingFillImage) trailingFillImage->fillAmount = value;
    if (trailingHealthSlider && !CanDriveValueWithFillImage(trailingFillImage.get()))
        trailingHealthSlider->SetValueWithoutNotify(value);
}

void FloatingHealthBar::UpdateHealthBar(const BigDouble& current, const BigDouble& maximum, const BigDouble& shield,
                                        bool allowFlash) {
    ++updates_;
    float h = 0, s = 0;
    // A maximum of zero or less leaves both shares at 0, which shows an empty bar and avoids
    // dividing by it.
    if (maximum > BigDouble::Zero) {
        h = EnemyMath::Share01(current, maximum);
        if (shield > BigDouble::Zero) s = EnemyMath::Share01(shield, maximum);
    }
    // Without a fill image the kept value stands in for what is shown.
    float previous = fillImage ? fillImage->fillAmount : healthSlider ? healthSlider->value() : fill_;
    SetShieldValue(h, s, shield > BigDouble::Zero);
    // The old value had to be read before this point, because the flash test at the end compares
    // it with h.
    fill_ = h;
    if (fillImage) fillImage->fillAmount = h;
    if (healthSlider && !CanDriveValueWithFillImage(fillImage.get())) healthSlider->SetValueWithoutNotify(h);
    bool trailingAllowed = (trailingFillImage || trailingHealthSlider) && AllowTrailing();
    // A hidden bar, or a profile without trailing, puts the trailing fill straight on the new
    // health and starts no routine.
    if (trailingAllowed && gameObject()->activeInHierarchy()) {
        trailingTargetValue = h;
        trailingMoving_ = true;
        EnsureAnimating();
    } else {
        trailingMoving_ = false;
        SetTrailing(h);
    }
    // Only a drop in the health share flashes. Healing does not, nor does a hit that takes shield
    // alone, since h then stays the same.
    if (allowFlash && flashOnHit && AllowFlash() && h < previous) StartFlash();
}

void FloatingHealthBar::SetShieldValue(float h, float s, bool visible) {
    ResolveShieldImageFromSlider();
    // A shield so small beside the maximum that its share comes out as 0 counts as not visible.
    visible = visible && s > 0.0f;
    // With no shield parts at all, nothing is built until a shield first has to be shown. Parts
    // that exist are configured even while hidden.
    if (visible || shieldFillImage || shieldSlider) {
        MakeShieldVisual();
        if (!shieldVisualConfigured) ConfigureShieldVisual();
    }
    // The shield sits behind the health fill, so only the part from h to h + s shows.
    shield_ = visible ? engine::Mathf::Clamp01(h + s) : 0.0f;
    if (shieldFillImage) {
        if (shieldUsesDirectFillImage) shieldFillImage->fillAmount = shield_;
        if (shieldFillImage->enabled() != visible) shieldFillImage->SetEnabled(visible);
    }
    if (shieldSlider) {
        if (!shieldUsesDirectFillImage) shieldSlider->SetValueWithoutNotify(shield_);
        engine::GameObject* go = shieldSlider->gameObject();
        // The object's real state is checked as well as the remembered one, so a switch made
        // elsewhere is put right on the next update.
        if (visible != shieldWasVisible || go->activeSelf() != visible) go->SetActive(visible);
    }
    shieldWasVisible = visible;
}

void FloatingHealthBar::MakeShieldVisual() {
    // One shield part is enough: an image or slider that already exists is used and never doubled.
    if (shieldFillImage || shieldSlider || !createShieldFillFromHealthFill) return;
    if (!fillImage) {
        // A copy of the health slider, tinted as the shield.
        if (!healthSlider) return;
        engine::Transform& from = healthSlider->transform();
        engine::GameObject* copy = engine::Instantiate(healthSlider->gameObject(), from.parent(), false);
        if (!copy) return;
        auto* slider = copy->GetComponent<engine::Slider>();
        // A copy without a slider is of no use, so it is destroyed and both shield fields stay
        // empty.
        if (!slider) {
            engine::Destroy(copy);
            return;
        }
        copy->SetName("shieldSlider");
        // Taking the health slider's own index puts the copy ahead of it in the sibling order, and
        // so behind it on screen.
        copy->transform().SetSiblingIndex(from.GetSiblingIndex());
        MakeValueSlider(slider);
        if (engine::Image* image = FillImageOf(slider)) {
            image->color = shieldFillColor;
            image->raycastTarget = false;
        }
        slider->SetValueWithoutNotify(0);
        copy->SetActive(false);
        shieldSlider = slider;
        // Lowering the flag makes SetShieldValue run ConfigureShieldVisual straight after this,
        // which also looks up the new slider's image.
        shieldVisualConfigured = false;
        return;
    }
    engine::Transform* parent = fillImage->transform().parent();
    auto* go = engine::GameObject::Create("ShieldFill", parent);
    go->SetLayer(fillImage->gameObject()->layer());
    auto* rect = go->AddComponent<engine::RectTransform>();
    const engine::RectTransform* healthFill = healthSlider ? healthSlider->fillRect() : nullptr;
    // True when the health image is the very object the slider uses as its fill. The shield is
    // then stretched over the whole parent, whatever anchors the fill has at that moment;
    // otherwise it copies the health image's own rectangle.
    const bool fillsSlider = healthFill && healthFill->gameObject() == fillImage->gameObject() && parent &&
                             engine::RectTransform::Of(parent->gameObject());
    if (fillsSlider) {
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->anchoredPosition = {0, 0};
        rect->sizeDelta = {0, 0};
        rect->pivot = {0.5f, 0.5f};
    } else if (const auto* from = engine::RectTransform::Of(fillImage->gameObject())) {
        rect->anchorMin = from->anchorMin;
        rect->anchorMax = from->anchorMax;
        rect->anchoredPosition = from->anchoredPosition;
        rect->sizeDelta = from->sizeDelta;
        rect->pivot = from->pivot;
    }
    go->transform().SetLocalScale(fillImage->transform().localScale());
    go->transform().SetLocalEulerAngles(fillImage->transform().localEulerAngles());
    go->transform().SetSiblingIndex(fillImage->transform().GetSiblingIndex());
    auto* image = go->AddComponent<engine::Image>();
    image->spriteName = fillImage->spriteName;
    image->preserveAspect = fillImage->preserveAspect;
    // The shield image is made a filled one even if the health image is not, because its length is
    // set through fillAmount.
    MakeHorizontalFill(image);
    image->color = shieldFillColor;
    image->raycastTarget = false;
    image->fillAmount = 0;
    // It starts empty and disabled; SetShieldValue gives it an amount and enables it in the same
    // call that made it.
    image->SetEnabled(false);
    shieldFillImage = image;
    shieldVisualConfigured = false;
}

void FloatingHealthBar::ConfigureShieldVisual() {
    // The setup runs once for each set of shield parts, until MakeShieldVisual lowers the flag
    // again.
    shieldVisualConfigured = true;
    ResolveShieldImageFromSlider();
    // An image inside the shield slider's fill follows the slider's value instead.
    const engine::RectTransform* sliderFill = shieldSlider ? shieldSlider->fillRect() : nullptr;
    // Decides who carries the shield value. An image under the slider's fill rect moves with the
    // slider, so writing its fillAmount too would shorten it twice; an image elsewhere is written
    // directly.
    shieldUsesDirectFillImage =
        !(sliderFill && shieldFillImage && shieldFillImage->transform().IsChildOf(&sliderFill->transform()));
    if (shieldFillImage) {
        if (shieldUsesDirectFillImage) MakeHorizontalFill(shieldFillImage.get());
        shieldFillImage->color = shieldFillColor;
        shieldFillImage->raycastTarget = false;
    }
    if (shieldSlider) MakeValueSlider(shieldSlider.get());
    if (shieldSlider && healthSlider) PutBehind(shieldSlider->transform(), healthSlider->transform());
    if (shieldFillImage && fillImage) PutBehind(shieldFillImage->transform(), fillImage->transform());
}

void FloatingHealthBar::EnsureAnimating() {
    // Both animations are for the eye: the headless step shows where they end.
    if (engine::Engine::headlessStep()) {
        // Callers raise their flags and set their target before calling, so both animations can be
        // settled here without a routine.
        if (trailingMoving_) SetTrailing(trailingTargetValue);
        if (flashing_) SetFillColor(baseFillColor);
        trailingMoving_ = flashing_ = false;
        return;
    }
    // A routine that is already running reads the new target and flags on its next pass, so a
    // second one is never started beside it.
    if (!animation_.Running()) animation_ = StartRoutine(Animate());
}

// One routine moves the trailing fill and fades the flash (a hit used to make a
// tween sequence per bar; a crowd under fire made hundreds a second), and ends
// when both are at rest.
engine::Routine FloatingHealthBar::Animate() {
    for (;;) {
        if (trailingMoving_) {
            // Each step covers a part of the remaining gap and so would never quite arrive; within
            // 0.0001 the value is set to the target and the move ends.
            if (std::fabs(trailing_ - trailingTargetValue) <= 0.0001f) {
                SetTrailing(trailingTargetValue);
                trailingMoving_ = false;
            } else {
                // At speed 3 and a frame of 1/60 s the step is 0.05 of the gap: from 1 towards 0.6
                // the first frame gives 0.98. The clamp keeps a long frame, such as 0.5 s with a
                // factor of 1.5, from passing the target.
                SetTrailing(trailing_ + (trailingTargetValue - trailing_) *
                                            engine::Mathf::Clamp01(engine::Time::unscaledDeltaTime() * trailingSpeed));
            }
        }
        if (flashing_) StepFlash();
        // Tested after both steps, so the routine ends in the same frame as the last animation.
        if (!trailingMoving_ && !flashing_) co_return;
        co_await engine::NextFrame{};
    }
}

// The flash colour holds for flashTime, then eases back to the base colour over
// flashTime x flashReturnSpeedFactor, on unscaled time from the frame after the hit.
void FloatingHealthBar::StepFlash() {
    // The delta time of the starting frame covers time before the hit, so counting it would cut
    // the flash short.
    if (engine::Time::frameCount() == flashStartFrame_) return;
    flashElapsed_ += engine::Time::unscaledDeltaTime();
    if (flashElapsed_ < flashTime) return;
    const float fade = flashTime * flashReturnSpeedFactor;
    // With the defaults the fade lasts 0.08 x 1.2 = 0.096 s. At 0.128 s elapsed t is 0.5, which
    // OutQuad turns into 0.75 of the way back to the base colour. A fade of zero ends the flash at
    // once without a division.
    const float t = fade > 0.0f ? (flashElapsed_ - flashTime) / fade : 1.0f;
    if (t >= 1.0f) {
        flashing_ = false;
        SetFillColor(baseFillColor);
        return;
    }
    SetFillColor(engine::Color::LerpUnclamped(flashColor, baseFillColor, engine::Evaluate(engine::Ease::OutQuad, t)));
}

void FloatingHealthBar::StartFlash() {
    // Nothing runs on a hidden bar: it shows the rest colour when it comes back.
    if (!gameObject()->activeInHierarchy()) return;
    SetFillColor(flashColor);
    flashing_ = true;
    // A hit during a flash starts it over at full flash colour instead of adding a second one.
    flashElapsed_ = 0;
    flashStartFrame_ = engine::Time::frameCount();
    // This comes last because a headless step ends the flash inside the call and sets the base
    // colour again.
    EnsureAnimating();
}

void FloatingHealthBar::OnDisable() {
    // The flags drop along with the routine, so a bar that is enabled again has no half-finished
    // animation. The health and trailing values are kept as they were.
    flashing_ = false;
    trailingMoving_ = false;
    SetFillColor(baseFillColor);
    shield_ = 0;
    shieldWasVisible = false;
    if (shieldFillImage) {
        shieldFillImage->fillAmount = 0;
        shieldFillImage->SetEnabled(false);
    }
    if (shieldSlider && shieldSlider->gameObject()->activeSelf()) shieldSlider->gameObject()->SetActive(false);
    StopRoutine(animation_);
}
