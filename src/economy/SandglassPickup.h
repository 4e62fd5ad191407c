#pragma once
// A sandglass lying on the field, collected by a touch.
#include "app/ui/ICollectable.h"
#include "engine/core/Component.h"

class SandglassPickup : public engine::Behaviour<SandglassPickup>, public ICollectable {
public:
    void OnCollectedByTouch() override { Collect(); }
    bool collected = false;

    // Once: one artifact card from the sandglass manager, then back to the pool; later calls do nothing.
    void Collect();

    void OnEnable() override { collected = false; }
};
