#pragma once
// The row of stack blocks on a repeatable quest line; the blocks come from the pool
// "QuestStackBlock".
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class GameObject;
class Image;
class Transform;
}  // namespace engine

class QuestStackBlockManager : public engine::Behaviour<QuestStackBlockManager> {
public:
    static constexpr const char* PoolTag = "QuestStackBlock";

    engine::Ref<engine::GameObject> stackBlockPrefab;  // the blocks come from the pool
    engine::Ref<engine::GameObject> stackBlockContainer;
    engine::Color fullColor{0.415f, 0.05f, 0.678f, 1};
    engine::Color emptyColor{0.117f, 0.058f, 0.16f, 1};
    std::vector<engine::Ref<engine::Image>> stackBlocks;

    void InitializeStackBlocks(int totalBlocks);
    void UpdateStackBlocks(int completedStacks);
    void OnCloned(const engine::CloneMap& map) override;
};
