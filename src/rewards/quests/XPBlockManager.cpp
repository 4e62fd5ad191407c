/*
 * Fills a container with copies of a template and keeps their images, which a later call recolours
 * by index against a count.
 */
#include "rewards/quests/XPBlockManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

void XPBlockManager::InitializeXpBlocks(int totalBlocks) {
    xpBlocks.clear();
    if (!xpBlockContainer) return;
    engine::Transform& container = xpBlockContainer->transform();
    // Counting down keeps the remaining indices valid if a destroyed child leaves the container at
    // once.
    for (int i = container.childCount() - 1; i >= 0; --i) engine::Destroy(container.GetChild(i)->gameObject());
    if (!xpBlockPrefab) return;
    for (int i = 0; i < totalBlocks; ++i) {
        engine::GameObject* block = engine::Instantiate(xpBlockPrefab.get(), &container, false);
        // A copy without an image stays in the container but takes no index.
        if (auto* image = block ? block->GetComponent<engine::Image>() : nullptr) xpBlocks.emplace_back(image);
    }
}

void XPBlockManager::UpdateXpBlocks(int completedDraws) {
    static const engine::Color full = *engine::Color::FromHex("#6A0DAD");
    static const engine::Color empty = *engine::Color::FromHex("#1E0F29");
    for (size_t i = 0; i < xpBlocks.size(); ++i)
        if (xpBlocks[i]) xpBlocks[i]->color = static_cast<int>(i) < completedDraws ? full : empty;
}

void XPBlockManager::OnCloned(const engine::CloneMap& map) {
    xpBlockContainer = map.Map(xpBlockContainer);
    // UpdateXpBlocks colours nothing on the clone until InitializeXpBlocks has run on it.
    xpBlocks.clear();
}
