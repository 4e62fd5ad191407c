// The pet summon's chances in the draw-chance panel, opened by an info button right of
// MY PETS on the summon frame. The table is the manager's, so a reload reads the live one.
#include <string>

#include "app/boot/SceneParts.h"
#include "armory/SpawnInfoDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"
#include "pets/PetScreen.h"

namespace {

SpawnInfoDisplay::Table PetTable(const PetManager* pets) {
    SpawnInfoDisplay::Table table;
    if (!pets) return table;
    for (const PetSpawnConfiguration& row : pets->Tuning().spawnConfigurations) {
        auto& entries = table.emplace_back();
        for (const PetRaritySpawnChance& c : row.spawnChances)
            entries.push_back({static_cast<int>(c.rarity), std::string(PetCatalog::RarityName(c.rarity)), c.chance});
    }
    return table;
}

// After the pet screen (73).
MyGame::ScenePart petChances("TD", 74, "PetChances", [](engine::Scene&) {
    auto* chances = engine::FindObjectOfType<SpawnInfoDisplay>(true);
    if (!chances || !PetManager::Instance) return;
    chances->petChances.table = [] { return PetTable(PetManager::Instance); };
    auto* screen = engine::FindObjectOfType<PetScreen>(true);
    if (!screen) return;
    engine::Button* info = SpawnInfoDisplay::CreateInfoButton("PetSpawnInfoButton", &screen->transform(), 1012, -222, 44);
    chances->petInfoButton = info;
});

}  // namespace
