#pragma once
// One row of the eternal stat tab: icon, name, level, the value with the next level's gain,
// and the buy button priced in eternal souls for the bulk amount chosen (x1 ... x1000).
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

class EternalStatsManager;
struct EternalStats;
namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

class EternalStatUI : public engine::Behaviour<EternalStatUI> {
public:
    engine::Ref<engine::Image> statIcon;
    engine::Ref<engine::Label> statNameText, statLevelText, statDescriptionText, costText;
    engine::Ref<engine::Button> purchaseButton;
    engine::Color affordableCostColor{0.9647059f, 0.92156863f, 0.8509804f, 1};
    engine::Color unavailableCostColor{0.55f, 0.56f, 0.58f, 1};

    // The shared bulk amount lives on a higher floor: its scene part fills these in.
    static inline std::function<int()> bulkAmount;
    static inline std::function<engine::Subscription(std::function<void(int)>)> subscribeBulkAmount;
    static inline std::function<void()> cycleBulkAmount;

    void Setup(const std::string& statId, EternalStatsManager* mgr);
    void UpdateDisplay();
    void PurchaseLevel();
    int GetDesiredAmount() const;
    std::string BuildValueComposite(float currentValue, float nextValue, bool atMax) const;
    std::string FormatValue(float value) const;
    const std::string& StatId() const { return statId_; }

    void OnCloned(const engine::CloneMap& map) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    const EternalStats* Stat() const;
    void Subscribe();
    void Unsubscribe();
    void UpdatePurchaseButtonState(bool canBuy);
    void ApplyPurchaseVisualState(bool canBuy);

    std::string statId_;
    engine::Ref<EternalStatsManager> manager_;
    engine::SubscriptionSet subs_;
    engine::Subscription buyClick_;
    bool subscribed_ = false;
};
