#pragma once
// The cloud bridge's settings: one record, assigned whole to the bridge
// (CloudPrefsBridge::SetTuning). The code carries the defaults below.
#include <string>
#include <vector>

struct CloudPrefsBridgeTuning {
    bool verboseLogs = true;
    // The start-up session may sign in anonymously as a guest.
    bool allowGuest = true;
    // The connect path loads and applies the cloud save.
    bool autoLoadOnStart = true;
    // The guest sign-in waits this long for the services before the start goes on locally.
    float guestSignInTimeoutSeconds = 20.0f;
    // Period of the auto-flush loop; below 2 ms it runs every 2 ms.
    float ppFlushIntervalSeconds = 10.0f;
    // The pause and resume hooks may flush or load.
    bool flushOnPause = true;
    // A quit waits at most this long (wall time) for its last upload.
    float quitUploadSeconds = 2.0f;
    // Key prefixes that sync, in this order.
    std::vector<std::string> allowedPrefixes = {"save_",     "player_", "settings_", "progress_",
                                                "buff_",     "currency_", "stats_",  "allowedPrefixes_",
                                                "key_",      "ew_reward_"};
    // Keys that fail the cloud's filter travel hashed, listed in the key map.
    bool enableHashMapping = true;
};
