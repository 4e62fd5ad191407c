#include "combat/castle/LifeManager.h"

#include <algorithm>

#include "combat/archer/TargetManager.h"
#include "combat/castle/CastleHealthBar.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/ThornsStackVisuals.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Label.h"
#include "eternal/EternalRunModifierService.h"
#include "cards/LegendaryCodexManager.h"
#include "state/RunRequests.h"
#include "spells/SpellManager.h"

using engine::BigDouble;

namespace {
BigDouble NonNegative(const BigDouble& v) { return v > BigDouble::Zero ? v : BigDouble::Zero; }
}  // namespace

// --- maximum health ------------------------------------------------------------------

BigDouble LifeManager::CalculateMaxHealth(const BigDouble& flaskMultiplier) const {
    BigDouble flat = NonNegative(baseMaxHealth + armorFlatHP + codexFlatHP);
    float percent = std::max(0.0f, 1.0f + armorPercentHP + externalMythicMaxHealthPercent / 100.0f);
    return flat * NonNegative(healthMultiplierFromSkillTree) * NonNegative(armorMultiplier) * NonNegative(flaskMultiplier) *
           BigDouble(percent);
}

BigDouble LifeManager::UnbuffedMaxHealth() const {
    return CalculateMaxHealth(BigDouble(1.0f + std::max(0.0f, flaskMaxHealthPermanentBonus)));
}

void LifeManager::RecalculateMaxHealth() {
    BigDouble oldMax = maxHealth;
    maxHealth = CalculateMaxHealth(flaskMaxHealthBuffMultiplier);
    if (oldMax > BigDouble::Zero) {
        double ratio = std::min(1.0, (currentHealth / oldMax).ToDouble());
        currentHealth = maxHealth * ratio;
    }
    if (currentHealth > maxHealth) currentHealth = maxHealth;
    if (currentHealth < BigDouble::Zero) currentHealth = BigDouble::Zero;
    LifeChanged.Raise(currentHealth);
    UpdateUI();
}

void LifeManager::RecalculateFlaskMultiplier() {
    flaskMaxHealthBuffMultiplier =
        BigDouble(1.0f + std::max(0.0f, flaskMaxHealthPermanentBonus) + std::max(0.0f, flaskMaxHealthTemporaryBonus));
}

void LifeManager::UpdateUI() {
    ++uiRefreshes;
    UpdateStatTexts();
    if (healthBar) healthBar->UpdateHealthBar();
}

// --- armour and reductions ---------------------------------------------------------

float LifeManager::CalculateDamageReduction(int flatArmor) {
    float a = static_cast<float>(flatArmor);
    if (a + 4285.715f <= 0.0f) return 0.0f;
    return std::min(0.7f, a / (a + 4285.715f));
}

void LifeManager::RecalculateArmor() {
    armorDr = CalculateDamageReduction(flatArmorFromLevels + flatArmorFromSkillTree);
    RecalculateFinalDamageMultiplier();
}

void LifeManager::RecalculateFinalDamageMultiplier() {
    finalDamageMultiplier =
        std::max(0.0f, (1.0f - armorDr) * (1.0f - skillDr) * (1.0f - potionDr) * (1.0f - skillEnemyDamageDown));
}

// --- hits ------------------------------------------------------------------------

