#pragma once
// The small bar over an enemy: the health fill, a trailing fill that catches up
// after a hit, a grey segment for an add shield, and a white flash on hits.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

class FloatingHealthBar : public engine::Behaviour<FloatingHealthBar> {
public:
    // The images and sliders the bar drives; any may be missing (the bar then only keeps its values).
    // A slider shows a value only where its image is not a filled one.
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Image> trailingFillImage;
    engine::Ref<engine::Image> shieldFillImage;
    engine::Ref<engine::Slider> healthSlider;
    engine::Ref<engine::Slider> trailingHealthSlider;
    engine::Ref<engine::Slider> shieldSlider;
    bool shieldUsesDirectFillImage = true;
    bool createShieldFillFromHealthFill = true;
    bool shieldVisualConfigured = false;
    engine::Color shieldFillColor{0.87843144f, 0.87843144f, 0.87843144f, 1};
    float trailingSpeed = 3;
    bool flashOnHit = true;
    engine::Color flashColor{1, 1, 1, 1};
    float flashTime = 0.08f;
    float flashReturnSpeedFactor = 1.2f;
    engine::Color baseFillColor{1, 0, 0.0666667f, 1};
    float trailingTargetValue = 0;
    bool shieldWasVisible = false;

    void UpdateHealthBar(const engine::BigDouble& current, const engine::BigDouble& maximum, const engine::BigDouble& shield,
                         bool allowFlash);
    void UpdateHealthBar(const engine::BigDouble& current, const engine::BigDouble& maximum, bool allowFlash) {
        UpdateHealthBar(current, maximum, engine::BigDouble::Zero, allowFlash);
    }

    // What the bar shows.
    float fillAmount() const { return fill_; }
    float trailingValue() const { return trailing_; }
    float shieldValue() const { return shield_; }  // the grey segment runs from the fill up to here
    bool shieldVisible() const { return shieldWasVisible; }
    engine::Color fillColor() const { return fillColor_; }
    bool IsFlashing() const { return flashing_; }
    int updates() const { return updates_; }

    void Awake() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    static bool CanDriveValueWithFillImage(const engine::Image* image) {
        return image && image->type == engine::Image::Type::Filled;
    }
    void ResolveShieldImageFromSlider();
    void SetFillColor(engine::Color c);
    void SetTrailing(float value);
    void MakeShieldVisual();
    void ConfigureShieldVisual();
    void SetShieldValue(float h, float s, bool visible);
    void StartFlash();
    void StepFlash();
    void EnsureAnimating();
    engine::Routine Animate();
    float fill_ = 1;
    float trailing_ = 1;
    float shield_ = 0;
    engine::Color fillColor_{1, 0, 0.0666667f, 1};
    bool trailingMoving_ = false;
    bool flashing_ = false;
    float flashElapsed_ = 0;
    int flashStartFrame_ = -1;
    engine::RoutineHandle animation_;
    int updates_ = 0;
};
