/*
 * Runs one strike from its set-up to its return to the pool. Launch stores the cast's values and
 * calls Activate, which hands over to RunLightning; that picks the enemy, then draws the bolt and
 * deals the damage at once, or leaves both to RelaySequence when a relay point is set. Update
 * pulses the width and ends the strike after its duration. Set-up has to come after OnEnable,
 * which wipes the previous strike's state, and before Activate. Delayed light callbacks compare
 * lightAttachmentVersion with the number they captured, so one left over from an earlier life does
 * nothing.
 */
#include "combat/spells/LightningController.h"

#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/boot/SafeRoutineRunner.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolUtils.h"
#include "combat/archer/Archer.h"
#include "combat/archer/TargetHelper.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "spells/Spell.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellManager.h"
#include "state/SpellField.h"

namespace {

constexpr const char* kUnknownSource = "Lightning (Unknown)";

// Takes a Ref because the flash may already be gone when the delay runs out; get() then gives null
// and nothing is destroyed.
void DestroyFlash(const engine::Ref<engine::GameObject>& flash) {
    if (engine::GameObject* g = flash.get()) engine::Destroy(g);
}

}  // namespace

// --- life ---------------------------------------------------------------------------------

void LightningController::Awake() {
    archer = Archer::Instance;
    spellManager = SpellManager::Instance;
    soundPlayer = DualVolumeControl::Instance;
    lineRenderer = GetComponent<engine::LineRenderer>();
    if (!lightningLight) lightningLight = gameObject()->GetComponentInChildren<engine::Light2D>(true);
    // The buffer is static and shared by all strikes, so reserving again once the capacity is
    // there costs nothing.
    s_enemyBuffer.reserve(256);
}

// Translates both references through the clone map, so that a copy drives its own line and light
// and not those of the object it was cloned from.
void LightningController::OnCloned(const engine::CloneMap& map) {
    lightningLight = map.Map(lightningLight);
    lineRenderer = map.Map(lineRenderer);
}

void LightningController::Start() { StartRoutine(ActivateIfUncalled()); }

// Fallback for a strike nobody launched: the caster has one frame to call Launch, after which it
// activates itself with the values it holds.
engine::Routine LightningController::ActivateIfUncalled() {
    co_await engine::NextFrame{};
    if (!activated) Activate();
}

// Gives a reused copy a fresh start. baseDamage is not among the values reset, so it keeps its
// last value until SetDamageFromManager is called.
void LightningController::OnEnable() {
    spellManager = SpellManager::Instance;
    if (!archer) archer = Archer::Instance;
    activated = false;
    elapsedTime = 0;
    target = nullptr;
    forcedTarget = nullptr;
    requireForcedTarget = false;
    hasRelayPoint = false;
    relayPoint = {};
    relayPauseSeconds = 0;
    spellInstance.reset();
    retargetOnImpactLoss = false;
    cooldownReductionOnKillPct = 0;
    if (lineRenderer) lineRenderer->SetPositionCount(0);
    // Raised before the light is put back, so callbacks still waiting from the previous life find
    // a different number and leave the light alone.
    ++lightAttachmentVersion;
    PutLightBack();
}

void LightningController::OnDisable() {
    // If the strike is enabled again before the next frame, OnEnable raises the number once more
    // and the callback below skips its work.
    const int version = ++lightAttachmentVersion;
    if (lightningLight) lightningLight->SetEnabled(false);
    // Re-parenting waits a frame: the strike may be going off inside its parent's switch-off.
    if (lightningLight && lightningLight->transform().parent() != &transform()) {
        engine::Ref<LightningController> self(this);
        SafeRoutineRunner::CallNextFrame([self, version] {
            LightningController* s = self.get();
            if (s && s->lightAttachmentVersion == version) s->PutLightBack();
        });
    }
    if (SpellManager* m = SpellManager::Instance) m->Unregister(SpellManager::FieldKind::LightningStrike, gameObject());
}

