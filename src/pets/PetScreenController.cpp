/*
 * Runs the pet screen from three inputs: clicks on the list, slots and buttons, events from the
 * pet manager, and the object's own enabling and disabling. A click changes the selection or one
 * of two waiting modes, may ask the manager to equip, unequip or fuse, and then redraws from the
 * manager's state. Entering one waiting mode ends the other. Awake numbers the slot views so that
 * their clicks carry an index, and OnEnable drops old choices and subscribes before it draws. The
 * preview panel opens and closes through its height and alpha, at once or over several frames.
 */
#include "pets/PetScreenController.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetDetailPanel.h"
#include "pets/PetFusionPanel.h"
#include "pets/PetListView.h"
#include "pets/PetManagerBody.h"
#include "pets/PetSlotView.h"

namespace {

// Compares in lower case, byte by byte; if one name is a prefix of the other, the shorter comes
// first. "Cat" against "cats" gives -1, and "cat" against "CAT" gives 0.
int CompareNames(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast matters: a plain char may be negative for bytes above 127, and tolower is
        // undefined for such values.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A child without a LayoutElement takes part in the layout; only the explicit flag excludes it.
bool HasIgnoreLayout(const engine::GameObject* g) {
    const auto* e = g->GetComponent<engine::LayoutElement>();
    return e && e->ignoreLayout;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------------

void PetScreenController::Awake() {
    // A manager wired in beforehand wins; the running one is only the fallback.
    if (!petManager) petManager = PetManagerBody::Running();
    // Empty references go first, because InitializeSlotViews hands each view its position in the
    // vector as its slot index.
    if (const int removed = CleanupSlotViews(); removed > 0)
        engine::Log::Warning("PetScreenController on " + gameObject()->name() + " removed " + std::to_string(removed) +
                             " empty slotView reference(s).");
    InitializeSlotViews();
    if (PetFusionPanel* f = fusionPanel.get()) f->Hide();
    if (engine::Button* b = fusionButton.get()) {
        // This subscription lasts until OnDestroy, so hiding and showing the screen does not bind
        // the button again. The manager's subscriptions are renewed at each opening instead.
        fusionClick_ = b->onClick.Subscribe([this] { HandleAutoFuseButtonClicked(); });
        UpdateFusionButtonState();
    }
    InitializePreviewLayout();
    // The panel starts collapsed without an animation, so the player does not see it fold away on
    // the first opening.
    SetPreviewPanelVisible(false, true);
}

void PetScreenController::OnEnable() {
    // With a required reference missing, the screen stays unsubscribed and undrawn, so Subscribe
    // can use the manager without a null check.
    if (!ValidateSetup()) return;
    // Cleared before RefreshAll, so the list is bound without a preselected pet and the detail
    // panel stays hidden.
    ClearSelectionAndPreview();
    Subscribe();
    RefreshAll();
}

void PetScreenController::OnDisable() {
    ClearSelectionAndPreview();
    if (PetFusionPanel* f = fusionPanel.get()) f->Hide();
    Unsubscribe();
}

void PetScreenController::OnDestroy() {
    fusionClick_.Reset();
    if (engine::GameObject* ping = fusionButtonPingSignal.get()) ping->SetActive(false);
}

int PetScreenController::CleanupSlotViews() {
    const size_t before = slotViews.size();
    std::erase_if(slotViews, [](const engine::Ref<PetSlotView>& v) { return !v; });
    return static_cast<int>(before - slotViews.size());
}

void PetScreenController::InitializeSlotViews() {
    // The index is passed by value and comes back through the callback; HandleSlotClicked uses it
    // for both the views and the manager's slots.
    for (size_t i = 0; i < slotViews.size(); ++i)
        if (PetSlotView* v = slotViews[i].get()) v->Initialize(static_cast<int>(i), [this](int s) { HandleSlotClicked(s); });
}

// Goes through all the checks instead of stopping at the first failure, so one opening logs every
// missing reference. The fusion widgets and the preview panel are not checked here, since their
// users test for null.
bool PetScreenController::ValidateSetup() {
    CleanupSlotViews();
    const std::string prefix = "PetScreenController on " + gameObject()->name();
    bool ok = true;
    if (!petManager) {
        engine::Log::Error(prefix + " requires a reference to a PetManager.");
        ok = false;
    }
    if (!petListView) {
        engine::Log::Error(prefix + " is missing a PetListView reference.");
        ok = false;
    }
    if (!detailPanel) {
        engine::Log::Error(prefix + " is missing a PetDetailPanel reference.");
        ok = false;
    }
    if (slotViews.empty()) {
        engine::Log::Error(prefix + " needs at least one PetSlotView assigned.");
        ok = false;
    }
    return ok;
}

void PetScreenController::Subscribe() {
    // Clearing first keeps a repeated call from registering each handler twice, which would run
    // every refresh double.
    managerSubs_.Clear();
    PetManagerBody* m = petManager.get();
    managerSubs_ += m->PetAdded().Subscribe([this](PetInstanceRef p) { HandlePetAdded(p); });
    managerSubs_ += m->PetRemoved().Subscribe([this](PetInstanceRef p) { HandlePetRemoved(p); });
    managerSubs_ += m->PetEquipped().Subscribe([this](int s, PetInstanceRef p) { HandlePetEquipped(s, p); });
    managerSubs_ += m->PetUnequipped().Subscribe([this](int s, PetInstanceRef p) { HandlePetUnequipped(s, p); });
    managerSubs_ += m->SlotUnlocked().Subscribe([this](int s) { HandleSlotUnlocked(s); });
    // Level Up moves progress only (no inventory event), so the cards follow the button.
    // Bound at every show, after the manager's own binding at its start.
    if (engine::Button* levelUp = m->links.UpgradeButton())
        managerSubs_ += levelUp->onClick.Subscribe([this] { RefreshPetList(); });
}

void PetScreenController::Unsubscribe() { managerSubs_.Clear(); }

// --- opening and closing -----------------------------------------------------------------------

void PetScreenController::ShowPanel() {
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

// Does nothing on a screen that is already hidden. The waiting modes end here, while the object is
// still active; the selected pet itself is dropped by OnDisable.
void PetScreenController::HidePanel() {
    if (!gameObject()->activeSelf()) return;
    ExitAwaitingSlotSelection();
    EndPetSelection();
    UpdateSlotHighlights();
    if (PetDetailPanel* d = detailPanel.get()) d->Hide();
    SetPreviewPanelVisible(false);
    gameObject()->SetActive(false);
}

void PetScreenController::TogglePanel() {
    if (IsPanelActive()) HidePanel();
    else ShowPanel();
}

bool PetScreenController::IsPanelActive() const { return gameObject()->activeSelf(); }

// Returns null for an index outside the views and for an empty view reference, so callers have to
// test the result.
engine::RectTransform* PetScreenController::GetSlotRectTransform(int slotIndex) const {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slotViews.size())) return nullptr;
    PetSlotView* v = slotViews[static_cast<size_t>(slotIndex)].get();
    return v ? engine::RectTransform::Of(v->gameObject()) : nullptr;
}

// --- refreshes ---------------------------------------------------------------------------------

void PetScreenController::RefreshAll() {
    RefreshPetList();
    RefreshSlots();
    UpdateDetailPanel();
}

// Sorts a copy and leaves the manager's order alone. Two stars with rarity 0 come before one star
// with rarity 3, since rarity is compared only between equal stars. Pets equal in everything keep
// their owned order.
std::vector<PetInstanceRef> PetScreenController::SortForList(const std::vector<PetInstanceRef>& owned) {
    std::vector<PetInstanceRef> out = owned;
    std::stable_sort(out.begin(), out.end(), [](const PetInstanceRef& a, const PetInstanceRef& b) {
        // A null entry or a star level below 1 counts as one star, so such entries still have a
        // fixed place in the order.
        const int sa = a ? std::max(1, a->starLevel) : 1, sb = b ? std::max(1, b->starLevel) : 1;
        if (sa != sb) return sa > sb;
        const PetDefinition* da = a ? a->pet.get() : nullptr;
        const PetDefinition* db = b ? b->pet.get() : nullptr;
        const int ra = da ? static_cast<int>(da->rarity) : 0, rb = db ? static_cast<int>(db->rarity) : 0;
        if (ra != rb) return ra > rb;
        // A copy without a name comes first.
        if (!da || !db) return !da && db;
        return CompareNames(da->petName, db->petName) < 0;
    });
    return out;
}

void PetScreenController::RefreshPetList() {
    PetListView* list = petListView.get();
    if (!list || !petManager) return;
    // Copied so that the argument to Bind is not the selectedPet member itself, which the
    // selection callback bound here rewrites.
    const PetInstanceRef preselect = selectedPet;
    sorted_ = SortForList(petManager->OwnedPets());
    list->Bind(sorted_, [this](const PetInstanceRef& p) { HandlePetSelected(p); }, preselect);
    list->SetFusionMode(false, nullptr, nullptr);
    // The owned pets may have changed, so the fusion button is checked again with every list
    // refresh.
    UpdateFusionButtonState();
}

// Views and manager slots are paired by index. With four views and three slots, the last view is
// bound to null but still gets its requirement text.
void PetScreenController::RefreshSlots() {
    if (!petManager) return;
    const std::vector<PetEquipmentSlot>& slots = petManager->Slots();
    for (size_t i = 0; i < slotViews.size(); ++i)
        if (PetSlotView* v = slotViews[i].get())
            v->Bind(i < slots.size() ? &slots[i] : nullptr, petManager->GetRequirementText(static_cast<int>(i)));
    UpdateSlotHighlights();
}

void PetScreenController::UpdateSlotHighlights() {
    if (!petManager) return;
    const std::vector<PetEquipmentSlot>& slots = petManager->Slots();
    for (size_t i = 0; i < slotViews.size(); ++i) {
        PetSlotView* v = slotViews[i].get();
        if (!v) continue;
        const bool unlocked = i < slots.size() && slots[i].isUnlocked;
        // While a pet waits for a slot, every unlocked slot is lit; while a slot waits for a pet,
        // only that slot is. With slots 0 and 1 unlocked and slot 1 pending, the first mode lights
        // both and the second lights slot 1 alone. Locked slots stay dark in either mode.
        const bool on = unlocked && (isAwaitingSlotSelection ||
                                     (isAwaitingPetSelection && static_cast<int>(i) == pendingPetSlotIndex));
        v->SetHighlight(on);
    }
}

void PetScreenController::UpdateDetailPanel() {
    PetDetailPanel* d = detailPanel.get();
    if (!d) return;
    // A selection without a pet definition is treated like no selection, and the panel closes.
    if (!selectedPet || !selectedPet->pet) {
        d->Hide();
        SetPreviewPanelVisible(false);
        return;
    }
    d->Show(selectedPet, [this] { HandleEquipRequested(); });
    int slot = -1;
    const bool equipped = TryGetEquippedSlotIndex(selectedPet, slot);
    std::string label = equipped ? UnequipLabel : EquipLabel;
    // Being equipped outranks waiting: a pet already in a slot shows "Unequip", and "Select Slot"
    // appears only for the unequipped pet that is pending. This keeps the label in step with what
    // HandleEquipRequested does on the next press.
    if (isAwaitingSlotSelection && pendingEquipPet == selectedPet->pet && !equipped) {
        label = SelectSlotLabel;
        d->SetEquipInstructionVisible(true);
    } else {
        d->SetEquipInstructionVisible(false);
    }
    d->SetEquipButtonLabel(label);
    SetPreviewPanelVisible(true);
}

// --- small operations --------------------------------------------------------------------------

bool PetScreenController::TryGetEquippedSlotIndex(const PetInstanceRef& instance, int& slotIndex) const {
    slotIndex = -1;
    if (!instance || !instance->pet || !petManager) return false;
    const std::vector<PetEquipmentSlot>& slots = petManager->Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].equippedPet == instance->pet) {
            slotIndex = static_cast<int>(i);
            return true;
        }
    return false;
}

