/*
 * Looks up the sprite renderer once, then resets only its alpha on enabling, keeping the tint.
 */
#include "combat/enemy/EnemyPresentation.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

void EnemyPresentation::Awake() { sprite_ = GetComponent<engine::SpriteRenderer>(); }

void EnemyPresentation::OnEnable() {
    if (engine::SpriteRenderer* s = sprite_.get()) s->color.a = 1.0f;
}
