#pragma once
// A cell of the tree grid: its place, and (in the layout mode) the target a dragged node
// is dropped on.
#include "engine/core/Component.h"

class PassiveSkill;
class SkillButton;

class SkillSlotIndex : public engine::Behaviour<SkillSlotIndex> {
public:
    int index = 0;
    int row = 0;
    int col = 0;
};

class SkillSlot : public engine::Behaviour<SkillSlot> {
public:
    // Writes the node's grid place when it differs.
    static void UpdateSkillCoordinates(PassiveSkill* skill, int row, int col);
    // A dragged node let go over this slot: swaps with the node already here.
    void OnDrop(SkillButton* dragged, engine::GameObject* homeSlot);
};