int PetScreenController::GetFirstAvailableSlotIndex() const {
    if (!petManager) return -1;
    const std::vector<PetEquipmentSlot>& slots = petManager->Slots();
    int n = static_cast<int>(slots.size());
    // Slots without a view are left out, since the player could not see the result: five slots and
    // four views search indices 0 to 3. With no views at all, every slot is searched.
    if (!slotViews.empty()) n = std::min(n, static_cast<int>(slotViews.size()));
    for (int i = 0; i < n; ++i)
        if (slots[static_cast<size_t>(i)].isUnlocked && !slots[static_cast<size_t>(i)].equippedPet) return i;
    return -1;
}

// With exactly one unlocked slot there is nothing to choose, so the manager is asked to equip
// there even if the slot is occupied. If slot 0 is unlocked and full and the rest are locked, the
// call goes to slot 0. With two unlocked slots it returns false and the player is asked instead.
bool PetScreenController::TryEquipToSingleUnlockedSlot(const PetInstanceRef& instance) {
    if (!instance || !instance->pet || !petManager) return false;
    int unlocked = 0, at = -1;
    const std::vector<PetEquipmentSlot>& slots = petManager->Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].isUnlocked) {
            ++unlocked;
            at = static_cast<int>(i);
        }
    return unlocked == 1 && petManager->TryEquipPet(at, instance);
}

