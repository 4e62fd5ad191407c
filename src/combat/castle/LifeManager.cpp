/*
 * Turns ledger rows into the castle's maximum health and damage multiplier, then applies hits,
 * healing, self damage and shield changes against them. SyncStats is the hub: hits, heals, self
 * damage and UI refreshes call it first, and it derives again only when the ledger version moved
 * or the dirty flag is set. A change is written to the shared health and shield fields first, then
 * announced through LifeChanged or ShieldChanged, then drawn by UpdateUI. Health that reaches zero
 * leads to PlayerDied, which either leaves the outcome to the revive panel or refills health and
 * finishes the game over after a short wait.
 */
#include "combat/castle/LifeManager.h"

#include <algorithm>

#include "combat/archer/TargetManager.h"
#include "combat/castle/CastleHealthBar.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/HitFlashEffect.h"
#include "combat/feedback/ThornsStackVisuals.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Label.h"
#include "eternal/EternalRunModifierService.h"
#include "state/CastleStats.h"
#include "state/SpellStats.h"
#include "state/RunRequests.h"
#include "state/StatLedger.h"
#include "spells/SpellManager.h"

using engine::BigDouble;

namespace {
BigDouble NonNegative(const BigDouble& v) { return v > BigDouble::Zero ? v : BigDouble::Zero; }
}  // namespace

// --- the ledger's terms --------------------------------------------------------------
// Each term is one source kind's rows (the armour cards and pets share the "armour"
// terms); the order of the terms is the formula's.

namespace {
using K = SourceKind;
using S = Stat;
const StatLedger& L() { return StatLedger::Game(); }
BigDouble Factor(Stat stat, SourceKind kind) { return L().ValueBig(stat, kind); }
// Clamped to 0..1 so that the "1 - reduction" factors built from it stay within 0..1 too, whatever
// the skill rows add up to.
float Reduction(Stat stat) { return engine::Mathf::Clamp01(L().Sum(stat, K::SkillTree)); }
}  // namespace

// The steps run in order: the flask multiplier must be fresh before the maximum is compared at the
// end. RecalculateMaxHealth and UpdateUI call back into this method, and the recursion ends
// because the version is already recorded and the flag cleared.
void LifeManager::SyncStats() {
    const uint64_t version = L().Version();
    if (!statsDirty_ && version == ledgerVersion_) return;
    if (syncing_) return;  // a listener reading back mid-derivation
    syncing_ = true;
    // Cleared before the derivation, not after it, so a change made by something called below
    // still counts as new and is picked up by the next call.
    statsDirty_ = false;
    ledgerVersion_ = version;
    RecalculateFlaskMultiplier();
    RecalculateArmor();
    RecalculateFinalRegenRate();
    totalArmorFlatRegenPerSec = CastleStats::ArmorTermBig(S::RegenFlat);
    ApplyThornsActive(L().Sum(S::ThornsActive, K::SkillTree) > 0.0f);
    // The worn thorn prefixes: the largest growth, the summed bulwark.
    const int growth = static_cast<int>(L().Max({S::SpellAffix, SpellStats::ThornGrowthPrefix}, K::LegendaryAffixes));
    const float bulwark = L().Sum({S::SpellAffix, SpellStats::ThornedBulwarkPrefix}, K::LegendaryAffixes);
    // The setters run only when the worn value differs from the last one handed over; the cache is
    // written before the call.
    if (growth != ledgerThornGrowth_) SetThornGrowthBonus(ledgerThornGrowth_ = growth);
    if (bulwark != ledgerBulwark_) SetThornedBulwarkBonus(ledgerBulwark_ = bulwark);
    // Compared with the stored maximum so that health is rescaled and LifeChanged raised only when
    // the maximum moved; otherwise a UI refresh is enough.
    const bool maxMoved = !(CalculateMaxHealth(flaskMaxHealthBuffMultiplier) == maxHealth);
    syncing_ = false;
    if (maxMoved)
        RecalculateMaxHealth();
    else
        UpdateUI();
}

BigDouble LifeManager::BaseMaxHealth() const { return baseMaxHealth + L().SumBig(S::HealthFlat, K::Upgrades); }
BigDouble LifeManager::GetLifeOnHit() const { return CastleStats::ArmorTermBig(S::LifeOnHit); }
float LifeManager::ArmorSoulPowerChance() const { return CastleStats::ArmorSoulPowerChance(); }
float LifeManager::ThornsDamagePercent() const { return CastleStats::ArmorTerm(S::ThornsDamagePercent); }
float LifeManager::PotionDamageReduction() const { return L().Sum(S::DamageReduction, K::SpellBuff); }

// --- maximum health ------------------------------------------------------------------

