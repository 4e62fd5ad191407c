#pragma once
// The eternal run's speedrun clock: started by the first boss fight of the run, timed on
// the trusted clock and stored as slot keys (EternalSaves.h), so it survives a restart and
// counts the time the app was closed. The state is read again whenever the save slot
// changes, so the clock follows its slot: back in the normal slot it reads as not running
// and nothing here writes into that slot.
//
//   PrestigeSpeedrunTracker::BeginRun();
//   int64_t ms;
//   if (PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms)) { ... }
#include <cstdint>

class PrestigeSpeedrunTracker {
public:
    static void EnsureLoaded();
    static bool IsRunning();
    // Starts the clock at trusted UTC now unless it runs.
    static void BeginRun();
    // Trusted now minus the start, never negative; false with 0 when no clock runs.
    static bool TryGetElapsedMilliseconds(int64_t& elapsedMs);
    static void EndRun();
    // Forgets the run (a new eternal session is prepared).
    static void ResetPersistentState();
    static void SetPreferredBracket(int bracketWorld);
    static int GetPreferredBracket();

    static void ResetStatics();
};
