#pragma once
// A loot chest on the field.
#include "app/ui/ICollectable.h"
#include "engine/core/Component.h"

class LootBox : public engine::Behaviour<LootBox>, public ICollectable {
public:
    void OnCollectedByTouch() override { CollectBox(); }
    enum class LootBoxTier { Silver = 0, Gold = 1 };
    LootBoxTier tier = LootBoxTier::Silver;
    bool opened = false;
    // A chest placed on the field leaves it when opened.
    bool removeWhenOpened = false;

    // The tap on the field: tries to open the chest (once).
    void CollectBox();
    void OnEnable() override { opened = false; }
};
