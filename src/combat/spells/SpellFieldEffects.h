#pragma once
// The lightning fork's launch: the spell manager hands a launch to the chain bolt's
// template like to every field actor; this arms the bolt's link from it.
#include "engine/core/Component.h"
#include "spells/SpellEffect.h"

class ChainLightningLaunch : public engine::Behaviour<ChainLightningLaunch>, public SpellEffect {
public:
    void Launch(const SpellEffectLaunch& launch) override;
    void OnCloned(const engine::CloneMap&) override {}
};
