#include "combat/archer/Archer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalStatsManager.h"
#include "cards/LegendaryCodexManager.h"
#include "progression/SkillTreeManager.h"

using engine::BigDouble;
using engine::Mathf::Clamp01;

namespace {

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "Archer.Reset", [] {
    Archer::CritChanceChanged().Clear();
});

}  // namespace

engine::Event<>& Archer::CritChanceChanged() {
    static engine::Event<> e;
    return e;
}

// --- recomputes --------------------------------------------------------------

void Archer::RecalculateAttackDamage() {
    BigDouble sum = baseDamage + damageBonusFromUpgrades + BigDouble(equippedBowAttackBonus) + BigDouble(petAttackBonus);
    float percent = equippedBowAttackPercentMultiplier * GetPetAttackPercentMultiplier();
    BigDouble d = sum * BigDouble(percent);
    d *= BigDouble(damageMultiplierFromSkillTree);
    d *= BigDouble(bowDamage);
    d *= BigDouble(flaskAttackDamageBuffMultiplier);
    d *= BigDouble(codexFinalDamage);
    d *= BigDouble(globalBowLevelsMult);
    d *= BigDouble(1.0f + std::max(0.0f, externalMythicDamagePercent) / 100.0f);
    attackDamage = d;
}

void Archer::RecalculateCriticalChance() {
    float cap = Clamp01(EternalRunModifierService::GetArcherCriticalChanceCap());
    float sum = baseCriticalChance + criticalChanceBonusFromUpgrades + criticalChanceBonusFromSkillTree +
                equippedBowCritChanceBonus + petCritChanceBonus;
    float previous = totalCriticalChance;
    totalCriticalChance = std::min(sum, cap);
    if (!engine::Mathf::Approximately(previous, totalCriticalChance)) CritChanceChanged().Raise();
}

void Archer::RecalculateCriticalDamage() {
    totalCriticalDamage = baseCriticalDamage + criticalDamageBonusFromUpgrades + equippedBowCritDamageBonus + petCritDamageBonus;
}

void Archer::RecalculateFireRate() {
    float raw = (baseFireRate + fireRateBonusFromUpgrades + fireRateBonusFromSkillTree + equippedBowAttackSpeedBonus +
                 petAttackSpeedBonus + markedASActive) *
                attackSpeedBuffMultiplier;
    totalFireRate = std::max(0.01f, raw * EternalRunModifierService::GetArcherAttackSpeedMultiplier(raw));
    animatorSpeed = totalFireRate;
    // A push is seen by the animation at once, not only from the next frame.
    if (animator) animator->speed = totalFireRate;
    if (shadowAnimator) shadowAnimator->speed = totalFireRate;
}

void Archer::ResolveSkillTree() {
    if (!skillTreeManager && SkillTreeManager::Instance) skillTreeManager = SkillTreeManager::Instance;
}

void Archer::RecalculateTotalBurnChance() {
    ResolveSkillTree();
    float tree = skillTreeManager ? skillTreeManager->burnChance : 0.0f;
    float items = 0;
    if (!itemBurnChanceContributions.empty()) {
        float keep = 1;
        for (float c : itemBurnChanceContributions) keep *= 1.0f - c;
        items = 1.0f - keep;
    }
    float factor = EternalRunModifierService::GetSelectedModifierId() == EternalRunModifierId::FlameOfHades
                       ? 1.0f - EternalModifierBurnBonusChance
                       : 1.0f;
    totalBurnChance = Clamp01(1.0f - (1.0f - tree) * (1.0f - items) * factor);
}

