#pragma once
// The card view's looks around a level-up and an extraction: an animator with an idle
// state "CardExtract", a pulse "UpgradeFX" and a fly-out "Extract", each entered by the
// trigger of its name. The states only mark the moments (an event as each begins); the
// motion is a tween relative to where the view stands, since its place and scale come
// from its container and layout.
#include <memory>
#include <string_view>

#include "app/pools/PoolManager.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class AnimatorController;
class GameObject;
}  // namespace engine

class CardViewFx : public engine::Behaviour<CardViewFx>, public PoolManager::IPoolable {
public:
    static constexpr const char* IdleState = "CardExtract";
    static constexpr const char* UpgradeTrigger = "UpgradeFX";
    static constexpr const char* ExtractTrigger = "Extract";
    // Seconds from the trigger until the flown-out view is gone.
    static constexpr float ExtractDuration = 0.45f;

    // Canvas units the view rises while it flies out.
    float flyRise = 520;

    // The shared controller of every card view.
    static std::shared_ptr<const engine::AnimatorController> Controller();
    // Gives a card view template the animator and this component.
    static void Attach(engine::GameObject* cardTemplate);

    bool OnAnimationEvent(std::string_view name, std::string_view argument) override;
    void Awake() override;
    void OnSpawnedFromPool() override;
    void OnDespawnedToPool() override;

    int pulses() const { return pulses_; }
    int flights() const { return flights_; }

private:
    void StopMotion();
    void RestorePlacement();
    // The template's placement, put back when the view is handed out again.
    engine::Vector2 anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_;
    engine::Vector3 scale_{1, 1, 1};
    bool captured_ = false;
    int pulses_ = 0, flights_ = 0;
};
