// The damage intake of an enemy: one pipeline for every hit, armour penetration
// and the numbers shown at the hit point.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "app/pools/PoolManager.h"
#include "combat/archer/Archer.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "combat/feedback/DamageMeterManager.h"
#include "combat/feedback/DamageText.h"
#include "economy/GoldManager.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "pets/passives/PetPassiveRuntime.h"
#include "progression/SkillTreeManager.h"
#include "state/RunRequests.h"
#include "state/StatLedger.h"

using engine::BigDouble;

namespace {

// The tolerance is relative with a floor of 1e-6, so 1.0000005 counts as one and 1.00001 does not.
// Callers use it to skip a big-number multiplication that would change nothing worth keeping.
bool NearlyOne(float m) { return std::fabs(m - 1.0f) <= 1e-6f * std::max(1.0f, std::fabs(m)); }

// The armour factor as a big number, kept for the last factor seen: it is the same for
// hit after hit until a penetration source moves, and making it costs more than the hit's
// own sums. The same bits give the same number.
const BigDouble& PenetrationFactor(float factor) {
    // Both statics start out describing 1, so the first hit without penetration needs no
    // conversion. They are shared by every enemy, and the returned reference shows a new value as
    // soon as a call brings another factor, so use it at once and do not hold on to it.
    static uint32_t keptBits = std::bit_cast<uint32_t>(1.0f);
    static BigDouble kept(1.0f);
    const uint32_t bits = std::bit_cast<uint32_t>(factor);
    if (bits != keptBits) {
        kept = BigDouble(factor);
        // The bits must change together with the number; otherwise a later call would match the
        // old pattern and hand out the wrong factor.
        keptBits = bits;
    }
    return kept;
}

}  // namespace

// The full entry: the hit may be dodged and shows a number. Without a hit position the text
// appears at the enemy's own position.
void EnemyBody::TakeDamage(const BigDouble& damage, std::string_view sourceId, std::optional<SpellRarity> rarity,
                               bool isCritical, std::optional<engine::Vector3> hitPosition) {
    ApplyDamageInternal(damage, sourceId, rarity, true, true, isCritical, hitPosition);
}

// The silent entry: no number, no dodge roll, and it does not arrive as a critical. Everything
// else in the pipeline still applies, including the spell crit roll, shield, meter and death.
void EnemyBody::TakeDamageNoText(const BigDouble& damage, std::string_view sourceId, std::optional<SpellRarity> rarity) {
    ApplyDamageInternal(damage, sourceId, rarity, false, false, false, std::nullopt);
}

// The world raises the chance up to the cap, and accuracy is taken off after the cap, so accuracy
// still helps against a capped enemy. Say the raw chance is 0.5, the cap 0.3 and accuracy is worth
// 0.1: the result is 0.2, where subtracting first would have left 0.3. The result never drops
// below zero.
float EnemyBody::CurrentDodgeChance() const {
    const StatLedger& ledger = StatLedger::Game();
    if (!enemySpawner || !ledger.IsSourceUp(SourceKind::EternalStats) || !archer) return 0.0f;
    float cap = (isBoss || isElite) ? BOSS_ELITE_DODGE_CAP : NORMAL_DODGE_CAP;
    float w = static_cast<float>(enemySpawner->WorldNumber());
    // The brackets fix the order of the float additions; regrouping them can change the last bits
    // of the sum.
    float accuracy = archer->AccuracyFromSkillTree() +
                     (ledger.Sum(Stat::Accuracy, SourceKind::EternalStats) + static_cast<float>(archer->AccuracyFromCards()) +
                      static_cast<float>(archer->AccuracyFromPets()));
    float chance = std::min(w * BASE_DODGE_PER_WORLD, cap) - accuracy * ACCURACY_REDUCTION_PER_POINT;
    return std::max(0.0f, chance);
}