// The index check has to come before the access to Slots(), because callers pass indices such as
// the -1 of an ended selection.
bool PetScreenController::IsUnlockedSlot(int slotIndex) const {
    return petManager && petManager->IsValidSlotIndex(slotIndex) &&
           petManager->Slots()[static_cast<size_t>(slotIndex)].isUnlocked;
}

void PetScreenController::PlayEquipActionSound() {
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayequipClickSound();
}

void PetScreenController::ShowDetailTooltip(const std::string& text) {
    TooltipSystem* tooltips = TooltipSystem::Instance;
    if (MyGame::text::IsBlank(text) || !tooltips) return;
    // At the Equip button the player just pressed, clear of the pet's stats in the panel.
    engine::Transform* anchor = &transform();
    if (PetDetailPanel* d = detailPanel.get()) anchor = d->EquipButton() ? &d->EquipButton()->transform() : &d->transform();
    tooltips->Show(text, anchor, SelectSlotTooltipDuration, true);
}

// Anchors the text to the slot's view, or to the screen itself if the index has no view.
void PetScreenController::ShowSlotTooltip(int slotIndex, const std::string& text) {
    TooltipSystem* tooltips = TooltipSystem::Instance;
    if (MyGame::text::IsBlank(text) || !tooltips) return;
    engine::Transform* anchor = &transform();
    if (slotIndex >= 0 && slotIndex < static_cast<int>(slotViews.size()))
        if (PetSlotView* v = slotViews[static_cast<size_t>(slotIndex)].get()) anchor = &v->transform();
    tooltips->Show(text, anchor, SelectSlotTooltipDuration, true);
}

