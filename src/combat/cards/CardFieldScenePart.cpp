// The equipped soul cards push into this field's archer and castle; their legendary
// affixes reach the archer's prefix effects.
#include "app/boot/SceneParts.h"
#include "cards/CardHooks.h"
#include "cards/SoulArmoryManager.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"

namespace {

MyGame::ScenePart cardField("TD", 49, "SoulCardField", [](engine::Scene&) {
    if (!CardHooks::applyAffix) {
        CardHooks::applyAffix = [](LegendaryPrefix prefix, float value) {
            if (Archer::Instance) Archer::Instance->ApplyLegendaryPrefix(prefix, value);
        };
        CardHooks::removeAffix = [](LegendaryPrefix prefix, float value) {
            if (Archer::Instance) Archer::Instance->RemoveLegendaryPrefix(prefix, value);
        };
    }
    if (SoulArmoryManager* armory = SoulArmoryManager::Instance) {
        armory->archer = Archer::Instance;
        armory->lifeManager = LifeManager::Instance;
    }
});

}  // namespace
