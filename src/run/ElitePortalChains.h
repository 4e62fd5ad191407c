#pragma once
// The portal elites' chains and the flights that announce them: the running chain of each
// first portal (by the portal's object id; the spawner runs and stops the routines) and
// the flights still in the air, stopped with a portal that goes or all at once. Included
// only by the run's own sources (and their tests).
#include <cstddef>
#include <optional>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}
class ElitePortalBurstFx;

class ElitePortalChains {
public:
    // --- the chains ---
    void SetChain(int anchorId, engine::RoutineHandle routine) { chains_[anchorId] = std::move(routine); }
    // The chain's routine, no longer listed (none when the anchor has none).
    std::optional<engine::RoutineHandle> TakeChain(int anchorId);
    // A chain that ended by itself.
    void ForgetChain(int anchorId) { chains_.erase(anchorId); }
    std::unordered_map<int, engine::RoutineHandle> TakeAllChains();

    // --- the flights ---
    void AddFlight(ElitePortalBurstFx* fx);
    // Drops the finished ones from the list.
    void PruneFlights();
    // Stops the flights to or from `portal` (and drops finished ones).
    void StopFlightsOf(const engine::GameObject* portal);
    void StopAllFlights();
    size_t FlightCount() const { return flights_.size(); }
    ElitePortalBurstFx* Flight(size_t i) const;

private:
    std::unordered_map<int, engine::RoutineHandle> chains_;
    std::vector<engine::Ref<ElitePortalBurstFx>> flights_;
};
