#pragma once
// A row of progress blocks like the quest stack row, made of plain copies of a template.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

class XPBlockManager : public engine::Behaviour<XPBlockManager> {
public:
    engine::Ref<engine::GameObject> xpBlockPrefab;
    engine::Ref<engine::GameObject> xpBlockContainer;
    std::vector<engine::Ref<engine::Image>> xpBlocks;

    void InitializeXpBlocks(int totalBlocks);
    void UpdateXpBlocks(int completedDraws);
    void OnCloned(const engine::CloneMap& map) override;
};
