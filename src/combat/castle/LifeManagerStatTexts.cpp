// The castle's two labels on the upgrade panel (maximum health, regeneration
// per second) with the fading increase of the last purchase, and the full
// breakdown the total-stats report lists.
#include "app/format/NumberFormatter.h"
#include "app/format/UpgradeDeltaText.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"

using engine::BigDouble;

std::string LifeManager::GetUpgradeDeltaColor(float visibleUntil) {
    return UpgradeDeltaText::Color(visibleUntil, engine::Time::unscaledTime());
}

std::string LifeManager::FormatUpgradeStatText(const BigDouble& value, const BigDouble& delta, float visibleUntil,
                                               std::string_view unit) {
    std::string text = NumberFormatter::FormatUpgradeStat(value, 2);
    text += unit;
    if (!(delta > BigDouble::Zero)) return text;
    return UpgradeDeltaText::Append(std::move(text), NumberFormatter::FormatUpgradeDelta(delta), visibleUntil,
                                    engine::Time::unscaledTime());
}

void LifeManager::SetUpgradeStatTexts(engine::Label* maxHealthLabel, engine::Label* healthRegenLabel) {
    maxHealthText = maxHealthLabel;
    healthRegenText = healthRegenLabel;
    statTextsSteady_ = false;  // new labels show nothing yet
    UpdateUI();
}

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
        return;
    }
    UpdateUI();
}

void LifeManager::UpdateStatTexts() {
    const BigDouble regen = GetDisplayedHealthRegenPerSecond();
    const bool steady = !(maxHealthUpgradeDelta > BigDouble::Zero) && !(healthRegenUpgradeDelta > BigDouble::Zero);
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
    anySet |= UpgradeDeltaText::ExpireIfDue(healthRegenUpgradeDelta, healthRegenUpgradeDeltaUntil, now);
    if (anySet) UpdateUI();
}

LifeStatSnapshot LifeManager::GetStatSnapshot(bool includeTemporaryBuffs) const {
    LifeStatSnapshot s;
    s.BaseMaxHealth = baseMaxHealth;
    s.ArmorFlatHpBonus = armorFlatHP;
    s.CodexFlatHpBonus = codexFlatHP;
    s.ArmorPercentHpBonus = armorPercentHP;
    s.ExternalMythicMaxHealthPercent = externalMythicMaxHealthPercent;
    s.HealthMultiplierFromSkillTree = healthMultiplierFromSkillTree;
    s.ArmorMultiplier = armorMultiplier;
    s.FlaskHealthMultiplier = flaskMaxHealthBuffMultiplier;
    s.AppliedFlaskMultiplier = includeTemporaryBuffs
                                   ? flaskMaxHealthBuffMultiplier
                                   : BigDouble(1.0f + std::max(0.0f, flaskMaxHealthPermanentBonus));
    s.MaxHealthWithoutBuffs = CalculateMaxHealth(1);
    s.MaxHealthWithBuffs = CalculateMaxHealth(s.AppliedFlaskMultiplier);
    s.ArmorFromLevels = flatArmorFromLevels;
    s.ArmorFromSkillTree = flatArmorFromSkillTree;
    s.TotalArmor = flatArmorFromLevels + flatArmorFromSkillTree;
    s.ArmorDamageReduction = armorDr;
    s.SkillDamageReduction = skillDr;
    s.SkillEnemyDamageReduction = skillEnemyDamageDown;
    s.PotionDamageReduction = potionDr;
    s.AppliedPotionDamageReduction = includeTemporaryBuffs ? potionDr : 0.0f;
    s.BossDamageReduction = skillBossDr;
    float kept = (1.0f - armorDr) * (1.0f - skillDr) * (1.0f - skillEnemyDamageDown);
    s.TotalDamageReductionWithoutPotion = 1.0f - kept;
    s.TotalDamageReductionWithPotion =
        includeTemporaryBuffs ? 1.0f - kept * (1.0f - potionDr) : s.TotalDamageReductionWithoutPotion;
    s.FinalDamageMultiplier = finalDamageMultiplier;
    s.BaseRegenPercentPerTick = baseHealthRegenRate;
    s.SkillRegenPercentPerTick = skillRegenPercentPerTick;
    s.ArmorRegenPercentPerTick = armorRegenPercentPerTick;
    s.TotalRegenPercentPerTick = finalRegenPercentPerTick;
    // Ticks run ten times a second; the boss debuff is left out on purpose.
    s.BaseRegenPerSecond = s.MaxHealthWithoutBuffs * BigDouble(baseHealthRegenRate) * 10;
    s.SkillRegenPerSecond = s.MaxHealthWithoutBuffs * BigDouble(skillRegenPercentPerTick) * 10;
    s.ArmorRegenPerSecond = s.MaxHealthWithoutBuffs * BigDouble(armorRegenPercentPerTick) * 10;
    s.FlatRegenPerSecond = totalArmorFlatRegenPerSec;
    s.TotalRegenPerSecond =
        s.MaxHealthWithoutBuffs * BigDouble(finalRegenPercentPerTick) * 10 + totalArmorFlatRegenPerSec;
    s.LifeOnHit = armorLifeOnHit;
    s.ThornsDamagePercent = armorThornsDamagePercent;
    s.SoulPowerChancePercent = armorSoulPowerChance;
    s.ThornsCooldownReductionSeconds = thornsCooldownReduction;
    return s;
}
