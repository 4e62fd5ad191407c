/*
 * Keeps the chosen copies in a list with one entry per slot and mirrors it into the slot views.
 * After Awake has sized that list, the panel's methods change it through AssignPetToSlot, which
 * stores the copy, binds the view, then updates the fuse button and raises SelectionChanged. The
 * first chosen copy fixes the pet and star level for the rest. Fusing just raises an event with
 * the copies and leaves the selection in place.
 */
#include "pets/PetFusionPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetStarRow.h"

// --- a slot --------------------------------------------------------------------------------------

void PetFusionSlotView::Awake() {
    PetStarRow::CacheStarImages(starContainer.get(), starImages, cachedNormalStarColor, hasCachedNormalStarColor);
    // The flag keeps a second Awake from subscribing again, which would report each tap twice.
    if (auto* b = slotButton.get(); b && !wired_) {
        clickSub_ = b->onClick.Subscribe([this] {
            // The handler and index are read at the time of the tap, so Initialize may run after
            // Awake.
            if (onClicked) onClicked(slotIndex);
        });
        wired_ = true;
    }
}

void PetFusionSlotView::OnDestroy() { clickSub_.Reset(); }

void PetFusionSlotView::OnCloned(const engine::CloneMap& map) {
    slotButton = map.Map(slotButton);
    icon = map.Map(icon);
    emptyStateRoot = map.Map(emptyStateRoot);
    filledStateRoot = map.Map(filledStateRoot);
    starContainer = map.Map(starContainer);
    starImages.clear();
    currentInstance.reset();
    // The copied handler still points at the panel that set it, so the clone drops it and waits
    // for its own Initialize. Clearing wired_ lets the clone's Awake subscribe to its own button.
    onClicked = nullptr;
    clickSub_ = engine::Subscription();
    wired_ = false;
}

void PetFusionSlotView::Initialize(int index, std::function<void(int)> clickHandler) {
    slotIndex = index;
    onClicked = std::move(clickHandler);
}

void PetFusionSlotView::Bind(const PetInstanceRef& instance) {
    currentInstance = instance;
    // A copy without a pet is drawn as an empty slot, though currentInstance still holds it.
    const bool filled = instance && instance->pet;
    if (engine::GameObject* e = emptyStateRoot.get()) e->SetActive(!filled);
    if (engine::GameObject* f = filledStateRoot.get()) f->SetActive(filled);
    if (auto* i = icon.get()) {
        const bool show = filled && !instance->pet->icon.empty();
        i->SetEnabled(show);
        i->spriteName = show ? instance->pet->icon : std::string();
    }
    UpdateStars(filled ? std::max(0, instance->starLevel) : 0);
}

void PetFusionSlotView::UpdateStars(int count) {
    const PetStarRowStyle style{maxStarVisuals, threeStarThreshold, threeStarColor, fiveStarThreshold, fiveStarColor};
    PetStarRow::Update(starContainer.get(), starPrefab.get(), style, starImages, cachedNormalStarColor,
                       hasCachedNormalStarColor, count);
}

// --- the panel ---------------------------------------------------------------------------------

void PetFusionPanel::Awake() {
    // Null marks a free slot. Entry i belongs to slots[i], and the selection starts empty.
    selectedInstances.assign(slots.size(), nullptr);
    selectionBuffer.reserve(3);
    for (size_t i = 0; i < slots.size(); ++i)
        if (PetFusionSlotView* s = slots[i].get()) {
            s->Initialize(static_cast<int>(i), [this](int index) { HandleSlotClicked(index); });
            s->Bind(nullptr);
        }
    if (auto* b = fuseButton.get()) {
        fuseSub_ = b->onClick.Subscribe([this] { HandleFuseClicked(); });
        b->interactable = false;
    }
    if (auto* b = closeButton.get()) closeSub_ = b->onClick.Subscribe([this] { Hide(); });
}

void PetFusionPanel::OnDestroy() {
    fuseSub_.Reset();
    closeSub_.Reset();
}

void PetFusionPanel::OnCloned(const engine::CloneMap& map) {
    panelRoot = map.Map(panelRoot);
    for (auto& s : slots) s = map.Map(s);
    fuseButton = map.Map(fuseButton);
    closeButton = map.Map(closeButton);
    // The clone starts without subscriptions; its own Awake connects the remapped buttons.
    fuseSub_ = engine::Subscription();
    closeSub_ = engine::Subscription();
}

bool PetFusionPanel::IsVisible() const {
    // Without a separate root the panel's own object is the one shown and hidden; Show and Hide
    // choose the same way.
    const engine::GameObject* root = panelRoot ? panelRoot.get() : gameObject();
    return root && root->activeSelf();
}

bool PetFusionPanel::IsReadyToFuse() const {
    return std::all_of(selectedInstances.begin(), selectedInstances.end(), [](const PetInstanceRef& p) { return p != nullptr; });
}

