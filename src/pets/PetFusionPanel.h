/*
 * Splits the work between a slot view, which draws one copy and reports taps by index, and the
 * panel, which owns the selection and its rules. A tap travels through onClicked to the panel,
 * which changes its own list and binds the view again. The object references have to be filled in
 * before Awake, since that is where buttons are connected.
 */
#pragma once
// A manual fusion panel: copies of one pet at one star level go into its slots; once every
// slot holds one the fuse button asks for the fusion (FusionRequested) and leaves it to a
// listener. The pet screen keeps it hidden; fusion there goes through the auto-fusion button.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "pets/PetRecords.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

class PetFusionSlotView : public engine::Behaviour<PetFusionSlotView> {
public:
    engine::Ref<engine::Button> slotButton;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::GameObject> emptyStateRoot, filledStateRoot;
    engine::Ref<engine::RectTransform> starContainer;
    engine::Ref<engine::GameObject> starPrefab;
    int maxStarVisuals = 6;
    int threeStarThreshold = 3;
    engine::Color threeStarColor{0.95f, 0.8f, 0.35f, 1};
    int fiveStarThreshold = 5;
    engine::Color fiveStarColor{0.4f, 0.75f, 0.65f, 1};
    // Cleared on cloning, so that a clone does not recolour the source slot's stars.
    std::vector<engine::Ref<engine::Image>> starImages;
    engine::Color cachedNormalStarColor = engine::Color::White();
    bool hasCachedNormalStarColor = false;
    int slotIndex = 0;
    // Called with slotIndex on a tap; when empty, the tap does nothing.
    std::function<void(int)> onClicked;
    PetInstanceRef currentInstance;

    const PetInstanceRef& Instance() const { return currentInstance; }
    void Initialize(int index, std::function<void(int)> clickHandler);
    void Bind(const PetInstanceRef& instance);
    void Clear() { Bind(nullptr); }

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void UpdateStars(int count);
    engine::Subscription clickSub_;
    // True once the button is subscribed; reset in a clone.
    bool wired_ = false;
};

class PetFusionPanel : public engine::Behaviour<PetFusionPanel> {
public:
    engine::Ref<engine::GameObject> panelRoot;
    std::vector<engine::Ref<PetFusionSlotView>> slots;
    engine::Ref<engine::Button> fuseButton, closeButton;
    // The list lives only while the event is raised, so a listener that needs it later must copy
    // it.
    engine::Event<const std::vector<PetInstanceRef>&> FusionRequested;
    engine::Event<> PanelClosed;
    engine::Event<> SelectionChanged;
    // One entry per slot, at the same index, null while the slot is free. Awake sets the size, and
    // nothing can be added before that.
    std::vector<PetInstanceRef> selectedInstances;
    // Refilled by each GetSelectedPets call, without the empty entries.
    std::vector<PetInstanceRef> selectionBuffer;

    bool IsVisible() const;
    bool IsReadyToFuse() const;
    // The level later copies must match, at least 1; none while nothing is chosen.
    std::optional<int> RequiredStarLevel() const;
    PetRef RequiredPetDefinition() const;

    void Show();
    void Hide();
    void Toggle();
    bool TryAddPet(const PetInstanceRef& pet);
    void RemovePet(const PetInstanceRef& pet);
    bool ContainsPet(const PetInstanceRef& pet) const;
    bool CanAcceptPet(const PetInstanceRef& pet) const;
    void ClearSelection();
    const std::vector<PetInstanceRef>& GetSelectedPets();

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void AssignPetToSlot(int slotIndex, const PetInstanceRef& pet);
    void ClearSlot(int slotIndex);
    void NotifySelectionChanged();
    void HandleSlotClicked(int slotIndex);
    void HandleFuseClicked();
    engine::Subscription fuseSub_, closeSub_;
};
