#pragma once
// The bonus goblin on the field: a tap kills it once, and it pays its gold.
#include "app/ui/ICollectable.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class GoblinMovement : public engine::Behaviour<GoblinMovement>, public ICollectable {
public:
    void OnCollectedByTouch() override { KillGoblin(); }
    static constexpr float RewardDelaySeconds = 1.0f;
    static constexpr float RemovalDelaySeconds = 1.2f;

    bool isDead = false;

    // Death animation and sound, then gold (not in the eternal slot) and the
    // quest credit after 1 s, and the goblin's removal 1.2 s later. Once only.
    void KillGoblin();

    void OnEnable() override { isDead = false; }

private:
    engine::Routine DeathSequence();
};
