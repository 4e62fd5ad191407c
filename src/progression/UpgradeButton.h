#pragma once
// The buy button of one stat row. A press buys one step of levels (the
// selector's multiplier, shortened only by the cap), holding repeats faster
// and faster on game time, and the labels show the step's price and the
// row's level. A step is bought whole or not at all: when the gold does not
// cover it the button greys out, and a hold waits until it is affordable again.
//
// Drags that start on a held, affordable button stay with it; every other
// drag is passed to the scroll view the button sits in, so the list scrolls.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "engine/ui/EventHandlers.h"
#include "state/UpgradeType.h"

namespace engine {
class Button;
class Label;
class ScrollView;
}  // namespace engine
class GoldManager;
class UpgradeManager;
class UpgradeMultiplierSelector;
class UpgradeRowView;
struct Upgrade;

class UpgradeButton : public engine::Behaviour<UpgradeButton>,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerExitHandler,
                      public engine::IInitializePotentialDragHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    static constexpr float PointerExitTolerance = 18;
    static constexpr float FeedbackCooldown = 0.08f;
    static constexpr float LowProfileFeedbackCooldown = 0.18f;
    static constexpr float SoundCooldown = 0.045f;
    static constexpr float LowProfileSoundCooldown = 0.09f;
    static constexpr float LowProfileMinUpgradeInterval = 0.08f;
    static constexpr const char* RepeatStartInvoke = "UpgradeButton.StartRepeating";

    // One shown stat value, before or after a purchase.
    struct UpgradeDisplayValue {
        bool isValid = false;
        bool usesBigDouble = false;
        engine::BigDouble bigValue = engine::BigDouble::Zero;
        float floatValue = 0;
    };

    UpgradeType upgradeType = UpgradeType::Attack;
    engine::Ref<engine::Label> costText, levelText;
    engine::Ref<UpgradeManager> upgradeManager;
    engine::Ref<GoldManager> goldManager;
    engine::Ref<UpgradeMultiplierSelector> multiplierSelector;
    engine::Ref<engine::Button> button;
    engine::Ref<UpgradeRowView> rowView;
    engine::Ref<engine::ScrollView> parentScrollRect;

    float initialDelay = 0.2f;
    float startInterval = 0.3f;
    float endInterval = 0.05f;
    float fadeInTime = 0.8f;

    float currentUpgradeInterval = 0, nextUpgradeTime = 0, holdTime = 0;
    bool isPointerDown = false, isDelayComplete = false, forwardDragToScrollRect = false;
    float nextFeedbackTime = 0, nextSoundTime = 0;
    int purchasesMade = 0;  // successful purchases of this button

    void Configure(UpgradeType type, engine::Label* costLabel, engine::Label* levelLabel);
    // Labels and interactability from the row, the multiplier and the balance.
    void UpdateUI();
    // Interactability for a new balance; labels untouched.
    void UpdateButtonInteractable(const engine::BigDouble& currentGold);
    // One purchase of the current step, with the value delta, row feedback and tick.
    void PerformUpgrade();
    // Levels one purchase buys now (0 when capped), and their price.
    int StepLevels(const Upgrade& row) const;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnInitializePotentialDrag(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    void OnCloned(const engine::CloneMap& map) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The step's price; kept while the row's level and the step stay the same, since a
    // gold change (every kill) only compares against it.
    const engine::BigDouble& StepCost(const Upgrade& row, int levels);
    bool CanBuyStep(const Upgrade& row, int levels, const engine::BigDouble& total,
                    const engine::BigDouble& gold) const;
    bool IsCritCapped() const;
    UpgradeDisplayValue CaptureDisplayedValue() const;
    void ShowDelta(const UpgradeDisplayValue& before, const UpgradeDisplayValue& after) const;
    void StartRepeating();
    void StopHold();
    bool ButtonIsInteractable() const;
    bool ShouldForwardDrag() const;
    void SubscribeToSources();
    static void SetTextIfChanged(engine::Label* label, const std::string& text);

    engine::Subscription goldSub_, critSub_, multiplierSub_;
    int costLevel_ = -1, costSteps_ = -1;
    engine::BigDouble cost_ = engine::BigDouble::Zero;
};
