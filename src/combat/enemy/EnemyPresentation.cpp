#include "combat/enemy/EnemyPresentation.h"

#include "combat/enemy/EnemyBody.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

void EnemyPresentation::Awake() {
    enemy_ = GetComponent<EnemyBody>();
    sprite_ = GetComponent<engine::SpriteRenderer>();
    animator_ = GetComponent<engine::Animator>();
}

void EnemyPresentation::OnEnable() {
    if (engine::SpriteRenderer* s = sprite_.get()) s->color.a = 1.0f;
}

void EnemyPresentation::LateUpdate() {
    EnemyBody* e = enemy_.get();
    if (!e) return;
    if (engine::SpriteRenderer* s = sprite_.get()) {
        s->flipX = e->flipX;
        s->sortingLayerName = std::string(e->SortingLayerName());
        s->sortingOrder = e->SortingOrder();
        e->spriteHalfHeight = s->bounds().height * 0.5f;
    }
    if (engine::Animator* a = animator_.get()) {
        a->speed = e->animatorSpeed;
        a->SetBool("isDead", e->animatorIsDead);
        a->SetBool("canAttack", e->animatorCanAttack);
    }
}
