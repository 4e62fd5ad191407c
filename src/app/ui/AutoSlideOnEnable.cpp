/*
 * Rewinds the scroll content each time the object is enabled, waits briefly in a routine, then
 * gives the view a starting velocity.
 */
#include "app/ui/AutoSlideOnEnable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

void AutoSlideOnEnable::Awake() {
    // The position found here is the one each later showing rewinds to.
    scroll_ = GetComponent<engine::ScrollView>();
    if (auto* s = scroll_.get())
        if (auto* content = s->content()) startPos_ = content->anchoredPosition;
}

void AutoSlideOnEnable::OnEnable() {
    engine::ScrollView* s = scroll_.get();
    if (!s) return;
    if (auto* content = s->content()) content->anchoredPosition = startPos_;
    s->StopMovement();
    s->decelerationRate = decelerationRate;
    glide_ = StartRoutine(Glide(delay));
}

void AutoSlideOnEnable::OnDisable() {
    // A view hidden during the delay must not receive its velocity afterwards.
    if (glide_.Running()) StopRoutine(glide_);
    if (auto* s = scroll_.get()) s->StopMovement();
}

engine::Routine AutoSlideOnEnable::Glide(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (auto* s = scroll_.get()) s->velocity = initialVelocity;
}
