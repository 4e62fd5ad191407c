#pragma once
// Owns the seven gold stat upgrades of the game scene: loads their levels from
// the current save slot, pushes every level into the archer and the castle when
// the scene loads, sells further levels for gold and saves after each sale.
// A new manager comes with every load of the game scene; pushed effects are
// never withdrawn, the next load rebuilds them from the saved levels.
//
// The scene part sets goldManager, archer and lifeManager before the manager
// wakes, since waking already pushes the saved levels.
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "progression/Upgrade.h"
#include "state/UpgradeStatsTarget.h"
#include "state/UpgradeType.h"

class GoldManager;

class UpgradeManager : public SingletonBehaviour<UpgradeManager> {
public:
    static constexpr int CritHalfPointLevels = 2500;

    // Raised after every purchase with the row and its new level; the milestones listen.
    static engine::Event<UpgradeType, int>& UpgradeLevelChanged();

    std::vector<Upgrade> upgrades;
    engine::Ref<GoldManager> goldManager;
    TargetRef<ArcherUpgradeStats> archer;
    TargetRef<CastleUpgradeStats> lifeManager;

    // The seven rows at level 0, in type order.
    static std::vector<Upgrade> DefaultUpgrades();

    Upgrade* GetUpgradeByType(UpgradeType type);
    const Upgrade* GetUpgradeByType(UpgradeType type) const;
    // Buys `upgradeLevels` levels whole or not at all: false when there is no row,
    // the levels do not fit under the cap or the gold is short.
    bool UpgradeAttribute(UpgradeType type, bool deductCost, int upgradeLevels);
    int GetUpgradeLevel(UpgradeType type) const;
    engine::BigDouble GetUpgradeCost(UpgradeType type) const;
    engine::BigDouble GetTotalUpgradeCost(UpgradeType type, int upgradeLevels) const;
    // Every level back to 0 in the current slot; what was pushed stays until the reload.
    void ResetForPrestige();
    void SaveUpgrades();

    void Awake() override;
    void OnDestroy() override;

private:
    void InitializeUpgrades() { upgrades = DefaultUpgrades(); }
    void LoadUpgrades();
    void ApplyAllUpgrades();
    // Pushes `levels` levels of the row; its level already includes them.
    void ApplyUpgrade(const Upgrade& row, int levels);
};
