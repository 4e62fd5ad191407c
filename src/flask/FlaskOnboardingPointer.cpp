/*
 * Keeps at most one hand on the flask: the last wish is remembered, and a per-frame sync drops a
 * hand that is hidden or has lost the gate, then tries again while the wish stands.
 */
#include "flask/FlaskOnboardingPointer.h"

#include "app/ui/GuidePointer.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {
using Gate = GuidePointerPriorityGate;
}

void FlaskOnboardingPointer::Bind(engine::GameObject* pointerTemplate, engine::RectTransform* anchor) {
    template_ = pointerTemplate;
    anchor_ = anchor;
}

bool FlaskOnboardingPointer::IsActive() const { return instance_ && instance_->activeInHierarchy(); }

void FlaskOnboardingPointer::Want(bool wanted, bool enabled) {
    // Stored even when Show gives up, so Sync can retry on later frames.
    wanted_ = wanted;
    if (wanted_) Show(enabled);
    else Remove();
}

void FlaskOnboardingPointer::Show(bool enabled) {
    if (!enabled || instance_ || !template_ || !anchor_) return;
    if (!Gate::Request(Gate::PointerOwner::Flask) || !Gate::IsOwner(Gate::PointerOwner::Flask)) return;
    engine::GameObject* pointer = engine::Instantiate(template_.get(), &anchor_->transform());
    if (auto* rect = engine::RectTransform::Of(pointer)) {
        // Anchor and pivot share (1, 0.5), so at offset 0 the middle of the hand's right edge sits
        // on the middle of the anchor's right edge.
        rect->anchorMin = rect->anchorMax = rect->pivot = {1, 0.5f};
        rect->anchoredPosition = {0, 0};
    }
    if (auto* hand = pointer->GetComponent<GuidePointer>()) hand->SetDirection(GuidePointer::PointDirection::Left);
    instance_ = pointer;
}

void FlaskOnboardingPointer::Remove() {
    if (instance_) {
        engine::Tween::Kill(instance_.get());
        engine::Destroy(instance_.get());
        instance_ = nullptr;
    }
    // Runs even with no hand up, so a request Show made without becoming owner is withdrawn too.
    Gate::Release(Gate::PointerOwner::Flask);
}

void FlaskOnboardingPointer::Sync(bool enabled) {
    if (!enabled) return;
    // Remove leaves wanted_ alone, so the next line can ask the gate again in the same call.
    if (instance_ && (!instance_->activeInHierarchy() || !Gate::IsOwner(Gate::PointerOwner::Flask))) Remove();
    if (!instance_ && wanted_) Show(enabled);
}
