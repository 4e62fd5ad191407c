/*
 * Draws a portal through a child renderer, while the hidden body renderer stays on as the source
 * of sorting and fade. Attach prepares the template; on a live portal LateUpdate finds both
 * renderers once, then copies from body to ring.
 */
#include "run/PortalRingLook.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

engine::SpriteRenderer* PortalRingLook::Attach(engine::GameObject* portalTemplate, const std::string& spriteName) {
    auto* body = portalTemplate ? portalTemplate->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!body) return nullptr;
    // Only the drawing is switched off: LateUpdate still reads color and sorting from this
    // renderer.
    body->forceRenderingOff = true;
    engine::GameObject* child = nullptr;
    if (engine::Transform* found = portalTemplate->transform().Find(ChildName)) {
        child = found->gameObject();
    } else {
        child = engine::GameObject::CreateTemplate(ChildName);
        child->transform().SetParent(&portalTemplate->transform(), false);
        child->AddComponent<engine::SpriteRenderer>();
        child->AddComponent<PortalRingLook>();
    }
    auto* ring = child->GetComponent<engine::SpriteRenderer>();
    ring->SetSprite(spriteName);
    ring->sortingLayerName = body->sortingLayerName;
    ring->sortingOrder = body->sortingOrder;
    return ring;
}

void PortalRingLook::LateUpdate() {
    if (!ring_) ring_ = GetComponent<engine::SpriteRenderer>();
    if (!body_) {
        engine::Transform* parent = transform().parent();
        body_ = parent ? parent->gameObject()->GetComponent<engine::SpriteRenderer>() : nullptr;
    }
    // Without a parent or a body sprite the ring keeps its look. Below, alpha alone is copied from
    // the color, so the ring's own tint survives.
    if (!ring_ || !body_) return;
    // The enemy writes its sorting and its death fade on the body renderer.
    ring_->color.a = body_->color.a;
    if (ring_->sortingOrder != body_->sortingOrder) ring_->sortingOrder = body_->sortingOrder;
    if (ring_->sortingLayerName != body_->sortingLayerName) ring_->sortingLayerName = body_->sortingLayerName;
}