// Restores the light's resting state: off, child of the strike, at its origin. The local position
// is set last because re-parenting comes first and would otherwise leave an offset.
void LightningController::PutLightBack() {
    if (!lightningLight) return;
    lightningLight->SetEnabled(false);
    if (lightningLight->transform().parent() != &transform()) lightningLight->transform().SetParent(&transform(), true);
    lightningLight->transform().SetLocalPosition({0, 0, 0});
}

void LightningController::Update() {
    if (!activated) return;
    elapsedTime += engine::Time::deltaTime();
    if (lineRenderer) {
        // The floor keeps the division below defined when duration is zero.
        const float d = std::max(duration, 1e-4f);
        // With the default curve and widths, half of the duration gives pulse 1 and width 0.242,
        // while the start and the end give pulse 0 and width 0.169.
        const float pulse = std::clamp(widthOverTime.Evaluate(elapsedTime / d), 0.0f, 1.0f);
        lineRenderer->widthMultiplier = minWidth + (maxWidth - minWidth) * pulse;
    }
    if (elapsedTime >= duration) End();
}

// Clearing the flag stops Update from counting on and ending the strike a second time.
void LightningController::End() {
    activated = false;
    PoolUtils::DespawnOrDestroy(gameObject());
}

// --- set-up by the caster ----------------------------------------------------------------------

void LightningController::SetForcedTarget(EnemyMovement* enemy, bool strict) {
    forcedTarget = enemy;
    requireForcedTarget = strict;
}

// A negative pause becomes 0, which RelaySequence takes as no wait at all.
void LightningController::SetRelayPoint(engine::Vector3 point, float pauseSeconds) {
    hasRelayPoint = true;
    relayPoint = point;
    relayPauseSeconds = std::max(0.0f, pauseSeconds);
}

// Levels below 1 count as 1. The result is used as a fraction of the remaining cooldown, not as
// seconds.
void LightningController::SetScaling(int level) {
    cooldownReductionOnKillPct = SpellExtensions::GetLightningCooldownReductionOnKill(std::max(1, level));
}

// Activate must stay last: without a relay point it deals the damage before returning, so a value
// set after it would miss the hit.
void LightningController::Launch(const SpellEffectLaunch& launch) {
    SetForcedTarget(spellfx::EnemyInParents(launch.target.get()), launch.strictTarget);
    SetDamageFromManager(launch.damage);
    SetScaling(launch.level);
    SetSpellInstance(launch.instance);
    if (launch.relayPoint) SetRelayPoint(*launch.relayPoint, launch.relayPauseSeconds);
    SetRetargetOnImpactLoss(launch.retargetOnImpactLoss);
    Activate();
}

// --- targets ------------------------------------------------------------------------------------

EnemyMovement* LightningController::ResolveLightningTarget(const engine::Transform* source, float range,
                                                           EnemyMovement* forced, bool strictForcedTarget) {
    // Without a source there is no x to measure from, so nobody is chosen. The range is raised to
    // at least 0.1, so zero or negative input still leaves a narrow column.
    if (!source) return nullptr;
    range = std::max(range, 0.1f);
    const float x = source->position().x;
    // Height does not count: an enemy straight above is in reach.
    const auto valid = [range, x](EnemyMovement* e) {
        return e && e->IsTargetable() && std::fabs(e->transform().position().x - x) <= range;
    };
    // A strict target that fails the check ends the search here, with no fallback to the marked or
    // the healthiest enemy.
    if (strictForcedTarget) return valid(forced) ? forced : nullptr;
    if (valid(forced)) return forced;
    if (EnemyMovement* marked = TargetHelper::GetMarkedEnemy(range, source->position()); valid(marked)) return marked;
    // Other strikes refill the same buffer, so its pointers are used only within this search and
    // not kept.
    EnemyRegistry::GetActiveEnemies(&s_enemyBuffer, true);
    EnemyMovement* best = nullptr;
    engine::BigDouble bestHealth = 0;
    for (EnemyMovement* e : s_enemyBuffer) {
        // Strictly more: the first wins a tie, and nobody at zero is picked.
        if (valid(e) && e->currentHealth > bestHealth) {
            best = e;
            bestHealth = e->currentHealth;
        }
    }
    return best;
}