// None means that nothing is chosen yet and any level fits. Levels below 1 count as 1, so copies
// at 0 and 1 match each other.
std::optional<int> PetFusionPanel::RequiredStarLevel() const {
    for (const PetInstanceRef& p : selectedInstances)
        if (p) return std::max(1, p->starLevel);
    return std::nullopt;
}

PetRef PetFusionPanel::RequiredPetDefinition() const {
    for (const PetInstanceRef& p : selectedInstances)
        if (p && p->pet) return p->pet;
    return nullptr;
}

bool PetFusionPanel::ContainsPet(const PetInstanceRef& pet) const {
    return pet && std::find(selectedInstances.begin(), selectedInstances.end(), pet) != selectedInstances.end();
}

// Refuses null, a copy already chosen, a full selection, another pet and another star level. After
// a 2-star copy of one pet, a second 2-star copy of it fits, but a 3-star copy does not. An empty
// selection sets no pet or star rule.
bool PetFusionPanel::CanAcceptPet(const PetInstanceRef& pet) const {
    if (!pet || ContainsPet(pet)) return false;
    if (std::find(selectedInstances.begin(), selectedInstances.end(), nullptr) == selectedInstances.end()) return false;
    if (PetRef required = RequiredPetDefinition(); required && pet->pet != required) return false;
    if (std::optional<int> stars = RequiredStarLevel(); stars && std::max(1, pet->starLevel) != *stars) return false;
    return true;
}

bool PetFusionPanel::TryAddPet(const PetInstanceRef& pet) {
    if (!CanAcceptPet(pet)) return false;
    // Takes the first gap, not the end: with slots 0 and 2 filled, the new copy goes to slot 1.
    // CanAcceptPet has already made sure that a gap exists.
    const auto it = std::find(selectedInstances.begin(), selectedInstances.end(), nullptr);
    AssignPetToSlot(static_cast<int>(it - selectedInstances.begin()), pet);
    return true;
}

void PetFusionPanel::RemovePet(const PetInstanceRef& pet) {
    if (!pet) return;
    const auto it = std::find(selectedInstances.begin(), selectedInstances.end(), pet);
    if (it != selectedInstances.end()) ClearSlot(static_cast<int>(it - selectedInstances.begin()));
}

void PetFusionPanel::AssignPetToSlot(int index, const PetInstanceRef& pet) {
    if (index < 0 || index >= static_cast<int>(selectedInstances.size())) return;
    selectedInstances[static_cast<size_t>(index)] = pet;
    // The entry is stored even when its slot has no view; views only mirror the selection. The
    // event comes last, so listeners read the new state.
    if (index < static_cast<int>(slots.size()))
        if (PetFusionSlotView* s = slots[static_cast<size_t>(index)].get()) s->Bind(pet);
    NotifySelectionChanged();
}

void PetFusionPanel::ClearSlot(int index) { AssignPetToSlot(index, nullptr); }

void PetFusionPanel::NotifySelectionChanged() {
    if (auto* b = fuseButton.get()) b->interactable = IsReadyToFuse();
    SelectionChanged.Raise();
}

// Raises SelectionChanged for each slot and once more at the end, so three slots give four events.
// Listeners see the partly cleared selections in between.
void PetFusionPanel::ClearSelection() {
    for (int i = 0; i < static_cast<int>(selectedInstances.size()); ++i) ClearSlot(i);
    NotifySelectionChanged();
}

// Returns a shared buffer that the next call refills; copy the list to keep it across calls.
const std::vector<PetInstanceRef>& PetFusionPanel::GetSelectedPets() {
    selectionBuffer.clear();
    for (const PetInstanceRef& p : selectedInstances)
        if (p) selectionBuffer.push_back(p);
    return selectionBuffer;
}

void PetFusionPanel::HandleSlotClicked(int index) {
    if (index < 0 || index >= static_cast<int>(selectedInstances.size())) return;
    if (selectedInstances[static_cast<size_t>(index)]) ClearSlot(index);
}

void PetFusionPanel::HandleFuseClicked() {
    if (!IsReadyToFuse()) return;
    // A separate list, so a listener that clears the selection during the event does not change
    // the request being handed round.
    std::vector<PetInstanceRef> request;
    for (const PetInstanceRef& p : selectedInstances)
        if (p) request.push_back(p);
    FusionRequested.Raise(request);
}

void PetFusionPanel::Show() {
    if (engine::GameObject* root = panelRoot ? panelRoot.get() : gameObject()) root->SetActive(true);
    // The selection is dropped on opening, not in Hide, so after closing it can still be read
    // until the next Show.
    ClearSelection();
}

void PetFusionPanel::Hide() {
    if (engine::GameObject* root = panelRoot ? panelRoot.get() : gameObject()) root->SetActive(false);
    // Raised after the root is switched off, so listeners already find the panel hidden. It is
    // also raised when the panel was hidden before.
    PanelClosed.Raise();
}

void PetFusionPanel::Toggle() {
    if (IsVisible()) Hide();
    else Show();
}