// The damage is taken by value because the steps scale it in place. A return from steps 1 to 4
// leaves health, shield, gold and meter untouched. The dodge comes before the crit step, so a
// dodged hit never reaches the crit roll.
void EnemyBody::ApplyDamageInternal(BigDouble damage, std::string_view sourceId, std::optional<SpellRarity> rarity,
                                        bool showText, bool canBeDodged, bool isCritical,
                                        std::optional<engine::Vector3> hitPosition) {
    // 1. Nothing lands before this spawn's health is set or after death.
    if (isDead || !healthInitializedThisSpawn) return;
    // 2. Pet passives.
    float petMultiplier = std::max(0.0f, PetPassiveRuntime::GetDamageMultiplier(this));
    // A negative multiplier was raised to zero above, and zero ends the hit here, without text,
    // dodge roll or meter entry.
    if (!NearlyOne(petMultiplier)) {
        if (petMultiplier == 0.0f) return;
        damage *= BigDouble(petMultiplier);
    }
    // 3. Invincibility windows.
    if (isInvincible) return;
    engine::Vector3 at = hitPosition.value_or(transform().position());
    // 4. Dodge: succeeds only strictly below the chance.
    if (canBeDodged && enemySpawner && StatLedger::Game().IsSourceUp(SourceKind::EternalStats) && archer) {
        // The conditions above repeat those of CurrentDodgeChance, so no random number is drawn
        // where a dodge is impossible. A chance of zero still costs one draw but cannot succeed,
        // as no draw from zero upwards is below it.
        float chance = CurrentDodgeChance();
        if (engine::Random::value() < chance) {
            if (showText) ShowDodgeText(at);
            return;
        }
    }
    // 5. Spell crits of the run modifier.
    if (!isCritical) {
        // Filled in by the call below, together with the new damage. Hits that arrive critical
        // skip this block, so they are not raised a second time, and without an archer the crit
        // chance passed on is zero.
        bool crit = false;
        damage = EternalRunModifierService::ApplySpellCrit(
            sourceId, damage, Archer::Instance ? Archer::Instance->GetTotalCriticalChance() : 0.0f, crit);
        isCritical = crit;
    }
    // 6. Run modifiers on outgoing damage (none chosen: 1, and the health share unread).
    float runMultiplier = EternalRunModifierService::GetSelectedModifierId() == EternalRunModifierId::None
                              ? 1.0f
                              : EternalRunModifierService::GetOutgoingDamageMultiplier(GetCurrentHealthRatio01(), sourceId);
    // A negative multiplier becomes zero. Unlike the pet step this does not end the hit: it goes
    // on with zero damage and can still show its number. The health ratio read above is the one
    // before this hit.
    if (!NearlyOne(runMultiplier)) damage *= BigDouble(std::max(0.0f, runMultiplier));
    // 7. Skill-tree boss bonus.
    if (isBoss && skillTreeManager && skillTreeManager->totalBossDamageBonusFromSkillTree > 0.0f)
        damage *= BigDouble(1.0f + skillTreeManager->totalBossDamageBonusFromSkillTree);
    // 8. Armour penetration.
    float archerPen = archer ? archer->GetArmorPenetrationBonus() : 0.0f;
    // The archer's bonus and the debuff on this enemy add up before they multiply: 0.2 and 0.3
    // give a factor of 1.5, not 1.2 times 1.3.
    damage *= PenetrationFactor(1.0f + archerPen + armorPenDebuff);
    // 9. The dragon's damage reduction.
    if (isBoss && isDragonBoss && enableInvincibilityBuff && dragonDamageTakenMultiplier < 1.0f)
        damage *= BigDouble(dragonDamageTakenMultiplier);
    // 10. From here the damage is fixed: shown, metered and paid on.
    const BigDouble dealt = damage;
    // Judged on the damage before the shield, so a hit the shield swallows whole still pays gold,
    // is remembered as the last source and reaches the meter.
    const bool positive = dealt > BigDouble::Zero;
    // 11. The eternal add shield takes its share of what reaches health.
    BigDouble remaining = ApplyEternalAddShield(dealt);
    // 12. Gold for arrow hits on bosses.
    if (positive && isBoss && sourceId == "Arrow") TryProcBossHitGold();
    // 13. The number.
    if (showText) ShowDamageText(dealt, at, isCritical, sourceId == "Thorns");
    // 14. Health, with no lower bound.
    BigDouble previous = currentHealth;
    // Must follow the copy into previous: the phase checks below are handed the health from before
    // the hit while the member already holds the lowered one.
    currentHealth -= remaining;
    // 15. Boss checks.
    SyncTwinThreatSharedHealth();
    // The phase checks come before the death test. When the intermission starts, the bar refresh
    // and Die are both skipped, even if this hit took health to zero or below.
    TryStartDragonBossPhase(previous);
    bool phaseStarted = TryStartEternalIntermission(previous);
    // 16. The bar.
    if (!phaseStarted) RefreshHealthBar(showText);
    // 17. Source memory.
    if (positive) lastDamageSourceId.assign(sourceId);
    // 18. The damage meter.
    if (positive && DamageMeterManager::Instance)
        DamageMeterManager::Instance->ReportDamage(DamageEvent(std::string(sourceId), dealt, rarity));
    // 19. Death.
    if (phaseStarted) return;
    // Health of exactly zero already kills.
    if (!(currentHealth > BigDouble::Zero)) Die();
}

