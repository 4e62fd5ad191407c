#include "combat/spells/BlackHoleEffect.h"

#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/perf/PerformanceRuntime.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer2D.h"
#include "spells/SpellManager.h"

namespace {

engine::ParticleSystem* ChildParticles(engine::GameObject* root, const std::string& name) {
    for (engine::ParticleSystem* p : root->GetComponentsInChildren<engine::ParticleSystem>(true))
        if (p->gameObject()->name() == name) return p;
    return nullptr;
}

void ShowRenderers(engine::GameObject* root, bool on) {
    for (engine::Renderer2D* r : root->GetComponentsInChildren<engine::Renderer2D>(true)) r->SetEnabled(on);
}

}  // namespace

void BlackHoleEffect::Awake() {
    pullCollider_ = GetComponent<engine::Collider2D>();
    if (pullCollider_) pullCollider_->isTrigger = true;
    for (engine::Collider2D* c : gameObject()->GetComponentsInChildren<engine::Collider2D>(true))
        if (c != pullCollider_ && c->gameObject()->name() == coreName) innerDamageCollider_ = c;
    particle1_ = ChildParticles(gameObject(), particle1Name);
    particle2_ = ChildParticles(gameObject(), particle2Name);
    explosionParticles_ = ChildParticles(gameObject(), explosionParticlesName);
    if (explosionParticles_) explosionParticles_->gameObject()->SetActive(false);
    fxLight_ = gameObject()->GetComponentInChildren<engine::Light2D>(true);
    if (innerDamageCollider_) initialScale_ = innerDamageCollider_->transform().localScale();
    initialRootScale_ = transform().localScale();
    baseEffectRadius_ = effectRadius;
    baseDuration_ = duration;
    basePullSpeed_ = pullSpeed;
    p1Rate_ = particle1_ ? particle1_->emission.rateOverTime : 0;
    p2Rate_ = particle2_ ? particle2_->emission.rateOverTime : 0;
    lightInitialIntensity_ = lightMaxIntensity > 0 ? lightMaxIntensity : (fxLight_ ? fxLight_->intensity : 1);
    sucked_.reserve(64);
    affected_.reserve(64);
}

bool BlackHoleEffect::Contains(const std::vector<engine::Ref<engine::GameObject>>& list, const engine::GameObject* g) {
    for (const auto& r : list)
        if (r.get() == g) return true;
    return false;
}

void BlackHoleEffect::ReleaseAffected() {
    for (const auto& r : affected_)
        if (EnemyMovement* e = spellfx::EnemyOn(r.get())) e->SetSoakedState(false);
    affected_.clear();
}

void BlackHoleEffect::KillCoreTweens() {
    if (innerDamageCollider_) engine::Tween::Kill(innerDamageCollider_->gameObject());
}

void BlackHoleEffect::OnEnable() {
    isPulsating_ = preExplosionSoundPlayed_ = emissionStopped1_ = emissionStopped2_ = hasExploded_ = false;
    lifeTimer_ = pullTickTimer_ = 0;
    sucked_.clear();
    ReleaseAffected();
    damageBonusPerEnemy_ = pulseDamageBonus_ = 0;
    duration = baseDuration_;
    pullSpeed = basePullSpeed_;
    effectRadius = baseEffectRadius_;
    transform().SetLocalScale(initialRootScale_);
    KillCoreTweens();
    if (innerDamageCollider_) {
        innerDamageCollider_->transform().SetLocalScale(initialScale_);
        ShowRenderers(innerDamageCollider_->gameObject(), true);
    }
    if (pullCollider_) pullCollider_->SetEnabled(true);
    for (auto [ps, rate] : {std::pair{particle1_, p1Rate_}, std::pair{particle2_, p2Rate_}})
        if (ps) {
            ps->emission.rateOverTime = rate;
            ps->Clear(true);
            ps->Play(true);
        }
    if (explosionParticles_) {
        explosionParticles_->Stop(true);
        explosionParticles_->Clear(true);
        explosionParticles_->gameObject()->SetActive(false);
    }
    engine::Vector3 p = transform().position();
    if (p.y > MAX_SPAWN_Y) transform().SetPosition({p.x, MAX_SPAWN_Y, p.z});
    lightFadeStarted_ = false;
    if (fxLight_) {
        engine::Tween::Kill(fxLight_);
        fxLight_->intensity = lightInitialIntensity_;
        fxLight_->SetEnabled(true);
    }
}

