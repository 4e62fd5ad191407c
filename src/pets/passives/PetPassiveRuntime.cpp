#include "pets/passives/PetPassiveRuntime.h"

#include <map>
#include <unordered_map>

#include "engine/core/Startup.h"

namespace {

// Keyed by address: an entry is cleared when the enemy leaves the field.
std::unordered_map<const EnemyMovement*, std::map<std::string, float, std::less<>>>& Table() {
    static std::unordered_map<const EnemyMovement*, std::map<std::string, float, std::less<>>> t;
    return t;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PetPassiveRuntime.Reset",
                              [] { PetPassiveRuntime::Reset(); });

}  // namespace

float PetPassiveRuntime::GetDamageMultiplier(const EnemyMovement* enemy) {
    auto it = Table().find(enemy);
    if (it == Table().end()) return 1.0f;
    float m = 1.0f;
    for (const auto& [key, value] : it->second) m *= value;
    return m;
}

void PetPassiveRuntime::SetDamageMultiplier(const EnemyMovement* enemy, std::string_view key, float multiplier) {
    if (!enemy) return;
    Table()[enemy].insert_or_assign(std::string(key), multiplier);
}

void PetPassiveRuntime::ClearEnemy(const EnemyMovement* enemy) {
    if (!enemy) return;
    Table().erase(enemy);
}

void PetPassiveRuntime::Reset() { Table().clear(); }
