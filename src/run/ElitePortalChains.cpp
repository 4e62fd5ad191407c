/*
 * Keeps the running chain routines by anchor id and the flights in the air, but starts and stops
 * no routine itself. Taking a chain removes its entry and hands over the handle, which the caller
 * must then stop. Flights sit behind refs that can be empty, so they are checked before use.
 */
#include "run/ElitePortalChains.h"

#include <utility>

#include "run/ElitePortalBurstFx.h"

std::optional<engine::RoutineHandle> ElitePortalChains::TakeChain(int anchorId) {
    auto it = chains_.find(anchorId);
    if (it == chains_.end()) return std::nullopt;
    engine::RoutineHandle handle = it->second;
    chains_.erase(it);
    return handle;
}

std::unordered_map<int, engine::RoutineHandle> ElitePortalChains::TakeAllChains() {
    auto chains = std::move(chains_);
    chains_.clear();
    return chains;
}

void ElitePortalChains::AddFlight(ElitePortalBurstFx* fx) { flights_.emplace_back(fx); }

ElitePortalBurstFx* ElitePortalChains::Flight(size_t i) const { return flights_[i].get(); }

void ElitePortalChains::PruneFlights() {
    std::erase_if(flights_, [](const engine::Ref<ElitePortalBurstFx>& r) { return !r || r->IsFinished(); });
}

void ElitePortalChains::StopFlightsOf(const engine::GameObject* portal) {
    if (!portal) return;
    for (size_t i = flights_.size(); i-- > 0;) {
        ElitePortalBurstFx* fx = flights_[i].get();
        // Only a running flight with other endpoints stays; empty and finished entries are erased
        // too. Walking from the back keeps an erase from shifting entries not yet visited.
        if (fx && !fx->IsFinished() && !fx->HasEndpoint(portal)) continue;
        if (fx) fx->StopAndDespawn();
        flights_.erase(flights_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ElitePortalChains::StopAllFlights() {
    for (size_t i = flights_.size(); i-- > 0;)
        if (ElitePortalBurstFx* fx = flights_[i].get()) fx->StopAndDespawn();
    flights_.clear();
}
