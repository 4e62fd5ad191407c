/*
 * Passes kills on to the tween engine only for live targets, non-empty ids and active handles, and
 * does nothing for the rest.
 */
#include "app/ui/TweenSafe.h"

void TweenSafe::Kill(const engine::Object* target, bool complete) {
    if (!target || !target->IsAlive()) return;
    engine::Tween::Kill(target, complete);
}

void TweenSafe::Kill(std::string_view id, bool complete) {
    if (id.empty()) return;
    engine::Tween::KillById(id, complete);
}

void TweenSafe::Kill(const engine::TweenHandle& tween, bool complete) {
    if (!tween.IsActive()) return;
    tween.Kill(complete);
}
