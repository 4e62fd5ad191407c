/*
 * Keeps one shared list of raw pointers it does not own: JoinField appends a goblin once,
 * LeaveField takes it out, and Live and On read the list.
 */
#include "state/BonusGoblin.h"

#include <algorithm>

#include "engine/core/Startup.h"

namespace {

std::vector<BonusGoblin*>& List() {
    static std::vector<BonusGoblin*> list;
    return list;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "BonusGoblin.Reset", [] { List().clear(); });

}  // namespace

// Without this, a goblin destroyed while still listed would leave a dangling pointer.
BonusGoblin::~BonusGoblin() { LeaveField(); }

// The list itself, not a copy: a goblin joining or leaving during a loop over it invalidates the
// loop's iterators.
const std::vector<BonusGoblin*>& BonusGoblin::Live() { return List(); }

BonusGoblin* BonusGoblin::On(const engine::GameObject* object) {
    if (!object) return nullptr;
    for (BonusGoblin* g : List())
        if (g->GoblinObject() == object) return g;
    return nullptr;
}

void BonusGoblin::JoinField() {
    auto& list = List();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void BonusGoblin::LeaveField() {
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
