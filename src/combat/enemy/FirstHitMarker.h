#pragma once
// A one-off hit marker that removes itself shortly after it appears.
#include "engine/core/Component.h"

class FirstHitMarker : public engine::Behaviour<FirstHitMarker> {
public:
    static constexpr float LifetimeSeconds = 0.35f;
    void Start() override;
};
