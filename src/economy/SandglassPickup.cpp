#include "economy/SandglassPickup.h"

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolUtils.h"
#include "economy/SandglassManager.h"
#include "engine/core/GameObject.h"

// The card was counted when the sandglass dropped; only the armory's room is checked now.
void SandglassPickup::Collect() {
    if (collected) return;
    collected = true;
    if (SandglassManager* manager = SandglassManager::Instance) {
        manager->GrantArtifactCardToInventory();
        if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlaySandGlassSound();
    }
    PoolUtils::DespawnOrDestroy(gameObject());
}
