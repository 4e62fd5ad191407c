// The equipped bow and armour push into this field's archer and castle; the stats page
// reads them.
#include "app/boot/SceneParts.h"
#include "armory/ArmoryManager.h"
#include "armory/PlayerStats.h"
#include "armory/TotalStatsPanel.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"

namespace {

MyGame::ScenePart armoryField("TD", 48, "ArmoryField", [](engine::Scene&) {
    Archer* archer = Archer::Instance;
    LifeManager* castle = LifeManager::Instance;
    if (PlayerStats* stats = PlayerStats::Instance) {
        stats->lifeManager = castle;
    }
    if (ArmoryManager* armory = ArmoryManager::Instance) {
        armory->lifeManager = castle;
    }
    if (auto* report = engine::FindObjectOfType<TotalStatsPanel>(true)) {
        report->archer = archer;
        report->lifeManager = castle;
    }
});

}  // namespace