void Archer::RecalcChainLightningChance() {
    float tree = skillTreeManager ? skillTreeManager->chainLightningTriggerProbability : 0.0f;
    float bow = equippedBowLegendaryPrefix == LegendaryPrefix::Chainlightning ? equippedBowLegendaryPrefixValue / 100.0f : 0.0f;
    float factor = EternalRunModifierService::GetSelectedModifierId() == EternalRunModifierId::ZeusLightning
                       ? 1.0f - EternalModifierChainLightningBonusChance
                       : 1.0f;
    float eternal = EternalStatsManager::Instance ? EternalStatsManager::Instance->GetStatValue(ChainLightningChanceStatId) : 0.0f;
    chainLightningChance = Clamp01(1.0f - (1.0f - tree) * (1.0f - bow) * factor * (1.0f - eternal));
}

void Archer::RecalculateCodexMultiplier() {
    codexFinalDamage =
        LegendaryCodexManager::Instance ? 1.0f + 0.05f * static_cast<float>(LegendaryCodexManager::Instance->GetTotalCodexLevels())
                                        : 1.0f;
    RecalculateAttackDamage();
    UpdateStatTexts();
}

void Archer::RecalculateFlaskMultiplier() {
    flaskAttackDamageBuffMultiplier =
        1.0f + std::max(0.0f, flaskAttackDamagePermanentBonus) + std::max(0.0f, flaskAttackDamageTemporaryBonus);
    RecalculateAttackDamage();
    UpdateStatTexts();
}

// --- pushes --------------------------------------------------------------------

void Archer::IncreaseAttackDamage(const BigDouble& amount) {
    damageBonusFromUpgrades += amount;
    RecalculateAttackDamage();
    UpdateStatTexts();
}

void Archer::IncreaseFireRate(float amount) {
    fireRateBonusFromUpgrades += amount;
    RecalculateFireRate();
    UpdateStatTexts();
}

void Archer::IncreaseCriticalChance(float amount) {
    criticalChanceBonusFromUpgrades += amount;
    RecalculateCriticalChance();
    UpdateStatTexts();
}

void Archer::IncreaseCriticalDamage(float amount) {
    criticalDamageBonusFromUpgrades += amount;
    RecalculateCriticalDamage();
    UpdateStatTexts();
}

void Archer::IncreaseRange(float amount) {
    archerRange += amount;
    UpdateStatTexts();
    UpdateRangeSpotlight();  // the range circle follows on the next frame
}

void Archer::SetDamageMultiplierFromSkillTree(float multiplier) {
    damageMultiplierFromSkillTree = multiplier;
    RecalculateAttackDamage();
    UpdateStatTexts();
}

void Archer::SetCriticalChanceBonusFromSkillTree(float amount) {
    criticalChanceBonusFromSkillTree = amount;
    RecalculateCriticalChance();
    UpdateStatTexts();
}

void Archer::SetFireRateBonusFromSkillTree(float amount) {
    fireRateBonusFromSkillTree = amount;
    RecalculateFireRate();
    UpdateStatTexts();
}

void Archer::SetAccuracyFromSkillTree(float amount) { AccuracyFromSkillTree = amount; }

void Archer::SetArmorPenetrationBonusFromSkillTree(float bonus) { armorPenetrationBonus = std::max(0.0f, bonus); }

void Archer::SetMarkedTargetAttackSpeedBonusFromSkillTree(float cap) {
    markedASCapFromSkillTree = std::max(0.0f, cap);
    if (markedASActive > markedASCapFromSkillTree) {
        markedASActive = markedASCapFromSkillTree;
        RecalculateFireRate();
        UpdateStatTexts();
    }
}

void Archer::SetBowDamageMultiplier(float multiplier) {
    bowDamage = std::max(0.0f, multiplier);
    RecalculateAttackDamage();
    UpdateStatTexts();
}

void Archer::SetGlobalBowFinalDamageMult(float mult) {
    globalBowLevelsMult = std::max(1.0f, mult);
    RecalculateAttackDamage();
    UpdateStatTexts();
}

