/*
 * Derives the archer's damage, crit, fire rate and proc chances from ledger rows and skill-tree
 * fields, and keeps the results in members. SyncStats is the centre: it compares the ledger
 * version and two skill-tree chances with those of the last derivation and runs the recomputes
 * only after a change or when marked dirty. Getters of kept totals call SyncStatsForRead first,
 * while plain sums read the ledger directly. Timed buffs write ledger rows or, for marked targets,
 * change a member and recompute the fire rate themselves. Update syncs before it looks for a
 * target and refreshes the fire rate before the attack loop.
 */
#include "combat/archer/Archer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "progression/SkillTreeManager.h"
#include "state/ArcherStats.h"
#include "state/StatLedger.h"

using engine::BigDouble;
using engine::Mathf::Clamp01;

namespace {

// The event is static and outlives each archer, so its listeners are dropped here instead of with
// an object.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "Archer.Reset", [] {
    Archer::CritChanceChanged().Clear();
});

}  // namespace

engine::Event<>& Archer::CritChanceChanged() {
    static engine::Event<> e;
    return e;
}

// --- recomputes --------------------------------------------------------------
// Each term is one source kind's rows; the order of the terms is the formula's.

namespace {
using K = SourceKind;
using S = Stat;
const StatLedger& L() { return StatLedger::Game(); }
// The pets' share: their stat slots and their passives' stat bonuses.
float PetsSum(Stat s) { return L().Sum(s, K::Pets) + L().Sum(s, K::PetPassives); }
// ArcherStats holds these prefixes as plain integers; renumbering the enum on one side alone stops
// the build.
static_assert(ArcherStats::ChainlightningPrefix == static_cast<int>(LegendaryPrefix::Chainlightning));
static_assert(ArcherStats::BurningWoundsPrefix == static_cast<int>(LegendaryPrefix::BurningWounds));
static_assert(ArcherStats::ArrowHastePrefix == static_cast<int>(LegendaryPrefix::ArrowHaste));
static_assert(ArcherStats::EmpoweredBurnPrefix == static_cast<int>(LegendaryPrefix::EmpoweredBurn));
static_assert(ArcherStats::ArmorPenetrationPrefix == static_cast<int>(LegendaryPrefix::ArmorPenetration));

// Pet sums are percent points, so 25 gives 1.25. A negative sum counts as 0 and cannot lower the
// damage.
float PetAttackPercentMultiplier() { return 1.0f + std::max(0.0f, PetsSum(S::AttackPercent)) / 100.0f; }
float PetFinalDamageMultiplier() { return 1.0f + std::max(0.0f, PetsSum(S::FinalDamagePercent)) / 100.0f; }
// The flask terms are fractions and share one factor: 0.5 stored and 0.2 temporary give 1.7, not
// 1.5 times 1.2.
float FlaskMultiplier(bool withTemporary) {
    return 1.0f + std::max(0.0f, L().Sum(S::FlaskAttackBonus, K::Flask)) +
           (withTemporary ? std::max(0.0f, L().Sum(S::FlaskAttackBonus, K::FlaskBuff)) : 0.0f);
}
BigDouble FlatDamage(const BigDouble& base) {
    return base + L().SumBig(S::AttackFlat, K::Upgrades) + BigDouble(L().Sum(S::AttackFlat, K::SoulCards)) +
           BigDouble(PetsSum(S::AttackFlat));
}
float FireRateBonuses(float base) {
    return base + L().Sum(S::AttackSpeed, K::Upgrades) + L().Sum(S::AttackSpeed, K::SkillTree) +
           L().Sum(S::AttackSpeed, K::SoulCards) + PetsSum(S::AttackSpeed);
}
}  // namespace

