// The equipped soul cards push into this field's archer and castle (their legendary
// affixes find the archer on their own, see flask/LegendaryAffixApplier.h).
#include "app/boot/SceneParts.h"
#include "cards/SoulArmoryManager.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"

namespace {

MyGame::ScenePart cardField("TD", 49, "SoulCardField", [](engine::Scene&) {
    if (SoulArmoryManager* armory = SoulArmoryManager::Instance) {
        armory->lifeManager = LifeManager::Instance;
    }
});

}  // namespace