void LifeManager::DeductLife(const BigDouble& amount, EnemyMovement* attacker) {
    // 1. The run modifier's invulnerable window drops the hit outright.
    if (EternalRunModifierService::IsPlayerInvulnerableWindowActive()) return;
    // 2. Invulnerable: dropped, and the bulwark answers.
    if (isInvulnerable) {
        TryThornedBulwarkReflection(attacker);
        return;
    }
    // 3. An armed reactive defence swallows the hit.
    if (SpellManager::Instance && SpellManager::Instance->TryActivateReactiveDefense()) {
        if (attacker) TryThornedBulwarkReflection(attacker);
        return;
    }
    // 4. The hit gets through.
    PlayHitFlash();
    ApplyBossLifeRegenDebuffHit(attacker);
    // 5. Damage multiplier.
    float m = finalDamageMultiplier;
    if (attacker && attacker->isBoss) m *= 1.0f - skillBossDr;
    m *= std::max(0.0f, EternalRunModifierService::GetPlayerIncomingDamageMultiplier());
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

void LifeManager::Heal(const BigDouble& amount) {
    if (currentHealth >= maxHealth) return;
    bool wasAlive = currentHealth > BigDouble::Zero;
    // Health stays within 0 and the maximum whatever the sign of the amount.
    currentHealth = BigDouble::Max(BigDouble::Zero, BigDouble::Min(currentHealth + amount, maxHealth));
    LifeChanged.Raise(currentHealth);
    UpdateUI();
    if (wasAlive && !(currentHealth > BigDouble::Zero)) PlayerDied();
}

void LifeManager::ApplyTrueSelfDamagePercent(float percent) {
    if (percent <= 0.0f) return;
    percent = std::min(percent, 1.0f);
    if (!(currentHealth > BigDouble::Zero)) return;
    BigDouble loss = currentHealth * BigDouble(percent);
    if (!(loss > BigDouble::Zero)) return;
    currentHealth = BigDouble::Max(BigDouble::Zero, currentHealth - loss);
    LifeChanged.Raise(currentHealth);
    UpdateUI();
    if (!(currentHealth > BigDouble::Zero)) PlayerDied();
}

void LifeManager::IncreaseHealth(const BigDouble& amount) {
    baseMaxHealth += amount;
    RecalculateMaxHealth();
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
    if (RunRequests* run = enemySpawner.get())
        if (run->CastleFell() == RunRequests::CastleFall::RevivePanel) return;
    ShowGameOverFeedbackNow();
    RestoreHealthAfterGameOver();
    if (isActiveAndEnabled()) GameOverTextCoroutine = StartRoutine(GameOverFeedback());
}

void LifeManager::RestoreHealthAfterGameOver() {
    currentHealth = maxHealth;
    LifeChanged.Raise(currentHealth);
    UpdateUI();
    if (healthBar) healthBar->SnapToCurrentHealth();
}

engine::Routine LifeManager::GameOverFeedback() {
    co_await engine::WaitForSeconds(0.5f);
    if (suppressGameOverPanelThisRun && gameOverText) gameOverText->gameObject()->SetActive(false);
    if (enemySpawner) enemySpawner->CastleRecovered();
}

void LifeManager::ActivateInvulnerability(float seconds) {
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
    currentShield = BigDouble::Max(BigDouble::Zero, currentShield - amount);
    if (currentShield == old) return false;
    ShieldChanged.Raise(currentShield, maxShield);
    UpdateUI();
    return true;
}

void LifeManager::ClearShield(bool clearCapacity) {
    bool hasShield = currentShield > BigDouble::Zero;
    bool hasCapacity = clearCapacity && maxShield > BigDouble::Zero;
    if (!hasShield && !hasCapacity) return;
    currentShield = BigDouble::Zero;
    if (clearCapacity) maxShield = BigDouble::Zero;
    ShieldChanged.Raise(currentShield, maxShield);
    UpdateUI();
}

// --- pushes ----------------------------------------------------------------------

void LifeManager::SetArmorMultiplier(const BigDouble& value) {
    armorMultiplier = value;
    RecalculateMaxHealth();
}

void LifeManager::SetHealthMultiplierFromSkillTree(const BigDouble& value) {
    healthMultiplierFromSkillTree = value;
    RecalculateMaxHealth();
}

void LifeManager::SetExternalMythicMaxHealthPercent(float value) {
    externalMythicMaxHealthPercent = std::max(0.0f, value);
    RecalculateMaxHealth();
}

void LifeManager::SetFlaskMaxHealthPermanentBonus(float value) {
    flaskMaxHealthPermanentBonus = std::max(0.0f, value);
    RecalculateFlaskMultiplier();
    RecalculateMaxHealth();
}

void LifeManager::SetFlaskMaxHealthTemporaryBonus(float value) {
    flaskMaxHealthTemporaryBonus = std::max(0.0f, value);
    RecalculateFlaskMultiplier();
    RecalculateMaxHealth();
}

void LifeManager::SetLegendaryCodexFlatHpBonus(const BigDouble& value) {
    codexFlatHP = NonNegative(value);
    RecalculateMaxHealth();
}

void LifeManager::RecalculateCodexFlatHpBonus() {
    SetLegendaryCodexFlatHpBonus(LegendaryCodexManager::Instance ? LegendaryCodexManager::Instance->GetTotalFlatHpBonus()
                                                                 : BigDouble::Zero);
}

void LifeManager::ApplyArmorCardStats(const BigDouble& flatHP, float percentHP, const BigDouble& flatRegen,
                                      float percentRegen, const BigDouble& lifeOnHit, float thornsDamagePercent,
                                      float soulPowerChance) {
    armorFlatHP += flatHP;
    armorPercentHP += percentHP;
    armorFlatRegen += flatRegen;
    armorPercentRegen += percentRegen;
    armorLifeOnHit += lifeOnHit;
    armorThornsDamagePercent += thornsDamagePercent;
    armorSoulPowerChance += soulPowerChance;
    RecalculateMaxHealth();
    UpdateHealthRegenRate();
    UpdateUI();
}

void LifeManager::RemoveArmorCardStats(const BigDouble& flatHP, float percentHP, const BigDouble& flatRegen,
                                       float percentRegen, const BigDouble& lifeOnHit, float thornsDamagePercent,
                                       float soulPowerChance) {
    armorFlatHP = NonNegative(armorFlatHP - flatHP);
    armorPercentHP = std::max(0.0f, armorPercentHP - percentHP);
    armorFlatRegen = NonNegative(armorFlatRegen - flatRegen);
    armorPercentRegen = std::max(0.0f, armorPercentRegen - percentRegen);
    armorLifeOnHit = NonNegative(armorLifeOnHit - lifeOnHit);
    armorThornsDamagePercent = std::max(0.0f, armorThornsDamagePercent - thornsDamagePercent);
    armorSoulPowerChance = std::max(0.0f, armorSoulPowerChance - soulPowerChance);
    RecalculateMaxHealth();
    UpdateHealthRegenRate();
    UpdateUI();
}

void LifeManager::SetArmorFromLevels(int value) {
    flatArmorFromLevels = value;
    RecalculateArmor();
}

void LifeManager::SetArmorFromSkillTree(int value) {
    flatArmorFromSkillTree = value;
    RecalculateArmor();
}

void LifeManager::SetArmorReductionFromSkillTree(float value) {
    skillDr = engine::Mathf::Clamp01(value);
    RecalculateFinalDamageMultiplier();
}

void LifeManager::SetEnemyDamageOutputReductionFromSkillTree(float value) {
    skillEnemyDamageDown = engine::Mathf::Clamp01(value);
    RecalculateFinalDamageMultiplier();
}

void LifeManager::SetBossDamageReductionFromSkillTree(float value) { skillBossDr = engine::Mathf::Clamp01(value); }

// --- lifecycle -------------------------------------------------------------------

void LifeManager::Awake() {
    ClaimInstanceIfFree();
    if (!healthBar) healthBar = GetComponentInChildren<CastleHealthBar>(true);
    if (healthBar) healthBar->SetLifeManager(this);
    enemySpawner = RunRequests::Current();
    maxHealth = baseMaxHealth;
    currentHealth = baseMaxHealth;
    baseMaxThornsStacks = maxThornsStacks;
    if (!thornsVisuals) thornsVisuals = ThornsStackVisuals::Instance;
    WakeGameOverPanel();
}

void LifeManager::Start() {
    OnThornsStacksChanged.Raise(currentThornsStacks, maxThornsStacks);
    UpdateUI();
    StartTimedRoutines();
    StartGameOverPanel();
    if (LegendaryCodexManager::Instance)
        codexSub_ = LegendaryCodexManager::Instance->OnPrefixProgressChanged.Subscribe(
            [this](LegendaryPrefix) { RecalculateCodexFlatHpBonus(); });
    RecalculateCodexFlatHpBonus();
}

void LifeManager::OnDestroy() {
    codexSub_.Reset();
    ReleaseInstance();
}