// Flat sources are added first and the factors multiply the sum: 10 flat with a percent factor of
// 1.2 and 1.5 from the tree give 18. The final-damage factor is left out here;
// GetDisplayedAttackDamage applies it.
void Archer::RecalculateAttackDamage() {
    BigDouble sum = FlatDamage(baseDamage);
    float percent = L().Product(S::AttackPercentFactor, K::SoulCards) * PetAttackPercentMultiplier();
    BigDouble d = sum * BigDouble(percent);
    d *= BigDouble(L().Product(S::DamageFactor, K::SkillTree));
    d *= BigDouble(L().Product(S::DamageFactor, K::Bow));
    d *= BigDouble(FlaskMultiplier(true));
    d *= BigDouble(L().Product(S::DamageFactor, K::Codex));
    d *= BigDouble(L().Product(S::DamageFactor, K::BowLevels));
    d *= BigDouble(1.0f + std::max(0.0f, L().Sum(S::MythicDamagePercent, K::CardMythic)) / 100.0f);
    attackDamage = d;
}

void Archer::RecalculateCriticalChance() {
    float cap = Clamp01(L().Product(S::CritChanceCap, K::RunModifiers));
    float sum = baseCriticalChance + L().Sum(S::CritChance, K::Upgrades) + L().Sum(S::CritChance, K::SkillTree) +
                L().Sum(S::CritChance, K::SoulCards) + PetsSum(S::CritChance);
    float previous = totalCriticalChance;
    totalCriticalChance = std::min(sum, cap);
    // Listeners are called after the new chance is stored, but during SyncStats the crit damage,
    // fire rate and burn totals still hold the previous derivation's values. Tiny differences
    // raise nothing.
    if (!engine::Mathf::Approximately(previous, totalCriticalChance)) CritChanceChanged().Raise();
}

void Archer::RecalculateCriticalDamage() {
    totalCriticalDamage = baseCriticalDamage + L().Sum(S::CritDamage, K::Upgrades) + L().Sum(S::CritDamage, K::SoulCards) +
                          PetsSum(S::CritDamage);
}

// Update runs this each frame, so the ledger sums are kept and redone only when the ledger
// version, the base rate or the marked bonus changes.
void Archer::RecalculateFireRate() {
    KeptRawFireRate& kept = keptRawFireRate_;
    const uint64_t version = L().Version();
    const uint32_t base = std::bit_cast<uint32_t>(baseFireRate), marked = std::bit_cast<uint32_t>(markedASActive);
    if (!kept.known || kept.ledgerVersion != version || kept.base != base || kept.marked != marked) {
        kept.raw = (FireRateBonuses(baseFireRate) + markedASActive) * L().Product(S::AttackSpeedFactor, K::SpellBuff);
        kept.ledgerVersion = version;
        kept.base = base;
        kept.marked = marked;
        kept.known = true;
    }
    const float raw = kept.raw;
    // The run modifier stays outside the kept value because it can change while the ledger does
    // not. The floor of 0.01 keeps the rate above zero.
    totalFireRate = std::max(0.01f, raw * EternalRunModifierService::GetArcherAttackSpeedMultiplier(raw));
    animatorSpeed = totalFireRate;
    // A change is seen by the animation at once, not only from the next frame.
    if (animator) animator->speed = totalFireRate;
    if (shadowAnimator) shadowAnimator->speed = totalFireRate;
}

void Archer::ResolveSkillTree() {
    if (!skillTreeManager && SkillTreeManager::Instance) skillTreeManager = SkillTreeManager::Instance;
}

void Archer::RecalculateTotalBurnChance() {
    ResolveSkillTree();
    float tree = skillTreeManager ? skillTreeManager->burnChance : 0.0f;
    float items = L().CombinedChance(S::BurnChance, K::LegendaryAffixes);
    float factor = 1.0f - L().Max(S::BurnChance, K::RunModifiers);
    // Sources are independent chances, joined through their misses: 0.2 from the tree and 0.1 from
    // items give 1 - 0.8 * 0.9 = 0.28. A strongest run modifier of 0.5 then halves the miss to
    // 0.36, and the chance becomes 0.64.
    totalBurnChance = Clamp01(1.0f - (1.0f - tree) * (1.0f - items) * factor);
}

