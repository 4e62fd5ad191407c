// The castle's two labels on the upgrade panel (maximum health, regeneration
// per second) with the fading increase of the last purchase, and the full
// breakdown the total-stats report lists.
#include "app/format/NumberFormatter.h"
#include "app/format/UpgradeDeltaText.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Label.h"
#include "state/CastleStats.h"
#include "state/StatLedger.h"

using engine::BigDouble;

// Uses the unscaled clock because ShowUpgradeDelta sets the end time on that clock; mixing in game
// time would end the fade at the wrong moment.
std::string LifeManagerParts::GetUpgradeDeltaColor(float visibleUntil) {
    return UpgradeDeltaText::Color(visibleUntil, engine::Time::unscaledTime());
}

// Gives the value with its unit, and adds the increase only when it is above zero. The end time
// matters only in that second case.
std::string LifeManagerParts::FormatUpgradeStatText(const BigDouble& value, const BigDouble& delta, float visibleUntil,
                                               std::string_view unit) {
    std::string text = NumberFormatter::FormatUpgradeStat(value, 2);
    text += unit;
    if (!(delta > BigDouble::Zero)) return text;
    return UpgradeDeltaText::Append(std::move(text), NumberFormatter::FormatUpgradeDelta(delta), visibleUntil,
                                    engine::Time::unscaledTime());
}

// Either label may be null; UpdateStatTexts skips a missing one.
void LifeManager::SetUpgradeStatTexts(engine::Label* maxHealthLabel, engine::Label* healthRegenLabel) {
    maxHealthText = maxHealthLabel;
    healthRegenText = healthRegenLabel;
    statTextsSteady_ = false;  // new labels show nothing yet
    UpdateUI();
}

// Starts showing the increase of a purchase. A new purchase of the same kind replaces the shown
// increase and restarts its time, it does not add to it. Bought at 100 unscaled seconds, it gets
// the end time 100.85.
void LifeManager::ShowUpgradeDelta(UpgradeType type, const BigDouble& delta) {
    if (!(delta > BigDouble::Zero)) return;
    float until = engine::Time::unscaledTime() + StatUpgradeDeltaVisibleSeconds;
    if (type == UpgradeType::HealthRegen) {
        healthRegenUpgradeDelta = delta;
        healthRegenUpgradeDeltaUntil = until;
    } else if (type == UpgradeType::Health) {
        maxHealthUpgradeDelta = delta;
        maxHealthUpgradeDeltaUntil = until;
    } else {
        // Other upgrades have no label here, so nothing is redrawn.
        return;
    }
    UpdateUI();
}

// Formats the labels only when their text can differ. While an increase is set, each call formats
// again, because its look depends on the time.
void LifeManager::UpdateStatTexts() {
    const BigDouble regen = GetDisplayedHealthRegenPerSecond();
    const bool steady = !(maxHealthUpgradeDelta > BigDouble::Zero) && !(healthRegenUpgradeDelta > BigDouble::Zero);
    // Also needs the last formatting to have been steady. Otherwise the first call after an
    // increase ended would find the same numbers and leave the old increase on the label.
    if (steady && statTextsSteady_ && shownMaxHealth_ == maxHealth && shownHealthRegen_ == regen) return;
    if (maxHealthText)
        maxHealthText->SetText(FormatUpgradeStatText(maxHealth, maxHealthUpgradeDelta, maxHealthUpgradeDeltaUntil, ""));
    if (healthRegenText)
        healthRegenText->SetText(
            FormatUpgradeStatText(regen, healthRegenUpgradeDelta, healthRegenUpgradeDeltaUntil, " HP/s"));
    statTextsSteady_ = steady;
    shownMaxHealth_ = maxHealth;
    shownHealthRegen_ = regen;
}

void LifeManager::RefreshExpiredUpgradeDeltas() {
    float now = engine::Time::unscaledTime();
    bool anySet = UpgradeDeltaText::ExpireIfDue(maxHealthUpgradeDelta, maxHealthUpgradeDeltaUntil, now);
    // The |= evaluates both calls, so the regeneration increase is checked whatever the first call
    // returned; a short-circuiting || could skip it.
    anySet |= UpgradeDeltaText::ExpireIfDue(healthRegenUpgradeDelta, healthRegenUpgradeDeltaUntil, now);
    if (anySet) UpdateUI();
}