// The search is centred on the archer, then on the field's archer transform, and on the strike
// itself only when neither is there.
const engine::Transform* LightningController::Source() const {
    if (Archer* a = archer.get()) return &a->transform();
    if (const SpellField* f = SpellField::Current(); spellManager && f && f->ArcherTransform()) return f->ArcherTransform();
    return &transform();
}

// --- the strike ------------------------------------------------------------------------------------

void LightningController::Activate() {
    // Keeps a second call, such as the one from ActivateIfUncalled, from striking twice.
    if (activated) return;
    activated = true;
    // RunLightning and the steps after it use the line without checking it, so this test has to
    // come before them.
    if (!lineRenderer) {
        // A template without its line cannot draw a strike.
        End();
        return;
    }
    RunLightning();
}

void LightningController::RunLightning() {
    // This curve shapes the bolt along its length, wide at both ends and thin in the middle; the
    // multiplier set in Update scales the whole shape over time.
    lineRenderer->widthCurve = engine::AnimationCurve({{0, maxWidth}, {0.5f, minWidth}, {1, maxWidth}});
    EnemyMovement* enemy = ResolveLightningTarget(Source(), searchRange, forcedTarget.get(), requireForcedTarget);
    // Without a living enemy there is no bolt and no damage, but the sound and the timed despawn
    // below still happen.
    if (enemy && !enemy->isDead) {
        const engine::Vector3 centre = spellfx::ColliderCentre(enemy->transform());
        engine::Vector3 start{0, spawnHeight, centre.z};
        if (hasRelayPoint) {
            start.x = relayPoint.x;
            start.y = relayPoint.y;
        } else {
            // With searchRange 3 and an enemy centred at x 5, the bolt starts somewhere between x
            // 2 and x 8.
            start.x = centre.x + std::clamp(engine::Random::Range(-searchRange, searchRange), -searchRange, searchRange);
        }
        transform().SetPosition(start);
        // The flash is an object of its own, not a child of the strike, so it needs its own timed
        // removal.
        if (!PerformanceRuntime::ShouldSuppressCosmeticInstantiateFallback()) {
            auto* flash = engine::GameObject::Create("LightningLight");
            flash->transform().SetPosition(start);
            auto* light = flash->AddComponent<engine::Light2D>();
            light->color = engine::Color::White();
            light->radius = flashRange;
            light->intensity = flashIntensity;
            SafeRoutineRunner::Delay(duration, &DestroyFlash, engine::Ref<engine::GameObject>(flash), false);
        }
        if (hasRelayPoint) {
            // The generation is read now, while the enemy is known to be the right one, for
            // comparison after the pause.
            StartRoutine(RelaySequence(engine::Ref<EnemyMovement>(enemy), PoolUtils::GenerationOf(enemy->gameObject())));
        } else {
            // Damage comes last, so the bolt and the light are placed from where the enemy stood
            // before the hit.
            target = enemy->gameObject();
            GenerateZigZagPositions(start, centre);
            AttachImpactLight(enemy);
            ApplyImpactDamage(enemy);
        }
    }
    if (DualVolumeControl* sound = soundPlayer.get()) sound->PlayLightningSound();
    // The per-frame end aims at the same moment; this one only ends this life of the strike.
    PoolUtils::DespawnOrDestroy(gameObject(), duration);
}

