/*
 * Declares three UI behaviours: a view for one stat row, a panel that keeps several such views
 * together with their handlers, and a press-and-hold component for the upgrade button. The
 * component holds a reference to the panel, whose TryPerformRoll reports back with a bool. The
 * panel works on currentInstance, the pet bound at the moment, and keeps one binding per row in
 * rowBindings and its manager subscriptions in one set.
 */
#pragma once
// Where the shown pet is strengthened: the "Upgrade" button (bond level for bonding stones,
// repeating while held) with its cost, the stone balances, the pet's four stat slots as rows
// with the awakening unlock of the next closed slot (after a confirmation), and the bond
// bars. The rules are the pet manager's; the panel presents them and reports refusals.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"
#include "pets/PetRecords.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
}  // namespace engine
class ConfirmationPanel;
class PetBondBreakpointProgressView;
class PetManagerBody;
class PetStatRollButton;

// One stat slot row: its stat, the unlock cost of a closed slot and the unlock controls.
class PetStatRowView : public engine::Behaviour<PetStatRowView> {
public:
    engine::Ref<engine::Label> statLabel, ratingLabel;
    engine::Ref<engine::Button> lockButton, unlockPanelButton, lockedStateButton;
    engine::Ref<engine::Image> lockedStateIcon, lockButtonIcon;
    std::string lockedSprite, unlockedSprite;
    engine::Color lockedStatColor{0.72f, 0.72f, 0.72f, 1};
    engine::Color lockedMetaColor{0.62f, 0.62f, 0.62f, 1};
    // White is only a starting value and could also be a genuine label color, so
    // originalStatColorCaptured, not the color itself, tells whether one has been taken over. The
    // rating color has its own flag for the same reason.
    engine::Color originalStatColor = engine::Color::White();
    bool originalStatColorCaptured = false;
    engine::Color originalRatingColor = engine::Color::White();
    bool originalRatingColorCaptured = false;

    engine::Label* StatLabel() const { return statLabel.get(); }
    engine::Label* RatingLabel() const { return ratingLabel.get(); }
    engine::Button* LockButton() const { return lockButton.get(); }
    engine::Button* UnlockPanelButton() const { return unlockPanelButton.get(); }
    engine::Button* LockedStateButton() const { return lockedStateButton.get(); }
    engine::Image* LockedStateIcon() const { return lockedStateIcon.get(); }

    // The three flags are independent. PetStatRules::RefreshDeterministicStats gives a closed slot
    // its stat and value too, so hasValue can be true while isUnlocked is false, and isLocked is a
    // separate mark on the slot, not the opposite of isUnlocked.
    void ApplySlotState(const std::string& statText, const std::string& ratingText, bool isUnlocked, bool hasValue,
                        bool isLocked);
    void SetUnlockControlsVisible(bool visible);
    void SetUnlockControlsInteractable(bool interactable);
    void UpdateLockIcon(bool isLocked);
    void PrepareInteractionTargets();
    void ResolveInteractionTargets();

    void OnCloned(const engine::CloneMap& map) override;
};

class PetStatRollPanel : public engine::Behaviour<PetStatRollPanel> {
public:
    static constexpr const char* BondingStoneSpriteName = "BondingStoneSymbol";
    static constexpr const char* AwakeningStoneSpriteName = "AwakeningSoulPowerIcon";
    static constexpr const char* AwakeningConfirmationSpriteName = "AwakeningSoulPowerIcon";

    // Keeps the row's index and its two handlers beside the view, so that what was attached for a
    // row stays with that row.
    struct RowBinding {
        int Index = 0;
        engine::Ref<PetStatRowView> View;
        engine::Subscription UnlockPanelHandler, LockedIconHandler;
    };