void Archer::RecalcChainLightningChance() {
    float tree = skillTreeManager ? skillTreeManager->chainLightningTriggerProbability : 0.0f;
    // Affix rows are percent points, the other terms fractions: tree 0.1, affixes 20 and eternal
    // 0.05 give 1 - 0.9 * 0.8 * 0.95 = 0.316 without a run modifier.
    float bow = L().Sum(S::ChainLightningChance, K::LegendaryAffixes) / 100.0f;
    float factor = 1.0f - L().Max(S::ChainLightningChance, K::RunModifiers);
    float eternal = L().Sum(S::ChainLightningChance, K::EternalStats);
    chainLightningChance = Clamp01(1.0f - (1.0f - tree) * (1.0f - bow) * factor * (1.0f - eternal));
}

void Archer::RecalculateLegendaryTotals() {
    const StatLedger& l = L();
    shatteredGuardArmorPenOnHitPercent = std::max(0.0f, l.Sum(S::ArmorPenOnHitPercent, K::LegendaryAffixes));
    arrowHasteProcChance = std::max(0.0f, l.Sum(S::ArrowHasteChance, K::LegendaryAffixes));
    // Both totals start afresh because the rows below are added onto them. Rows of 50 and 100 give
    // a multiplier of 2.5 and an extra-stack chance of 0.25 + 0.5 = 0.75.
    burnDamageMultiplier = 1;
    empoweredBurnExtraStackChance = 0;
    l.ForEachRow(S::EmpoweredBurn, [&](SourceId, uint16_t, float v) {
        burnDamageMultiplier += v / 100.0f;
        empoweredBurnExtraStackChance = Clamp01(empoweredBurnExtraStackChance + GetEmpoweredBurnExtraStackChance(v));
    });
    armorPenetrationBonus = l.Sum(S::ArmorPenetration, K::SkillTree);
    markedASCapFromSkillTree = l.Sum(S::MarkedAttackSpeedCap, K::SkillTree);
    // A lowered cap trims a bonus already running. SyncStats calls this method before the fire
    // rate, which uses the trimmed bonus.
    if (markedASActive > markedASCapFromSkillTree) markedASActive = markedASCapFromSkillTree;
}

void Archer::SyncStats() {
    ResolveSkillTree();
    // These two chances live outside the ledger, so its version does not show their changes.
    const float treeChain = skillTreeManager ? skillTreeManager->chainLightningTriggerProbability : 0.0f;
    const float treeBurn = skillTreeManager ? skillTreeManager->burnChance : 0.0f;
    const uint64_t version = L().Version();
    if (!statsDirty_ && version == ledgerVersion_ && treeChain == syncedTreeChain_ && treeBurn == syncedTreeBurn_) return;
    if (syncing_) return;  // a crit-chance listener reading back mid-derivation
    syncing_ = true;
    // The markers are stored before the derivation, so a ledger change made by a listener during
    // it still differs from the kept version and brings another pass on the next sync.
    statsDirty_ = false;
    ledgerVersion_ = version;
    syncedTreeChain_ = treeChain;
    syncedTreeBurn_ = treeBurn;
    RecalculateLegendaryTotals();
    combinedFinalDamage_ = L().Product(S::FinalDamageFactor, K::SoulCards) * PetFinalDamageMultiplier();
    RecalculateAttackDamage();
    RecalculateCriticalChance();
    RecalculateCriticalDamage();
    RecalculateFireRate();
    RecalculateTotalBurnChance();
    RecalcChainLightningChance();
    syncing_ = false;
    UpdateStatTexts();
    UpdateRangeSpotlight();
}

// --- timed buffs -----------------------------------------------------------------------

void Archer::ApplyFlaskAttackDamageBuff(float buffPercentage, float) {
    // Flask buffs add up in one temporary value: 0.2 followed by 0.3 stands at 0.5. Negative
    // amounts count as 0.
    const float now = StatLedger::Game().Value(S::FlaskAttackBonus, K::FlaskBuff);
    ArcherStats::SetFlaskAttackDamageTemporaryBonus(now + std::max(0.0f, buffPercentage));
}

// Subtracts, so it needs the same amount that was applied; another amount would leave a remainder
// or eat into a second buff.
void Archer::RemoveFlaskAttackDamageBuff(float buffPercentage) {
    const float now = StatLedger::Game().Value(S::FlaskAttackBonus, K::FlaskBuff);
    ArcherStats::SetFlaskAttackDamageTemporaryBonus(now - std::max(0.0f, buffPercentage));
}

