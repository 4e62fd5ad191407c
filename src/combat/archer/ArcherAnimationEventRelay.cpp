/*
 * Passes the attack animation's FireArrow event on to the archer's own FireArrow, which releases
 * the arrow; other event names are reported as not handled.
 */
#include "combat/archer/ArcherAnimationEventRelay.h"

#include "combat/archer/Archer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void ArcherAnimationEventRelay::Awake() {
    if (!archer) archer = GetComponentInParent<Archer>(true);
}

void ArcherAnimationEventRelay::OnCloned(const engine::CloneMap& map) { archer = map.Map(archer); }

void ArcherAnimationEventRelay::FireArrow() {
    if (!forwardEvents) return;
    if (Archer* a = archer.get()) {
        a->FireArrow();
        return;
    }
    engine::Log::Warning("ArcherAnimationEventRelay: Archer not found for FireArrow.");
}

bool ArcherAnimationEventRelay::OnAnimationEvent(std::string_view method, std::string_view) {
    if (method != "FireArrow") return false;
    // Counts as handled even when forwarding is off or no archer was found.
    FireArrow();
    return true;
}
