/*
 * Moves one arrow in a straight line and damages enemies its trigger meets. Launch unpacks a spell
 * launch into Initialize, which fixes the direction, stores the damage data, attaches the trails
 * and starts the life countdown. From then on Update moves the arrow, OnTriggerEnter2D deals the
 * hits and LifeCountdown ends the flight through ReturnToPool. The object is built for reuse, so
 * OnEnable wipes what the last flight left and has to run before Initialize.
 */
#include "combat/spells/PiercingArrowController.h"

#include <algorithm>
#include <cmath>

#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer2D.h"
#include "spells/SpellManager.h"

void PiercingArrowController::Awake() {
    col_ = GetComponent<engine::Collider2D>();
    // Room for 64 hits before the list must grow; clear() in OnEnable keeps that room for the next
    // flight.
    hitEnemies_.reserve(64);
}

// Clears the direction as well as the hits. Enabling the arrow after Initialize would therefore
// lose its aim and leave it standing still.
void PiercingArrowController::OnEnable() {
    hitEnemies_.clear();
    if (col_) col_->SetEnabled(true);
    direction_ = {};
}

void PiercingArrowController::OnDisable() {
    // Stopped here too, so a countdown from this flight cannot end a later one.
    StopRoutine(lifeRoutine_);
    front_.Release(trailDetachDelay, false);
    back_.Release(trailDetachDelay, false);
    if (SpellManager* m = SpellManager::Instance) m->Unregister(SpellManager::FieldKind::PiercingArrow, gameObject());
}

void PiercingArrowController::Launch(const SpellEffectLaunch& launch) {
    Initialize(launch.origin, launch.target.get(), launch.damage, launch.level, launch.sourceId, launch.rarity);
}

void PiercingArrowController::Initialize(engine::Vector3 spawnPos, engine::Transform* target,
                                         const engine::BigDouble& dmg, int level, std::string spellName,
                                         std::optional<SpellRarity> spellRarity) {
    transform().SetPosition(spawnPos);
    // Without a target that belongs to an enemy the aim stays at the world origin, and the arrow
    // flies towards (0, 0).
    engine::Vector3 aim{};
    if (target && spellfx::EnemyInParents(target)) aim = spellfx::ColliderCentre(*target);
    const engine::Vector3 to = aim - spawnPos;
    const float d = to.Magnitude();
    // An aim closer than 0.00001 has no usable direction: dividing by it would blow up, so the
    // arrow gets none and waits out its lifetime.
    direction_ = d > 1e-5f ? engine::Vector2{to.x / d, to.y / d} : engine::Vector2{};
    // The -90 means rotation 0 is flying up: direction (0, 1) gives 90 - 90 = 0, direction (1, 0)
    // gives 0 - 90 = -90.
    transform().SetRotationZ(std::atan2(direction_.y, direction_.x) * engine::Mathf::Rad2Deg - 90);
    finalDamage = dmg;
    spellLevel = level;
    sourceId = std::move(spellName);
    rarity = spellRarity;
    front_.Attach(transform(), trailFrontPrefab.get(), frontTrailTagFallback, 0, 12, frontLocalOffset);
    back_.Attach(transform(), trailBackPrefab.get(), backTrailTagFallback, 12, 12, backLocalOffset);
    // Needs both the new direction and the attached trails, so it follows them. Straight up or
    // down counts as flying right.
    SetTrailLayers(direction_.x >= 0);
    StopRoutine(lifeRoutine_);
    lifeRoutine_ = StartRoutine(LifeCountdown(lifeTime));
}

engine::Routine PiercingArrowController::LifeCountdown(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    ReturnToPool();
}

void PiercingArrowController::ReturnToPool() {
    // The trails are let go while the arrow is still in hand, before it goes back to the pool or
    // is destroyed.
    front_.Release(trailDetachDelay, true);
    back_.Release(trailDetachDelay, true);
    spellfx::ReturnToPoolOrDestroy(gameObject());
}

void PiercingArrowController::SetLayer(engine::GameObject* trail, const std::string& layer) {
    if (!trail) return;
    // A trail is mostly one object: its own renderers without collecting a list.
    if (trail->transform().childCount() == 0) {
        for (const auto& c : trail->components())
            if (auto* r = dynamic_cast<engine::Renderer2D*>(c.get())) r->sortingLayerName = layer;
        return;
    }
    for (engine::Renderer2D* r : trail->GetComponentsInChildren<engine::Renderer2D>(true)) r->sortingLayerName = layer;
}

void PiercingArrowController::SetTrailLayers(bool flyingRight) {
    // Flying left, the head's trail passes behind the enemies and the tail's in front.
    SetLayer(front_.instance(), flyingRight ? frontLayerName : backLayerName);
    SetLayer(back_.instance(), flyingRight ? backLayerName : frontLayerName);
}

void PiercingArrowController::Update() {
    const float step = speed * engine::Time::deltaTime();
    transform().Translate({direction_.x * step, direction_.y * step, 0});
}

bool PiercingArrowController::HasHit(const EnemyMovement* enemy) const {
    return std::any_of(hitEnemies_.begin(), hitEnemies_.end(),
                       [enemy](const engine::Ref<EnemyMovement>& r) { return r.get() == enemy; });
}

void PiercingArrowController::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Enemy")) return;
    EnemyMovement* enemy = spellfx::EnemyInParents(other->gameObject());
    if (!enemy || enemy->isDead || HasHit(enemy)) return;
    // Noted before any damage is dealt, so another collider of the same enemy, or a second entry,
    // is turned away by HasHit.
    hitEnemies_.emplace_back(enemy);
    // Pierced first, so this very hit profits from it.
    if (SpellManager* m = SpellManager::Instance)
        if (const float pen = m->GetPiercingArrowArmorPen(spellLevel); pen > 0) enemy->AddArmorPenetration(pen);
    enemy->TakeDamage(finalDamage, sourceId, rarity, false, transform().position());
}
