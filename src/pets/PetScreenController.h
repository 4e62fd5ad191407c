/*
 * Declares the screen's widget references, its selection state and the handlers that change it.
 * The handlers for clicks and manager events are public and work on the same few fields: the
 * selected copy, and one group of fields for each equip flow. Private helpers change those groups
 * as a whole and then redraw, so the state should be changed through them and not field by field.
 */
#pragma once
// The pet screen: the owned pets' list, the preview panel (it opens under the list with the
// shown pet's details), the four equipment slots and the auto-fusion button. It runs the two
// equip flows: pet first, then slot; and slot first, then pet. Opened and closed by
// activating its object; everything is rebuilt on opening and every choice dropped on closing.
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "pets/PetRecords.h"

namespace engine {
class Button;
class GameObject;
class LayoutElement;
class PanelGroup;
class RectTransform;
class Transform;
class VerticalLayoutGroup;
}  // namespace engine
class PetDetailPanel;
class PetFusionPanel;
class PetListView;
class PetManagerBody;
class PetSlotView;

class PetScreenController : public engine::Behaviour<PetScreenController> {
public:
    static constexpr const char* EquipLabel = "Equip";
    static constexpr const char* UnequipLabel = "Unequip";
    static constexpr const char* SelectSlotLabel = "Select Slot";
    static constexpr const char* SelectSlotTooltipText = "Select a slot for this pet.";
    static constexpr const char* SelectPetTooltipText = "Select a pet for this slot.";
    static constexpr float SelectSlotTooltipDuration = 1.6f;

    // From here to listLayoutElement are the references and settings to fill in before Awake,
    // which binds the fusion button and numbers the slot views.
    engine::Ref<PetManagerBody> petManager;
    engine::Ref<PetListView> petListView;
    engine::Ref<PetDetailPanel> detailPanel;
    engine::Ref<engine::GameObject> previewPanel;
    // The position in this vector is the slot index used with the manager, so the order matters.
    std::vector<engine::Ref<PetSlotView>> slotViews;
    engine::Ref<PetFusionPanel> fusionPanel;
    engine::Ref<engine::Button> fusionButton;
    engine::Ref<engine::GameObject> fusionButtonPingSignal;
    engine::Vector2 fusionButtonPingAnchoredPosition{68, 38};
    // Share of the usable container height given to the open preview; values outside 0 to 1 are
    // clamped.
    float previewHeightRatio = 0.5f;
    // In seconds; zero or less switches the animation off.
    float previewToggleDuration = 0.2f;
    engine::AnimationCurve previewToggleCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    // The element that takes up the height the preview leaves free; looked up when not assigned.
    engine::Ref<engine::LayoutElement> listLayoutElement;

    // The owned copy shown in the detail panel, or null.
    PetInstanceRef selectedPet;
    // Set together with isAwaitingSlotSelection. It holds the pet and not a copy, and is compared
    // with the selected copy's pet.
    PetRef pendingEquipPet;
    bool isAwaitingSlotSelection = false;
    // Meaningful only while isAwaitingPetSelection is true; -1 otherwise.
    int pendingPetSlotIndex = -1;
    bool isAwaitingPetSelection = false;
    // Remembers whether the detail panel was open when the slot was clicked.
    bool keepPetViewOpenAfterPendingSelection = false;
    engine::Ref<engine::RectTransform> previewPanelRect;
    engine::Ref<engine::LayoutElement> previewLayoutElement;
    engine::Ref<engine::PanelGroup> previewCanvasGroup;
    engine::Ref<engine::VerticalLayoutGroup> previewLayoutGroup;
    // Guards the one-time layout setup, which SetPreviewPanelVisible also requests on every call.
    bool previewLayoutReady = false;

    // The screen's widgets under `overlay`, hidden.
    static PetScreenController* Build(engine::Transform* overlay, PetManagerBody* manager);

    void ShowPanel();
    void HidePanel();
    void TogglePanel();
    bool IsPanelActive() const;
    PetListView* ListView() const { return petListView.get(); }
    PetDetailPanel* DetailPanel() const { return detailPanel.get(); }
    const PetInstanceRef& SelectedPet() const { return selectedPet; }
    engine::RectTransform* GetSlotRectTransform(int slotIndex) const;
    // The short form animates where possible; pass instant to skip that.
    void SetPreviewPanelVisible(bool visible) { SetPreviewPanelVisible(visible, false); }
    void SetPreviewPanelVisible(bool visible, bool instant);
    // Depends on which children are active at the time, so activate the panel before calling it.
    float GetPreviewTargetHeight() const;
    bool IsPreviewAnimating() const { return previewAnimation_.Running(); }

    void HandlePetAdded(const PetInstanceRef& pet);
    void HandlePetRemoved(const PetInstanceRef& pet);
    void HandlePetEquipped(int slotIndex, const PetInstanceRef& pet);
    void HandlePetUnequipped(int slotIndex, const PetInstanceRef& pet);
    void HandleSlotUnlocked(int slotIndex);
    void HandlePetSelected(const PetInstanceRef& pet);
    void HandleSlotClicked(int slotIndex);
    void HandleEquipRequested();
    void HandleAutoFuseButtonClicked();

    // The list's order: stars, then rarity (both descending), then name; stable.
    static std::vector<PetInstanceRef> SortForList(const std::vector<PetInstanceRef>& owned);
    // Writes -1 to slotIndex when it returns false.
    bool TryGetEquippedSlotIndex(const PetInstanceRef& instance, int& slotIndex) const;
    // Returns the lowest unlocked empty slot that has a view, or -1.
    int GetFirstAvailableSlotIndex() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int CleanupSlotViews();
    void InitializeSlotViews();
    bool ValidateSetup();
    void Subscribe();
    void Unsubscribe();
    void RefreshAll();
    void RefreshPetList();
    void RefreshSlots();
    void UpdateSlotHighlights();
    void UpdateDetailPanel();
    bool TryEquipToSingleUnlockedSlot(const PetInstanceRef& instance);
    // Accepts any index and returns false for invalid ones.
    bool IsUnlockedSlot(int slotIndex) const;
    void PlayEquipActionSound();
    void ShowDetailTooltip(const std::string& text);
    void ShowSlotTooltip(int slotIndex, const std::string& text);
    void EnterAwaitingSlotSelection(const PetRef& petToEquip);
    void ExitAwaitingSlotSelection();
    void EndPetSelection();
    void BeginPetSelectionForSlot(int slotIndex);
    void HandlePetSelectedForPendingSlot(const PetInstanceRef& pet);
    void ApplyPendingPetSelectionViewState(const PetInstanceRef& pet, bool keep);
    void SelectPet(const PetInstanceRef& pet);
    void ClearSelectionAndPreview();
    void UpdateFusionButtonState();
    void RefreshFusionButtonPingSignal(bool wanted);
    void InitializePreviewLayout();
    void ResolveListLayoutElement();
    void ApplyPreviewStateImmediate(bool visible, float height, float alpha);
    engine::Routine AnimatePreviewPanel(float targetHeight, float targetAlpha, bool visible);

    // Handle of the running height and alpha animation, kept so that a new one can stop it.
    engine::RoutineHandle previewAnimation_;
    engine::Subscription fusionClick_, closeClick_;
    // Filled on enabling and emptied on disabling, so a hidden screen does not react to the
    // manager. It includes the level-up button's click.
    engine::SubscriptionSet managerSubs_;
    // The order last given to the list view, rebuilt by RefreshPetList.
    std::vector<PetInstanceRef> sorted_;
};
