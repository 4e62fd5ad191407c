/*
 * Holds plain numbers and computes nothing: the shares of a stat sit in fields of their own beside
 * its combined or final value. Whoever fills it must set the totals too, since changing one share
 * does not update them. Most defaults are neutral, 1 for multipliers and 0 for bonuses, so a share
 * left unfilled reads as no effect.
 */
#pragma once
// Every input and total of the archer's stats at one moment, for the stats report.
#include "engine/data/BigDouble.h"

struct ArcherStatSnapshot {
    engine::BigDouble BaseDamage;
    engine::BigDouble UpgradeFlatDamage;
    engine::BigDouble CardFlatDamage;
    engine::BigDouble PetFlatDamage;
    float CardPercentDamageMultiplier = 1;
    float PetPercentDamageMultiplier = 1;
    // Stored separately from the card and pet factors above, not derived from them.
    float CombinedPercentDamageMultiplier = 1;
    float SkillTreeDamageMultiplier = 1;
    float BowMultiplier = 1;
    float BowLevelMultiplier = 1;
    float CardFinalDamageMultiplier = 1;
    float PetFinalDamageMultiplier = 1;
    float CombinedFinalDamageMultiplier = 1;
    float CodexFinalDamageMultiplier = 1;
    float StoredFlaskMultiplier = 1;
    float AppliedFlaskMultiplier = 1;
    engine::BigDouble FinalDamage;
    float BaseFireRate = 1;
    float UpgradeFireRateBonus = 0;
    float SkillTreeFireRateBonus = 0;
    float CardFireRateBonus = 0;
    float PetFireRateBonus = 0;
    float MarkedAttackSpeedBonus = 0;
    float StoredAttackSpeedBuffMultiplier = 1;
    float AppliedAttackSpeedBuffMultiplier = 1;
    float FinalFireRate = 1;
    float BaseCriticalChance = 0;
    float UpgradeCriticalChanceBonus = 0;
    float SkillTreeCriticalChanceBonus = 0;
    float CardCriticalChanceBonus = 0;
    float PetCriticalChanceBonus = 0;
    float TotalCriticalChance = 0;
    float BaseCriticalDamage = 0;
    float UpgradeCriticalDamageBonus = 0;
    float CardCriticalDamageBonus = 0;
    float PetCriticalDamageBonus = 0;
    float TotalCriticalDamageMultiplier = 1;
    float Range = 0;
    int AccuracyFromCards = 0;
    int AccuracyFromPets = 0;
    int TotalAccuracy = 0;
    // A float, while the card, pet and total accuracy are whole numbers, so a fraction held here
    // cannot show in TotalAccuracy.
    float AccuracyFromSkillTree = 0;
    float ArmorPenetrationPercent = 0;
    float ChainLightningChance = 0;
    float BurnChance = 0;
    float SplitArrowChance = 0;
    float ArrowHasteProcChancePercent = 0;
    float MarkedAttackSpeedCap = 0;
};
