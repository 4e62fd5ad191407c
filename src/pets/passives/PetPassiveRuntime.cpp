/*
 * Holds a process-wide table from enemy address to that enemy's multipliers, one per source, and
 * hands out handles that can take a registration back. An enemy has a state only while it has at
 * least one entry; each new state gets a fresh generation, which is how old handles are told apart
 * from new ones. Changes merely mark the state dirty, and the next read multiplies the entries
 * again.
 */
#include "pets/passives/PetPassiveRuntime.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Startup.h"

namespace {

struct EnemyModifierState {
    std::vector<std::pair<const void*, float>> multipliers;  // one entry per source
    bool dirty = true;
    float cachedMultiplier = 1;
    uint64_t generation = 0;  // tells a new life at a reused address from the old one
    bool IsEmpty() const { return multipliers.empty(); }
};

// By address: the enemy clears its entry before it can go away.
std::unordered_map<const EnemyMovement*, EnemyModifierState>& States() {
    static std::unordered_map<const EnemyMovement*, EnemyModifierState> states;
    return states;
}
// Starts at 1 so that a default handle's 0 matches no state, and is not rewound by ClearAll, so
// handles from before a clear stay invalid.
uint64_t nextGeneration = 1;

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PetPassiveRuntime.Reset",
                              [] { PetPassiveRuntime::ClearAll(); });

// Takes the source's entry out; true when there was one.
bool EraseSource(EnemyModifierState& s, const void* source) {
    auto it = std::find_if(s.multipliers.begin(), s.multipliers.end(), [source](const auto& e) { return e.first == source; });
    if (it == s.multipliers.end()) return false;
    s.multipliers.erase(it);
    s.dirty = true;
    return true;
}

}  // namespace

// The generation check comes before the source search: the same source may have registered again
// on a reused address, and an old handle must not count as that newer entry.
bool PetPassiveRuntimeHandle::IsValid() const {
    if (!Enemy || !Source) return false;
    auto it = States().find(Enemy);
    if (it == States().end() || it->second.generation != generation) return false;
    const auto& m = it->second.multipliers;
    return std::any_of(m.begin(), m.end(), [this](const auto& e) { return e.first == Source; });
}

void PetPassiveRuntimeHandle::Release() {
    // A stale handle removes nothing. Resetting it afterwards makes a second Release harmless.
    if (IsValid()) PetPassiveRuntime::RemoveDamageMultiplier(Enemy, Source);
    *this = Invalid();
}

PetPassiveRuntimeHandle PetPassiveRuntime::RegisterDamageMultiplier(const EnemyMovement* enemy, const void* source,
                                                                    float multiplier) {
    if (!enemy || !source) return PetPassiveRuntimeHandle::Invalid();
    auto [it, created] = States().try_emplace(enemy);
    EnemyModifierState& s = it->second;
    if (created) s.generation = nextGeneration++;
    auto entry = std::find_if(s.multipliers.begin(), s.multipliers.end(), [source](const auto& e) { return e.first == source; });
    // Replaces rather than stacks: 1.1 and then 1.2 from one source leaves 1.2. The generation
    // stays the same, so the earlier handle remains valid and releasing either one removes the
    // shared entry.
    if (entry != s.multipliers.end())
        entry->second = multiplier;
    else
        s.multipliers.emplace_back(source, multiplier);
    s.dirty = true;
    return {enemy, source, s.generation};
}

void PetPassiveRuntime::RemoveDamageMultiplier(const EnemyMovement* enemy, const void* source) {
    if (!enemy || !source) return;
    auto it = States().find(enemy);
    if (it == States().end()) return;
    EraseSource(it->second, source);
    // Dropping the emptied state makes the next registration start a new generation.
    if (it->second.IsEmpty()) States().erase(it);
}

void PetPassiveRuntime::RemoveSourceFromAll(const void* source) {
    if (!source) return;
    // Emptied states are dropped after the pass, never while it walks the table.
    std::vector<const EnemyMovement*> emptied;
    for (auto& [enemy, state] : States())
        if (EraseSource(state, source) && state.IsEmpty()) emptied.push_back(enemy);
    for (const EnemyMovement* e : emptied) States().erase(e);
}

float PetPassiveRuntime::GetDamageMultiplier(const EnemyMovement* enemy) {
    if (!enemy) return 1.0f;
    auto it = States().find(enemy);
    if (it == States().end()) return 1.0f;
    EnemyModifierState& s = it->second;
    if (s.dirty) {
        float product = 1.0f;
        for (const auto& [source, m] : s.multipliers) product *= m;
        // The floor applies to the whole product: 1.1 and 1.2 give 1.32, while -0.5 and 2 give -1,
        // stored as 0.
        s.cachedMultiplier = std::max(0.0f, product);
        s.dirty = false;
    }
    return s.cachedMultiplier;
}

// Erases the state with its generation, so every handle to this enemy turns invalid without being
// touched.
void PetPassiveRuntime::ClearEnemy(const EnemyMovement* enemy) {
    if (!enemy) return;
    States().erase(enemy);
}

void PetPassiveRuntime::ClearAll() { States().clear(); }

int PetPassiveRuntime::EnemyCount() { return static_cast<int>(States().size()); }