BigDouble LifeManager::CalculateMaxHealth(const BigDouble& flaskMultiplier) const {
    BigDouble flat = NonNegative(BaseMaxHealth() + CastleStats::ArmorTermBig(S::HealthFlat) +
                                 L().SumBig(S::HealthFlat, K::Codex));
    // The armour term is a fraction while the mythic card term is in percent points, hence the
    // division: 0.10 and 20 give 1 + 0.10 + 0.20 = 1.30. The two add up before they multiply the
    // flat part, and a total below zero counts as zero.
    float percent = std::max(0.0f, 1.0f + CastleStats::ArmorTerm(S::HealthPercent) +
                                       L().Sum(S::MythicHealthPercent, K::CardMythic) / 100.0f);
    return flat * NonNegative(Factor(S::HealthFactor, K::SkillTree)) * NonNegative(Factor(S::HealthFactor, K::Armour)) *
           NonNegative(flaskMultiplier) * BigDouble(percent);
}

// Leaves out the temporary FlaskBuff rows but keeps the Flask ones. The sync before the read can
// itself move the maximum and raise LifeChanged, even though the method is const.
BigDouble LifeManager::UnbuffedMaxHealth() const {
    SyncForRead();
    return CalculateMaxHealth(BigDouble(1.0f + std::max(0.0f, L().Sum(S::FlaskHealthBonus, K::Flask))));
}

void LifeManager::RecalculateMaxHealth() {
    SyncStats();
    BigDouble oldMax = maxHealth;
    maxHealth = CalculateMaxHealth(flaskMaxHealthBuffMultiplier);
    if (oldMax > BigDouble::Zero) {
        // Keeps the health ratio: 50 of 100 becomes 100 of 200. The cap at 1 stops health above
        // the old maximum from carrying over, and a castle at zero stays at zero.
        double ratio = std::min(1.0, (currentHealth / oldMax).ToDouble());
        currentHealth = maxHealth * ratio;
    }
    if (currentHealth > maxHealth) currentHealth = maxHealth;
    if (currentHealth < BigDouble::Zero) currentHealth = BigDouble::Zero;
    LifeChanged.Raise(currentHealth);
    UpdateUI();
}

// Lasting and temporary bonuses add instead of multiplying: 0.2 and 0.3 give 1.5, not 1.56. Each
// sum is floored at zero on its own, so a negative one can't eat into the other.
void LifeManager::RecalculateFlaskMultiplier() {
    flaskMaxHealthBuffMultiplier = BigDouble(1.0f + std::max(0.0f, L().Sum(S::FlaskHealthBonus, K::Flask)) +
                                             std::max(0.0f, L().Sum(S::FlaskHealthBonus, K::FlaskBuff)));
}

void LifeManager::UpdateUI() {
    SyncStats();  // a label shown right after a write shows the new total
    ++uiRefreshes;
    UpdateStatTexts();
    if (healthBar) healthBar->UpdateHealthBar();
}

// --- armour and reductions ---------------------------------------------------------

float LifeManagerParts::CalculateDamageReduction(int flatArmor) { return CastleStats::CalculateDamageReduction(flatArmor); }

void LifeManager::RecalculateArmor() {
    // Each sum is truncated before the addition, so 10.6 and 5.6 give 15, not 16.
    const int flat = static_cast<int>(L().Sum(S::ArmorFlat, K::ArmourLevels)) + static_cast<int>(L().Sum(S::ArmorFlat, K::SkillTree));
    armorDr = CalculateDamageReduction(flat);
    RecalculateFinalDamageMultiplier();
}

// Reductions multiply what is left of the hit: armour 0.2, skill 0.25 and potion 0.1 let through
// 0.8 * 0.75 * 0.9 = 0.54 when the enemy term is zero. The potion sum is not clamped, so the outer
// floor catches one above 1. The boss reduction depends on the attacker and is applied in
// DeductLife.
void LifeManager::RecalculateFinalDamageMultiplier() {
    finalDamageMultiplier = std::max(0.0f, (1.0f - armorDr) * (1.0f - Reduction(S::DamageReduction)) *
                                               (1.0f - PotionDamageReduction()) *
                                               (1.0f - Reduction(S::EnemyDamageReduction)));
}

// --- hits ------------------------------------------------------------------------

