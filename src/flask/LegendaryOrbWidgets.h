#pragma once
// The widgets through which a player wears orbs: a slot shows the worn prefix's icon
// (or the empty picture), pings while an empty slot could take one and names its
// unlock when locked; pressing it opens the selection panel, one entry per prefix the
// codex has unlocked. The binder numbers a screen's slots and ties them to a panel.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "cards/LegendaryPrefix.h"

struct LegendaryPrefixData;
class LegendaryOrbSelectionPanel;
struct UnlockableFeature;

class OrbSelectionEntryUI : public engine::Behaviour<OrbSelectionEntryUI> {
public:
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Label> nameAndLevelText, valueText;
    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::Label> selectButtonText;
    engine::Color equippedButtonColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color defaultButtonColor{1, 1, 1, 1};
    engine::Color unequipButtonColor{0.906f, 0.298f, 0.235f, 1};
    LegendaryPrefix prefix = LegendaryPrefix::None;
    engine::Ref<LegendaryOrbSelectionPanel> parentPanel;
    int targetSlotIndex = 0;

    void Setup(const LegendaryPrefixData& data, LegendaryOrbSelectionPanel* panel, int slotIndex);
    void OnSelectClicked();
    void OnUnequipClicked();

    // "7%<color=green> (+2%)</color> [5%-10%]": the value line's parts.
    static std::string GetValueSuffix(const LegendaryPrefixData& data);
    static bool ShouldUseCompactWordUnit(const std::string& suffix);
    static std::string FormatBaseValue(const LegendaryPrefixData& data, float value);
    static std::string FormatValue(const LegendaryPrefixData& data, float value);
    static std::string FormatBonusValue(const LegendaryPrefixData& data, float value);
    static std::string FormatRange(const LegendaryPrefixData& data, float min, float max);
    static std::string ValueLine(const LegendaryPrefixData& data, float orbValue, int codexLevel);

    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Subscription click_;
};

class LegendaryOrbSelectionPanel : public engine::Behaviour<LegendaryOrbSelectionPanel> {
public:
    engine::Ref<engine::GameObject> panelRoot;
    engine::Ref<engine::RectTransform> contentContainer;
    engine::Ref<engine::GameObject> orbEntryTemplate;
    engine::Ref<engine::GameObject> emptyStateRoot;
    engine::Ref<engine::Label> emptyStateText;
    std::string noUnlockedAffixesText = "Find a Legendary card to unlock orb affixes.";
    int currentTargetSlotIndex = 0;
    engine::SubscriptionSet sceneBindings;  // the screen's own buttons

    void ShowPanel(int forSlotIndex);
    void HidePanel();
    void PopulatePanel();
    void ShowEmptyState(const std::string& message);
    void HideEmptyState();
    void EnsureEmptyState();
};

class LegendaryOrbSlotUI : public engine::Behaviour<LegendaryOrbSlotUI>, public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Button> slotButton;
    engine::Ref<LegendaryOrbSelectionPanel> selectionPanel;
    engine::Ref<engine::GameObject> pingSignal;
    int slotIndex = 0;
    std::string emptySlotSprite;
    float lockedTooltipDuration = 1.5f;
    engine::Color lockedTooltipBackground{0.08f, 0.08f, 0.08f, 0.9f};
    engine::Color lockedTooltipTextColor{0.98f, 0.96f, 0.9f, 1};
    bool hasLastPingState = false, lastPingState = false;

    // The ping copied into slots without their own: set by the screen that owns one.
    static inline engine::Ref<engine::GameObject> pingSignalTemplate;
    static engine::Event<>& AnySlotPingStateChanged();

    int SlotIndex() const { return slotIndex; }
    void Configure(int index, LegendaryOrbSelectionPanel* panel);
    void UpdateVisuals();
    bool IsSlotLocked() const;
    bool ShouldShowEmptySlotPing() const;
    std::string BuildLockedTooltipText() const;
    void OnSlotClicked();
    void OnPointerClick(engine::PointerEventData& e) override;
    // Every slot widget alive, hidden ones too (the codex panel asks them).
    static const std::vector<LegendaryOrbSlotUI*>& All();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    // Its LateUpdate only keeps the empty-slot ping shown and the panel's pings told.
    unsigned ShownOnlyPhases() const override { return kLateUpdatePhase; }
    void BindListeners();
    void UnbindListeners();
    void RefreshPing();
    // ShouldShowEmptySlotPing, the prefix scan kept while its inputs stand.
    bool EmptySlotPingNow();
    engine::GameObject* FindOrCreatePing();
    const UnlockableFeature* FeatureOfButton() const;
    engine::Subscription click_, orbs_;

    // What the empty-slot answer was worked out from: the prefix scan runs again only
    // when one of these moved.
    struct PingInputs {
        const void* orbs = nullptr;
        const void* codex = nullptr;
        const void* database = nullptr;
        uint64_t codexVersion = 0;
        size_t codexRecords = 0, prefixCount = 0;
        int slot = 0, slotCount = 0;
        std::vector<LegendaryPrefix> worn;
        bool SameButWorn(const PingInputs& o) const {
            return orbs == o.orbs && codex == o.codex && database == o.database && codexVersion == o.codexVersion &&
                   codexRecords == o.codexRecords && prefixCount == o.prefixCount && slot == o.slot &&
                   slotCount == o.slotCount;
        }
    };
    bool hasPingInputs_ = false, pingFromInputs_ = false;
    PingInputs pingInputs_;
};

class LegendaryOrbSlotBinder : public engine::Behaviour<LegendaryOrbSlotBinder> {
public:
    std::vector<engine::Ref<LegendaryOrbSlotUI>> primarySlots, mirroredSlots;
    engine::Ref<LegendaryOrbSelectionPanel> primarySelectionPanel, mirroredSelectionPanel;

    void Awake() override { ApplyBinding(); }
    void ApplyBinding();
    int GetSlotCount() const;
};
