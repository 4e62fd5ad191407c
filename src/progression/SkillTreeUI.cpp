/*
 * Builds the skill tree's objects in one pass and afterwards only moves or recolours its lines.
 * PopulateSkillTree makes the slots first, then the buttons inside them, then the lines between
 * the buttons, since each stage looks up what the one before it made. Scrolling and layout changes
 * go to the position updates, while the manager's update event goes to the colour refresh. Line
 * positions are read from laid-out icons, so a fresh layout needs a canvas update before they are
 * right.
 */
#include "progression/SkillTreeUI.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillButton.h"
#include "progression/SkillDependencyLine.h"
#include "progression/SkillInfoPanel.h"
#include "progression/SkillSlot.h"
#include "progression/SkillTreeManager.h"

bool SkillTreeUI::IsEdit() const { return skillTreeManager && skillTreeManager->isEditMode; }

int SkillTreeUI::Cols() const { return skillTreeManager ? skillTreeManager->columnCount : 5; }

int SkillTreeUI::RowsFromMax() const {
    int cols = std::max(Cols(), 1);
    // Rounds up so a partly filled last row still counts: 502 cells in 5 columns give (502 + 4) /
    // 5 = 101 rows. The minimum of 1 above keeps a zero column count from dividing by zero.
    return (maxCoords + cols - 1) / cols;
}

void SkillTreeUI::Start() {
    started_ = true;
    if (skillScrollRect)
        scrollSub_ = skillScrollRect->onValueChanged.Subscribe([this](engine::Vector2 p) { OnSkillViewScrolled(p); });
    else
        engine::Log::Warning("SkillTreeUI: ScrollRect ist nicht zugewiesen. Linien werden beim Scrollen nicht aktualisiert.");
    PopulateSkillTree();
    if (auto* scroll = skillScrollRect.get()) {
        // The zoom centres the content; the tree still opens at its first row.
        engine::Canvas::ForceUpdateCanvases();
        // The content's height is known only after the canvas update above, so the scroll position
        // is set last.
        scroll->SetVerticalNormalizedPosition(1);
    }
    if (skillTreeManager)
        treeSub_ = skillTreeManager->OnSkillTreeUpdated.Subscribe([this] { RefreshAllDependencyLineColors(); });
}

void SkillTreeUI::OnEnable() {
    // Before Start there are no lines to move. On a later enable the lines are placed again, as
    // the layout may have changed while the screen was hidden.
    if (started_) UpdateAllDependencyLines();
}

void SkillTreeUI::OnDestroy() {
    // Both callbacks capture this, so they must be gone before the object is.
    treeSub_.Reset();
    scrollSub_.Reset();
}

void SkillTreeUI::PopulateSkillTree() {
    // Only the references are dropped here, not the game objects. RebuildSkillTree clears the old
    // objects away before it calls this.
    dependencyLines.clear();
    gridSlots.clear();
    const int cols = Cols();
    if (skillGrid && skillSlotPrefab) {
        for (int row = 0; row < RowsFromMax(); ++row) {
            for (int col = 0; col < cols; ++col) {
                // Leaves the last row short: with 502 cells and 5 columns, row 100 gets two slots.
                // Slots are pushed in index order, so a slot's position in gridSlots equals its
                // index, and the placement below relies on that.
                if (col + row * cols >= maxCoords) break;
                engine::GameObject* slot = engine::Instantiate(skillSlotPrefab.get(), &skillGrid->gameObject()->transform());
                slot->SetName("Slot_" + std::to_string(row) + "_" + std::to_string(col));
                auto* index = slot->GetComponent<SkillSlotIndex>();
                if (!index) index = slot->AddComponent<SkillSlotIndex>();
                index->index = col + row * cols;
                index->row = row;
                index->col = col;
                gridSlots.push_back(index);
            }
        }
    }

    // Runs parallel to gridSlots; an entry turns true once a button sits in that slot.
    std::vector<bool> occupied(gridSlots.size(), false);
    std::map<const PassiveSkill*, SkillButton*> buttons;
    if (skillTreeManager && skillButtonPrefab) {
        for (PassiveSkill* node : skillTreeManager->allSkills) {
            if (!node) continue;
            int target = -1;
            if (node->editorRow >= 0 && node->editorCol >= 0) {
                // Same formula as the slot index: row 2, column 3 with 5 columns is slot 13. A
                // cell outside the grid or already taken leaves target at -1, so of two nodes
                // saved on one cell the earlier in allSkills keeps it.
                int i = node->editorCol + node->editorRow * cols;
                if (i >= 0 && i < static_cast<int>(gridSlots.size()) && !occupied[static_cast<size_t>(i)]) target = i;
            }
            // Only layout mode finds another place for such a node, the first free slot. Otherwise
            // the node gets no button and therefore no lines either.
            if (target < 0 && IsEdit()) {
                auto it = std::find(occupied.begin(), occupied.end(), false);
                if (it != occupied.end()) target = static_cast<int>(it - occupied.begin());
            }
            if (target < 0) continue;
            SkillSlotIndex* slot = gridSlots[static_cast<size_t>(target)].get();
            if (!slot) continue;
            engine::GameObject* b = engine::Instantiate(skillButtonPrefab.get(), &slot->gameObject()->transform());
            b->SetName("Button_" + node->skillName);
            if (auto* r = engine::RectTransform::Of(b)) r->anchoredPosition = {0, 0};
            if (auto* button = b->GetComponent<SkillButton>()) {
                button->Setup(node, skillTreeManager.get(), skillInfoPanel.get());
                buttons[node] = button;
                // Set only when the prefab really carries a SkillButton, because this flag also
                // decides whether the slot is visible.
                occupied[static_cast<size_t>(target)] = true;
            }
        }
    }

    for (size_t i = 0; i < gridSlots.size(); ++i) {
        SkillSlotIndex* slot = gridSlots[i].get();
        if (!slot) continue;
        engine::GameObject* g = slot->gameObject();
        auto* group = g->GetComponent<engine::PanelGroup>();
        if (!group) group = g->AddComponent<engine::PanelGroup>();
        if (auto* image = g->GetComponent<engine::Image>()) image->SetEnabled(IsEdit());
        // An empty slot outside layout mode turns transparent and lets clicks through instead of
        // being deactivated, so it still holds its cell and the placed nodes keep their rows and
        // columns.
        const bool visible = IsEdit() || occupied[i];
        group->alpha = visible ? 1.0f : 0.0f;
        group->blocksRaycasts = visible;
    }

    // A separate pass, because a prerequisite may stand later in allSkills than the node that
    // needs it; by now every placed node is in the map. A placeholder gets no incoming lines, and
    // a prerequisite without a button is skipped.
    for (PassiveSkill* node : skillTreeManager ? skillTreeManager->allSkills : std::vector<PassiveSkill*>{}) {
        if (!node || node->isPlaceholder || node->prerequisites.empty()) continue;
        auto to = buttons.find(node);
        if (to == buttons.end()) continue;
        for (PassiveSkill* pre : node->prerequisites) {
            auto from = pre ? buttons.find(pre) : buttons.end();
            if (from != buttons.end()) CreateDependencyLine(from->second, to->second);
        }
    }
}

