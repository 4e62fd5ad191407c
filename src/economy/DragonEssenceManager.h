#pragma once
// Holder of the dragon essence.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class DragonEssenceManager : public engine::Behaviour<DragonEssenceManager> {
public:
    static inline DragonEssenceManager* Instance = nullptr;
    int dragonEssence = 0;
    engine::Event<int> OnDragonEssenceChanged;

    void Add(int amount);
    void Awake() override;
    void OnDestroy() override;
};
