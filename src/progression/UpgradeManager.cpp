/*
 * Turns bought upgrade levels into archer and castle stats. Waking runs in a fixed order: build
 * the rows at level 0, read the saved levels into them, then clear the ledger's upgrade share and
 * push each row's full level. A purchase goes through UpgradeAttribute, which checks the cap,
 * takes the gold, raises the level, pushes just the new levels, saves and then raises the event.
 * ApplyUpgrade serves both paths and reads the row's level, so the level must be raised before it
 * runs.
 */
#include "app/save/SaveChange.h"
#include "progression/UpgradeManager.h"

#include "app/save/PPAdapter.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "progression/UpgradeSaveKeys.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"
#include "state/StatLedger.h"

using engine::BigDouble;

namespace {
// The event is static and outlives each scene's manager, so its listeners are dropped here at
// startup and not in OnDestroy.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "UpgradeManager.Reset", [] {
    UpgradeManager::UpgradeLevelChanged().Clear();
});

using UpgradeSaveKeys::Levels;
// The keys are listed by hand; a row added to Levels stops the build at the assert until it is
// listed here too.
const MyGame::SaveTable<> saves("Upgrades", {Levels[0].level, Levels[1].level, Levels[2].level, Levels[3].level,
                                             Levels[4].level, Levels[5].level, Levels[6].level});
static_assert(Levels.size() == 7, "every row's level is in the table above");

// Fills what the rows have in common; the caller sets the one increase field that fits the type.
Upgrade Row(UpgradeType type, double baseCost, double scaling, int maxLevel, int flattenStart, float flattenStrength,
            int reliefEnd, float reliefStrength) {
    Upgrade u;
    u.type = type;
    u.baseCost = BigDouble(baseCost);
    u.scalingFactor = scaling;
    u.maxLevel = maxLevel;
    u.flattenStartLevel = flattenStart;
    u.flattenStrength = flattenStrength;
    u.earlyReliefEndLevel = reliefEnd;
    u.earlyReliefStrength = reliefStrength;
    return u;
}
}  // namespace

engine::Event<UpgradeType, int>& UpgradeManager::UpgradeLevelChanged() {
    static engine::Event<UpgradeType, int> event;
    return event;
}

// Each increase is set through rows.back(), so it must directly follow its own push_back.
// GoldReward gets no row, so looking it up here finds nothing.
std::vector<Upgrade> UpgradeManager::DefaultUpgrades() {
    std::vector<Upgrade> rows;
    rows.reserve(7);
    rows.push_back(Row(UpgradeType::Attack, 1, 1.042, Upgrade::NoCap, 240, 0.15f, 60, 0.12f));
    rows.back().attackDamageIncrease = 1;
    rows.push_back(Row(UpgradeType::AttackSpeed, 1, 1.169, 100, 60, 0.1f, 20, 0.08f));
    rows.back().attackSpeedIncrease = 0.01f;
    rows.push_back(Row(UpgradeType::Health, 1, 1.042, Upgrade::NoCap, 240, 0.15f, 60, 0.12f));
    rows.back().healthIncrease = 1;
    rows.push_back(Row(UpgradeType::HealthRegen, 1, 1.042, Upgrade::NoCap, 240, 0.15f, 60, 0.12f));
    rows.back().healthRegenIncrease = 0.1f;
    rows.push_back(Row(UpgradeType::CriticalChance, 100, 1.065, Upgrade::NoCap, 320, 0.08f, 30, 0.05f));
    rows.back().criticalChanceIncrease = 0.0001f;
    rows.push_back(Row(UpgradeType::CriticalDamage, 30, 1.042, Upgrade::NoCap, 260, 0.12f, 50, 0.08f));
    rows.back().criticalDamageIncrease = 0.001f;
    rows.push_back(Row(UpgradeType::ArcherRange, 500, 1.42, 300, 200, 0.08f, 35, 0.15f));
    rows.back().archerRangeIncrease = 0.002f;
    return rows;
}

// A manager that fails the claim stops before building rows, so it pushes no stats a second time.
void UpgradeManager::Awake() {
    if (!ClaimInstance()) return;
    InitializeUpgrades();
    LoadUpgrades();
    ApplyAllUpgrades();
}

void UpgradeManager::OnDestroy() {
    ReleaseInstance();
}

// The pointer leads into the `upgrades` vector and dangles once that is rebuilt or resized.
Upgrade* UpgradeManager::GetUpgradeByType(UpgradeType type) {
    for (Upgrade& u : upgrades)
        if (u.type == type) return &u;
    return nullptr;
}

const Upgrade* UpgradeManager::GetUpgradeByType(UpgradeType type) const {
    for (const Upgrade& u : upgrades)
        if (u.type == type) return &u;
    return nullptr;
}

