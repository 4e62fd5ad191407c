// The equipped pets push into this field's archer and castle (and the spells).
#include "app/boot/SceneParts.h"
#include "combat/castle/LifeManager.h"
#include "pets/PetManager.h"
#include "spells/SpellManager.h"

namespace {

MyGame::ScenePart petField("TD", 49, "PetField", [](engine::Scene&) {
    if (PetManager* pets = PetManager::Instance)
        pets->SetStatReceivers(LifeManager::Instance, SpellManager::Instance);
});

}  // namespace
