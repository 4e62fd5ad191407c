// The pet summon's chances in the draw-chance panel, opened by an info button right of
// MY PETS on the summon frame. The table is the manager's, so a reload reads the live one.
#include <string>

#include "app/boot/SceneParts.h"
#include "armory/SpawnInfoDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"
#include "pets/PetScreen.h"

namespace {

SpawnInfoDisplay::Table PetTable(const PetManager* pets) {
    SpawnInfoDisplay::Table table;
    if (!pets) return table;
    for (const PetSpawnConfiguration& row : pets->spawnConfigurations) {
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
    engine::Button* info = engine::UiFactory::CreateButton("PetSpawnInfoButton", &screen->transform(), "i");
    auto* rt = engine::RectTransform::Of(info->gameObject());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->anchoredPosition = {1012, -222};
    rt->sizeDelta = {44, 44};
    if (auto* face = info->gameObject()->GetComponent<engine::Image>()) {
        face->color = engine::Color{0.36f, 0.22f, 0.62f, 1};
        face->spriteName = "rounded_box";
    }
    if (auto* label = info->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->fontSize = 26;
        label->bold = true;
    }
    chances->petInfoButton = info;
});

}  // namespace
