// The stats page reads this field's archer and castle.
#include "app/boot/SceneParts.h"
#include "armory/TotalStatsPanel.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"

namespace {

MyGame::ScenePart armoryField("TD", 48, "ArmoryField", [](engine::Scene&) {
    if (auto* report = engine::FindObjectOfType<TotalStatsPanel>(true)) {
        report->archer = Archer::Instance;
        report->lifeManager = LifeManager::Instance;
    }
});

}  // namespace
