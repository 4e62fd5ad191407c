/*
 * Keeps a level per prefix and derives the totals from the map on each request, so there is no
 * cached sum to update.
 */
#include "flask/LegendaryCodexManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

int LegendaryCodexManager::GetTotalCodexLevels() const {
    int total = 0;
    for (const auto& [prefix, level] : codexLevels)
        if (level > 0) total += level;
    return total;
}

engine::BigDouble LegendaryCodexManager::GetTotalFlatHpBonus() const {
    // Levels 3, 2 and -1 total 5, which gives 125.
    return engine::BigDouble(25.0 * GetTotalCodexLevels());
}

void LegendaryCodexManager::SetCodexLevel(LegendaryPrefix prefix, int level) {
    // Stored before the event is raised, so listeners already read the new level; a prefix not yet
    // in the map gets an entry.
    codexLevels[prefix] = level;
    OnPrefixProgressChanged.Raise(prefix);
}

void LegendaryCodexManager::Awake() {
    if (!ClaimInstance()) return;
}

void LegendaryCodexManager::OnDestroy() {
    ReleaseInstance();
}