void SkillTreeUI::CreateDependencyLine(SkillButton* from, SkillButton* to) {
    if (!linePrefab || !from || !to) return;
    engine::Transform* parent = linesContainer ? &linesContainer->gameObject()->transform() : nullptr;
    engine::GameObject* g = engine::Instantiate(linePrefab.get(), parent);
    auto* line = g->GetComponent<SkillDependencyLine>();
    if (!line) return;
    // The line needs its two skills, the manager and the icons before the position and colour
    // calls at the end can use them.
    line->fromSkill = from->skill();
    line->toSkill = to->skill();
    line->manager = skillTreeManager;
    if (from->iconImage) line->fromSkillIcon = engine::RectTransform::Of(from->iconImage->gameObject());
    if (to->iconImage) line->toSkillIcon = engine::RectTransform::Of(to->iconImage->gameObject());
    dependencyLines.push_back(line);
    line->ForceUpdatePosition();
    line->RefreshVisualState();
}

void SkillTreeUI::RebuildSkillTree() {
    auto clear = [](engine::RectTransform* r) {
        if (!r) return;
        engine::Transform& t = r->gameObject()->transform();
        // Counting up by index works because a destroyed child stays in the list until the frame
        // ends.
        for (int i = 0; i < t.childCount(); ++i) engine::Destroy(t.GetChild(i)->gameObject());
    };
    clear(skillGrid.get());
    clear(linesContainer.get());
    // Destroyed children still count until the frame ends; move them out of the grid so the
    // new slots take their places at once.
    for (engine::RectTransform* r : {skillGrid.get(), linesContainer.get()}) {
        if (!r) continue;
        engine::Transform& t = r->gameObject()->transform();
        // Unparenting does shorten the list at once, so this always takes child 0 and ends when
        // none is left.
        while (t.childCount() > 0) {
            engine::GameObject* child = t.GetChild(0)->gameObject();
            child->SetActive(false);
            child->transform().SetParent(nullptr, false);
        }
    }
    // Emptied before the new buttons are set up, so no entry for a destroyed button stays behind.
    if (skillTreeManager) skillTreeManager->skillButtons.clear();
    PopulateSkillTree();
    // The new slots may not be laid out yet when their lines are created, so a delayed pass places
    // the lines again.
    UpdateAllDependencyLines();
}

void SkillTreeUI::ForceLineUpdate() {
    // Settles the layout first; otherwise the lines would be placed from outdated icon positions.
    engine::Canvas::ForceUpdateCanvases();
    for (auto& line : dependencyLines)
        if (line) line->ForceUpdatePosition();
}

void SkillTreeUI::UpdateAllDependencyLines() {
    // Replaces a pending update, so several calls in a row end in a single canvas update and line
    // pass.
    CancelInvoke("ForceLineUpdate");
    Invoke("ForceLineUpdate", 0.02f, [this] { ForceLineUpdate(); }, true);
}

void SkillTreeUI::RefreshAllDependencyLineColors() {
    for (auto& line : dependencyLines)
        if (line) line->RefreshVisualState();
}

void SkillTreeUI::OnSkillViewScrolled(engine::Vector2) {
    // Skips the canvas update that ForceLineUpdate does, since this runs on every scroll event.
    for (auto& line : dependencyLines)
        if (line) line->ForceUpdatePosition();
}
