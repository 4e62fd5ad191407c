#pragma once
// The tree screen's content: a grid of slots, one button per placed node and one line from
// every prerequisite to each node that needs it. In the layout mode every slot shows,
// unplaced nodes fill free slots and nodes can be dragged to other slots.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollView;
}  // namespace engine
class SkillButton;
class SkillDependencyLine;
class SkillInfoPanel;
class SkillSlotIndex;
class SkillTreeManager;

class SkillTreeUI : public engine::Behaviour<SkillTreeUI> {
public:
    engine::Ref<SkillTreeManager> skillTreeManager;
    engine::Ref<SkillInfoPanel> skillInfoPanel;
    engine::Ref<engine::GameObject> skillButtonPrefab, skillSlotPrefab, linePrefab;
    engine::Ref<engine::RectTransform> skillGrid;
    engine::Ref<engine::RectTransform> linesContainer;
    engine::Ref<engine::ScrollView> skillScrollRect;
    std::vector<engine::Ref<SkillDependencyLine>> dependencyLines;
    std::vector<engine::Ref<SkillSlotIndex>> gridSlots;
    int maxCoords = 500;

    bool IsEdit() const;
    int Cols() const;
    int RowsFromMax() const;

    void PopulateSkillTree();
    void RebuildSkillTree();
    void ForceLineUpdate();
    void UpdateAllDependencyLines();
    void UpdateAllDependencyLinesImmediately() { ForceLineUpdate(); }
    void RefreshAllDependencyLineColors();
    void OnSkillViewScrolled(engine::Vector2 position);
    void CreateDependencyLine(SkillButton* from, SkillButton* to);

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool started_ = false;
    engine::Subscription scrollSub_;
    engine::Subscription treeSub_;
};