// --- the flows ---------------------------------------------------------------------------------

void PetScreenController::EndPetSelection() {
    isAwaitingPetSelection = false;
    keepPetViewOpenAfterPendingSelection = false;
    pendingPetSlotIndex = -1;
}

// A plain selection cancels both waiting modes, so a later slot click cannot equip a pet chosen
// earlier. Null is accepted and closes the detail panel.
void PetScreenController::SelectPet(const PetInstanceRef& pet) {
    selectedPet = pet;
    ExitAwaitingSlotSelection();
    EndPetSelection();
    UpdateSlotHighlights();
    UpdateDetailPanel();
    if (PetListView* list = petListView.get()) list->SetSelectedPet(pet);
}

void PetScreenController::HandlePetSelected(const PetInstanceRef& pet) {
    // A slot waiting for a pet takes precedence over the toggle below, so picking the pet already
    // shown equips it instead of deselecting it.
    if (isAwaitingPetSelection) {
        HandlePetSelectedForPendingSlot(pet);
        return;
    }
    // Choosing the shown pet again deselects it.
    if (pet && pet == selectedPet) {
        ClearSelectionAndPreview();
        RefreshSlots();
        RefreshPetList();
        return;
    }
    SelectPet(pet);
}

// One button serves four outcomes, tried in this order: cancel a pending slot choice, unequip,
// equip without asking, or start waiting for a slot. The sound plays only after the manager has
// accepted the change.
void PetScreenController::HandleEquipRequested() {
    if (!selectedPet || !selectedPet->pet || !petManager) return;
    if (isAwaitingSlotSelection && pendingEquipPet == selectedPet->pet) {
        // A second press cancels the choice, quietly.
        ExitAwaitingSlotSelection();
        RefreshSlots();
        UpdateDetailPanel();
        return;
    }
    int held = -1;
    if (TryGetEquippedSlotIndex(selectedPet, held)) {
        // If the manager refuses, nothing on the screen changes.
        if (!petManager->TryUnequipPet(held)) return;
        PlayEquipActionSound();
        ExitAwaitingSlotSelection();
        RefreshSlots();
        UpdateDetailPanel();
        return;
    }
    const int free = GetFirstAvailableSlotIndex();
    // The order decides what is replaced: a free slot is tried first, and an occupied one only if
    // it is the single unlocked slot. With slots 0 and 1 unlocked and only slot 0 filled, the pet
    // goes to slot 1.
    if ((free >= 0 && petManager->TryEquipPet(free, selectedPet)) || TryEquipToSingleUnlockedSlot(selectedPet)) {
        PlayEquipActionSound();
        ExitAwaitingSlotSelection();
        RefreshSlots();
        // The equip events redraw only the slots, so the button label needs its own update.
        UpdateDetailPanel();
        return;
    }
    EnterAwaitingSlotSelection(selectedPet->pet);
    UpdateDetailPanel();
}

