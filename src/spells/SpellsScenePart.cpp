// The spells in the game scene: the manager (kept across scene loads) with the catalogue
// and the draw tables of spells.json.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "engine/core/GameObject.h"
#include "spells/SpellCatalog.h"
#include "spells/SpellManager.h"

namespace {

MyGame::ScenePart spells("TD", 23, "Spells", [](engine::Scene&) {
    if (SpellManager::Instance) return;  // the one from an earlier load lives on
    SpellCatalog::Catalogue catalogue = SpellCatalog::Read(MyGame::DataFile("spells.json"));
    auto* go = engine::GameObject::Create("SpellManager");
    go->SetActive(false);
    auto* manager = go->AddComponent<SpellManager>();
    manager->spells = catalogue.spells;
    manager->spawnConfigurations = catalogue.spawnConfigurations;
    go->SetActive(true);
});

}  // namespace
