/*
 * Turns an agent's movement into its look: mirroring, tilt, draw order and sorting layer.
 * Direction arrives in two ways: Update measures it towards the tracked target each frame, and
 * callers can push it through SetMovementDirection or LookTowards, which work without a target.
 * Both feed facingRight_ and verticalSign_, from which ApplyFacing sets the flip and
 * ApplyLockedRotation the tilt. The trigger callbacks count overlapping zones and pick the layer
 * from those counts. Nothing here changes the agent's position; the code that owns the agent does
 * that.
 */
#include "combat/pets/FoxAgentController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"

engine::Transform* FoxAgentController::target() const {
    engine::GameObject* g = target_.get();
    return g ? &g->transform() : nullptr;
}

void FoxAgentController::Awake() {
    if (!spriteRenderer) spriteRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
    frontCount_ = backCount_ = 0;
    SetLayer(baseSortingLayer);
    facingRight_ = defaultFacingRight;
    rotationLocked_ = lockZRotation;
    // Only the size is kept, because verticalSign_ alone decides which way the tilt goes: -15 and
    // 15 act alike.
    rotationMagnitude_ = std::fabs(facingRightZRotation);
    // Called directly, since SetFacingRight returns early when facingRight_ already holds the
    // wanted value.
    ApplyFacing();
    ApplyLockedRotation();
    UpdateSortingOrder();
}

void FoxAgentController::Initialize(engine::Transform* followTarget, float, bool keepZRotation) {
    rotationLocked_ = keepZRotation;
    ResetSortingLayerState();
    target_ = followTarget ? followTarget->gameObject() : nullptr;
    UpdateFacingImmediate();
    if (engine::Transform* t = target()) {
        const engine::Vector3 d = t->position() - transform().position();
        SetMovementDirection(d.x, d.y);
    }
    ApplyLockedRotation();
    UpdateSortingOrder();
}

void FoxAgentController::SetTarget(engine::Transform* followTarget) {
    target_ = followTarget ? followTarget->gameObject() : nullptr;
    UpdateFacingImmediate();
}

void FoxAgentController::Update() {
    engine::Transform* t = target();
    if (!t) return;
    UpdateSortingOrder();
    const engine::Vector3 d = t->position() - transform().position();
    if (d.x * d.x + d.y * d.y + d.z * d.z <= engine::Mathf::Epsilon) return;
    SetMovementDirection(d.x, d.y);
    // Within 0.01 units sideways the old facing stays, so a fox right above or below its target
    // does not flip back and forth.
    if (std::fabs(d.x) > FacingThreshold) SetFacingRight(d.x > FacingThreshold);
}

void FoxAgentController::LateUpdate() {
    // Comes after Update, so a z rotation written by something else during Update is replaced by
    // the locked tilt.
    ApplyLockedRotation();
    if (autoUpdateSortingOrder) UpdateSortingOrder();
}

void FoxAgentController::ApplyFacing() {
    if (engine::SpriteRenderer* r = spriteRenderer.get()) r->flipX = facingRight_ != spriteFacesRightWhenFlipXFalse;
    engine::Vector3 s = transform().localScale();
    // The flip alone carries the mirroring; a negative x scale would mirror the sprite a second
    // time and cancel it.
    s.x = std::fabs(s.x);
    transform().SetLocalScale(s);
}

void FoxAgentController::ApplyLockedRotation() {
    if (!rotationLocked_) return;
    engine::Vector3 e = transform().localEulerAngles();
    e.z = rotationMagnitude_ * verticalSign_;
    transform().SetLocalEulerAngles(e);
}

void FoxAgentController::SetMovementDirection(float x, float y) {
    if (x * x + y * y <= 0.0001f) return;
    const bool left = x < 0, up = y >= 0;
    // A positive z turn is counter-clockwise: it lifts a nose that points right and lowers one
    // that points left. So direction (1, 1) gives 1, (-1, 1) gives -1 and (1, -1) gives -1. Level
    // movement counts as climbing.
    const float sign = left == up ? -1.0f : 1.0f;
    if (!engine::Mathf::Approximately(sign, verticalSign_)) {
        verticalSign_ = sign;
        ApplyLockedRotation();
    }
}

void FoxAgentController::SetFacingRight(bool right) {
    if (right == facingRight_) return;
    facingRight_ = right;
    ApplyFacing();
    ApplyLockedRotation();
    UpdateSortingOrder();
}

void FoxAgentController::UpdateFacingImmediate() {
    engine::Transform* t = target();
    if (!t) {
        SetFacingRight(defaultFacingRight);
        return;
    }
    SetFacingRight(t->position().x - transform().position().x >= 0);
}

void FoxAgentController::LookTowards(engine::Vector3 point) {
    const engine::Vector3 at = transform().position();
    const float dx = point.x - at.x;
    if (std::fabs(dx) > FacingThreshold) SetFacingRight(dx > FacingThreshold);
    SetMovementDirection(dx, point.y - at.y);
}

void FoxAgentController::ForceRotation(float zRotation, bool keepLocked) {
    rotationLocked_ = keepLocked;
    rotationMagnitude_ = facingRightZRotation = std::fabs(zRotation);
    ApplyLockedRotation();
}

void FoxAgentController::UpdateSortingOrder() {
    engine::SpriteRenderer* r = spriteRenderer.get();
    if (!autoUpdateSortingOrder || !r) return;
    const double y = r->transform().position().y;
    // Lower on the field is drawn in front: with precision 100 and offset 0, y = 1.5 gives -150
    // and y = -1.5 gives 150.
    r->sortingOrder = sortingOffset - static_cast<int>(engine::Mathf::RoundHalfToEven(y * sortingPrecision));
}

void FoxAgentController::ResetSortingLayerState() {
    frontCount_ = backCount_ = 0;
    SetLayer(baseSortingLayer);
}

void FoxAgentController::SetLayer(const std::string& name) {
    if (name.empty()) return;
    if (engine::SpriteRenderer* r = spriteRenderer.get()) r->sortingLayerName = name;
}

void FoxAgentController::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject() || !spriteRenderer) return;
    const std::string& tag = other->gameObject()->tag();
    if (tag == "FrontCollider") {
        ++frontCount_;
        SetLayer(frontSortingLayer);
    } else if (tag == "BackCollider") {
        ++backCount_;
        if (frontCount_ == 0) SetLayer(backSortingLayer);
    }
}

void FoxAgentController::OnTriggerExit2D(engine::Collider2D* other) {
    if (!other || !other->gameObject() || !spriteRenderer) return;
    const std::string& tag = other->gameObject()->tag();
    if (tag == "FrontCollider") {
        const int before = frontCount_;
        // ResetSortingLayerState zeroes the counts even while zones still overlap, so an exit can
        // arrive at 0; the clamp keeps the count from going negative.
        frontCount_ = std::max(0, frontCount_ - 1);
        if (before <= 1) SetLayer(backCount_ > 0 ? backSortingLayer : baseSortingLayer);
    } else if (tag == "BackCollider") {
        const int before = backCount_;
        backCount_ = std::max(0, backCount_ - 1);
        if (before <= 1 && frontCount_ == 0) SetLayer(baseSortingLayer);
    }
}
