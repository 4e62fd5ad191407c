/*
 * Replaces the archer and the castle with components that compute their stats from the gold
 * upgrades' ledger rows plus fixed defaults. Nothing is cached, so a getter reflects a purchase as
 * soon as the manager has written it. What the upgrade code pushes the other way, labels and stat
 * increases, is merely recorded for tests to inspect.
 */
#pragma once
// Stand-ins for the archer and the castle: they show what the upgrades wrote into the
// stat ledger.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Label.h"
#include "state/StatLedger.h"
#include "state/UpgradeStatsTarget.h"

namespace vtest {

class FakeArcherStats : public engine::Behaviour<FakeArcherStats>, public ArcherUpgradeStats {
public:
    // The gold upgrades' rows over the archer's defaults.
    static float Upgrades(Stat s) { return StatLedger::Game().Sum(s, SourceKind::Upgrades); }
    // The default is 1 and the flat rows are added to it, so rows adding up to 3 give 4.
    engine::BigDouble damage() const {
        return engine::BigDouble(1) + StatLedger::Game().SumBig(Stat::AttackFlat, SourceKind::Upgrades);
    }
    float fireRate() const { return 1 + Upgrades(Stat::AttackSpeed); }
    float critChance() const { return Upgrades(Stat::CritChance); }
    float critDamage() const { return 0.2f + Upgrades(Stat::CritDamage); }
    float range() const { return 3 + Upgrades(Stat::Range); }
    // Set by the test and not derived from critChance(), so a cap can be switched on and off at
    // will.
    bool critCapped = false;
    std::vector<std::pair<UpgradeType, float>> floatDeltas;
    std::vector<std::pair<UpgradeType, engine::BigDouble>> bigDeltas;
    // Entries follow the argument order of SetUpgradeStatTexts and are null until labels are
    // handed over.
    engine::Label* labels[5] = {};
    engine::Event<> critChanged;

    engine::BigDouble GetDisplayedAttackDamage() const override { return damage(); }
    float GetDisplayedAttackSpeed() const override { return fireRate(); }
    float GetDisplayedCriticalChancePercent() const override { return critChance() * 100; }
    // The stored value is the extra damage, so the default of 0.2 is displayed as a multiplier of
    // 1.2.
    float GetDisplayedCriticalDamageMultiplier() const override { return critDamage() + 1; }
    float GetDisplayedRange() const override { return range(); }
    bool IsCritChanceCapped() const override { return critCapped; }
    engine::Event<>& CritChanceChangedEvent() override { return critChanged; }
    void SetUpgradeStatTexts(engine::Label* a, engine::Label* b, engine::Label* c, engine::Label* d,
                             engine::Label* e) override {
        labels[0] = a, labels[1] = b, labels[2] = c, labels[3] = d, labels[4] = e;
    }
    // Increases are appended in call order, with big numbers and floats in separate lists, so a
    // test must look in the one that matches the stat.
    void ShowUpgradeDelta(UpgradeType t, const engine::BigDouble& d) override { bigDeltas.push_back({t, d}); }
    void ShowUpgradeDelta(UpgradeType t, float d) override { floatDeltas.push_back({t, d}); }
};

class FakeCastleStats : public engine::Behaviour<FakeCastleStats>, public CastleUpgradeStats {
public:
    // The gold upgrades' rows over the castle's defaults.
    engine::BigDouble maxHealth() const {
        // Starts from 75, so flat rows adding up to 4 give 79.
        return engine::BigDouble(75) + StatLedger::Game().SumBig(Stat::HealthFlat, SourceKind::Upgrades);
    }
    float regenPercent() const { return StatLedger::Game().Sum(Stat::RegenPercent, SourceKind::Upgrades); }
    std::vector<std::pair<UpgradeType, engine::BigDouble>> deltas;
    engine::Label* labels[2] = {};

    engine::BigDouble GetDisplayedMaxHealth() const override { return maxHealth(); }
    engine::BigDouble GetDisplayedHealthRegenPerSecond() const override {
        // The percentage applies per tick and the factor of 10 turns it into a rate per second: 75
        // health at 0.001 gives 0.75.
        return maxHealth() * engine::BigDouble(regenPercent()) * 10;
    }
    void SetUpgradeStatTexts(engine::Label* a, engine::Label* b) override { labels[0] = a, labels[1] = b; }
    void ShowUpgradeDelta(UpgradeType t, const engine::BigDouble& d) override { deltas.push_back({t, d}); }
};

}  // namespace vtest
