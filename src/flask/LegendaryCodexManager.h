#pragma once
// The legendary codex: a level per prefix, and the bonuses its total gives.
#include <map>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "flask/LegendaryPrefix.h"

class LegendaryCodexManager : public SingletonBehaviour<LegendaryCodexManager> {
public:

    std::map<LegendaryPrefix, int> codexLevels;
    engine::Event<LegendaryPrefix> OnPrefixProgressChanged;

    int GetTotalCodexLevels() const;         // negative levels are skipped
    engine::BigDouble GetTotalFlatHpBonus() const;  // 25 per codex level
    // Sets a prefix's level and tells the listeners.
    void SetCodexLevel(LegendaryPrefix prefix, int level);

    void Awake() override;
    void OnDestroy() override;
};