    engine::Ref<PetManagerBody> petManager;
    engine::Ref<engine::Button> rollButton;
    engine::Ref<engine::Label> rollCostLabel, bondingStonesLabel, awakeningStonesLabel;
    engine::Ref<engine::RectTransform> rowContainer;
    engine::Ref<PetStatRowView> rowPrefab;
    // PetStatRules::TryResolveSlotGrowth accepts slot indices 0 to 3 only, so four rows cover
    // every slot it can fill; a fifth would have no stat to show.
    int rowCount = 4;
    engine::Ref<PetBondBreakpointProgressView> bondBreakpointProgressView, detailPanelBondBreakpointProgressView;
    float upgradeFailureTooltipDuration = 1.8f;
    engine::Color upgradeFailureTooltipBackground{0.08f, 0.08f, 0.08f, 0.9f};
    engine::Color upgradeFailureTooltipTextColor{0.98f, 0.96f, 0.90f, 1};
    engine::Ref<ConfirmationPanel> unlockConfirmationPanel, unlockConfirmationPanelPrefab;
    engine::Ref<engine::RectTransform> unlockConfirmationPanelParent;
    std::string unlockConfirmationPanelResourcePath = "ConfirmationPanel";
    std::string unlockConfirmationTitle = "Unlock Stat";
    // {0} is the place of the single argument, the cost that BuildUnlockConfirmationMessage takes;
    // a text without it would not name the price.
    std::string unlockConfirmationMessageTemplate = "Unlock this stat for {0} Soul Power?";
    std::string notEnoughAwakeningSoulsTooltipText = "Not enough Awakening Souls";

    PetInstanceRef currentInstance;
    std::vector<RowBinding> rowBindings;
    bool managerSubscribed = false;
    // One press can reach the panel in two ways, as a pointer event through PetStatRollButton and
    // as a click through rollClick_. This flag is the panel's means of keeping the two from
    // counting as two upgrades.
    bool suppressNextClickRoll = false;
    std::string lastUpgradeFailureReason;

    void Bind(const PetInstanceRef& instance);
    void Clear();
    // bypassWarning defaults to false, so a caller that wants to skip the warning has to say so.
    bool TryPerformRoll(bool bypassWarning = false);
    void HandleRollClicked();
    void HandleUnlockClicked(int slot);
    bool TryUnlockSlot(int slot);
    void RefreshAll();
    void ShowUpgradeFailureTooltip(const std::string& message);

    std::string BuildUnlockConfirmationMessage(int cost) const;
    std::string BuildNotEnoughAwakeningSoulsTooltipMessage() const;
    static std::string FormatStatName(StatType type);
    static std::string FormatStatLabel(const PetStatSlot& slot);
    // Both pointers are to const, so asking the question cannot spend anything or open the slot
    // through them.
    static bool CanAttemptUnlockSlot(const PetManagerBody* manager, const PetInstance* instance, int slot);
    PetStatRowView* RowAt(int index) const;
    ConfirmationPanel* ResolveUnlockConfirmationPanel();
    std::string UnlockConfirmationPanelPath() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    PetManagerBody* Manager();
    void ResolveBondBar();
    void EnsureRows();
    void AddRowBinding(PetStatRowView* row);
    void SubscribeManager();
    void UnsubscribeManager();
    void UpdateCurrencyDisplay();
    void UpdateCostDisplay();
    void RefreshRows();
    void RefreshRow(int index);
    void UpdateBondBreakpointProgress();
    void ShowUnlockFailureTooltip(int slot);
    void ShowTooltipAt(const std::string& message, engine::Transform* anchor);
    engine::Routine WaitForManager();

    engine::RoutineHandle waitForManagerRoutine_;
    engine::Subscription rollClick_;
    engine::SubscriptionSet managerSubs_;
};

// Sits on the "Upgrade" button: a press upgrades once, holding keeps upgrading, faster and
// faster, in game time.
class PetStatRollButton : public engine::Behaviour<PetStatRollButton>,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerExitHandler {
public:
    static constexpr const char* StartContinuousInvoke = "PetStatRollButton.StartContinuous";

    engine::Ref<PetStatRollPanel> rollPanel;
    float fadeInTime = 0.3f;
    // The wait between repeats goes from this value down to endInterval: from about 2.9 upgrades
    // per unit of game time (1 / 0.35) up to 12.5 (1 / 0.08).
    float startInterval = 0.35f;
    float endInterval = 0.08f;
    float initialDelay = 0.2f;
    engine::Ref<engine::Button> button;
    // Two flags, because a press begins before the repeating does: the pointer can be down while
    // continuous mode has not started yet.
    bool isPointerDown = false;
    bool isContinuousActive = false;
    float holdTime = 0;
    float currentInterval = 0;
    float nextRollTime = 0;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    bool Interactable() const;
    bool TryRoll();
    void StartContinuous();
    void Release();
};
