#include "combat/spells/SpellFieldEffects.h"

#include "combat/archer/SpellCL.h"
#include "engine/core/GameObject.h"

void ChainLightningLaunch::Launch(const SpellEffectLaunch& launch) {
    auto* bolt = GetComponent<SpellCL>();
    engine::Transform* start = launch.target.get();
    if (!bolt || !start) return;
    // No count: the bolt takes its own jumps plus the manager's extra chains.
    bolt->Arm(start, std::nullopt, launch.damage, launch.sourceId, launch.rarity);
}