engine::Routine Archer::RemoveFlaskAttackDamageBuffAfter(float duration, float buffPercentage) {
    co_await engine::WaitForSeconds(duration);
    RemoveFlaskAttackDamageBuff(buffPercentage);
}

// Each buff is its own row: overlapping buffs end one by one without dividing a product.
void Archer::ApplyAttackSpeedBuff(float buffPercentage, float duration) {
    const uint64_t buff = nextAttackSpeedBuff_++;
    // Buffs of 0.25 and 0.1 multiply to 1.375, and when the first ends its row goes and 1.1
    // remains.
    StatLedger::Game().Set(S::AttackSpeedFactor, {K::SpellBuff, buff}, 1.0f + buffPercentage);
    SyncStats();
    // An inactive archer starts no routine to end the buff, so its row is removed at once instead
    // of staying for good.
    if (isActiveAndEnabled()) StartRoutine(AttackSpeedBuffRoutine(buff, duration));
    else StatLedger::Game().ClearSource({K::SpellBuff, buff});
}

engine::Routine Archer::AttackSpeedBuffRoutine(uint64_t buff, float duration) {
    co_await engine::WaitForSeconds(duration);
    StatLedger::Game().ClearSource({K::SpellBuff, buff});
    SyncStats();
}

void Archer::OnMarkedTargetHit() {
    SyncStats();
    if (markedASCapFromSkillTree <= 0.0f) return;
    // Each hit restarts the time for the whole stack, not for its own step.
    markedASTimer = markedASDuration;
    markedASActive = std::min(markedASCapFromSkillTree, markedASActive + markedASStackStep);
    // The marked bonus is a member and not a ledger row, so SyncStats would not notice the change.
    RecalculateFireRate();
    UpdateStatTexts();
}

// --- reads -----------------------------------------------------------------------

BigDouble Archer::GetDisplayedAttackDamage() const {
    SyncStatsForRead();
    return attackDamage * BigDouble(GetCombinedFinalDamageMultiplier());
}

// Averages over crits: a chance of 0.25 and a crit bonus of 2 multiply the damage by 1.5.
BigDouble Archer::CalculateFinalDamage() const {
    SyncStatsForRead();
    return GetDisplayedAttackDamage() * BigDouble(1.0f + totalCriticalChance * totalCriticalDamage);
}

float Archer::GetDisplayedAttackSpeed() const {
    SyncStatsForRead();
    return totalFireRate;
}

float Archer::GetDisplayedCriticalChancePercent() const { return GetTotalCriticalChance() * 100.0f; }

float Archer::GetDisplayedCriticalDamageMultiplier() const {
    SyncStatsForRead();
    return totalCriticalDamage + 1.0f;
}

float Archer::GetTotalCriticalChance() const {
    SyncStatsForRead();
    return totalCriticalChance;
}

float Archer::ArcherRange() const { return archerRange + L().Sum(S::Range, K::Upgrades); }

float Archer::GetEffectiveRange() const {
    // Floors on the modifier and on the product keep the range at 0.1 or more, also under a
    // modifier of 0.
    return std::max(0.1f, ArcherRange() * std::max(0.01f, EternalRunModifierService::GetArcherRangeMultiplier()));
}

bool Archer::IsCritChanceCapped() const {
    // Builds the ceiling in the same way as RecalculateCriticalChance, which stores the ceiling
    // itself when it bites, so the comparison needs no tolerance.
    return GetTotalCriticalChance() >= Clamp01(L().Product(S::CritChanceCap, K::RunModifiers));
}

float Archer::GetArmorPenetrationBonus() const {
    SyncStatsForRead();
    return armorPenetrationBonus;
}

float Archer::TotalBurnChance() const {
    SyncStatsForRead();
    return totalBurnChance;
}

float Archer::GetShatteredGuardArmorPenOnHitDecimal() const {
    SyncStatsForRead();
    return std::max(0.0f, shatteredGuardArmorPenOnHitPercent) / 100.0f;
}