void LifeManager::DeductLife(const BigDouble& amount, EnemyMovement* attacker) {
    SyncStats();
    // 1. The run modifier's invulnerable window drops the hit outright.
    if (EternalRunModifierService::IsPlayerInvulnerableWindowActive()) return;
    // 2. Invulnerable: dropped, and the bulwark answers.
    if (isInvulnerable) {
        TryThornedBulwarkReflection(attacker);
        return;
    }
    // 3. An armed reactive defence swallows the hit.
    if (SpellManager::Instance && SpellManager::Instance->TryActivateReactiveDefense()) {
        // Asked only after both invulnerability checks, so a hit that was dropped anyway does not
        // set off the defence.
        if (attacker) TryThornedBulwarkReflection(attacker);
        return;
    }
    // 4. The hit gets through.
    PlayHitFlash();
    // Runs ahead of the shield, so a boss hit that the shield absorbs in full still adds its
    // regeneration debuff.
    ApplyBossLifeRegenDebuffHit(attacker);
    // 5. Damage multiplier.
    float m = finalDamageMultiplier;
    if (attacker && attacker->isBoss) m *= 1.0f - Reduction(S::BossDamageReduction);
    m *= std::max(0.0f, EternalRunModifierService::GetPlayerIncomingDamageMultiplier());
    // Reductions come before the shield, which therefore pays the reduced amount: a hit of 100 at
    // 0.5 against a shield of 30 empties the shield and takes 20 from health.
    BigDouble damage = amount * BigDouble(m);
    // 6. Shield.
    bool shieldAbsorbed = false;
    if (currentShield > BigDouble::Zero && damage > BigDouble::Zero) {
        BigDouble absorbed = BigDouble::Min(currentShield, damage);
        if (absorbed > BigDouble::Zero) {
            currentShield -= absorbed;
            damage -= absorbed;
            shieldAbsorbed = true;
        }
    }
    currentShield = BigDouble::Max(BigDouble::Zero, BigDouble::Min(currentShield, maxShield));
    // 7. Nothing left for health.
    if (!(damage > BigDouble::Zero)) {
        if (shieldAbsorbed) {
            ShieldChanged.Raise(currentShield, maxShield);
            UpdateUI();
        }
        return;
    }
    // 8. Health.
    currentHealth = BigDouble::Max(BigDouble::Zero, currentHealth - damage);
    EternalRunModifierService::OnPlayerHpDamageTaken();
    if (shieldAbsorbed) ShieldChanged.Raise(currentShield, maxShield);
    LifeChanged.Raise(currentHealth);
    UpdateUI();
    // 9. The castle fell.
    if (!(currentHealth > BigDouble::Zero)) PlayerDied();
    // 10. Thorns.
    if (attacker) TryTriggerThorns(attacker);
}

// An amount may be negative; if it empties a living castle the death is handled here. A castle
// already at zero does not die a second time.
void LifeManager::Heal(const BigDouble& amount) {
    SyncStats();
    if (currentHealth >= maxHealth) return;
    bool wasAlive = currentHealth > BigDouble::Zero;
    // Health stays within 0 and the maximum whatever the sign of the amount.
    currentHealth = BigDouble::Max(BigDouble::Zero, BigDouble::Min(currentHealth + amount, maxHealth));
    LifeChanged.Raise(currentHealth);
    UpdateUI();
    if (wasAlive && !(currentHealth > BigDouble::Zero)) PlayerDied();
}

// The percent is a fraction of current health, not of the maximum: 0.25 at 80 health leaves 60,
// and 1 or more empties it. Shield, reductions and invulnerability are bypassed, and thorns do not
// answer.
void LifeManager::ApplyTrueSelfDamagePercent(float percent) {
    if (percent <= 0.0f) return;
    SyncStats();
    percent = std::min(percent, 1.0f);
    if (!(currentHealth > BigDouble::Zero)) return;
    BigDouble loss = currentHealth * BigDouble(percent);
    if (!(loss > BigDouble::Zero)) return;
    currentHealth = BigDouble::Max(BigDouble::Zero, currentHealth - loss);
    LifeChanged.Raise(currentHealth);
    UpdateUI();
    if (!(currentHealth > BigDouble::Zero)) PlayerDied();
}

void LifeManager::ApplyBossLifeRegenDebuffHit(EnemyMovement* attacker) {
    if (!attacker || !attacker->isBoss) return;
    const float perHit = attacker->BossLifeRegenDebuffPerHitPercent();
    if (perHit > 0.0f) AddEternalBossLifeRegenDebuffPercent(perHit);
}

// --- game over -------------------------------------------------------------------

void LifeManager::PlayerDied() {
    ++deathsHandled;
    if (TargetManager::Instance) TargetManager::Instance->ClearTarget();
    // When the run answers with the revive panel, health stays at zero and nothing below runs.
    // Without a run object the normal game over follows.
    if (RunRequests* run = enemySpawner.get())
        if (run->CastleFell() == RunRequests::CastleFall::RevivePanel) return;
    ShowGameOverFeedbackNow();
    // Health is full again before this method returns, so DeductLife goes on to its thorns step
    // with a restored castle.
    RestoreHealthAfterGameOver();
    if (isActiveAndEnabled()) GameOverTextCoroutine = StartRoutine(GameOverFeedback());
}

