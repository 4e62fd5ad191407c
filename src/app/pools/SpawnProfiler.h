#pragma once
// Developer counters for spawns and despawns per pool key. Off unless switched on.
#include <map>
#include <string>
#include <string_view>

class SpawnProfiler {
public:
    struct Counts {
        int spawns = 0;
        int fallbackCreations = 0;
        int despawns = 0;
    };

    static void SetEnabled(bool on);
    static bool IsEnabled();
    static void RecordSpawn(std::string_view key, bool pooled);
    static void RecordDespawn(std::string_view key, bool pooled);
    static Counts Get(std::string_view key);
    // Logs the most spawned and the most created-new keys, at most count each.
    static void DumpTopToLog(int count);
    static void Reset();
};