int Archer::AccuracyFromCards() const { return static_cast<int>(L().Sum(S::Accuracy, K::SoulCards)); }
int Archer::AccuracyFromPets() const { return static_cast<int>(PetsSum(S::Accuracy)); }
float Archer::AccuracyFromSkillTree() const { return L().Sum(S::Accuracy, K::SkillTree); }

// Cards and pets are cut to whole numbers separately, so 2.7 and 1.6 give 3 and not 4. Skill-tree
// accuracy is not part of this total.
int Archer::TotalAccuracy() const { return std::max(0, AccuracyFromCards() + AccuracyFromPets()); }

// Tells the prefix from the ledger rows; with both kinds present Chainlightning wins, and other
// prefixes come back as None.
LegendaryPrefix Archer::EquippedBowLegendaryPrefix() const {
    if (L().Sum(S::ChainLightningChance, K::LegendaryAffixes) > 0.0f) return LegendaryPrefix::Chainlightning;
    if (L().Sum(S::ArrowHasteChance, K::LegendaryAffixes) > 0.0f) return LegendaryPrefix::ArrowHaste;
    return LegendaryPrefix::None;
}

float Archer::GetPetAttackPercentMultiplier() const { return PetAttackPercentMultiplier(); }

float Archer::GetCombinedAttackPercentMultiplier() const {
    return L().Product(S::AttackPercentFactor, K::SoulCards) * PetAttackPercentMultiplier();
}

float Archer::GetPetFinalDamageMultiplier() const { return PetFinalDamageMultiplier(); }

float Archer::GetCombinedFinalDamageMultiplier() const {
    SyncStatsForRead();
    return combinedFinalDamage_;
}

// A value of 50 gives 0.25; from 200 on the extra stack is certain.
float Archer::GetEmpoweredBurnExtraStackChance(float value) { return Clamp01(value / 200.0f); }

bool Archer::RollEmpoweredBurnExtraStack() const {
    SyncStatsForRead();
    // The test for a chance above zero matters because a draw of exactly 0 would pass the second
    // comparison.
    return empoweredBurnExtraStackChance > 0.0f && engine::Random::value() <= empoweredBurnExtraStackChance;
}

float Archer::GetSplitArrowChance() const {
    return engine::Mathf::Clamp(L().Sum(S::SplitArrowChance, K::EternalStats), 0.0f, SplitArrowChanceCap);
}

