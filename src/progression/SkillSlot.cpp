/*
 * Handles a skill button dropped on a grid cell in edit mode. OnDrop sends the button already
 * there to the dragged one's home cell, then takes in the dragged one, and updates the grid
 * coordinates of the skills to match.
 */
#include "progression/SkillSlot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillButton.h"
#include "progression/SkillTreeManager.h"

void SkillSlot::UpdateSkillCoordinates(PassiveSkill* skill, int row, int col) {
    if (!skill) return;
    if (skill->editorRow != row) skill->editorRow = row;
    if (skill->editorCol != col) skill->editorCol = col;
}

void SkillSlot::OnDrop(SkillButton* dragged, engine::GameObject* homeSlot) {
    SkillTreeManager* manager = SkillTreeManager::Instance;
    if (!manager || !manager->isEditMode || !dragged || !dragged->skill()) return;
    auto* index = GetComponent<SkillSlotIndex>();
    if (!index) {
        engine::Log::Error("Der Ziel-Slot hat keine SkillSlotIndex-Komponente! (" + gameObject()->name() + ")");
        return;
    }
    engine::Transform& here = gameObject()->transform();
    for (int i = 0; i < here.childCount(); ++i) {
        engine::GameObject* child = here.GetChild(i)->gameObject();
        // The dragged button may already be a child here when it is let go over its own cell;
        // skipping it means it just snaps back into place.
        auto* other = child->GetComponent<SkillButton>();
        if (!other || other == dragged || !homeSlot) continue;
        child->transform().SetParent(&homeSlot->transform(), false);
        if (auto* r = engine::RectTransform::Of(child)) r->anchoredPosition = {0, 0};
        if (auto* homeIndex = homeSlot->GetComponent<SkillSlotIndex>())
            UpdateSkillCoordinates(other->skill(), homeIndex->row, homeIndex->col);
        // Reparenting changes the child list being walked, so the loop ends after one swap.
        break;
    }
    dragged->gameObject()->transform().SetParent(&here, false);
    // Clears the offset left from dragging.
    if (auto* r = engine::RectTransform::Of(dragged->gameObject())) r->anchoredPosition = {0, 0};
    UpdateSkillCoordinates(dragged->skill(), index->row, index->col);
}
