#pragma once
// The bottom bar of the game screen: which main toggle is selected, which main
// panel shows, which toggles are locked, the highlight frame that slides to the
// selection, the press punch and click sound, and the hand-over between open
// panels and the tower-focus framing of CameraToggle. It also keeps the combat
// spell row visible with the upgrade panel and in tower focus, and the armory
// copy of that row on the spell panel.
//
// The bar knows nothing above the shell. What it needs of the milestones, the
// card armory, the spells and the skill reset are hooks their scene parts fill
// (see Hooks); until they do, every toggle is open and there is nothing to close.
//
// Screens plug in by index: a scene part after the bar's calls
//     bar->SetMainPanel(index, root);
// with its panel's root object; the bar parents it into that index's panel
// frame (MainPanelContent), drops the title placeholder, and shows, hides and
// (for the hard-disabled indices) deactivates the frame from then on. The frame
// of the upgrade index is the panel the camera toggle moves.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/ui/GuidePointer.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class Graphic;
class Label;
class PanelGroup;
class RectTransform;
class Toggle;
}  // namespace engine

class CameraToggle;

class ButtonHighlightManager : public SingletonBehaviour<ButtonHighlightManager> {
public:
    // Filled by the scene parts of the features the bar hands over to.
    struct Hooks {
        // The milestone track's answer; empty: no milestone manager, all open.
        std::function<bool(int)> isMainPanelToggleUnlocked;
        // What opens a locked toggle (the milestone to finish), for its tooltip; false: unknown.
        std::function<bool(int, std::string&)> mainPanelToggleUnlockRequirement;
        // Leaving the card armory: end multi-select, clear new-card markers.
        std::function<void()> leaveCardArmory;
        // Entering it: close the card preview, reset and hide the filters.
        std::function<void()> enterCardArmory;
        std::function<void(bool)> setInventoryCardsActive;
        // The skill-tree reset confirmation on the mastery panel.
        std::function<void()> hideResetConfirmation;
        // The spell manager's equip flow (a spell, then a slot, is being chosen).
        std::function<bool()> isSelectingSpellForSlot;
        std::function<bool()> isSelectingSlot;
        // Puts the slot views under a spell row into the combat or the equip mode.
        std::function<void(engine::GameObject* row, bool armoryEquip)> setSlotInteractionMode;
    };
    // One spell slot view whose lock visibility the bar switches.
    struct SlotView {
        engine::Ref<engine::GameObject> slot;
        std::function<bool()> isUnlocked;
    };
    using EventSource = std::function<engine::Subscription(std::function<void()>)>;

    Hooks hooks;
    std::vector<engine::Ref<engine::Toggle>> mainToggles;
    std::vector<engine::Ref<engine::PanelGroup>> mainPanelCanvasGroups;
    std::vector<engine::Ref<engine::RectTransform>> mainPanelContents;  // where a screen's root goes
    std::vector<engine::Ref<engine::GameObject>> mainPanelPlaceholders;
    std::vector<engine::Ref<engine::PanelGroup>> subPanelCanvasGroups;
    int masteryToggleIndex = 4;
    engine::Ref<engine::GameObject> spellPanel;
    engine::Ref<engine::GameObject> armorySpellPanel;
    int upgradePanelIndex = 0;
    int spellArmoryPanelIndex = 1;
    engine::Ref<engine::RectTransform> upgradeContainer;
    engine::Ref<engine::RectTransform> spellArmoryContainer;
    engine::Ref<engine::Label> armorySelectionHintText;
    std::string chooseSpellHintText = "Choose a spell";
    std::string chooseSlotHintText = "Choose a slot";
    int soulArmoryPanelIndex = 3;
    engine::Ref<engine::RectTransform> highlightFrame;
    engine::Ref<engine::RectTransform> damageMeter;
    engine::Ref<engine::GameObject> fadePanel;
    float fadeDuration = 1;
    engine::Ease fadeEase = engine::Ease::OutCubic;
    std::vector<SlotView> slotUIs;
    bool enableMilestoneDrivenToggleLocks = true;
    bool tintLockedMainToggles = true;
    engine::Color lockedMainToggleColor{0.7529412f, 0.7529412f, 0.7529412f, 1};
    std::string lockedTogglePrefixText = "Not yet unlocked";
    float lockedToggleTooltipDuration = 1.5f;
    engine::Color lockedToggleTooltipBackground{0.08f, 0.08f, 0.08f, 0.9f};
    engine::Color lockedToggleTooltipTextColor{0.98f, 0.96f, 0.9f, 1};
    float mainToggleLockRefreshInterval = 0.2f;
    bool enableStageOnePanelObjectDisable = true;
    bool disableSpellArmoryPanelWhenHidden = true;
    bool disableMasteryPanelWhenHidden = true;
    std::vector<int> stageOneAdditionalHardDisablePanelIndices{6};
    engine::Ref<CameraToggle> cameraToggle;
    // Held for the milestone onboarding and the skill tree; the bar never uses them.
    engine::Ref<engine::GameObject> upgradePointerPrefab;
    engine::Ref<engine::RectTransform> upgradePointerAnchor;
    engine::Vector2 upgradePointerOffset{0, -60};
    GuidePointer::PointDirection upgradePointerDirection = GuidePointer::PointDirection::Up;