// Builds damage and fire rate anew from their parts instead of copying the kept totals, so that
// the temporary flask bonus, the marked bonus and the spell factor can be left out on request.
ArcherStatSnapshot Archer::GetStatSnapshot(bool includeTemporaryBuffs) const {
    SyncStatsForRead();
    const StatLedger& l = L();
    ArcherStatSnapshot s;
    s.BaseDamage = baseDamage;
    s.UpgradeFlatDamage = l.SumBig(S::AttackFlat, K::Upgrades);
    s.CardFlatDamage = BigDouble(l.Sum(S::AttackFlat, K::SoulCards));
    s.PetFlatDamage = BigDouble(PetsSum(S::AttackFlat));
    s.CardPercentDamageMultiplier = l.Product(S::AttackPercentFactor, K::SoulCards);
    s.PetPercentDamageMultiplier = GetPetAttackPercentMultiplier();
    s.CombinedPercentDamageMultiplier = s.CardPercentDamageMultiplier * s.PetPercentDamageMultiplier;
    s.SkillTreeDamageMultiplier = l.Product(S::DamageFactor, K::SkillTree);
    s.BowMultiplier = l.Product(S::DamageFactor, K::Bow);
    s.BowLevelMultiplier = l.Product(S::DamageFactor, K::BowLevels);
    s.CardFinalDamageMultiplier = l.Product(S::FinalDamageFactor, K::SoulCards);
    s.PetFinalDamageMultiplier = GetPetFinalDamageMultiplier();
    s.CombinedFinalDamageMultiplier = s.CardFinalDamageMultiplier * s.PetFinalDamageMultiplier;
    s.CodexFinalDamageMultiplier = l.Product(S::DamageFactor, K::Codex);
    // Stored values include running buffs; applied values follow the flag and are the ones that
    // enter the results.
    s.StoredFlaskMultiplier = FlaskMultiplier(true);
    s.AppliedFlaskMultiplier = FlaskMultiplier(includeTemporaryBuffs);
    BigDouble flat = FlatDamage(baseDamage);
    BigDouble d = flat * BigDouble(s.CombinedPercentDamageMultiplier);
    d *= BigDouble(s.SkillTreeDamageMultiplier);
    d *= BigDouble(s.BowMultiplier);
    d *= BigDouble(s.AppliedFlaskMultiplier);
    d *= BigDouble(s.CodexFinalDamageMultiplier);
    d *= BigDouble(s.BowLevelMultiplier);
    d *= BigDouble(s.CombinedFinalDamageMultiplier);
    s.FinalDamage = d;
    s.BaseFireRate = baseFireRate;
    s.UpgradeFireRateBonus = l.Sum(S::AttackSpeed, K::Upgrades);
    s.SkillTreeFireRateBonus = l.Sum(S::AttackSpeed, K::SkillTree);
    s.CardFireRateBonus = l.Sum(S::AttackSpeed, K::SoulCards);
    s.PetFireRateBonus = PetsSum(S::AttackSpeed);
    s.MarkedAttackSpeedBonus = includeTemporaryBuffs ? markedASActive : 0.0f;
    s.StoredAttackSpeedBuffMultiplier = l.Product(S::AttackSpeedFactor, K::SpellBuff);
    s.AppliedAttackSpeedBuffMultiplier = includeTemporaryBuffs ? s.StoredAttackSpeedBuffMultiplier : 1.0f;
    float raw = s.AppliedAttackSpeedBuffMultiplier *
                (s.MarkedAttackSpeedBonus + baseFireRate + s.UpgradeFireRateBonus + s.SkillTreeFireRateBonus +
                 s.CardFireRateBonus + s.PetFireRateBonus);
    s.FinalFireRate = std::max(0.01f, raw * EternalRunModifierService::GetArcherAttackSpeedMultiplier(raw));
    s.BaseCriticalChance = baseCriticalChance;
    s.UpgradeCriticalChanceBonus = l.Sum(S::CritChance, K::Upgrades);
    s.SkillTreeCriticalChanceBonus = l.Sum(S::CritChance, K::SkillTree);
    s.CardCriticalChanceBonus = l.Sum(S::CritChance, K::SoulCards);
    s.PetCriticalChanceBonus = PetsSum(S::CritChance);
    s.TotalCriticalChance = std::min(Clamp01(s.BaseCriticalChance + s.UpgradeCriticalChanceBonus + s.SkillTreeCriticalChanceBonus +
                                             s.CardCriticalChanceBonus + s.PetCriticalChanceBonus),
                                     Clamp01(l.Product(S::CritChanceCap, K::RunModifiers)));
    s.BaseCriticalDamage = baseCriticalDamage;
    s.UpgradeCriticalDamageBonus = l.Sum(S::CritDamage, K::Upgrades);
    s.CardCriticalDamageBonus = l.Sum(S::CritDamage, K::SoulCards);
    s.PetCriticalDamageBonus = PetsSum(S::CritDamage);
    s.TotalCriticalDamageMultiplier = 1.0f + baseCriticalDamage + s.UpgradeCriticalDamageBonus +
                                      s.CardCriticalDamageBonus + s.PetCriticalDamageBonus;
    s.Range = GetEffectiveRange();
    s.AccuracyFromCards = AccuracyFromCards();
    s.AccuracyFromPets = AccuracyFromPets();
    s.TotalAccuracy = TotalAccuracy();
    s.AccuracyFromSkillTree = AccuracyFromSkillTree();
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
    ClaimInstance();
    if (Instance == this) ArcherStatReport::Claim(this);
}

void Archer::Start() {
    SetUpAttackBeforeStats();
    skillTreeManager = SkillTreeManager::Instance;
    // Forces the first derivation even if the ledger version matches the initial one.
    statsDirty_ = true;
    SyncStats();
    SetUpAttackAfterStats();
}

void Archer::Update() {
    SyncStats();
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

void Archer::OnDestroy() {
    ReleaseInstance();
}
