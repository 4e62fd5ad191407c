#pragma once
// Fades and gates a whole subtree of widgets.
//
// Effective values combine down the tree: alpha multiplies, interactable and
// blocksRaycasts hold only if every group above says so. A group with
// ignoreParentGroups stops the walk: groups above it have no say. With
// blocksRaycasts off the pointer passes through the subtree to whatever lies
// beneath; with interactable off its buttons, toggles and sliders ignore it.
#include <cstdint>

#include "engine/core/GameObject.h"

namespace engine {

class PanelGroup final : public Cloneable<PanelGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static float EffectiveAlpha(const GameObject* g);
    static bool EffectiveInteractable(const GameObject* g);
    static bool EffectiveBlocksRaycasts(const GameObject* g);
    // The switched-on group on g itself (a widget knows its own; other objects are
    // searched), or null: the step each upward walk over groups takes.
    static const PanelGroup* LiveOn(const GameObject* g);

    // Groups switched on (added, enabled, their object shown) so far: kept draw lists
    // know where the groups over their widgets sit until this moves.
    static uint64_t enableCount();
    void OnEnable() override;
};

}  // namespace engine