// A null pet leaves the screen out of the waiting mode, with the normal "Equip" label and no
// tooltip.
void PetScreenController::EnterAwaitingSlotSelection(const PetRef& petToEquip) {
    EndPetSelection();
    UpdateSlotHighlights();
    pendingEquipPet = petToEquip;
    isAwaitingSlotSelection = petToEquip != nullptr;
    if (PetDetailPanel* d = detailPanel.get()) {
        d->SetEquipInstructionVisible(isAwaitingSlotSelection);
        d->SetEquipButtonLabel(isAwaitingSlotSelection ? SelectSlotLabel : EquipLabel);
    }
    // Highlights depend on the flag set above, so they are redrawn after it; now all unlocked
    // slots light up.
    UpdateSlotHighlights();
    if (isAwaitingSlotSelection) ShowDetailTooltip(SelectSlotTooltipText);
}

void PetScreenController::ExitAwaitingSlotSelection() {
    pendingEquipPet.reset();
    isAwaitingSlotSelection = false;
    if (PetDetailPanel* d = detailPanel.get()) d->SetEquipInstructionVisible(false);
    UpdateSlotHighlights();
}

// The meaning of a slot click depends on state: a locked slot only logs its requirement, a pending
// pet is equipped here, an empty slot starts waiting for a pet, and a filled one shows its pet or,
// if that pet is already shown, closes it.
void PetScreenController::HandleSlotClicked(int slotIndex) {
    if (!petManager) return;
    if (!IsUnlockedSlot(slotIndex)) {
        engine::Log::Info("Slot " + std::to_string(slotIndex) +
                          " is locked. Requirement: " + petManager->GetRequirementText(slotIndex));
        return;
    }
    const PetEquipmentSlot& slot = petManager->Slots()[static_cast<size_t>(slotIndex)];
    if (isAwaitingSlotSelection && pendingEquipPet) {
        // A refusal returns with the waiting mode still on, so the player can try another slot.
        if (!petManager->TryEquipPet(slotIndex, pendingEquipPet)) return;
        PlayEquipActionSound();
        ExitAwaitingSlotSelection();
        RefreshSlots();
        UpdateDetailPanel();
        return;
    }
    if (!slot.equippedPet) {
        BeginPetSelectionForSlot(slotIndex);
        return;
    }
    // The slot knows only the pet, while list and detail panel work with owned copies, so the
    // manager has to supply the copy. Without one there is nothing to show.
    PetInstanceRef copy = petManager->GetOwnedPetInstance(slot.equippedPet);
    if (!copy) return;
    if (copy == selectedPet) {
        ClearSelectionAndPreview();
        RefreshSlots();
        if (PetListView* list = petListView.get()) list->SetSelectedPet(nullptr);
        return;
    }
    SelectPet(copy);
}