// A type without a row reads as 0, the same as one not bought yet.
int UpgradeManager::GetUpgradeLevel(UpgradeType type) const {
    const Upgrade* u = GetUpgradeByType(type);
    return u ? u->level : 0;
}

// Zero here can mean that no row exists, not that the level is free; UpgradeAttribute refuses such
// a type.
BigDouble UpgradeManager::GetUpgradeCost(UpgradeType type) const {
    const Upgrade* u = GetUpgradeByType(type);
    return u ? u->GetCost() : BigDouble::Zero;
}

BigDouble UpgradeManager::GetTotalUpgradeCost(UpgradeType type, int upgradeLevels) const {
    const Upgrade* u = GetUpgradeByType(type);
    return u ? u->GetTotalCost(upgradeLevels) : BigDouble::Zero;
}

// With deductCost false the levels are granted without touching gold, but the cap still holds.
bool UpgradeManager::UpgradeAttribute(UpgradeType type, bool deductCost, int upgradeLevels) {
    Upgrade* u = GetUpgradeByType(type);
    if (!u) return false;
    // Levels only go up: a negative request would take levels back for nothing.
    if (upgradeLevels < 0) return false;
    // Added as long long so a high level plus a large request cannot overflow int. AttackSpeed at
    // 95 with cap 100 takes 5 more, while a request for 10 makes 105 and is refused whole.
    if (static_cast<long long>(u->level) + upgradeLevels > u->maxLevel) return false;
    BigDouble total = u->GetTotalCost(upgradeLevels);
    // The gold and the level commit together.
    MyGame::SaveChange change;
    // The last step that can refuse: no level has changed yet. A paid purchase without a gold
    // manager fails here.
    if (deductCost && (!goldManager || !goldManager->SpendGold(total))) return false;
    u->UpgradeLevel(upgradeLevels);
    ApplyUpgrade(*u, upgradeLevels);
    SaveUpgrades();
    UpgradeLevelChanged().Raise(type, u->level);
    return true;
}

// No UpgradeLevelChanged is raised, so its listeners do not hear of the reset.
void UpgradeManager::ResetForPrestige() {
    for (Upgrade& u : upgrades) u.level = 0;
    SaveUpgrades();
}

void UpgradeManager::SaveUpgrades() {
    for (const Upgrade& u : upgrades) {
        if (const auto* key = UpgradeSaveKeys::LevelKey(u.type)) key->Set(u.level);
    }
    MyGame::PPAdapter::Save();
}

void UpgradeManager::LoadUpgrades() {
    // Taken as stored, without clamping to the cap.
    for (Upgrade& u : upgrades) {
        if (const auto* key = UpgradeSaveKeys::LevelKey(u.type)) u.level = key->Get();
    }
}

void UpgradeManager::ApplyAllUpgrades() {
    // The upgrades state their whole contribution again from the levels.
    StatLedger::Game().ClearKind(SourceKind::Upgrades);
    // Passing the whole level makes a load look like one purchase starting from level 0.
    for (const Upgrade& u : upgrades) ApplyUpgrade(u, u.level);
}

void UpgradeManager::ApplyUpgrade(const Upgrade& row, int levels) {
    switch (row.type) {
        case UpgradeType::Attack:
            ArcherStats::IncreaseAttackDamage(BigDouble(row.attackDamageIncrease * static_cast<float>(levels)));
            break;
        case UpgradeType::AttackSpeed:
            ArcherStats::IncreaseFireRate(row.attackSpeedIncrease * static_cast<float>(levels));
            break;
        case UpgradeType::Health:
            CastleStats::IncreaseHealth(BigDouble(levels) * BigDouble(row.healthIncrease));
            break;
        case UpgradeType::HealthRegen:
            // Takes the row's total level, not the step: buying 10 at level 40 sends 50.
            CastleStats::UpdateHealthRegenRate(row.level);
            break;
        case UpgradeType::CriticalChance:
            if (levels < 1) break;
            // Each level has its own factor, so the loop walks the numbers of the new levels: 10
            // bought to reach 60 gives k = 51 to 60, the same steps as ten single purchases.
            for (int k = row.level - levels + 1; k <= row.level; ++k)
                ArcherStats::IncreaseCriticalChance(row.criticalChanceIncrease *
                                                    DiminishingReturns::CritIncrementFactor(k, CritHalfPointLevels));
            break;
        case UpgradeType::CriticalDamage:
            ArcherStats::IncreaseCriticalDamage(row.criticalDamageIncrease * static_cast<float>(levels));
            break;
        case UpgradeType::ArcherRange:
            ArcherStats::IncreaseRange(row.archerRangeIncrease * static_cast<float>(levels));
            break;
        case UpgradeType::GoldReward:
            break;
    }
}
