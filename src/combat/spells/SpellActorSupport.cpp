/*
 * Looks up enemies and aim points, works out throws and ends an actor's life, all without keeping
 * state between calls. The lookups that take a pointer accept null and answer null or false, so
 * their results can be chained unchecked. For a throw, GravityFor supplies the positive gravity
 * that BallisticVelocity expects.
 */
#include "combat/spells/SpellActorSupport.h"

#include <cmath>
#include <limits>

#include "app/pools/PoolManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"

namespace spellfx {

EnemyMovement* EnemyOn(const engine::GameObject* object) {
    return object ? const_cast<engine::GameObject*>(object)->GetComponent<EnemyMovement>() : nullptr;
}

EnemyMovement* EnemyInParents(const engine::GameObject* object) {
    return object ? const_cast<engine::GameObject*>(object)->GetComponentInParent<EnemyMovement>() : nullptr;
}

EnemyMovement* EnemyInParents(const engine::Transform* t) { return t ? EnemyInParents(t->gameObject()) : nullptr; }

bool Targetable(const EnemyMovement* enemy) { return enemy && enemy->IsTargetable(); }
bool Alive(const EnemyMovement* enemy) { return enemy && !enemy->isDead; }

int EnemyMask() {
    const int layer = engine::LayerMask::NameToLayer("Enemy");
    // A mask has one bit per layer: layer 8 gives 1 << 8 = 256.
    return layer >= 0 ? (1 << layer) : engine::LayerMask::Everything;
}

engine::Collider2D* OwnCollider(const engine::GameObject* object) {
    return object ? const_cast<engine::GameObject*>(object)->GetComponent<engine::Collider2D>() : nullptr;
}

engine::Vector3 ColliderCentre(const engine::Transform& t, bool searchChildren) {
    engine::GameObject* g = t.gameObject();
    engine::Collider2D* c = g->GetComponent<engine::Collider2D>();
    if (!c && searchChildren) c = g->GetComponentInChildren<engine::Collider2D>();
    const engine::Vector3 p = t.position();
    if (!c) return p;
    const engine::Vector2 centre = c->bounds().center;
    // The collider is flat, so depth comes from the transform.
    return {centre.x, centre.y, p.z};
}

engine::Vector2 BallisticVelocity(engine::Vector2 delta, float launchAngleDegrees, float g, float fallbackSpeed,
                                  bool steep75) {
    const float dx = std::fabs(delta.x);
    float theta = launchAngleDegrees * engine::Mathf::Deg2Rad;
    // Below an aim line of 45 degrees, delta (2, 3) is out of reach since 3 > 2; at 75 degrees the
    // line passes 2 × 3.73 = 7.46 high and an arc exists. Nearly vertical aims, dx up to 0.1, keep
    // their angle.
    if (steep75 && dx > 0.1f && delta.y > dx * std::tan(theta)) theta = 75 * engine::Mathf::Deg2Rad;
    if (g >= 0.01f) {
        const float c = std::cos(theta);
        // The arc's height equation solved for v² = dx² × g / k. For delta (4, 0), 45 degrees and
        // g = 10: k = 2 × 0.5 × 4 = 4, v = √40 ≈ 6.32, so the throw is about (4.47, 4.47).
        const float k = 2 * c * c * (dx * std::tan(theta) - delta.y);
        // k is zero or negative when the aim lies on or above the launch line, which no speed can
        // reach. An aim straight below gives v = 0, a plain drop.
        if (k > 0 && std::isfinite(k)) {
            const float v = std::sqrt(dx * dx * g / k);
            if (std::isfinite(v)) return {(delta.x < 0 ? -1.0f : 1.0f) * v * c, v * std::sin(theta)};
        }
    }
    return delta.Normalized() * fallbackSpeed;
}

// Downward gravity is negative in y; -9.81 at scale 0.5 becomes 4.905.
float GravityFor(float gravityScale) { return std::fabs(engine::Physics2D::gravity().y * gravityScale); }

void ReturnToPoolOrDestroy(engine::GameObject* object) {
    if (!object) return;
    // While the pools shut down an object is destroyed, not handed back.
    if (PoolManager* pools = PoolManager::Instance; pools && !PoolManager::IsShuttingDown)
        pools->ReturnToPool(object);
    else
        engine::Destroy(object);
}

}  // namespace spellfx

void spellfx::PlayCraterLook(const std::vector<engine::ParticleSystem*>& particles, engine::Animator* animator,
                             bool controlParticles, bool controlAnimator) {
    if (controlParticles)
        for (auto* p : particles) p->Play(true);
    // Without a controller or a current state there is nothing to play again, and the animator is
    // left alone.
    if (controlAnimator && animator && animator->HasController() && !animator->currentStateName().empty())
        animator->Play(animator->currentStateName(), 0);
}

void spellfx::StopCraterParticles(const std::vector<engine::ParticleSystem*>& particles) {
    for (auto* p : particles) {
        p->Stop(true);
        p->Clear(true);
    }
}
