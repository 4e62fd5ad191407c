#include "economy/LootBox.h"

#include "app/pools/PoolUtils.h"
#include "engine/core/GameObject.h"

// Opening only marks the chest and takes it off the field; what a chest pays comes with
// the chest rewards.
void LootBox::CollectBox() {
    if (opened) return;
    opened = true;
    if (removeWhenOpened) PoolUtils::DespawnOrDestroy(gameObject());
}