// Starts the slot-first flow. Clicking another empty slot while waiting just moves the pending
// index to it.
void PetScreenController::BeginPetSelectionForSlot(int slotIndex) {
    if (!petManager || !IsUnlockedSlot(slotIndex)) return;
    ExitAwaitingSlotSelection();
    PetDetailPanel* d = detailPanel.get();
    if (selectedPet && selectedPet->pet && d) {
        // An open detail panel stays open with its pet while the player picks another, and the
        // flag remembers to show the picked pet there afterwards. If the panel is closed, control
        // falls through to the clearing below with the flag false.
        const bool keep = d->IsVisible();
        pendingPetSlotIndex = slotIndex;
        keepPetViewOpenAfterPendingSelection = keep;
        isAwaitingPetSelection = true;
        if (keep) {
            UpdateSlotHighlights();
            ShowSlotTooltip(slotIndex, SelectPetTooltipText);
            return;
        }
    } else {
        pendingPetSlotIndex = slotIndex;
        isAwaitingPetSelection = true;
        keepPetViewOpenAfterPendingSelection = false;
    }
    // The old selection goes, so that the pet picked next is not taken for one already shown.
    selectedPet.reset();
    if (d) d->Hide();
    if (PetListView* list = petListView.get()) list->SetSelectedPet(nullptr);
    SetPreviewPanelVisible(false);
    UpdateSlotHighlights();
    ShowSlotTooltip(slotIndex, SelectPetTooltipText);
}

void PetScreenController::HandlePetSelectedForPendingSlot(const PetInstanceRef& pet) {
    // An entry without a pet is ignored and the slot keeps waiting.
    if (!pet || !pet->pet) return;
    // Both values are saved now because EndPetSelection resets them to false and -1 before they
    // are last needed.
    const bool keep = keepPetViewOpenAfterPendingSelection;
    const int slot = pendingPetSlotIndex;
    if (IsUnlockedSlot(slot)) {
        int other = -1;
        // A pet worn elsewhere is taken off first, so it moves instead of being asked for in two
        // slots: from slot 0 to pending slot 2, slot 0 is emptied and then slot 2 filled.
        if (TryGetEquippedSlotIndex(pet, other) && other != slot) petManager->TryUnequipPet(other);
        if (petManager->TryEquipPet(slot, pet)) PlayEquipActionSound();
        EndPetSelection();
        UpdateSlotHighlights();
        RefreshSlots();
    } else {
        EndPetSelection();
        UpdateSlotHighlights();
    }
    ApplyPendingPetSelectionViewState(pet, keep);
}

// Restores the view to how it was when the slot was clicked: an open panel now shows the picked
// pet, a closed one stays closed with nothing selected.
void PetScreenController::ApplyPendingPetSelectionViewState(const PetInstanceRef& pet, bool keep) {
    PetListView* list = petListView.get();
    if (keep) {
        selectedPet = pet;
        if (list) list->SetSelectedPet(pet);
        UpdateDetailPanel();
        return;
    }
    selectedPet.reset();
    if (list) list->SetSelectedPet(nullptr);
    if (PetDetailPanel* d = detailPanel.get()) d->Hide();
    SetPreviewPanelVisible(false);
}

// Resets the selection and both waiting modes but does not redraw the list or the slots' contents;
// callers that need this do it themselves.
void PetScreenController::ClearSelectionAndPreview() {
    selectedPet.reset();
    ExitAwaitingSlotSelection();
    EndPetSelection();
    UpdateSlotHighlights();
    if (PetDetailPanel* d = detailPanel.get()) d->Hide();
    if (PetListView* list = petListView.get()) list->SetSelectedPet(nullptr);
    SetPreviewPanelVisible(false);
}

// --- manager events ----------------------------------------------------------------------------

void PetScreenController::HandlePetAdded(const PetInstanceRef&) { RefreshPetList(); }

void PetScreenController::HandlePetRemoved(const PetInstanceRef& pet) {
    // Dropped before the list is rebuilt, so the removed pet is not passed on as the preselected
    // one, and UpdateDetailPanel then closes its panel.
    if (pet && pet == selectedPet) selectedPet.reset();
    RefreshPetList();
    UpdateDetailPanel();
}

void PetScreenController::HandlePetEquipped(int, const PetInstanceRef&) { RefreshSlots(); }
void PetScreenController::HandlePetUnequipped(int, const PetInstanceRef&) { RefreshSlots(); }
void PetScreenController::HandleSlotUnlocked(int) { RefreshSlots(); }

// --- auto-fusion -------------------------------------------------------------------------------

void PetScreenController::UpdateFusionButtonState() {
    engine::Button* b = fusionButton.get();
    if (!b) return;
    // Without a manager or a list the button is disabled rather than left in its former state.
    const bool possible = petManager && petListView && petManager->HasAutoFuseCandidates();
    b->interactable = possible;
    RefreshFusionButtonPingSignal(possible);
    if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>(true); label && label->text() != "Auto-Fusion")
        label->SetText("Auto-Fusion");
}

