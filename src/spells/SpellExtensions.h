#pragma once
// What a spell gains with its level: breakpoint tables (each getter sums the additions
// of every breakpoint at or below the level), fixed steps at one level, the built-in
// upgrade texts and the preview of a spell's next upgrade.
#include <string>
#include <string_view>
#include <vector>

struct Spell;

namespace SpellExtensions {

// The next upgrade of a spell as the screens show it.
struct SpellUpgradePreview {
    int CurrentLevel = 0;
    int TargetLevel = 0;
    std::string Description;
    bool IsBreakpoint = false;
    int LevelsGranted() const { return TargetLevel - CurrentLevel > 1 ? TargetLevel - CurrentLevel : 1; }
};

inline constexpr float AtkSpeedBasePercent = 0.35f;
inline constexpr float AtkSpeedBaseDuration = 4;
inline constexpr float FreezingArrowBaseBuffDuration = 5;
inline constexpr float FreezingArrowBaseAoeRadius = 0.25f;
inline constexpr float FreezingArrowBaseSlowDuration = 1;
inline constexpr float FreezingArrowSlowPercent = 0.2f;
inline constexpr int FreezingArrowDurationLv = 3;
inline constexpr int FreezingArrowAoeRadiusLv = 6;
inline constexpr int FreezingArrowSlowBonusLv = 10;
inline constexpr int FreezingArrowSlowDurationLv = 15;
inline constexpr float FreezingArrowDurationAdd = 1;
inline constexpr float FreezingArrowAoeRadiusAdd = 0.25f;
inline constexpr float FreezingArrowSlowBonusPercent = 0.1f;
inline constexpr float FreezingArrowSlowDurationAdd = 0.5f;
inline constexpr float InvulnerabilityBaseDuration = 1.5f;
inline constexpr int InvulnerabilityCooldownReductionLv = 6;
inline constexpr float InvulnerabilityCooldownReductionPercent = 0.2f;
inline constexpr int MeteorFallSpeedLv = 3;
inline constexpr int MeteorCooldownReductionLv = 6;
inline constexpr int MeteorBossDamageLv = 15;
inline constexpr float MeteorFallSpeedAdd = 0.1f;
inline constexpr float MeteorCooldownReductionPercent = 0.1f;
inline constexpr float MeteorBossDamageAdd = 0.15f;
inline constexpr int BlackHolePullSpeedLv = 3;
inline constexpr int BlackHoleDurationLv = 6;
inline constexpr int BlackHoleCooldownReductionLv = 10;
inline constexpr float BlackHolePullSpeedAdd = 0.1f;
inline constexpr float BlackHoleDurationAdd = 0.5f;
inline constexpr float BlackHoleCooldownReductionPercent = 0.1f;
inline constexpr float BolaShotBaseDuration = 1;
inline constexpr float MaxPiercingArrowEternalArmorPenBonus = 2;
inline constexpr int sirenSlowLv = 8;
inline constexpr int sirenSlowUpgradeLv = 20;
inline constexpr float sirenSlowPercent = 0.2f;
inline constexpr float sirenSlowPercentUpgrade = 0.5f;
inline constexpr float sirenSlowDuration = 2;

// --- breakpoint tables ---
int GetBounceBonus(int level);
float GetPotionDamageReduction(int level);
float GetPotionDurationBonus(int level);
float GetTornadoLifetimeBonus(int level);
float GetFroststrikeFreezeBonus(int level);
int GetFroststrikeExtraCharges(int level);
float GetFireTrapDurationBonus(int level);
int GetFireTrapExtraCharges(int level);
float GetAtkSpeedBonusPercent(int level);
float GetAtkSpeedDurationBonus(int level);
float GetInvulnerabilityDurationBonus(int level);
float GetLightningCooldownReductionOnKill(int level);
int GetCardBonus(int level);
float GetBolaShotDurationBonus(int level);
int GetBolaShotExtraCharges(int level);
float GetPiercingArrowArmorPen(int level);
float GetGrenadeSizeBonus(int level);
int GetThornStacks(int level);  // from 5
float GetSirenDurBonus(int level);

// --- fixed steps ---
float GetFreezingArrowBuffDurationBonus(int level);
float GetFreezingArrowBuffTotalDuration(int level);
float GetFreezingArrowAoeRadiusBonus(int level);
float GetFreezingArrowTotalAoeRadius(int level);
float GetFreezingArrowSlowPercentBonus(int level);
float GetFreezingArrowTotalSlowPercent(int level);
float GetFreezingArrowSlowDurationBonus(int level);
float GetFreezingArrowSlowTotalDuration(int level);
float GetFreezingArrowSlowMultiplier(int level);
float GetInvulnerabilityCooldownReductionPercent(int level);
float GetInvulnerabilityCooldownMultiplier(int level);
float GetMeteorFallSpeedMultiplier(int level);
float GetMeteorCooldownMultiplier(int level);
float GetMeteorBossDamageMultiplier(int level);
float GetBlackHolePullSpeedMultiplier(int level);
float GetBlackHoleDurationBonus(int level);
float GetBlackHoleCooldownMultiplier(int level);
float GetSirenSlowDuration(int level);
float GetSirenSlowPercent(int level);
inline float GetAtkSpeedCooldownReductionPercent(int) { return 0; }
inline float GetFreezingArrowCooldownReductionPercent(int) { return 0; }
inline float GetAtkSpeedCooldownMultiplier(int) { return 1; }
inline float GetFreezingArrowCooldownMultiplier(int) { return 1; }

// --- totals ---
int GetTotalBounces(const Spell& spell, int level, int legendaryBonus);
int GetTotalCards(const Spell& spell, int level);
float GetAtkSpeedEternalBonusPercent();
float GetAtkSpeedTotalPercent(int level);
float GetAtkSpeedTotalDuration(int level);
float GetInvulnerabilityTotalDuration(int level);
// 0 without a base; the eternal bonus counts at most 2.
float ApplyPiercingArrowEternalArmorPenBonus(float baseArmorPen, float eternalBonus);
// The multiplier the final cooldown of these spells carries (1 for every other spell).
float GetOwnCooldownMultiplier(const Spell& spell, int level);

// --- upgrade texts and previews ---
const std::string& GetBoomerangUpgradeInfo();
const std::string& GetPotionUpgradeInfo();
const std::string& GetTornadoUpgradeInfo();
const std::string& GetFroststrikeUpgradeInfo();
const std::string& GetFireTrapUpgradeInfo();
const std::string& GetAtkSpeedUpgradeInfo();
const std::string& GetFreezingArrowUpgradeInfo();
const std::string& GetInvulnerabilityUpgradeInfo();
const std::string& GetMeteorUpgradeInfo();
const std::string& GetBlackHoleUpgradeInfo();
const std::string& GetLightningUpgradeInfo();
const std::string& GetCardUpgradeInfo();
const std::string& GetBolaShotUpgradeInfo();
const std::string& GetPiercingArrowUpgradeInfo();
const std::string& GetGrenadeUpgradeInfo();
const std::string& GetThornUpgradeInfo();
const std::string& GetSirenUpgradeInfo();

// The level tag "@ Lvl n": white space (tabs and narrow no-break spaces too) around
// "Lvl" in any case; found: the level (digits that fit an int) in *level.
bool MatchLevelTag(std::string_view text, int* level);
std::string GetUpgradeInfoForSpell(const Spell* spell);
// One entry per level tag; lines wrapped before their tag are joined with one space.
std::vector<std::string> GetUpgradeInfoEntries(std::string_view upgradeInfo);
std::string NormalizeUpgradeInfoLine(std::string_view line);
// No decimals for a whole number, else at most one; always a '.'.
std::string FormatPercent(float value);
bool TryGetNextBreakpointUpgrade(const Spell* spell, int currentLevel, SpellUpgradePreview* preview);
bool TryGetNextUpgradePreview(const Spell* spell, int currentLevel, SpellUpgradePreview* preview);
// The level the next upgrade of the spell aims at: its next breakpoint, at least level + 1.
int GetNextUpgradeTargetLevel(const Spell* spell, int level);

}  // namespace SpellExtensions