void Archer::ApplyBowCardStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed,
                               int accuracy, float attackDamagePercent) {
    equippedBowAttackBonus += static_cast<float>(attack);
    equippedBowCritChanceBonus += critChance / 100.0f;
    equippedBowCritDamageBonus += critDamage / 100.0f;
    equippedBowFinalDamageMultiplier *= 1.0f + finalDamage / 100.0f;
    equippedBowAttackSpeedBonus += static_cast<float>(attackSpeed) / 100.0f;
    if (accuracy > 0) AccuracyFromCards += accuracy;
    equippedBowAttackPercentMultiplier *= 1.0f + std::max(0.0f, attackDamagePercent) / 100.0f;
    RecalculateAttackDamage();
    RecalculateCriticalChance();
    RecalculateCriticalDamage();
    RecalculateFireRate();
    UpdateStatTexts();
}

void Archer::RemoveBowCardStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed,
                                int accuracy, float attackDamagePercent) {
    equippedBowAttackBonus = std::max(0.0f, equippedBowAttackBonus - static_cast<float>(attack));
    equippedBowCritChanceBonus = std::max(0.0f, equippedBowCritChanceBonus - critChance / 100.0f);
    equippedBowCritDamageBonus = std::max(0.0f, equippedBowCritDamageBonus - critDamage / 100.0f);
    equippedBowAttackSpeedBonus = std::max(0.0f, equippedBowAttackSpeedBonus - static_cast<float>(attackSpeed) / 100.0f);
    float f = 1.0f + finalDamage / 100.0f;
    if (f > 1.0f) equippedBowFinalDamageMultiplier = std::max(1.0f, equippedBowFinalDamageMultiplier / f);
    if (accuracy > 0) AccuracyFromCards = std::max(0, AccuracyFromCards - accuracy);
    float p = 1.0f + std::max(0.0f, attackDamagePercent) / 100.0f;
    if (p > 1.0f) equippedBowAttackPercentMultiplier = std::max(1.0f, equippedBowAttackPercentMultiplier / p);
    RecalculateAttackDamage();
    RecalculateCriticalChance();
    RecalculateCriticalDamage();
    RecalculateFireRate();
    UpdateStatTexts();
}

void Archer::AddCardAccuracy(int amount) {
    if (amount > 0) AccuracyFromCards += amount;
}

void Archer::RemoveCardAccuracy(int amount) {
    if (amount > 0) AccuracyFromCards = std::max(0, AccuracyFromCards - amount);
}

void Archer::SetExternalMythicDamagePercent(float bonusPercent) {
    externalMythicDamagePercent = std::max(0.0f, bonusPercent);
    RecalculateAttackDamage();
    UpdateStatTexts();
}

void Archer::ApplyPetBowStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed,
                              int accuracy, float attackDamagePercent) {
    petAttackBonus += static_cast<float>(attack);
    petFinalDamagePercent += std::max(0.0f, finalDamage);
    petCritChanceBonus += critChance / 100.0f;
    petCritDamageBonus += critDamage / 100.0f;
    petAttackSpeedBonus += static_cast<float>(attackSpeed) / 100.0f;
    if (accuracy > 0) AccuracyFromPets += accuracy;
    petAttackDamagePercent += std::max(0.0f, attackDamagePercent);
    RecalculateAttackDamage();
    RecalculateCriticalChance();
    RecalculateCriticalDamage();
    RecalculateFireRate();
    UpdateStatTexts();
}

void Archer::RemovePetBowStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed,
                               int accuracy, float attackDamagePercent) {
    petAttackBonus = std::max(0.0f, petAttackBonus - static_cast<float>(attack));
    petFinalDamagePercent = std::max(0.0f, petFinalDamagePercent - std::max(0.0f, finalDamage));
    petCritChanceBonus = std::max(0.0f, petCritChanceBonus - critChance / 100.0f);
    petCritDamageBonus = std::max(0.0f, petCritDamageBonus - critDamage / 100.0f);
    petAttackSpeedBonus = std::max(0.0f, petAttackSpeedBonus - static_cast<float>(attackSpeed) / 100.0f);
    if (accuracy > 0) AccuracyFromPets = std::max(0, AccuracyFromPets - accuracy);
    petAttackDamagePercent = std::max(0.0f, petAttackDamagePercent - std::max(0.0f, attackDamagePercent));
    RecalculateAttackDamage();
    RecalculateCriticalChance();
    RecalculateCriticalDamage();
    RecalculateFireRate();
    UpdateStatTexts();
}

