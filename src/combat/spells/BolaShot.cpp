#include "combat/spells/BolaShot.h"

#include <cmath>

#include "app/pools/PoolUtils.h"
#include "combat/archer/TargetHelper.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

// ---- net -------------------------------------------------------------------------------

void BolaShotEffect::Awake() {
    spriteRenderer_ = GetComponent<engine::SpriteRenderer>();
    baseScale_ = transform().localScale();
}

void BolaShotEffect::OnEnable() {
    hasAppliedEffect_ = false;
    totalDuration = 0;
    wrapped_ = nullptr;
    transform().SetLocalScale(baseScale_);
}

EnemyMovement* BolaShotEffect::wrapped() const { return spellfx::EnemyOn(wrapped_.get()); }

void BolaShotEffect::Initialize(float duration, engine::Transform* priorityTarget) {
    totalDuration = duration;
    ApplyEffectToClosestEnemy(priorityTarget);
}

void BolaShotEffect::ApplyEffectToClosestEnemy(engine::Transform* priorityTarget) {
    if (hasAppliedEffect_) return;
    const engine::Vector3 here = transform().position();
    EnemyMovement* chosen = nullptr;
    if (EnemyMovement* p = priorityTarget ? spellfx::EnemyOn(priorityTarget->gameObject()) : nullptr;
        spellfx::Alive(p)) {
        const engine::Vector3 q = p->transform().position();
        if (std::hypot(q.x - here.x, q.y - here.y) <= searchRadius) chosen = p;
    }
    if (!chosen) {
        const int mask = enemyLayer != 0 ? enemyLayer : spellfx::EnemyMask();
        const int n = engine::Physics2D::OverlapCircle({here.x, here.y}, searchRadius, buffer_, mask);
        float best = 0;
        for (int i = 0; i < n; ++i) {
            EnemyMovement* e = buffer_[i] ? spellfx::EnemyOn(buffer_[i]->gameObject()) : nullptr;
            if (!spellfx::Alive(e)) continue;
            const float d = (e->transform().position() - here).Magnitude();
            if (!chosen || d < best) {
                chosen = e;
                best = d;
            }
        }
    }
    if (!chosen) {
        PoolUtils::DespawnOrDestroy(gameObject());
        return;
    }
    if (engine::Collider2D* c = spellfx::OwnCollider(chosen->gameObject()); c && spriteRenderer_ && spriteRenderer_->sprite) {
        const float width = spriteRenderer_->bounds().width / std::max(std::fabs(transform().lossyScale().x), 0.0001f);
        if (width >= 0.01f) {
            const engine::Vector2 size = c->bounds().size();
            const float s = (std::max(size.x, size.y) + padding) / width;
            transform().SetLocalScale({s, s, 1});
        }
    }
    chosen->TryApplySnare(totalDuration, here);
    hasAppliedEffect_ = true;
    wrapped_ = chosen->gameObject();
    transform().SetParent(&chosen->transform(), true);
    engine::Collider2D* c = spellfx::OwnCollider(chosen->gameObject());
    const engine::Vector2 off = c ? c->offset : engine::Vector2{};
    transform().SetLocalPosition({off.x, off.y, 0});
    PoolUtils::DespawnOrDestroy(gameObject(), totalDuration);
}

// ---- bola ------------------------------------------------------------------------------

void BolaShotProjectile::Awake() {
    rb_ = GetComponent<engine::Rigidbody2D>();
    collider_ = GetComponent<engine::Collider2D>();
}

engine::Transform* BolaShotProjectile::target() const {
    engine::GameObject* g = target_.get();
    return g ? &g->transform() : nullptr;
}

BolaShotEffect* BolaShotProjectile::lastNet() const {
    engine::GameObject* g = lastNet_.get();
    return g ? g->GetComponent<BolaShotEffect>() : nullptr;
}

void BolaShotProjectile::OnEnable() { InitForSpawn(); }