// Collects the parts and totals of the castle's stats for a report. The flag decides whether the
// current flask and potion effects count in the applied values.
LifeStatSnapshot LifeManager::GetStatSnapshot(bool includeTemporaryBuffs) const {
    using K = SourceKind;
    using S = Stat;
    // Must come first: the snapshot copies derived members such as armorDr and
    // finalRegenPercentPerTick as they stand.
    SyncForRead();
    const StatLedger& l = StatLedger::Game();
    LifeStatSnapshot s;
    s.BaseMaxHealth = BaseMaxHealth();
    s.ArmorFlatHpBonus = CastleStats::ArmorTermBig(S::HealthFlat);
    s.CodexFlatHpBonus = l.SumBig(S::HealthFlat, K::Codex);
    s.ArmorPercentHpBonus = CastleStats::ArmorTerm(S::HealthPercent);
    s.ExternalMythicMaxHealthPercent = l.Sum(S::MythicHealthPercent, K::CardMythic);
    s.HealthMultiplierFromSkillTree = l.ValueBig(S::HealthFactor, K::SkillTree);
    s.ArmorMultiplier = l.ValueBig(S::HealthFactor, K::Armour);
    s.FlaskHealthMultiplier = flaskMaxHealthBuffMultiplier;
    // Without temporary buffs the multiplier comes from the ledger's flask bonus alone: a sum of
    // 0.2 gives 1.2, and a negative sum gives 1.
    s.AppliedFlaskMultiplier = includeTemporaryBuffs
                                   ? flaskMaxHealthBuffMultiplier
                                   : BigDouble(1.0f + std::max(0.0f, l.Sum(S::FlaskHealthBonus, K::Flask)));
    s.MaxHealthWithoutBuffs = CalculateMaxHealth(1);
    s.MaxHealthWithBuffs = CalculateMaxHealth(s.AppliedFlaskMultiplier);
    // The casts drop fractions before the two parts are added, so the total always equals the sum
    // of the two listed numbers.
    s.ArmorFromLevels = static_cast<int>(l.Sum(S::ArmorFlat, K::ArmourLevels));
    s.ArmorFromSkillTree = static_cast<int>(l.Sum(S::ArmorFlat, K::SkillTree));
    s.TotalArmor = s.ArmorFromLevels + s.ArmorFromSkillTree;
    const float skillDr = engine::Mathf::Clamp01(l.Sum(S::DamageReduction, K::SkillTree));
    const float enemyDown = engine::Mathf::Clamp01(l.Sum(S::EnemyDamageReduction, K::SkillTree));
    const float potionDr = PotionDamageReduction();
    s.ArmorDamageReduction = armorDr;
    s.SkillDamageReduction = skillDr;
    s.SkillEnemyDamageReduction = enemyDown;
    s.PotionDamageReduction = potionDr;
    s.AppliedPotionDamageReduction = includeTemporaryBuffs ? potionDr : 0.0f;
    s.BossDamageReduction = engine::Mathf::Clamp01(l.Sum(S::BossDamageReduction, K::SkillTree));
    // Reductions multiply what is left of a hit instead of adding up. Armour 0.5, skill 0.2 and
    // enemy reduction 0.1 keep 0.5 x 0.8 x 0.9 = 0.36, a reduction of 0.64; a potion of 0.5 halves
    // that to 0.18, a reduction of 0.82. The boss reduction is listed on its own and is not part
    // of this product.
    float kept = (1.0f - armorDr) * (1.0f - skillDr) * (1.0f - enemyDown);
    s.TotalDamageReductionWithoutPotion = 1.0f - kept;
    s.TotalDamageReductionWithPotion =
        includeTemporaryBuffs ? 1.0f - kept * (1.0f - potionDr) : s.TotalDamageReductionWithoutPotion;
    s.FinalDamageMultiplier = finalDamageMultiplier;
    const float upgradeRegen = l.Sum(S::RegenPercent, K::Upgrades);
    const float armorRegen = CastleStats::ArmorTerm(S::RegenPercent);
    s.BaseRegenPercentPerTick = baseHealthRegenRate;
    s.SkillRegenPercentPerTick = upgradeRegen;
    s.ArmorRegenPercentPerTick = armorRegen;
    s.TotalRegenPercentPerTick = finalRegenPercentPerTick;
    // Ticks run ten times a second; the boss debuff is left out on purpose.
    s.BaseRegenPerSecond = s.MaxHealthWithoutBuffs * BigDouble(baseHealthRegenRate) * 10;
    // RecalculateFinalRegenRate adds the same three rates, so the base, skill, armour and flat
    // lines add up to the total, except where a negative sum was raised to 0.
    s.SkillRegenPerSecond = s.MaxHealthWithoutBuffs * BigDouble(upgradeRegen) * 10;
    s.ArmorRegenPerSecond = s.MaxHealthWithoutBuffs * BigDouble(armorRegen) * 10;
    s.FlatRegenPerSecond = totalArmorFlatRegenPerSec;
    s.TotalRegenPerSecond =
        s.MaxHealthWithoutBuffs * BigDouble(finalRegenPercentPerTick) * 10 + totalArmorFlatRegenPerSec;
    s.LifeOnHit = GetLifeOnHit();
    s.ThornsDamagePercent = ThornsDamagePercent();
    s.SoulPowerChancePercent = ArmorSoulPowerChance();
    s.ThornsCooldownReductionSeconds = static_cast<int>(l.Sum(S::ThornsCooldownReduction, K::SkillTree));
    return s;
}