void PetScreenController::RefreshFusionButtonPingSignal(bool wanted) {
    engine::GameObject* marker = fusionButtonPingSignal.get();
    if (!marker) return;
    if (auto* rt = engine::RectTransform::Of(marker)) {
        // Anchors and pivot are all centred, so the offset is measured from the middle of the
        // parent; the default places the marker 68 across and 38 along the other axis.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = fusionButtonPingAnchoredPosition;
        rt->transform().SetAsLastSibling();
    }
    // Switched only on a real change, so repeated refreshes do not restart the marker's
    // activation.
    if (marker->activeSelf() != wanted) marker->SetActive(wanted);
}

void PetScreenController::HandleAutoFuseButtonClicked() {
    if (!petManager) {
        engine::Log::Warning("Cannot auto fuse without a PetManager reference.");
        return;
    }
    PetInstanceRef last;
    // A result below 1 means that nothing was fused, and the screen is left as it is.
    if (petManager->AutoFuseAll(last) < 1) {
        engine::Log::Info("Keine Pets zum Fusionieren gefunden.");
        return;
    }
    RefreshPetList();
    RefreshSlots();
    UpdateDetailPanel();
    UpdateFusionButtonState();
}

// --- the preview panel -------------------------------------------------------------------------

void PetScreenController::InitializePreviewLayout() {
    engine::GameObject* panel = previewPanel.get();
    if (previewLayoutReady || !panel) return;
    previewPanelRect = engine::RectTransform::Of(panel);
    auto* element = panel->GetComponent<engine::LayoutElement>();
    if (!element) element = panel->AddComponent<engine::LayoutElement>();
    previewLayoutElement = element;
    auto* group = panel->GetComponent<engine::PanelGroup>();
    if (!group) group = panel->AddComponent<engine::PanelGroup>();
    previewCanvasGroup = group;
    if (engine::Transform* parent = panel->transform().parent())
        if (auto* layout = parent->gameObject()->GetComponent<engine::VerticalLayoutGroup>()) {
            previewLayoutGroup = layout;
            // The group has to control heights for the preview's preferredHeight to take effect,
            // and must not force expansion, or a collapsed panel would be given a share of the
            // spare height.
            layout->childControlHeight = true;
            layout->childForceExpandHeight = false;
        }
    // Must follow the assignment of previewLayoutGroup, which the search reads. An element
    // assigned beforehand is kept.
    if (!listLayoutElement) ResolveListLayoutElement();
    if (engine::LayoutElement* list = listLayoutElement.get()) list->flexibleHeight = 1;
    // With no minimum and no flexible height the panel can shrink to zero, and the list, with
    // flexible height 1, takes up the rest.
    element->minHeight = 0;
    element->flexibleHeight = 0;
    previewLayoutReady = true;
}

// Takes the first sibling of the preview that has a LayoutElement and is not ignored by the
// layout.
void PetScreenController::ResolveListLayoutElement() {
    if (engine::VerticalLayoutGroup* layout = previewLayoutGroup.get()) {
        engine::Transform& t = layout->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            engine::GameObject* child = t.GetChild(i)->gameObject();
            if (child == previewPanel.get()) continue;
            if (auto* e = child->GetComponent<engine::LayoutElement>(); e && !e->ignoreLayout) {
                listLayoutElement = e;
                return;
            }
        }
    }
    // Without a suitable sibling, the search goes upwards from the list view.
    if (PetListView* list = petListView.get())
        listLayoutElement = list->GetComponentInParent<engine::LayoutElement>(true);
}

