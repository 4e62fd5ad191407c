// The tree screen's side of the manager: its buttons, the layout tools and the guide
// pointer that leads a new player to the first node.
#include <algorithm>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/GuidePointer.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "progression/SkillButton.h"
#include "progression/SkillTreeManager.h"
#include "progression/SkillTreeUI.h"

// Keeps the list of on-screen skill buttons in step with the tree and runs the hand that points at
// one chosen node. Buttons arrive through RegisterSkillButton, which sets their level and gives
// the pointer a chance to appear. UpdateUnlockTargetingGuidePointer decides on each call whether
// to create, keep or remove the hand, and it shares a priority gate with the other guides, so the
// hand stays only while the tree owns that gate. Opening the target node's preview stores a seen
// flag and ends the guide. A rebuild empties the button list first, so that buttons registered
// while it runs are kept for the refresh after it.
void SkillTreeManager::RefreshRuntimeSkillTree() {
    if (!skillTreeUI) return;
    skillButtons.clear();
    skillTreeUI->RebuildSkillTree();
    RefreshAllSkillButtons();
}

// The flag flips before the rebuild, so the rebuild runs in the new mode. Edit mode also keeps the
// guide pointer away.
void SkillTreeManager::ToggleEditMode() {
    isEditMode = !isEditMode;
    RefreshRuntimeSkillTree();
}

// Takes the skill order from the hierarchy: each child of the grid is a slot, and the first child
// of a slot is its button. Empty slots and buttons without a skill are passed over.
void SkillTreeManager::UpdateSkillOrderFromUI() {
    if (!skillTreeUI || !skillTreeUI->skillGrid) return;
    std::vector<PassiveSkill*> collected;
    engine::Transform& grid = skillTreeUI->skillGrid->gameObject()->transform();
    for (int i = 0; i < grid.childCount(); ++i) {
        engine::Transform* slot = grid.GetChild(i);
        if (slot->childCount() < 1) continue;
        auto* button = slot->GetChild(0)->gameObject()->GetComponent<SkillButton>();
        if (button && button->skill()) collected.push_back(button->skill());
    }
    // A partial reading must not drop skills: with 12 skills and only 11 found, the old order
    // stays.
    if (collected.size() == allSkills.size()) allSkills = std::move(collected);
}

void SkillTreeManager::RegisterSkillButton(SkillButton* button) {
    if (!button) return;
    for (const auto& b : skillButtons)
        if (b.get() == button) return;
    skillButtons.emplace_back(button);
    button->RefreshSkillLevel();
    // The new button may be the very one the pointer was waiting for.
    UpdateUnlockTargetingGuidePointer();
}

void SkillTreeManager::RefreshAllSkillButtons() {
    for (const auto& b : skillButtons)
        if (b) b->RefreshSkillLevel();
    if (skillTreeUI) skillTreeUI->RefreshAllDependencyLineColors();
}

// Opening the target's preview completes the guide. The flag is set before the hand goes, so the
// next update does not bring it back.
void SkillTreeManager::NotifySkillPreviewOpened(const PassiveSkill* skill) {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Normal) return;
    if (!MatchesUnlockTargetingPointerSkill(skill)) return;
    SetUnlockTargetingPointerSeen();
    HideUnlockTargetingGuidePointer();
}

// --- guide pointer ---------------------------------------------------------------------

namespace {
using Owner = GuidePointerPriorityGate::PointerOwner;
}

void SkillTreeManager::InitializeUnlockTargetingPointerState() {
    if (unlockTargetingPointerStateInitialized) return;
    unlockTargetingPointerStateInitialized = true;
    // With no key there is nowhere to remember the flag, so the guide counts as seen and stays
    // away.
    if (unlockTargetingPointerSeenKey.empty()) {
        unlockTargetingPointerSeen = true;
        return;
    }
    // Deleting comes before reading, so the read falls back to 0 and the guide starts afresh.
    if (resetUnlockTargetingPointerSeenOnStart) MyGame::PPAdapter::DeleteKey(unlockTargetingPointerSeenKey);
    unlockTargetingPointerSeen = MyGame::PPAdapter::GetInt(unlockTargetingPointerSeenKey, 0) == 1;
}

void SkillTreeManager::SetUnlockTargetingPointerSeen() {
    if (unlockTargetingPointerSeen) return;
    unlockTargetingPointerSeen = true;
    if (unlockTargetingPointerSeenKey.empty()) return;
    MyGame::PPAdapter::SetInt(unlockTargetingPointerSeenKey, 1);
    MyGame::PPAdapter::Save();
}

bool SkillTreeManager::MatchesUnlockTargetingPointerSkill(const PassiveSkill* skill) const {
    if (!skill) return false;
    // When the name resolves, the very same object must match; the names are compared only when
    // the lookup finds nothing.
    if (const PassiveSkill* target = FindSkillByName(unlockTargetingPointerSkillName)) return skill == target;
    return skill->skillName == unlockTargetingPointerSkillName;
}

