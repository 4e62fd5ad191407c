#pragma once
// The panel after the castle's first fall in an eternal run: the souls the session has
// farmed, and two ways on: Continue (the castle at full health, 2 s invulnerable, the
// same world again) or Return Home. The run loop binds and shows it; the offer is made
// once per run. Hidden means transparent and letting input through; the fade runs on
// unscaled time, so it plays while the game is paused.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Label;
class PanelGroup;
}  // namespace engine
class EnemySpawner;
class LifeManager;

class PrestigeRevivePanel : public engine::Behaviour<PrestigeRevivePanel> {
public:
    engine::Ref<engine::PanelGroup> canvasGroup;
    float fadeDuration = 0.2f;
    engine::Ref<engine::Label> titleText;
    engine::Ref<engine::Label> bodyText;
    engine::Ref<engine::Button> reviveButton;
    engine::Ref<engine::Label> reviveLabel;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Label> continueLabel;
    engine::Ref<engine::Label> progressText;
    engine::Ref<engine::Label> unlocksHeaderText;
    engine::Ref<engine::Label> unlocksListText;

    void Awake() override;
    // Refreshes, and listens to the rewarded-action service's readiness while enabled.
    void OnEnable() override;
    void OnDisable() override { adLoaded_.Reset(); }

    void Init(EnemySpawner* spawner, LifeManager* life);
    void Show();
    void Hide();
    void Refresh() { UpdateUI(); }
    void UpdateUI();
    void OnClickRevive();
    void OnClickContinue();
    bool IsShown() const;

private:
    void DoRevive();
    void SetVisible(bool visible, bool instant);
    engine::Routine FadeTo(float target, float duration);

    engine::Ref<EnemySpawner> spawner_;
    engine::Ref<LifeManager> life_;
    engine::RoutineHandle fadeRoutine_;
    engine::Subscription reviveClick_, continueClick_, adLoaded_;
};
