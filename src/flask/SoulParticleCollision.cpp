/*
 * Turns an effect object into a soul carrier and grants its soul to the flask. The flight
 * component moves the trigger to the vessel, whose touch calls Deliver; OnDisable calls it as the
 * fallback. Both share soulAdded, cleared on each enable, so one trip grants at most one soul.
 */
#include "flask/SoulParticleCollision.h"

#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/SpriteRenderer.h"
#include "flask/FlaskManager.h"
#include "flask/SoulParticleFlight.h"
#include "flask/SoulVessel.h"

void SoulParticleCollision::Equip(engine::GameObject* particle) {
    // A pooled object may come through here again; its components are added once.
    if (!particle || particle->GetComponent<SoulParticleCollision>()) return;
    auto* collider = particle->AddComponent<engine::CircleCollider2D>();
    collider->isTrigger = true;
    collider->radius = 0.5f;
    if (const int layer = engine::LayerMask::NameToLayer("Souls"); layer >= 0) particle->SetLayer(layer);
    particle->AddComponent<SoulParticleFlight>();
    particle->AddComponent<SoulParticleCollision>();
}

void SoulParticleCollision::Start() {
    if (started_) return;
    started_ = true;
    flaskManager = FlaskManager::Instance;
}

void SoulParticleCollision::OnEnable() {
    soulAdded = false;
    if (auto* look = GetComponent<engine::SpriteRenderer>()) look->SetEnabled(true);
}

void SoulParticleCollision::OnDisable() {
    if (!soulAdded) Deliver();
}

void SoulParticleCollision::OnTriggerEnter2D(engine::Collider2D* other) {
    if (soulAdded || !other || !other->gameObject()->CompareTag(SoulVessel::Tag)) return;
    // If the grant is refused, soulAdded stays false: the sprite stays visible and OnDisable tries
    // again.
    Deliver();
    // Gone into the flask; its pool takes it back on its own timer.
    if (soulAdded)
        if (auto* look = GetComponent<engine::SpriteRenderer>()) look->SetEnabled(false);
}

void SoulParticleCollision::Deliver() {
    if (!flaskManager || FlaskManager::IsEternalWaveActive()) return;
    flaskManager->AddSoul();
    soulAdded = true;
}