void Archer::AddPetAccuracy(int amount) {
    if (amount > 0) AccuracyFromPets += amount;
}

void Archer::RemovePetAccuracy(int amount) {
    if (amount > 0) AccuracyFromPets = std::max(0, AccuracyFromPets - amount);
}

void Archer::ApplyLegendaryPrefix(LegendaryPrefix prefix, float prefixValue) {
    switch (prefix) {
        case LegendaryPrefix::ArmorPenetration:
            shatteredGuardArmorPenOnHitPercent += prefixValue;
            break;
        case LegendaryPrefix::ArrowHaste:
            equippedBowLegendaryPrefix = LegendaryPrefix::ArrowHaste;
            arrowHasteProcChance += prefixValue;
            break;
        case LegendaryPrefix::Chainlightning:
            equippedBowLegendaryPrefix = LegendaryPrefix::Chainlightning;
            equippedBowLegendaryPrefixValue += prefixValue;
            RecalcChainLightningChance();
            break;
        default:
            break;
    }
}

void Archer::RemoveLegendaryPrefix(LegendaryPrefix prefix, float prefixValue) {
    switch (prefix) {
        case LegendaryPrefix::ArmorPenetration:
            shatteredGuardArmorPenOnHitPercent = std::max(0.0f, shatteredGuardArmorPenOnHitPercent - prefixValue);
            break;
        case LegendaryPrefix::ArrowHaste:
            arrowHasteProcChance -= prefixValue;
            if (arrowHasteProcChance <= 0.0f) {
                arrowHasteProcChance = 0.0f;
                equippedBowLegendaryPrefix = LegendaryPrefix::None;
            }
            break;
        case LegendaryPrefix::Chainlightning:
            equippedBowLegendaryPrefixValue -= prefixValue;
            if (equippedBowLegendaryPrefixValue <= 0.0f) {
                equippedBowLegendaryPrefixValue = 0.0f;
                equippedBowLegendaryPrefix = LegendaryPrefix::None;
            }
            RecalcChainLightningChance();
            break;
        default:
            break;
    }
}

void Archer::UpdateItemBurnChanceContribution(float rawItemValue, bool add) {
    float c = Clamp01(rawItemValue / 100.0f);
    if (add) {
        itemBurnChanceContributions.push_back(c);
    } else {
        auto it = std::find(itemBurnChanceContributions.begin(), itemBurnChanceContributions.end(), c);
        if (it != itemBurnChanceContributions.end()) itemBurnChanceContributions.erase(it);
    }
    RecalculateTotalBurnChance();
}

void Archer::ApplyEmpoweredBurn(float rawValue) {
    float v = std::max(0.0f, rawValue);
    burnDamageMultiplier += v / 100.0f;
    empoweredBurnExtraStackChance = Clamp01(empoweredBurnExtraStackChance + GetEmpoweredBurnExtraStackChance(v));
}

void Archer::RemoveEmpoweredBurn(float rawValue) {
    float v = std::max(0.0f, rawValue);
    burnDamageMultiplier = std::max(1.0f, burnDamageMultiplier - v / 100.0f);
    empoweredBurnExtraStackChance = std::max(0.0f, empoweredBurnExtraStackChance - GetEmpoweredBurnExtraStackChance(v));
}

void Archer::SetFlaskAttackDamagePermanentBonus(float bonusPercentage) {
    flaskAttackDamagePermanentBonus = std::max(0.0f, bonusPercentage);
    RecalculateFlaskMultiplier();
}

void Archer::SetFlaskAttackDamageTemporaryBonus(float bonusPercentage) {
    flaskAttackDamageTemporaryBonus = std::max(0.0f, bonusPercentage);
    RecalculateFlaskMultiplier();
}

