/*
 * Keeps a single static owner: Request hands it over by priority, and Release clears it.
 */
#include "app/ui/GuidePointerPriorityGate.h"

#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "GuidePointerPriorityGate.Reset",
                              [] { GuidePointerPriorityGate::ResetStatics(); });
}

bool GuidePointerPriorityGate::Request(PointerOwner owner) {
    if (owner == PointerOwner::None) return false;
    if (owner == currentOwner_) return true;
    // Strictly higher wins: Boss (200) displaces Flask (100), while SkillTree (50) is refused and
    // an equal priority would be too.
    if (currentOwner_ != PointerOwner::None && GetPriority(owner) <= GetPriority(currentOwner_)) return false;
    currentOwner_ = owner;
    return true;
}

void GuidePointerPriorityGate::Release(PointerOwner owner) {
    // A displaced feature that releases late must not clear its successor's claim.
    if (owner == currentOwner_) currentOwner_ = PointerOwner::None;
}

int GuidePointerPriorityGate::GetPriority(PointerOwner owner) {
    switch (owner) {
    case PointerOwner::SkillTree: return 50;
    case PointerOwner::Flask: return 100;
    case PointerOwner::Boss: return 200;
    case PointerOwner::Milestone: return 300;
    default: return 0;
    }
}
