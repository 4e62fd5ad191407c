#pragma once
// The combat test field with the archer armed: an "Arrow" pool of real arrows
// (kinematic body, trigger tip, trail), a fire point, and helpers for enemies
// that stand still where they are put.
#include "combat/archer/Arrow.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/feedback/TrailFader.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/TrailRenderer.h"
#include "src/combat/CombatTestField.h"

namespace vtest {

class AttackField : public CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        trail = engine::GameObject::CreateTemplate("ArrowTrail");
        trail->AddComponent<PooledId>()->tag = "ArrowTrail";
        trail->AddComponent<engine::TrailRenderer>()->time = 0.2f;
        trail->AddComponent<TrailFader>();
        arrowTemplate = MakeArrowTemplate("Arrow");
        poolManager->EnsurePool("Arrow", arrowTemplate, 4, true);
        auto* fire = engine::GameObject::Create("FirePoint", &archer->transform());
        fire->transform().SetLocalPosition({0.2f, 0, 0});
        archer->firePoint = fire;
        archer->ArrowPrefab = arrowTemplate;
        archer->arrowSpeed = 10;
        archer->enemyLayer = engine::LayerMask::Everything;
        archer->originalFirePointLocalPos = {0.2f, 0, 0};
    }

    engine::GameObject* MakeArrowTemplate(const std::string& tag) {
        auto* t = engine::GameObject::CreateTemplate(tag);
        t->AddComponent<PooledId>()->tag = tag;
        t->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* tip = t->AddComponent<engine::CircleCollider2D>();
        tip->isTrigger = true;
        tip->radius = 0.05f;
        t->AddComponent<Arrow>()->trailPrefab = trail;
        return t;
    }

    // A walker whose health is set and that does not walk.
    EnemyBody* Still(engine::Vector3 at, int world = 1) {
        EnemyBody* e = ReadyWalker(world, at);
        e->canMove = false;
        return e;
    }

    // Arrows out of the pool now, in the order the pool holds them.
    std::vector<Arrow*> LiveArrows(const std::string& tag = "Arrow") const {
        std::vector<Arrow*> out;
        for (Arrow* a : engine::FindObjectsOfType<Arrow>())
            if (a->gameObject()->activeInHierarchy() && a->GetComponent<PooledId>()->tag == tag) out.push_back(a);
        return out;
    }

    // Frames until the condition holds (false after the limit).
    template <class F>
    bool RunUntil(F done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    engine::GameObject* trail = nullptr;
    engine::GameObject* arrowTemplate = nullptr;
};

}  // namespace vtest
