// The spell draw's chances in the draw-chance panel, opened by an info button beside the
// spell draw level on the spell screen.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/ui/ButtonHighlightManager.h"
#include "armory/SpawnInfoDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellManager.h"
#include "armory/SpellRarity.h"

namespace {

// Gives one entry per spawn configuration in the same order, so an index into the table is also an
// index into the configurations. Without a manager the table is empty.
SpawnInfoDisplay::Table SpellTable(const SpellManager* spells) {
    SpawnInfoDisplay::Table table;
    if (!spells) return table;
    for (const SpellSpawnConfiguration& row : spells->Tuning().spawnConfigurations) {
        auto& entries = table.emplace_back();
        for (const SpellRaritySpawnChance& c : row.spawnChances)
            entries.push_back({RarityValue(c.rarity), std::string(SpellRarityName(c.rarity)), c.chance});
    }
    return table;
}

MyGame::ScenePart spellChances("TD", 73, "SpellChances", [](engine::Scene&) {
    auto* chances = engine::FindObjectOfType<SpawnInfoDisplay>(true);
    if (!chances || !SpellManager::Instance) return;
    // Looks up Instance on each call instead of keeping today's pointer, so the panel reads
    // whichever manager is current. It is set before the button's place is searched for: if the
    // bar, frame or level text is missing, the table is still there and only the button is left
    // out.
    chances->spellChances.table = [] { return SpellTable(SpellManager::Instance); };
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    engine::RectTransform* frame = bar ? bar->MainPanelContent(bar->spellArmoryPanelIndex) : nullptr;
    engine::Transform* level = frame ? frame->transform().FindDeep("SpellLevelText") : nullptr;
    if (!level || !level->parent()) return;
    engine::Button* info = SpawnInfoDisplay::CreateInfoButton("SpellSpawnInfoButton", level->parent(), 620, -18, 40);
    chances->spellInfoButton = info;
});

}  // namespace
