/*
 * Writes the castle only into an empty entry, but the portal area over whatever the record held.
 */
#include "run/SpawnerSceneRecord.h"

#include "combat/castle/LifeManager.h"
#include "engine/physics/Collider2D.h"

void SpawnerSceneRecord::FallBackToCastle(LifeManager* running) {
    if (!refs_.lifeManager) refs_.lifeManager = running;
}

void SpawnerSceneRecord::RememberOverflowPortalSpawnPanel(engine::Collider2D* area) {
    refs_.overflowPortalSpawnPanel = area;
}
