#pragma once
// The castle's health on the combat screen: a coloured health slider, a grey
// trailing slider that follows changes smoothly, and a shield slider drawn
// behind the health fill that extends it by the shield's share of the maximum.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Image;
class Slider;
}  // namespace engine

class LifeManager;

class CastleHealthBar : public engine::Behaviour<CastleHealthBar> {
public:
    static inline const engine::Color HighColor{76 / 255.0f, 175 / 255.0f, 80 / 255.0f, 1};  // "#4CAF50"
    static inline const engine::Color MidColor{1, 235 / 255.0f, 4 / 255.0f, 1};
    static inline const engine::Color LowColor{1, 0, 0, 1};
    static inline const engine::Color TrailingColor{169 / 255.0f, 169 / 255.0f, 169 / 255.0f, 1};  // "#A9A9A9"

    engine::Ref<engine::Slider> healthSlider;
    engine::Ref<engine::Slider> trailingHealthSlider;
    engine::Ref<engine::Slider> shieldSlider;
    engine::Ref<LifeManager> lifeManager;
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Image> trailingFillImage;
    float trailingSpeed = 2;

    static engine::Color ColorForRatio(float ratio);
    void UpdateHealthBar();
    void SnapToCurrentHealth();
    void UpdateShieldBar();
    void UpdateShieldBar(float healthRatio);
    float GetHealthRatio() const;
    float GetShieldRatio() const;
    float GetShieldEndRatio(float healthRatio) const;
    void SetLifeManager(LifeManager* manager) { lifeManager = manager; }
    bool TryGetHealthBarRightWorldPoint(engine::Vector3& point) const;
    bool TryGetShieldBarRightWorldPoint(engine::Vector3& point) const;

    void Start() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void ApplyFillColor(float ratio);
    void ShowShieldBar(bool held);
    void ConfigureShieldSlider();
    engine::Routine TrailTo(float target);
    engine::Subscription lifeSub_;
};