void Archer::ApplyFlaskAttackDamageBuff(float buffPercentage, float) {
    flaskAttackDamageTemporaryBonus = std::max(0.0f, flaskAttackDamageTemporaryBonus + std::max(0.0f, buffPercentage));
    RecalculateFlaskMultiplier();
}

void Archer::RemoveFlaskAttackDamageBuff(float buffPercentage) {
    flaskAttackDamageTemporaryBonus = std::max(0.0f, flaskAttackDamageTemporaryBonus - std::max(0.0f, buffPercentage));
    RecalculateFlaskMultiplier();
}

engine::Routine Archer::RemoveFlaskAttackDamageBuffAfter(float duration, float buffPercentage) {
    co_await engine::WaitForSeconds(duration);
    RemoveFlaskAttackDamageBuff(buffPercentage);
}

void Archer::ApplyAttackSpeedBuff(float buffPercentage, float duration) {
    float factor = 1.0f + buffPercentage;
    attackSpeedBuffMultiplier *= factor;
    RecalculateFireRate();
    UpdateStatTexts();
    if (isActiveAndEnabled()) StartRoutine(AttackSpeedBuffRoutine(factor, duration));
}

engine::Routine Archer::AttackSpeedBuffRoutine(float factor, float duration) {
    co_await engine::WaitForSeconds(duration);
    if (factor != 0.0f) attackSpeedBuffMultiplier /= factor;
    RecalculateFireRate();
    UpdateStatTexts();
}

void Archer::OnMarkedTargetHit() {
    if (markedASCapFromSkillTree <= 0.0f) return;
    markedASTimer = markedASDuration;
    markedASActive = std::min(markedASCapFromSkillTree, markedASActive + markedASStackStep);
    RecalculateFireRate();
    UpdateStatTexts();
}

// --- reads -----------------------------------------------------------------------

BigDouble Archer::GetDisplayedAttackDamage() const { return attackDamage * BigDouble(GetCombinedFinalDamageMultiplier()); }

BigDouble Archer::CalculateFinalDamage() const {
    return GetDisplayedAttackDamage() * BigDouble(1.0f + totalCriticalChance * totalCriticalDamage);
}

float Archer::GetEffectiveRange() const {
    return std::max(0.1f, archerRange * std::max(0.01f, EternalRunModifierService::GetArcherRangeMultiplier()));
}

bool Archer::IsCritChanceCapped() const {
    return totalCriticalChance >= Clamp01(EternalRunModifierService::GetArcherCriticalChanceCap());
}

float Archer::GetShatteredGuardArmorPenOnHitDecimal() const { return std::max(0.0f, shatteredGuardArmorPenOnHitPercent) / 100.0f; }

int Archer::TotalAccuracy() const { return std::max(0, AccuracyFromCards + AccuracyFromPets); }

float Archer::GetPetAttackPercentMultiplier() const { return 1.0f + std::max(0.0f, petAttackDamagePercent) / 100.0f; }

float Archer::GetCombinedAttackPercentMultiplier() const {
    return equippedBowAttackPercentMultiplier * GetPetAttackPercentMultiplier();
}

float Archer::GetPetFinalDamageMultiplier() const { return 1.0f + std::max(0.0f, petFinalDamagePercent) / 100.0f; }

float Archer::GetCombinedFinalDamageMultiplier() const {
    return equippedBowFinalDamageMultiplier * GetPetFinalDamageMultiplier();
}

float Archer::GetEmpoweredBurnExtraStackChance(float value) { return Clamp01(value / 200.0f); }

bool Archer::RollEmpoweredBurnExtraStack() const {
    return empoweredBurnExtraStackChance > 0.0f && engine::Random::value() <= empoweredBurnExtraStackChance;
}

float Archer::GetSplitArrowChance() const {
    float v = EternalStatsManager::Instance ? EternalStatsManager::Instance->GetStatValue(SplitArrowStatId) : 0.0f;
    return engine::Mathf::Clamp(v, 0.0f, SplitArrowChanceCap);
}

