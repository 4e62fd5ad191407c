#pragma once
// A sandglass lying on the field, collected by a touch.
#include "app/ui/ICollectable.h"
#include "engine/core/Component.h"

class SandglassPickup : public engine::Behaviour<SandglassPickup>, public ICollectable {
public:
    void OnCollectedByTouch() override { Collect(); }
    bool collected = false;

    // Once: consumed (the sandglass holder takes it over once there is one); later calls do nothing.
    void Collect();

    void OnEnable() override { collected = false; }
};
