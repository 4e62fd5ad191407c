#pragma once
// The cloud bridge's own settings and markers (services/CloudPrefsBridge). Declared on
// the save floor so the start-up reset's keep-list can name them; the table is
// CloudPrefsBridge.cpp's. The legacy opt-in copy is read through the save adapter.
#include <string_view>

#include "app/save/SaveTable.h"

namespace CloudSaveKeys {
using MyGame::SaveKey;
using MyGame::SaveScope;
inline constexpr SaveKey<int> OptIn{"cloud_save_enabled", 0, SaveScope::Store};
inline constexpr SaveKey<int> PromptDismissed{"cloud_save_prompt_dismissed", 0, SaveScope::Store};
inline constexpr SaveKey<std::string_view> LastWriteTicks{"settings_cloudsave_last_write_ticks", "", SaveScope::Store};
inline constexpr SaveKey<int> LegacyOptInSnapshot{"save_cloud_save_enabled", 0, SaveScope::Slot};
inline constexpr SaveKey<std::string_view> DeprecatedPlaytimeSeconds{"settings_playtime_seconds", "", SaveScope::Store};
inline constexpr SaveKey<std::string_view> Manifest{"settings_cloudsave_manifest_v2", "", SaveScope::Store};
inline constexpr SaveKey<std::string_view> KeyMap{"save__keymap", "", SaveScope::Store};
inline constexpr SaveKey<std::string_view> DeviceId{"cloud_save_device_id", "", SaveScope::Store};
// The cloud manifest's write lock and the device save's content hash when both last matched.
inline constexpr SaveKey<std::string_view> SyncedManifestLock{"cloud_save_synced_lock", "", SaveScope::Store};
inline constexpr SaveKey<std::string_view> SyncedContentHash{"cloud_save_synced_hash", "", SaveScope::Store};
}  // namespace CloudSaveKeys