// Returns what is left for health and uses up the shield. With a shield of 30 and a hit of 100,
// the shield falls to 0 and 70 comes back, while the number and the meter still show 100.
BigDouble EnemyBody::ApplyEternalAddShield(const BigDouble& damage) {
    // The test on the damage matters: a hit of -5 would otherwise be the smaller value in Min and
    // make the shield grow by 5.
    if (!eternalAddShieldActive || !(eternalAddShield > BigDouble::Zero) || !(damage > BigDouble::Zero)) return damage;
    BigDouble absorbed = BigDouble::Min(eternalAddShield, damage);
    eternalAddShield -= absorbed;
    return damage - absorbed;
}

void EnemyBody::TryProcBossHitGold() {
    if (!goldManager || suppressRewardsAndProgress) return;
    float t = engine::Time::time();
    // The window does not slide. It opens with the first hit at or after the end of the last one,
    // and that hit falls through to the count below as number one. Hits over the limit pay nothing
    // until the window has run out.
    if (t - bossHitGoldProcWindowStart >= BossHitGoldProcWindowSeconds) {
        bossHitGoldProcWindowStart = t;
        bossHitGoldProcCountInWindow = 0;
    } else if (bossHitGoldProcCountInWindow >= MaxBossHitGoldProcsPerWindow) {
        return;
    }
    ++bossHitGoldProcCountInWindow;
    goldManager->AddGold(false, false, false, false, 1.0f);
}

// Contributions from several sources are summed in one field. Each must later be taken off with
// the same value through RemoveArmorPenetration.
void EnemyBody::AddArmorPenetration(float value) {
    // Tested before the addition: only the step up from zero adds an icon, and further sources
    // just raise the sum. Without an indicator manager the debuff still counts.
    if (armorPenDebuff <= 0.0f && indicatorManager) {
        if (auto* icon = indicatorManager->AddIndicator("ArmorPen", armorPenIndicatorPrefabName))
            StatusIndicatorManager::AttachArmorPenIcon(icon, this);
    }
    armorPenDebuff += value;
}

void EnemyBody::RemoveArmorPenetration(float value) {
    armorPenDebuff -= value;
    // Taking 0.3 off 0.2 leaves 0 instead of -0.1, so the next source starts from zero and brings
    // the icon back.
    if (armorPenDebuff <= 0.0f) {
        armorPenDebuff = 0.0f;
        if (indicatorManager) indicatorManager->RemoveIndicator("ArmorPen");
    }
}

// Replaces the global share inside armorPenDebuff without disturbing the other sources, by
// applying only the change: going from 0.2 to 0.5 adds 0.3, and going from 0.5 to 0 removes 0.5.
void EnemyBody::SetGlobalArmorPenContribution(float total) {
    total = std::max(0.0f, total);
    // A change this small is not stored either, so a slow drift keeps adding up against the old
    // value until it is large enough to be applied.
    if (std::fabs(total - globalArmorPenContribution) <=
        1e-6f * std::max({1.0f, std::fabs(total), std::fabs(globalArmorPenContribution)}))
        return;
    float difference = total - globalArmorPenContribution;
    globalArmorPenContribution = total;
    if (difference > 0.0f) AddArmorPenetration(difference);
    else RemoveArmorPenetration(-difference);
}

// --- numbers -------------------------------------------------------------------

