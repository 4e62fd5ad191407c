/*
 * Times a speedrun by storing its UTC start and subtracting that from the trusted clock, so no
 * counter has to tick and a run carries on after a restart. A cached state mirrors the stored flag
 * and start ticks for one save slot. Queries and run changes first pass through EnsureLoaded,
 * which reads the store again when the slot has changed.
 */
#include "eternal/PrestigeSpeedrunTracker.h"

#include <optional>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Startup.h"
#include "engine/data/DateTime.h"
#include "eternal/EternalSaves.h"

using engine::DateTime;
using namespace EternalSaves;

namespace {

struct State {
    bool loaded = false;
    SaveSlot loadedSlot = SaveSlot::Normal;
    bool isRunning = false;
    std::optional<DateTime> startUtc;
    engine::Subscription slotChanged;
};

// A function-local static is built on first use, so the namespace-level hooks don't depend on
// initialization order.
State& S() {
    static State s;
    return s;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PrestigeSpeedrunTracker.Reset",
                              [] { PrestigeSpeedrunTracker::ResetStatics(); });
engine::ResetHook engineReset("PrestigeSpeedrunTracker", [] { PrestigeSpeedrunTracker::ResetStatics(); });

void ForgetStored() {
    SpeedrunRunActive.Set(0);
    SpeedrunRunStartTicks.Delete();
    MyGame::PPAdapter::Save();
}

}  // namespace

void PrestigeSpeedrunTracker::EnsureLoaded() {
    State& s = S();
    if (s.loaded && s.loadedSlot == SaveSlotManager::CurrentSlot()) return;
    // Set before the stored values are checked, so a run dropped below is not parsed again on the
    // next call.
    s.loaded = true;
    s.loadedSlot = SaveSlotManager::CurrentSlot();
    s.isRunning = SpeedrunRunActive.Get() == 1;
    s.startUtc.reset();
    if (!s.isRunning) return;
    const auto start = DateTime::ParseTicksText(SpeedrunRunStartTicks.Get());
    if (start && start->Ticks() > 0) {
        s.startUtc = start;
        return;
    }
    // A running flag without a usable start cannot be timed: the run is dropped.
    s.isRunning = false;
    ForgetStored();
}

bool PrestigeSpeedrunTracker::IsRunning() {
    EnsureLoaded();
    return S().isRunning && S().startUtc.has_value();
}

void PrestigeSpeedrunTracker::BeginRun() {
    EnsureLoaded();
    State& s = S();
    // A second call during a run keeps the original start time, so it can't shorten the elapsed
    // time.
    if (s.isRunning) return;
    const DateTime now = TrustedTime::UtcNow();
    s.startUtc = now;
    s.isRunning = true;
    SpeedrunRunActive.Set(1);
    SpeedrunRunStartTicks.Set(now.TicksText());
    MyGame::PPAdapter::Save();
}

bool PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(int64_t& elapsedMs) {
    EnsureLoaded();
    State& s = S();
    elapsedMs = 0;
    if (!s.isRunning || !s.startUtc) return false;
    const int64_t ticks = (TrustedTime::UtcNow() - *s.startUtc).Ticks();
    // If the clock now reads earlier than the start, the result is 0 rather than negative, and the
    // call still succeeds.
    elapsedMs = ticks > 0 ? ticks / engine::TimeSpan::TicksPerMillisecond : 0;
    return true;
}

void PrestigeSpeedrunTracker::EndRun() {
    EnsureLoaded();
    State& s = S();
    // With nothing running there is nothing to clear, so no save is made.
    if (!s.isRunning && !s.startUtc) return;
    s.startUtc.reset();
    s.isRunning = false;
    ForgetStored();
}

void PrestigeSpeedrunTracker::ResetPersistentState() {
    State& s = S();
    // Leaves the cache unloaded, so the next query reads the cleared store. The preferred bracket
    // is kept.
    s.loaded = false;
    s.isRunning = false;
    s.startUtc.reset();
    ForgetStored();
}

void PrestigeSpeedrunTracker::SetPreferredBracket(int bracketWorld) {
    SpeedrunPreferredBracket.Set(bracketWorld);
    MyGame::PPAdapter::Save();
}

int PrestigeSpeedrunTracker::GetPreferredBracket() { return SpeedrunPreferredBracket.Get(); }

void PrestigeSpeedrunTracker::ResetStatics() {
    // The assignment also replaces the held subscription, so it has to come before the new
    // Subscribe, whose result it would otherwise wipe.
    S() = State{};
    // Every slot switch reads the state of the new slot (also a re-opened slot).
    S().slotChanged = SaveSlotManager::SlotChanged().Subscribe([](SaveSlot) { S().loaded = false; });
}