void BolaShotProjectile::InitForSpawn() {
    spawnInitialized_ = true;
    hasDeployed_ = wasLaunchedTowardsTarget_ = initialised_ = deployWanted_ = false;
    timer_ = autoDeployDelay;
    target_ = nullptr;
    lastNet_ = nullptr;
    intendedImpactPosition_ = {};
    durationBonus = 0;
    if (rb_) {
        rb_->bodyType = engine::RigidbodyType2D::Dynamic;
        rb_->gravityScale = gravityScale;
        rb_->velocity = {};
    }
    if (collider_) collider_->SetEnabled(true);

    const engine::Vector3 here = transform().position();
    EnemyMovement* marked = TargetHelper::GetMarkedEnemy(enemySearchRadius, here);
    engine::GameObject* chosen = marked ? marked->gameObject() : nullptr;
    if (!chosen) {
        const int n = engine::Physics2D::OverlapCircle({here.x, here.y}, enemySearchRadius, buffer_, spellfx::EnemyMask());
        float best = 0;
        for (int i = 0; i < n; ++i) {
            engine::Collider2D* c = buffer_[i];
            if (!c || !spellfx::EnemyOn(c->gameObject())) continue;
            const engine::Vector3 p = c->transform().position();
            const float d = std::hypot(p.x - here.x, p.y - here.y);
            if (!chosen || d < best) {
                chosen = c->gameObject();
                best = d;
            }
        }
    }
    target_ = chosen;
    if (chosen) {
        wasLaunchedTowardsTarget_ = true;
        ThrowTowardsTarget();
    } else {
        ThrowBlindly();
    }
}

void BolaShotProjectile::ThrowTowardsTarget() {
    engine::Transform* t = target();
    const engine::Vector3 centre = spellfx::ColliderCentre(*t);
    const engine::Vector2 aim{centre.x, centre.y - targetYOffset};
    intendedImpactPosition_ = aim;
    const engine::Vector3 here = transform().position();
    const engine::Vector2 delta{aim.x - here.x, aim.y - here.y};
    if (delta.SqrMagnitude() < 0.01f) return RequestDeploy();
    const float g = rb_ ? spellfx::GravityFor(rb_->gravityScale) : 0;
    if (rb_) rb_->velocity = spellfx::BallisticVelocity(delta, launchAngle, g, fallbackThrowSpeed, false);
}

void BolaShotProjectile::ThrowBlindly() {
    const float deg = engine::Random::value() < 0.5f ? engine::Random::Range(35.0f, 75.0f)
                                                      : engine::Random::Range(105.0f, 145.0f);
    const float r = deg * engine::Mathf::Deg2Rad;
    if (rb_) rb_->velocity = engine::Vector2{std::cos(r), std::sin(r)} * fallbackThrowSpeed;
}

void BolaShotProjectile::Launch(const SpellEffectLaunch& launch) { Initialize(launch.lifetimeBonus); }

void BolaShotProjectile::Initialize(float durBonus) {
    durationBonus = durBonus;
    initialised_ = true;
    if (deployWanted_) DeployNet();
}

// The net time is only known once initialised: an early opening waits for it.
void BolaShotProjectile::RequestDeploy() {
    if (initialised_) DeployNet();
    else deployWanted_ = true;
}

void BolaShotProjectile::Update() {
    if (hasDeployed_ || deployWanted_) return;
    if (wasLaunchedTowardsTarget_) {
        const engine::Vector3 p = transform().position();
        if (std::hypot(p.x - intendedImpactPosition_.x, p.y - intendedImpactPosition_.y) <= deployProximity)
            return RequestDeploy();
    }
    timer_ -= engine::Time::deltaTime();
    if (timer_ <= 0) RequestDeploy();
}

void BolaShotProjectile::OnCollisionEnter2D(engine::Collider2D*) {
    if (!hasDeployed_) RequestDeploy();
}

void BolaShotProjectile::DeployNet() {
    if (hasDeployed_) return;
    hasDeployed_ = true;
    deployWanted_ = false;
    if (rb_) {
        rb_->velocity = {};
        rb_->bodyType = engine::RigidbodyType2D::Kinematic;
    }
    if (collider_) collider_->SetEnabled(false);
    if (engine::GameObject* templ = netEffectTemplate.get()) {
        if (engine::GameObject* net = PoolUtils::Spawn(templ, transform().position(), 0)) {
            if (auto* effect = net->GetComponent<BolaShotEffect>()) {
                lastNet_ = net;
                effect->totalDuration = 1 + durationBonus;
                effect->ApplyEffectToClosestEnemy(target());
            } else {
                PoolUtils::DespawnOrDestroy(net);
            }
        }
    }
    PoolUtils::DespawnOrDestroy(gameObject());
}
