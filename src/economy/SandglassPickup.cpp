#include "economy/SandglassPickup.h"

#include "app/pools/PoolUtils.h"
#include "engine/core/GameObject.h"

void SandglassPickup::Collect() {
    if (collected) return;
    collected = true;
    PoolUtils::DespawnOrDestroy(gameObject());
}