void BlackHoleEffect::OnDisable() {
    ReleaseAffected();
    KillCoreTweens();
    for (engine::ParticleSystem* ps : {particle1_, particle2_, explosionParticles_})
        if (ps) {
            ps->Stop(true);
            ps->Clear(true);
        }
    if (fxLight_) {
        engine::Tween::Kill(fxLight_);
        fxLight_->SetEnabled(false);
    }
}

void BlackHoleEffect::OnDestroy() {
    KillCoreTweens();
    if (SpellManager* m = SpellManager::Instance) m->Unregister(SpellManager::FieldKind::BlackHole, gameObject());
}

void BlackHoleEffect::Launch(const SpellEffectLaunch& launch) {
    Initialise(launch.damage, launch.sourceId, launch.rarity, launch.lifetimeBonus, launch.sizeBonus,
               launch.soakBonus, launch.pulseBonus, launch.speedMultiplier);
}

void BlackHoleEffect::Initialise(const engine::BigDouble& totalDamage, std::string source,
                                 std::optional<SpellRarity> rarity, float durationBonus, float biggerCenterBonus,
                                 float damageSoakBonus, float pulseDamageBonus, float pullSpeedMultiplier) {
    explosionDamage = totalDamage;
    duration = std::max(baseDuration_ + durationBonus, 0.05f);
    pullSpeed = std::max(pullSpeedMultiplier, 0.01f) * basePullSpeed_;
    sourceId_ = std::move(source);
    rarity_ = rarity;
    transform().SetLocalScale(initialRootScale_ * (1 + std::max(biggerCenterBonus, 0.0f)));
    effectRadius = baseEffectRadius_;
    damageBonusPerEnemy_ = std::max(damageSoakBonus, 0.0f);
    pulseDamageBonus_ = std::clamp(pulseDamageBonus, 0.0f, 2.0f);
}

void BlackHoleEffect::FixedUpdate() {
    if (hasExploded_) return;
    const float step = engine::Time::fixedDeltaTime();
    const float interval = PerformanceRuntime::ActiveProfile().physicsQueryIntervalSeconds;
    if (interval > 0) {
        pullTickTimer_ += step;
        if (pullTickTimer_ < interval) return;
        pullTickTimer_ = 0;
    }
    PullAndSwirlEnemies(step);
}

void BlackHoleEffect::PullAndSwirlEnemies(float step) {
    if (!pullCollider_) return;
    const engine::Vector3 ls = transform().lossyScale();
    const engine::Vector2 s{std::fabs(ls.x), std::fabs(ls.y)};
    const engine::Vector3 here = transform().position();
    // The collider's offset in world space (the object is never turned).
    const engine::Vector2 centre{here.x + pullCollider_->offset.x * s.x + s.x * pullCenterOffset.x,
                                 here.y + pullCollider_->offset.y * s.y + s.y * pullCenterOffset.y};
    const int n = engine::Physics2D::OverlapCollider(*pullCollider_, pullHits_);
    if (n == 0) return;
    const engine::Vector2 iso{std::max(std::fabs(isoMoveScale.x), 0.001f), std::max(std::fabs(isoMoveScale.y), 0.001f)};
    const float sMax = std::max(s.x, s.y);
    const float R = std::max(effectRadius * sMax, 0.001f);
    const float boost = std::max(std::sqrt(sMax), 1.0f);
    const engine::Bounds core = innerDamageCollider_ ? innerDamageCollider_->bounds() : engine::Bounds{};
    for (int i = 0; i < n; ++i) {
        engine::Collider2D* c = pullHits_[i];
        EnemyMovement* e = c ? spellfx::EnemyOn(c->gameObject()) : nullptr;
        if (!e || e->isBoss || e->isPortal || e->isDead) continue;
        engine::GameObject* g = e->gameObject();
        if (!Contains(affected_, g)) {
            // Enemies that died while held leave no entry behind (a long pull would pile them up).
            std::erase_if(affected_, [](const engine::Ref<engine::GameObject>& r) { return !r.get(); });
            affected_.emplace_back(g);
        }
        e->SetSoakedState(true);
        engine::Vector3 p = e->transform().position();
        if (innerDamageCollider_ && !Contains(sucked_, g) && core.Contains({p.x, p.y})) sucked_.emplace_back(g);
        const engine::Vector2 to{centre.x - p.x, centre.y - p.y};
        const float d = to.Magnitude();
        if (d < 0.05f) continue;
        const float k = std::clamp(1 - std::clamp(d / R, 0.0f, 1.0f), 0.0f, 1.0f);
        const engine::Vector2 v{to.x / iso.x, to.y / iso.y};
        const engine::Vector2 pull = v.Normalized();
        const engine::Vector2 swirl = engine::Vector2{-v.y, v.x}.Normalized();
        const float pullStep = boost * pullSpeed * step * (0.25f + 1.75f * k);
        const float swirlStep = swirlSpeed * step * k;
        p.x += (pull.x * pullStep + swirl.x * swirlStep) * iso.x;
        p.y += (pull.y * pullStep + swirl.y * swirlStep) * iso.y;
        e->transform().SetPosition(p);
    }
}

