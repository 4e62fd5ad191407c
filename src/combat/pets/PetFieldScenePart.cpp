// The equipped pets push into the spells.
#include "app/boot/SceneParts.h"
#include "pets/PetManager.h"
#include "spells/SpellManager.h"

namespace {

MyGame::ScenePart petField("TD", 49, "PetField", [](engine::Scene&) {
    if (PetManager* pets = PetManager::Instance)
        pets->SetStatReceivers(SpellManager::Instance);
});

}  // namespace