// The pause counts against the duration, since elapsedTime runs from Activate: a pause of 0.4 in a
// duration of 1 leaves the bolt about 0.6 seconds on screen.
engine::Routine LightningController::RelaySequence(engine::Ref<EnemyMovement> first, uint32_t firstLife) {
    if (relayPauseSeconds > 0) co_await engine::WaitForSeconds(relayPauseSeconds);
    // A pooled enemy taken out again meanwhile is somebody else.
    EnemyMovement* impact = first.get();
    if (impact && (impact->isDead || PoolUtils::GenerationOf(impact->gameObject()) != firstLife)) impact = nullptr;
    // The second search passes no forced enemy and is not strict, so it may settle on the marked
    // or the healthiest enemy in reach.
    if (!impact && retargetOnImpactLoss) impact = ResolveLightningTarget(Source(), searchRange, nullptr, false);
    if (!impact) {
        // No points means no visible bolt; the strike still lives out its time but hurts nobody.
        lineRenderer->SetPositionCount(0);
        co_return;
    }
    target = impact->gameObject();
    GenerateZigZagPositions(relayPoint, spellfx::ColliderCentre(impact->transform()));
    AttachImpactLight(impact);
    ApplyImpactDamage(impact);
}

// Jaggedness 5 gives 7 points: the two exact ends and five between them at 1/6 to 5/6 of the way,
// each shifted by up to maxOffset in x and y. Zero or less gives a straight line.
void LightningController::GenerateZigZagPositions(engine::Vector3 from, engine::Vector3 to) {
    const int inner = std::max(0, jaggedness);
    lineRenderer->SetPositionCount(inner + 2);
    lineRenderer->SetPosition(0, from);
    for (int i = 1; i <= inner; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(inner + 1);
        engine::Vector3 p = from + (to - from) * t;
        p.x += engine::Random::Range(-maxOffset, maxOffset);
        p.y += engine::Random::Range(-maxOffset, maxOffset);
        lineRenderer->SetPosition(i, p);
    }
    lineRenderer->SetPosition(inner + 1, to);
}

void LightningController::AttachImpactLight(EnemyMovement* enemy) {
    if (!lightningLight || !enemy) return;
    // A new number cancels light callbacks that are still pending, and the delayed one below
    // carries it.
    const int version = ++lightAttachmentVersion;
    if (lightningLight->transform().parent() != &transform()) lightningLight->transform().SetParent(&transform(), true);
    // The light is only moved to the enemy and stays a child of the strike, so it does not follow
    // an enemy that walks on.
    lightningLight->transform().SetPosition(spellfx::ColliderCentre(enemy->transform()));
    lightningLight->SetEnabled(true);
    engine::Ref<LightningController> self(this);
    SafeRoutineRunner::Delay(
        duration,
        [self, version] {
            LightningController* s = self.get();
            if (s && s->lightAttachmentVersion == version) s->PutLightBack();
        },
        false);
}

void LightningController::ApplyImpactDamage(EnemyMovement* enemy) {
    if (!enemy || enemy->isDead) return;
    // Read before the hit, so both damage calls get the position from before any reaction to it.
    const engine::Vector3 at = enemy->transform().position();
    const Spell* spell = spellInstance ? spellInstance->spell.get() : nullptr;
    // Without a spell the hit is booked under the fallback name, and neither the fork nor the
    // cooldown cut can follow.
    if (!spell) {
        enemy->TakeDamage(baseDamage, kUnknownSource, std::nullopt, true, at);
        return;
    }
    enemy->TakeDamage(baseDamage, spell->spellName, spell->rarity, false, at);
    if (spellManager && spellManager->WornPrefixTotals().lightningForkOnHit)
        spellManager->TriggerChainLightningFrom(&enemy->transform(), baseDamage, spellInstance.get());
    // Checked after TakeDamage, so only a kill by this hit counts. With 8 seconds left and a
    // fraction of 0.25, 6 remain; the floor at 0 covers fractions above 1.
    if (enemy->isDead && cooldownReductionOnKillPct > 0) {
        const float cd = spellInstance->currentCooldown;
        spellInstance->currentCooldown = std::max(0.0f, cd - cooldownReductionOnKillPct * cd);
    }
}