    // Screens that reach from the bar up to under the top strip. What they cover on purpose
    // (the HUD below that line) joins through HideWhileTallScreenOpen.
    std::vector<int> tallPanelIndices;

    int selectedMainToggleIndex() const { return selected_; }

    void OnMainToggleClicked(int index);
    void ToggleActiveMainPanel();
    void ActivateActiveMainToggle();
    void OnSubButtonClicked(int index);
    bool IsMainPanelOpen(int index) const;
    engine::RectTransform* GetMainToggleRectTransform(int index) const;
    void RefreshLockedSlotsVisibility();
    void RefreshMainToggleLockStates();
    void RefreshArmorySelectionHint();
    bool IsMainToggleUnlocked(int index) const;
    // After each won boss fight: locks, then the slot lock visibility.
    void OnWorldNumberChanged();

    // While a tall screen is open the control is faded out, inert and lets taps through; it
    // comes back as it was when the screen closes. The bar owns the group it adds for this,
    // so pass an object whose own code drives no panel group of its own.
    void HideWhileTallScreenOpen(engine::GameObject* control);
    bool IsTallScreenOpen() const;

    // A screen's root joins the panel frame at index (see the header comment).
    void SetMainPanel(int index, engine::GameObject* root);
    engine::RectTransform* MainPanelContent(int index) const;
    // The run's won-fight event, subscribed while the bar is enabled.
    void SetWorldNumberChangedSource(EventSource source);

    // Pointer relays of the toggles (one component per toggle calls these).
    void NotePointerDown(int index);
    void NotePointerClick(int index);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Its Update keeps the bar's locks, selection, highlight frame and tall-screen
    // cover as shown; a run without a screen or a pointer reads none of them.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    bool ValidToggle(int index) const;
    void HandlePointerClick(int index);
    void ShowLockedToggleTooltip(int index);
    void ShowMainPanel(int index);
    void CollapseAllMainPanels(bool preserveSpellPanel);
    void HideAllSubPanels();
    void HideResetConfirmation();
    bool ShouldHardDisableMainPanelWhenHidden(int index) const;
    void SetSpellPanelsVisible(bool showCombat, bool showArmory);
    void SetUpSpellPanels();
    engine::GameObject* CombatSpellRoot() const;
    void FindArmoryHint();
    void ToggleLockedSlots(bool showLocked);
    void LeaveCardArmory();
    void MoveHighlightTo(int index);
    void KeepHighlightOnSelection();
    void ApplyToggleVisual(int index, bool unlocked);
    void SetOnlyToggleOn(int index);
    void ApplyTallScreenCover(bool covered);
    engine::Routine RefreshSpellContainer(float delay);

    int selected_ = 0;
    std::map<int, bool> wasSelectedBeforeDown_;
    bool suppressClickSound_ = false;
    float nextLockRefreshTime_ = 0;
    std::map<const engine::Graphic*, engine::Color> baseColors_;
    bool restoreMainPanel_ = false;
    bool restoreUpgradeViewWhenZoomed_ = false;
    engine::Ref<engine::GameObject> originalParent_;
    bool spellPanelsSetUp_ = false;
    bool openingFocus_ = false;  // the game's first tower focus, nothing chosen yet
    EventSource worldSource_;
    engine::Subscription worldSub_;
    std::vector<engine::Subscription> toggleSubs_;
    std::vector<engine::Ref<engine::PanelGroup>> coveredByTallScreens_;
    bool tallScreenCoverApplied_ = false;
};
