/*
 * Counts spawns and despawns per key in one table, but only while recording is switched on; blank
 * keys are left out.
 */
#include "run/SpawnProfiler.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Startup.h"

namespace {
bool enabled = false;
// A local static, so the table exists at its first use, whichever file asks first. std::less<>
// lets a string_view be looked up without making a string.
std::map<std::string, SpawnProfiler::Counts, std::less<>>& Table() {
    static std::map<std::string, SpawnProfiler::Counts, std::less<>> t;
    return t;
}

// True for an empty key as well. The unsigned char matters: isspace is undefined for negative
// values.
bool Blank(std::string_view key) {
    return std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c) != 0; });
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

void SpawnProfiler::SetEnabled(bool on) { enabled = on; }
bool SpawnProfiler::IsEnabled() { return enabled; }

void SpawnProfiler::RecordSpawn(std::string_view key, bool pooled) {
    if (!enabled || Blank(key)) return;
    Counts& c = Entry(key);
    ++c.spawns;
    if (!pooled) ++c.fallbackCreations;
}

void SpawnProfiler::RecordDespawn(std::string_view key, bool) {
    if (!enabled || Blank(key)) return;
    ++Entry(key).despawns;
}

// Returns a copy; an unknown key gives zeros and adds no entry.
SpawnProfiler::Counts SpawnProfiler::Get(std::string_view key) {
    auto& t = Table();
    auto it = t.find(key);
    return it == t.end() ? Counts{} : it->second;
}

// Also switches recording off, so enable it after a reset, not before.
void SpawnProfiler::Reset() {
    enabled = false;
    Table().clear();
}