engine::GameObject* EnemyBody::TrySpawnDamageTextObject(engine::Vector3 hitPosition) {
    if (!showDamageText) return nullptr;
    // At the limit the new text is dropped and the old ones stay. Damage, dodge and status texts
    // all pass through here and share that limit, and the test comes before any canvas search or
    // pool call.
    if (DamageText::ActiveCount() >= DamageText::MaxVisible) return nullptr;
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    engine::Vector3 world = hitPosition;
    if (!(damageTextOffset == engine::Vector3{})) world += damageTextOffset;
    engine::GameObject* layer = ResolveDamageTextParent();
    if (!layer || !mainCanvas) return nullptr;
    return SpawnDamageTextUnder(layer, world);
}

void EnemyBody::ShowDamageText(const BigDouble& amount, engine::Vector3 hitPosition, bool isCritical, bool isThorns) {
    // With normal numbers switched off, crits and thorns still show. Dodge and status texts do not
    // pass this filter.
    if (!DamageText::AllowNormalNumbers() && !isCritical && !isThorns) return;
    engine::GameObject* object = TrySpawnDamageTextObject(hitPosition);
    if (!object) return;
    if (auto* text = object->GetComponent<DamageText>()) text->SetDamage(amount, isCritical, isThorns);
}

void EnemyBody::ShowDodgeText(engine::Vector3 hitPosition) {
    engine::GameObject* object = TrySpawnDamageTextObject(hitPosition);
    if (!object) return;
    if (auto* text = object->GetComponent<DamageText>()) text->ShowDodge();
}

void EnemyBody::ShowStatusText(std::string_view text, engine::Color color, engine::Vector3 hitPosition) {
    engine::GameObject* object = TrySpawnDamageTextObject(hitPosition);
    if (!object) return;
    if (auto* number = object->GetComponent<DamageText>()) number->ShowStatus(text, color);
}

engine::GameObject* EnemyBody::ResolveDamageTextParent() {
    // One layer serves all enemies. While it exists the searches below are skipped, and it is only
    // moved back to the front of the child list if something has slipped in before it.
    engine::GameObject* layer = s_damageTextParent.get();
    if (layer) {
        if (layer->transform().GetSiblingIndex() != 0) layer->transform().SetAsFirstSibling();
        return layer;
    }
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!mainCanvas) return nullptr;
    engine::Transform* parent = mainCanvas->transform().Find("SafeArea");
    if (!parent) parent = &mainCanvas->transform();
    // A layer already present under that name is taken over, so no second one is made when only
    // the kept reference was lost.
    engine::Transform* found = parent->Find("DamageTextLayer");
    if (!found) {
        engine::GameObject* made = engine::GameObject::Create("DamageTextLayer");
        made->transform().SetParent(parent, false);
        auto* rect = made->AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with no extra size stretch the layer over its whole parent,
        // whatever the screen size.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {0, 0};
        rect->sizeDelta = {0, 0};
        made->transform().SetLocalScale({1, 1, 1});
        found = &made->transform();
    }
    // A canvas of its own, drawn in its place: the numbers drifting every frame leave
    // the rest of the HUD's kept draw list alone.
    if (!found->gameObject()->GetComponent<engine::Canvas>()) found->gameObject()->AddComponent<engine::Canvas>();
    // First child: every other element of the canvas draws over the numbers.
    found->SetAsFirstSibling();
    s_damageTextParent = found->gameObject();
    return found->gameObject();
}

engine::GameObject* EnemyBody::SpawnDamageTextUnder(engine::GameObject* layer, engine::Vector3 worldPoint) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return nullptr;
    engine::GameObject* number = pools->SpawnFromPool("DamageText", {}, 0.0f);
    if (!number) return nullptr;
    number->transform().SetParent(&layer->transform(), false);
    // World point -> screen point -> a point of the layer.
    engine::Vector3 screen = worldPoint;
    // Without a main camera the world point is used as the screen point.
    if (engine::Camera* camera = engine::Camera::main()) screen = camera->WorldToScreenPoint(worldPoint);
    auto* layerRect = layer->GetComponent<engine::RectTransform>();
    auto* rect = number->GetComponent<engine::RectTransform>();
    engine::Vector2 local;
    // A number with a RectTransform is placed in the layer's own coordinates; one without it falls
    // back to the world position, flattened to z 0.
    if (layerRect && rect && layerRect->ScreenPointToLocalPoint({screen.x, screen.y}, local)) rect->anchoredPosition = local;
    else if (!rect) number->transform().SetPosition({worldPoint.x, worldPoint.y, 0});
    return number;
}
