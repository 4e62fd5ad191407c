#pragma once
// A soul particle's delivery: one soul grant to the flask when it touches the object
// tagged "SoulVessel", or when it is put away before it got there. Once per enable:
// the pooled particle may deliver again after it comes back from its pool.
#include "engine/core/Component.h"

namespace engine {
class Collider2D;
class GameObject;
}

class FlaskManager;

class SoulParticleCollision : public engine::Behaviour<SoulParticleCollision> {
public:
    engine::Ref<FlaskManager> flaskManager;
    bool soulAdded = false;

    // Makes a pooled effect a soul particle: a trigger that flies to the vessel and delivers.
    static void Equip(engine::GameObject* particle);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    void Deliver();
    bool started_ = false;
};
