#pragma once
// Stand-ins for the archer and the castle that record what the upgrades push.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Label.h"
#include "state/UpgradeStatsTarget.h"

namespace vtest {

class FakeArcherStats : public engine::Behaviour<FakeArcherStats>, public ArcherUpgradeStats {
public:
    engine::BigDouble damage = 1;
    float fireRate = 1, critChance = 0, critDamage = 0.2f, range = 3;
    bool critCapped = false;
    std::vector<float> critPushes;
    std::vector<std::pair<UpgradeType, float>> floatDeltas;
    std::vector<std::pair<UpgradeType, engine::BigDouble>> bigDeltas;
    engine::Label* labels[5] = {};
    engine::Event<> critChanged;

    void IncreaseAttackDamage(const engine::BigDouble& a) override { damage += a; }
    void IncreaseFireRate(float a) override { fireRate += a; }
    void IncreaseCriticalChance(float a) override {
        critPushes.push_back(a);
        critChance += a;
    }
    void IncreaseCriticalDamage(float a) override { critDamage += a; }
    void IncreaseRange(float a) override { range += a; }
    engine::BigDouble GetDisplayedAttackDamage() const override { return damage; }
    float GetDisplayedAttackSpeed() const override { return fireRate; }
    float GetDisplayedCriticalChancePercent() const override { return critChance * 100; }
    float GetDisplayedCriticalDamageMultiplier() const override { return critDamage + 1; }
    float GetDisplayedRange() const override { return range; }
    bool IsCritChanceCapped() const override { return critCapped; }
    engine::Event<>& CritChanceChangedEvent() override { return critChanged; }
    void SetUpgradeStatTexts(engine::Label* a, engine::Label* b, engine::Label* c, engine::Label* d,
                             engine::Label* e) override {
        labels[0] = a, labels[1] = b, labels[2] = c, labels[3] = d, labels[4] = e;
    }
    void ShowUpgradeDelta(UpgradeType t, const engine::BigDouble& d) override { bigDeltas.push_back({t, d}); }
    void ShowUpgradeDelta(UpgradeType t, float d) override { floatDeltas.push_back({t, d}); }
};

class FakeCastleStats : public engine::Behaviour<FakeCastleStats>, public CastleUpgradeStats {
public:
    engine::BigDouble maxHealth = 75;
    int regenLevel = -1;
    std::vector<std::pair<UpgradeType, engine::BigDouble>> deltas;
    engine::Label* labels[2] = {};

    void IncreaseHealth(const engine::BigDouble& a) override { maxHealth += a; }
    void UpdateHealthRegenRate(int level) override { regenLevel = level; }
    engine::BigDouble GetDisplayedMaxHealth() const override { return maxHealth; }
    engine::BigDouble GetDisplayedHealthRegenPerSecond() const override { return maxHealth / 100 * (regenLevel + 1); }
    void SetUpgradeStatTexts(engine::Label* a, engine::Label* b) override { labels[0] = a, labels[1] = b; }
    void ShowUpgradeDelta(UpgradeType t, const engine::BigDouble& d) override { deltas.push_back({t, d}); }
};

}  // namespace vtest