void BlackHoleEffect::Update() {
    if (hasExploded_) return;
    lifeTimer_ += engine::Time::deltaTime();
    if (!preExplosionSoundPlayed_ && lifeTimer_ >= duration - 0.9f) {
        preExplosionSoundPlayed_ = true;
        if (DualVolumeControl* audio = DualVolumeControl::Instance) audio->PlayBlackHoleExplosionSound();
    }
    if (!isPulsating_ && lifeTimer_ >= duration - 1.5f) {
        isPulsating_ = true;
        if (innerDamageCollider_) {
            engine::Transform& t = innerDamageCollider_->transform();
            engine::Tweens::Scale(t, t.localScale() * 1.15f, 0.3f)
                .SetEase(engine::Ease::InOutSine)
                .SetLoops(-1, engine::LoopType::Yoyo);
        }
    }
    if (!emissionStopped1_ && lifeTimer_ >= duration - stopOffset1) {
        emissionStopped1_ = true;
        if (particle1_) particle1_->emission.rateOverTime = 0;
    }
    if (!emissionStopped2_ && lifeTimer_ >= duration - stopOffset2) {
        emissionStopped2_ = true;
        if (particle2_) particle2_->emission.rateOverTime = 0;
    }
    if (fxLight_ && !lightFadeStarted_ && lifeTimer_ >= std::max(duration - lightFadeDuration, 0.0f)) {
        lightFadeStarted_ = true;
        engine::Tween::Kill(fxLight_);
        engine::Light2D* light = fxLight_;
        engine::Tweens::Intensity(*light, 0, std::max(lightFadeDuration, 0.01f))
            .SetEase(engine::Ease::InOutSine)
            .OnComplete([light] { light->SetEnabled(false); });
    }
    if (lifeTimer_ >= duration) Explode();
}

void BlackHoleEffect::Explode() {
    if (hasExploded_) return;
    hasExploded_ = true;
    if (fxLight_) {
        engine::Tween::Kill(fxLight_);
        fxLight_->SetEnabled(false);
    }
    KillCoreTweens();
    if (!innerDamageCollider_) {
        engine::Log::Error("[BlackHole] innerDamageCollider fehlt!");
    } else {
        const double factor = 1.0 + static_cast<double>(damageBonusPerEnemy_) * static_cast<double>(sucked_.size()) +
                              static_cast<double>(pulseDamageBonus_);
        const engine::BigDouble damage = explosionDamage * engine::BigDouble(factor);
        lastExplosionDamage_ = damage;
        const int n = engine::Physics2D::OverlapCollider(*innerDamageCollider_, explosionHits_);
        for (int i = 0; i < n; ++i) {
            EnemyMovement* e = explosionHits_[i] ? spellfx::EnemyOn(explosionHits_[i]->gameObject()) : nullptr;
            if (!e || e->isDead) continue;
            e->TakeDamage(damage, sourceId_, rarity_, false, e->transform().position());
        }
        ShowRenderers(innerDamageCollider_->gameObject(), false);
    }
    ReleaseAffected();
    if (explosionParticles_) {
        explosionParticles_->gameObject()->SetActive(true);
        explosionParticles_->Play(true);
    }
    if (pullCollider_) pullCollider_->SetEnabled(false);
    StartRoutine(ReturnAfter(2));
}

engine::Routine BlackHoleEffect::ReturnAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (SpellManager* m = SpellManager::Instance) m->Unregister(SpellManager::FieldKind::BlackHole, gameObject());
    spellfx::ReturnToPoolOrDestroy(gameObject());
}