ArcherStatSnapshot Archer::GetStatSnapshot(bool includeTemporaryBuffs) const {
    ArcherStatSnapshot s;
    s.BaseDamage = baseDamage;
    s.UpgradeFlatDamage = damageBonusFromUpgrades;
    s.CardFlatDamage = BigDouble(equippedBowAttackBonus);
    s.PetFlatDamage = BigDouble(petAttackBonus);
    s.CardPercentDamageMultiplier = equippedBowAttackPercentMultiplier;
    s.PetPercentDamageMultiplier = GetPetAttackPercentMultiplier();
    s.CombinedPercentDamageMultiplier = s.CardPercentDamageMultiplier * s.PetPercentDamageMultiplier;
    s.SkillTreeDamageMultiplier = damageMultiplierFromSkillTree;
    s.BowMultiplier = bowDamage;
    s.BowLevelMultiplier = globalBowLevelsMult;
    s.CardFinalDamageMultiplier = equippedBowFinalDamageMultiplier;
    s.PetFinalDamageMultiplier = GetPetFinalDamageMultiplier();
    s.CombinedFinalDamageMultiplier = s.CardFinalDamageMultiplier * s.PetFinalDamageMultiplier;
    s.CodexFinalDamageMultiplier = codexFinalDamage;
    s.StoredFlaskMultiplier = flaskAttackDamageBuffMultiplier;
    s.AppliedFlaskMultiplier =
        includeTemporaryBuffs ? flaskAttackDamageBuffMultiplier : 1.0f + std::max(0.0f, flaskAttackDamagePermanentBonus);
    BigDouble flat = baseDamage + damageBonusFromUpgrades + BigDouble(equippedBowAttackBonus) + BigDouble(petAttackBonus);
    BigDouble d = flat * BigDouble(s.CombinedPercentDamageMultiplier);
    d *= BigDouble(damageMultiplierFromSkillTree);
    d *= BigDouble(bowDamage);
    d *= BigDouble(s.AppliedFlaskMultiplier);
    d *= BigDouble(codexFinalDamage);
    d *= BigDouble(globalBowLevelsMult);
    d *= BigDouble(s.CombinedFinalDamageMultiplier);
    s.FinalDamage = d;
    s.BaseFireRate = baseFireRate;
    s.UpgradeFireRateBonus = fireRateBonusFromUpgrades;
    s.SkillTreeFireRateBonus = fireRateBonusFromSkillTree;
    s.CardFireRateBonus = equippedBowAttackSpeedBonus;
    s.PetFireRateBonus = petAttackSpeedBonus;
    s.MarkedAttackSpeedBonus = includeTemporaryBuffs ? markedASActive : 0.0f;
    s.StoredAttackSpeedBuffMultiplier = attackSpeedBuffMultiplier;
    s.AppliedAttackSpeedBuffMultiplier = includeTemporaryBuffs ? attackSpeedBuffMultiplier : 1.0f;
    float raw = s.AppliedAttackSpeedBuffMultiplier *
                (s.MarkedAttackSpeedBonus + baseFireRate + fireRateBonusFromUpgrades + fireRateBonusFromSkillTree +
                 equippedBowAttackSpeedBonus + petAttackSpeedBonus);
    s.FinalFireRate = std::max(0.01f, raw * EternalRunModifierService::GetArcherAttackSpeedMultiplier(raw));
    s.BaseCriticalChance = baseCriticalChance;
    s.UpgradeCriticalChanceBonus = criticalChanceBonusFromUpgrades;
    s.SkillTreeCriticalChanceBonus = criticalChanceBonusFromSkillTree;
    s.CardCriticalChanceBonus = equippedBowCritChanceBonus;
    s.PetCriticalChanceBonus = petCritChanceBonus;
    s.TotalCriticalChance = std::min(Clamp01(s.BaseCriticalChance + s.UpgradeCriticalChanceBonus + s.SkillTreeCriticalChanceBonus +
                                             s.CardCriticalChanceBonus + s.PetCriticalChanceBonus),
                                     Clamp01(EternalRunModifierService::GetArcherCriticalChanceCap()));
    s.BaseCriticalDamage = baseCriticalDamage;
    s.UpgradeCriticalDamageBonus = criticalDamageBonusFromUpgrades;
    s.CardCriticalDamageBonus = equippedBowCritDamageBonus;
    s.PetCriticalDamageBonus = petCritDamageBonus;
    s.TotalCriticalDamageMultiplier = 1.0f + baseCriticalDamage + criticalDamageBonusFromUpgrades +
                                      equippedBowCritDamageBonus + petCritDamageBonus;
    s.Range = GetEffectiveRange();
    s.AccuracyFromCards = AccuracyFromCards;
    s.AccuracyFromPets = AccuracyFromPets;
    s.TotalAccuracy = TotalAccuracy();
    s.AccuracyFromSkillTree = AccuracyFromSkillTree;
    s.ArmorPenetrationPercent = armorPenetrationBonus * 100.0f;
    s.ChainLightningChance = chainLightningChance;
    s.BurnChance = totalBurnChance;
    s.SplitArrowChance = GetSplitArrowChance();
    s.ArrowHasteProcChancePercent = arrowHasteProcChance;
    s.MarkedAttackSpeedCap = markedASCapFromSkillTree;
    return s;
}

