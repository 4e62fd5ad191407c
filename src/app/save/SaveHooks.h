#pragma once
// Calls the save layer makes into the cloud bridge. The bridge sits above the save
// layer: CloudPrefsBridge::FillShellHooks fills these from the services' "Boot" scene
// part (src/services/CloudPrefsBridgeScenePart.cpp), before anything of the boot scene
// saves. An empty hook does nothing, so a program that builds no scene saves locally.
#include <string_view>

struct SaveHooks {
    // Local changes are about to be committed (PPAdapter::Save with changes pending).
    static inline void (*localWriteHappened)() = nullptr;
    // Whether a save key is synchronised, so a downloaded snapshot may remove it.
    static inline bool (*isKeyCloudManaged)(std::string_view key) = nullptr;
    // The save slot is about to switch: the outgoing slot can still be captured.
    static inline void (*beforeSlotSwitch)() = nullptr;
};
