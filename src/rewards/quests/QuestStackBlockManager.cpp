/*
 * Keeps a row of pooled blocks, one per possible stack, and colours the first completedStacks of
 * them as full. InitializeStackBlocks must run before UpdateStackBlocks, which recolours just the
 * blocks already in the list.
 */
#include "rewards/quests/QuestStackBlockManager.h"

#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

void QuestStackBlockManager::InitializeStackBlocks(int totalBlocks) {
    PoolManager* pools = PoolManager::Instance;
    // Old blocks go back first, so calling this again replaces the row instead of lengthening it.
    for (auto& block : stackBlocks)
        if (block && pools) pools->ReturnToPool(block->gameObject());
    stackBlocks.clear();
    if (!pools || !stackBlockContainer) return;
    for (int i = 0; i < totalBlocks; ++i) {
        engine::GameObject* block = pools->SpawnUI(PoolTag, &stackBlockContainer->transform(), false);
        auto* image = block ? block->GetComponent<engine::Image>() : nullptr;
        if (!image) {
            engine::Log::Error(
                "Fehler beim Spawnen von 'QuestStackBlock' aus dem Pool. Ist der PoolManager korrekt konfiguriert?");
            continue;
        }
        stackBlocks.emplace_back(image);
    }
}

void QuestStackBlockManager::UpdateStackBlocks(int completedStacks) {
    // With 2 stacks done, blocks 0 and 1 are full and the rest empty.
    for (size_t i = 0; i < stackBlocks.size(); ++i)
        if (stackBlocks[i]) stackBlocks[i]->color = static_cast<int>(i) < completedStacks ? fullColor : emptyColor;
}

void QuestStackBlockManager::OnCloned(const engine::CloneMap& map) {
    stackBlockContainer = map.Map(stackBlockContainer);
    // The listed blocks belong to the source; kept here, the clone's next initialization would
    // return them to the pool.
    stackBlocks.clear();
}
