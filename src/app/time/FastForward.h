#pragma once
// How fast game time runs: the player's manual factor (1, or 2 with the fast
// toggle) times one plus the named bonuses others add (the flask's game-speed
// buffs), never below 0.05. The scale goes to TimeScaleArbiter, so pauses hold
// it at 0 without losing it. While faster than normal every 2D body asks for
// continuous collision; back at normal speed each gets its own mode again.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody2D.h"

class FastForward : public SingletonBehaviour<FastForward> {
public:
    static constexpr float MinFactor = 0.05f;

    float fastFactor = 2.0f;
    bool boostCCD = true;

    // Every 2D body of the scene, inactive ones included; the scene part fills it.
    std::function<void(std::vector<engine::Rigidbody2D*>&)> collectBodies;
    // Raised after the toggle state or the applied factor changed (the speed button's label).
    engine::Event<> OnSpeedChanged;
    engine::SubscriptionSet sceneBindings;

    void Toggle();
    void SetManualFactor(float factor);
    void SetSpeed(float factor) { SetManualFactor(factor); }
    void UI_SetSpeed(float factor);
    // 0..1 along 0.25..4.
    void UI_SetSpeedNormalized(float t);

    // Bonuses of 0 or less remove the id.
    void SetAdditiveBonus(const std::string& sourceId, float bonus);
    void RemoveAdditiveBonus(const std::string& sourceId);
    float GetTotalAdditiveBonus() const;
    float GetManualFactor() const { return manualFactor; }
    bool IsToggledOn() const { return isToggledOn; }
    float CurrentAppliedFactor() const { return currentAppliedFactor; }

    void RefreshTimeScale() { Reapply(); }
    void ForceRefresh() { Reapply(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Reapply();
    void ApplyTimeScale(float factor);
    void SwitchToContinuous();
    void RestoreCollisionModes();

    float baseFixed = 0.02f;
    bool isToggledOn = false;
    float manualFactor = 1.0f;
    float currentAppliedFactor = 1.0f;
    bool awake = false;
    std::vector<std::pair<std::string, float>> additiveBonuses;  // in the order they came
    std::vector<std::pair<engine::Ref<engine::Rigidbody2D>, engine::CollisionDetectionMode2D>> rb2D;
    std::vector<engine::Rigidbody2D*> bodyScratch;
};
