#pragma once
// The chain-lightning flash on a struck enemy; it removes itself shortly after it appears.
#include "engine/core/Component.h"

class CLenemiestruck : public engine::Behaviour<CLenemiestruck> {
public:
    static constexpr float LifetimeSeconds = 0.4f;
    void Start() override;
};
