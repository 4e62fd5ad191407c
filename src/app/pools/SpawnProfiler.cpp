/*
 * Counts spawns, fallback creations and despawns by name while enabled, and logs the highest
 * counts on request. The counts live in one table, while two separate lists remember the order in
 * which names were first spawned or first created by fallback. Dumping reads a list, looks up each
 * name's counts and sorts them. Reset, which also runs as a startup hook, clears all of this and
 * switches counting off.
 */
#include "app/pools/SpawnProfiler.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/data/TextTrim.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"

namespace {
bool enabled = false;
// Built on the first call, so it is ready even if code run during the static initialisation of
// another source file gets here first.
std::map<std::string, SpawnProfiler::Counts, std::less<>>& Table() {
    static std::map<std::string, SpawnProfiler::Counts, std::less<>> t;
    return t;
}

// Names in the order they were first counted, so equal counts dump in that order.
std::vector<std::string>& SpawnOrder() {
    static std::vector<std::string> v;
    return v;
}
std::vector<std::string>& FallbackOrder() {
    static std::vector<std::string> v;
    return v;
}

SpawnProfiler::Counts& Entry(std::string_view key) {
    auto& t = Table();
    auto it = t.find(key);
    if (it == t.end()) it = t.emplace(std::string(key), SpawnProfiler::Counts{}).first;
    return it->second;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SpawnProfiler.Reset",
                              [] { SpawnProfiler::Reset(); });
}  // namespace

void SpawnProfiler::SetEnabled(bool on) {
    enabled = on;
    if (on) engine::Log::Info("[SpawnProfiler] Enabled. Press F10 to dump top spawns.");
}
bool SpawnProfiler::IsEnabled() { return enabled; }

void SpawnProfiler::RecordSpawn(std::string_view key, bool pooled) {
    if (!enabled || MyGame::text::IsBlank(key)) return;
    Counts& c = Entry(key);
    // The old count is 0 only on a name's first spawn, so each name enters the list once. A name
    // that has only been despawned is in the table but never in a dump.
    if (c.spawns++ == 0) SpawnOrder().emplace_back(key);
    if (!pooled && c.fallbackCreations++ == 0) FallbackOrder().emplace_back(key);
}

void SpawnProfiler::RecordDespawn(std::string_view key, bool) {
    if (!enabled || MyGame::text::IsBlank(key)) return;
    ++Entry(key).despawns;
}

SpawnProfiler::Counts SpawnProfiler::Get(std::string_view key) {
    auto& t = Table();
    // Looks up without inserting: asking for an unknown name gives zeros and leaves the table as
    // it was.
    auto it = t.find(key);
    return it == t.end() ? Counts{} : it->second;
}

namespace {
// Sorts by the chosen counter, highest first; the stable sort keeps first-counted order among
// equals. With A 3, B 5, C 3 and a count of 2 the result is B, A. A negative count is raised to 0
// and gives no rows.
std::vector<std::pair<std::string, SpawnProfiler::Counts>> Top(const std::vector<std::string>& order, int count,
                                                               int SpawnProfiler::Counts::*field) {
    std::vector<std::pair<std::string, SpawnProfiler::Counts>> rows;
    rows.reserve(order.size());
    for (const std::string& name : order) rows.emplace_back(name, SpawnProfiler::Get(name));
    std::stable_sort(rows.begin(), rows.end(),
                     [field](const auto& a, const auto& b) { return a.second.*field > b.second.*field; });
    rows.resize(std::min(rows.size(), static_cast<size_t>(std::max(0, count))));
    return rows;
}
}  // namespace

void SpawnProfiler::DumpTopToLog(int count) {
    if (!enabled) {
        engine::Log::Info("[SpawnProfiler] Enable first with F9.");
        return;
    }
    engine::Log::Info("[SpawnProfiler] Top Spawns:");
    int place = 1;
    for (const auto& [name, c] : Top(SpawnOrder(), count, &Counts::spawns))
        engine::Log::Info("  " + std::to_string(place++) + ". " + name + " -> " + std::to_string(c.spawns) +
                          " (fallback Instantiate: " + std::to_string(c.fallbackCreations) + ")");
    engine::Log::Info("[SpawnProfiler] Top Fallback Instantiates:");
    place = 1;
    for (const auto& [name, c] : Top(FallbackOrder(), count, &Counts::fallbackCreations))
        engine::Log::Info("  " + std::to_string(place++) + ". " + name + " -> " + std::to_string(c.fallbackCreations));
}

void SpawnProfiler::Reset() {
    enabled = false;
    Table().clear();
    SpawnOrder().clear();
    FallbackOrder().clear();
}