// Computes a share of the height left after padding and the gaps between children. A container of
// 600 with padding 10 and 10, spacing 8 and two counted children leaves 600 - 20 - 8 = 572, and a
// ratio of 0.5 gives 286.
float PetScreenController::GetPreviewTargetHeight() const {
    engine::GameObject* panel = previewPanel.get();
    if (!panel) return 0;
    engine::RectTransform* container = nullptr;
    engine::VerticalLayoutGroup* layout = previewLayoutGroup.get();
    if (layout) container = engine::RectTransform::Of(layout->gameObject());
    else if (engine::Transform* parent = panel->transform().parent()) container = engine::RectTransform::Of(parent->gameObject());
    if (!container) return 0;
    float h = container->rect().height;
    // A height of zero can mean that the layout has not run yet, so it is forced once and read
    // again.
    if (h <= 0) {
        engine::Canvas::ForceUpdateCanvases();
        h = container->rect().height;
    }
    if (layout) {
        h -= layout->padding.top + layout->padding.bottom;
        int counted = 0;
        engine::Transform& t = layout->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            engine::GameObject* child = t.GetChild(i)->gameObject();
            if (child->activeInHierarchy() && !HasIgnoreLayout(child)) ++counted;
        }
        if (counted > 1) h -= layout->spacing * static_cast<float>(counted - 1);
    }
    return std::max(0.0f, h * std::clamp(previewHeightRatio, 0.0f, 1.0f));
}

void PetScreenController::SetPreviewPanelVisible(bool visible, bool instant) {
    engine::GameObject* panel = previewPanel.get();
    if (!panel) return;
    InitializePreviewLayout();
    float height = 0, alpha = 0;
    if (visible) {
        // The panel must be active before its height is computed, because only active children
        // count towards the spacing.
        if (!panel->activeSelf()) panel->SetActive(true);
        height = GetPreviewTargetHeight();
        alpha = 1;
    }
    // An inactive screen gets its final state at once, and so does a duration of zero, which
    // AnimatePreviewPanel would otherwise skip past.
    if (!instant && isActiveAndEnabled() && previewToggleDuration > 0) {
        const float currentHeight = previewLayoutElement ? previewLayoutElement->preferredHeight : 0;
        const float currentAlpha = previewCanvasGroup ? previewCanvasGroup->alpha : 1;
        // If height and alpha are both already within 0.01 of the target, no routine starts; the
        // state is applied directly, which also sets the input flags.
        if (std::abs(currentHeight - height) >= 0.01f || std::abs(currentAlpha - alpha) >= 0.01f) {
            // The running animation stops first, or two routines would write the same height and
            // alpha. The new one continues from the values reached so far.
            StopRoutine(previewAnimation_);
            previewAnimation_ = StartRoutine(AnimatePreviewPanel(height, alpha, visible));
            return;
        }
    }
    ApplyPreviewStateImmediate(visible, height, alpha);
}

void PetScreenController::ApplyPreviewStateImmediate(bool visible, float height, float alpha) {
    if (engine::LayoutElement* e = previewLayoutElement.get()) e->preferredHeight = height;
    if (engine::PanelGroup* g = previewCanvasGroup.get()) {
        g->alpha = alpha;
        g->interactable = visible;
        g->blocksRaycasts = visible;
    }
}

engine::Routine PetScreenController::AnimatePreviewPanel(float targetHeight, float targetAlpha, bool visible) {
    const float startHeight = previewLayoutElement ? previewLayoutElement->preferredHeight : 0;
    const float startAlpha = previewCanvasGroup ? previewCanvasGroup->alpha : 1;
    if (engine::PanelGroup* g = previewCanvasGroup.get()) {
        // Input is switched at the start, so a closing panel stops taking clicks before it has
        // faded out.
        g->interactable = visible;
        g->blocksRaycasts = visible;
    }
    const float duration = previewToggleDuration;
    float elapsed = 0;
    while (elapsed < duration) {
        // Unscaled time lets the panel move even while game time is slowed or stopped.
        elapsed += engine::Time::unscaledDeltaTime();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        // Clamping keeps a curve that overshoots from pushing height or alpha past their targets.
        const float e = std::clamp(previewToggleCurve.Evaluate(t), 0.0f, 1.0f);
        // The references are fetched anew each frame, because a widget can disappear between two
        // resumptions. Opening from 0 to 286 with an eased value of 0.5 gives 143.
        if (engine::LayoutElement* el = previewLayoutElement.get()) el->preferredHeight = startHeight + (targetHeight - startHeight) * e;
        if (engine::PanelGroup* g = previewCanvasGroup.get()) g->alpha = startAlpha + (targetAlpha - startAlpha) * e;
        co_await engine::NextFrame{};
    }
    // Sets the exact targets, since a custom curve need not end at 1.
    ApplyPreviewStateImmediate(visible, targetHeight, targetAlpha);
}