// --- lifecycle -------------------------------------------------------------------

void Archer::Awake() {
    if (!ClaimInstance()) return;
    ClaimLegendarySlot(this);
}

void Archer::Start() {
    SetUpAttackBeforeStats();
    skillTreeManager = SkillTreeManager::Instance;
    RecalculateAttackDamage();
    RecalculateCriticalChance();
    RecalculateCriticalDamage();
    RecalculateFireRate();
    RecalculateTotalBurnChance();
    RecalcChainLightningChance();
    if (LegendaryCodexManager::Instance)
        codexSub_ = LegendaryCodexManager::Instance->OnPrefixProgressChanged.Subscribe(
            [this](LegendaryPrefix) { RecalculateCodexMultiplier(); });
    RecalculateCodexMultiplier();
    UpdateStatTexts();
    if (skillTreeManager) {
        skillTreeChainSub_ = skillTreeManager->OnSkillTreeUpdated.Subscribe([this] { RecalcChainLightningChance(); });
        skillTreeBurnSub_ = skillTreeManager->OnSkillTreeUpdated.Subscribe([this] { RecalculateTotalBurnChance(); });
    }
    modifierSub_ = EternalRunModifierService::ModifierSelected().Subscribe([this](EternalRunModifierId) {
        RecalcChainLightningChance();
        RecalculateTotalBurnChance();
    });
    if (EternalStatsManager::Instance)
        eternalStatSub_ = EternalStatsManager::Instance->OnStatLeveledUp.Subscribe([this](const std::string& id) {
            if (id == ChainLightningChanceStatId) RecalcChainLightningChance();
        });
    SetUpAttackAfterStats();
}

void Archer::Update() {
    FindTarget();
    if (markedASActive > 0.0f) {
        markedASTimer -= engine::Time::deltaTime();
        if (markedASTimer <= 0.0f) {
            markedASActive = 0.0f;
            markedASTimer = 0.0f;
            RecalculateFireRate();
            UpdateStatTexts();
        }
    }
    // Time-dependent run modifiers follow at once.
    RecalculateFireRate();
    UpdateAttackLoop();
}

void Archer::UnsubscribeAll() {
    codexSub_.Reset();
    skillTreeChainSub_.Reset();
    skillTreeBurnSub_.Reset();
    modifierSub_.Reset();
    eternalStatSub_.Reset();
}

void Archer::OnDestroy() {
    UnsubscribeAll();
    ReleaseLegendarySlot();
    ReleaseInstance();
}