bool SkillTreeManager::ShouldShowUnlockTargetingGuidePointer() {
    if (isEditMode || unlockTargetingPointerSeen) return false;
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Normal) return false;
    const PassiveSkill* node = FindSkillByName(unlockTargetingPointerSkillName);
    // An unlocked node needs no hand, but this does not mark the guide as seen.
    if (!node || IsSkillUnlocked(node)) return false;
    engine::RectTransform* anchor = nullptr;
    PassiveSkill* found = nullptr;
    return TryGetUnlockTargetingPointerAnchor(anchor, found);
}

// On false the anchor is null, though the skill may still be set. The first button holding the
// skill settles the result: if it is hidden, no later one is tried.
bool SkillTreeManager::TryGetUnlockTargetingPointerAnchor(engine::RectTransform*& anchor, PassiveSkill*& skill) const {
    anchor = nullptr;
    skill = FindSkillByName(unlockTargetingPointerSkillName);
    if (!skill) return false;
    for (const auto& b : skillButtons) {
        if (!b || b->skill() != skill) continue;
        if (!b->gameObject()->activeInHierarchy()) return false;
        // The hand prefers the part that takes the tap and falls back to the whole tile.
        engine::GameObject* g = b->selectButton ? b->selectButton->gameObject() : b->gameObject();
        if (!g->activeInHierarchy()) return false;
        anchor = engine::RectTransform::Of(g);
        return anchor != nullptr;
    }
    return false;
}

// The manager's own prefab wins over the bar's upgrade pointer. Null means no hand can be shown.
engine::GameObject* SkillTreeManager::ResolveUnlockTargetingPointerPrefab() const {
    if (unlockTargetingPointerPrefab) return unlockTargetingPointerPrefab.get();
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    return bar ? bar->upgradePointerPrefab.get() : nullptr;
}

void SkillTreeManager::UpdateUnlockTargetingGuidePointer() {
    // Cheap once the pointer was seen: the common case every frame.
    if (unlockTargetingPointerSeen && !unlockTargetingPointerInstance) return;
    InitializeUnlockTargetingPointerState();
    const bool ownerLost = unlockTargetingPointerInstance && !GuidePointerPriorityGate::IsOwner(Owner::SkillTree);
    if (!ShouldShowUnlockTargetingGuidePointer() || ownerLost) {
        HideUnlockTargetingGuidePointer();
        return;
    }
    // A hand already up is kept only while its parent is still the current anchor. If the tile was
    // replaced, the old hand goes now and a new one can come on a later call.
    if (unlockTargetingPointerInstance) {
        engine::RectTransform* anchor = nullptr;
        PassiveSkill* node = nullptr;
        engine::Transform* parent = unlockTargetingPointerInstance->transform().parent();
        if (!TryGetUnlockTargetingPointerAnchor(anchor, node) || !parent || parent->gameObject() != anchor->gameObject())
            HideUnlockTargetingGuidePointer();
        return;
    }
    TryShowUnlockTargetingGuidePointer();
}

void SkillTreeManager::TryShowUnlockTargetingGuidePointer() {
    engine::RectTransform* anchor = nullptr;
    PassiveSkill* node = nullptr;
    if (!TryGetUnlockTargetingPointerAnchor(anchor, node)) return;
    // Anchor and prefab are settled before the gate is asked, so a failed attempt does not take
    // ownership it cannot use.
    engine::GameObject* prefab = ResolveUnlockTargetingPointerPrefab();
    if (!prefab) return;
    // The tree's pointer is the least urgent: any other guide keeps the hand.
    if (!GuidePointerPriorityGate::Request(Owner::SkillTree) || !GuidePointerPriorityGate::IsOwner(Owner::SkillTree))
        return;
    engine::GameObject* pointer = engine::Instantiate(prefab, &anchor->gameObject()->transform());
    if (auto* r = engine::RectTransform::Of(pointer)) {
        // Pivot and anchors sit at the middle, so the offset is measured from the centre of the
        // button.
        r->pivot = r->anchorMin = r->anchorMax = {0.5f, 0.5f};
        r->anchoredPosition = unlockTargetingPointerOffset;
    }
    pointer->transform().SetAsLastSibling();
    // The clamp keeps the cast within 0 to 3: a setting of 7 becomes 3 and -1 becomes 0.
    if (auto* guide = pointer->GetComponent<GuidePointer>())
        guide->SetDirection(static_cast<GuidePointer::PointDirection>(std::clamp(unlockTargetingPointerDirection, 0, 3)));
    unlockTargetingPointerInstance = pointer;
}

// The gate is released only when a hand existed, which pairs with the request made when it was
// shown.
void SkillTreeManager::HideUnlockTargetingGuidePointer() {
    if (!unlockTargetingPointerInstance) return;
    engine::Destroy(unlockTargetingPointerInstance.get());
    unlockTargetingPointerInstance.reset();
    GuidePointerPriorityGate::Release(Owner::SkillTree);
}