void LifeManager::RestoreHealthAfterGameOver() {
    currentHealth = maxHealth;
    LifeChanged.Raise(currentHealth);
    UpdateUI();
    // Done last, once the new health is stored and announced, so the bar snaps to the refilled
    // value.
    if (healthBar) healthBar->SnapToCurrentHealth();
}

engine::Routine LifeManager::GameOverFeedback() {
    co_await engine::WaitForSeconds(0.5f);
    if (suppressGameOverPanelThisRun && gameOverText) gameOverText->gameObject()->SetActive(false);
    // The run hears of the recovery half a second after the refill, not together with it.
    if (enemySpawner) enemySpawner->CastleRecovered();
}

void LifeManager::ActivateInvulnerability(float seconds) {
    // Set here as well as in the routine, so the flag holds from this call on, whenever the
    // routine gets to run.
    isInvulnerable = true;
    if (isActiveAndEnabled()) StartRoutine(InvulnerabilityRoutine(std::max(0.0f, seconds)));
}

// Windows do not extend each other: the first one to end clears the flag.
engine::Routine LifeManager::InvulnerabilityRoutine(float seconds) {
    isInvulnerable = true;
    BeginThornedBulwarkWindow();
    co_await engine::WaitForSeconds(seconds);
    isInvulnerable = false;
    EndThornedBulwarkWindow();
}

// --- shield ----------------------------------------------------------------------

bool LifeManager::ApplyShield(const BigDouble& amount, bool canStack) {
    if (!(amount > BigDouble::Zero)) return false;
    BigDouble oldShield = currentShield, oldCapacity = maxShield;
    if (canStack) {
        maxShield += amount;
        currentShield += amount;
    } else {
        if (amount > maxShield) maxShield = amount;
        if (amount > currentShield) currentShield = amount;
    }
    currentShield = BigDouble::Max(BigDouble::Zero, BigDouble::Min(currentShield, maxShield));
    maxShield = BigDouble::Max(BigDouble::Zero, maxShield);
    if (currentShield == oldShield && maxShield == oldCapacity) return false;
    ShieldChanged.Raise(currentShield, maxShield);
    UpdateUI();
    return true;
}

bool LifeManager::ConsumeShield(const BigDouble& amount) {
    if (!(amount > BigDouble::Zero) || !(currentShield > BigDouble::Zero)) return false;
    BigDouble old = currentShield;
    // Capacity is left alone, and an amount larger than the shield stops at zero with no remainder
    // reported.
    currentShield = BigDouble::Max(BigDouble::Zero, currentShield - amount);
    if (currentShield == old) return false;
    ShieldChanged.Raise(currentShield, maxShield);
    UpdateUI();
    return true;
}

// Keeping the capacity matters for the next stacking shield: 30 on an emptied 0 of 100 gives 30 of
// 130, but 30 of 30 once the capacity is cleared too.
void LifeManager::ClearShield(bool clearCapacity) {
    bool hasShield = currentShield > BigDouble::Zero;
    bool hasCapacity = clearCapacity && maxShield > BigDouble::Zero;
    if (!hasShield && !hasCapacity) return;
    currentShield = BigDouble::Zero;
    if (clearCapacity) maxShield = BigDouble::Zero;
    ShieldChanged.Raise(currentShield, maxShield);
    UpdateUI();
}

// --- lifecycle -------------------------------------------------------------------

void LifeManager::Awake() {
    ClaimInstanceIfFree();
    // Only the object that holds the instance reports the castle's stats; a duplicate does not
    // claim the role.
    if (Instance == this) CastleStatReport::Claim(this);
    if (!healthBar) healthBar = GetComponentInChildren<CastleHealthBar>(true);
    if (healthBar) healthBar->SetLifeManager(this);
    enemySpawner = RunRequests::Current();
    // Both start at the designer base, a ratio of 1, so the sync at the end scales health along
    // with the maximum: a base of 100 and a derived 250 start at 250 of 250.
    maxHealth = baseMaxHealth;
    currentHealth = baseMaxHealth;
    // Stored before the first sync, which may apply a thorn growth bonus, so this holds the value
    // from before that bonus.
    baseMaxThornsStacks = maxThornsStacks;
    if (!thornsVisuals) thornsVisuals = ThornsStackVisuals::Instance;
    WakeGameOverPanel();
    // Forces the first derivation even if the ledger's version equals the zero that ledgerVersion_
    // starts with.
    statsDirty_ = true;
    SyncStats();
}

void LifeManager::Start() {
    // Announces the starting stacks, so listeners need not wait for the first change.
    OnThornsStacksChanged.Raise(currentThornsStacks, maxThornsStacks);
    UpdateUI();
    StartTimedRoutines();
    StartGameOverPanel();
}

void LifeManager::OnDestroy() { ReleaseInstance(); }

void LifeManager::PlayHitFlash() {
    ++hitFlashesPlayed;
    if (hitFlash) hitFlash->PlayFlash();
}
