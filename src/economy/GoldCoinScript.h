#pragma once
// A gold coin lying on the field. Collecting it plays a short pick-up
// animation, whose end pays the coin's gold; it is then gone.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

class GoldCoinScript : public engine::Behaviour<GoldCoinScript> {
public:
    float goldMultiplier = 1;       // paid as this many plain kills of the current world
    float collectSeconds = 0.3f;    // the pick-up animation
    bool collected = false;

    // Once, and only while a gold manager exists; later calls do nothing.
    void CollectCoin();

    void Awake() override;
    void OnEnable() override;

private:
    engine::Vector3 baseScale_{1, 1, 1};
    engine::Routine CollectAnimation();
};
