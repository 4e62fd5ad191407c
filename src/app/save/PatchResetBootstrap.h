#pragma once
// Wipes the whole preference store once per release token, before the first scene loads,
// keeping a short list of keys (cloud-save settings, review-prompt answers, the reset
// markers), and deletes the legacy save files. A new token in a later release wipes once
// more on every device. Works on the raw store, not through the save adapter.
#include <array>
#include <string_view>

#include "app/save/CloudSaveKeys.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"

class PatchResetBootstrap {
public:
    static constexpr std::string_view ReleaseResetToken = "Final reset & 2026-05-20";
    using TextKey = MyGame::SaveKey<std::string_view>;
    static constexpr TextKey AppliedReleaseTokenKey{"__patch_reset_applied_release_token__", "", MyGame::SaveScope::Store};
    static constexpr TextKey LegacyAppliedTokenKey{"__patch_reset_applied_token__", "", MyGame::SaveScope::Store};
    static constexpr TextKey PendingCloudReleaseResetTokenKey{"__patch_reset_cloud_pending_release_token__", "",
                                                              MyGame::SaveScope::Store};
    static constexpr TextKey PendingCloudInternalResetTokenKey{"__patch_reset_cloud_pending_internal_token__", "",
                                                               MyGame::SaveScope::Store};
    static constexpr TextKey CloudResetReleaseTokenKey{"settings_patch_reset_release_token", "", MyGame::SaveScope::Store};
    static constexpr TextKey CloudResetInternalTokenKey{"settings_patch_reset_internal_token", "", MyGame::SaveScope::Store};
    static constexpr auto& SlotMetaKey = SaveSlotManager::SlotMetaKey;

    static constexpr std::array<std::string_view, 5> PreservedIntKeys = {
        CloudSaveKeys::OptIn, CloudSaveKeys::PromptDismissed, "StoreReviewPrompt_AskedAfterOrbEquip",
        "StoreReviewPrompt_RateClicked", "StoreReviewPrompt_Dismissed"};
    static constexpr std::array<std::string_view, 7> PreservedStringKeys = {
        CloudSaveKeys::LegacyOptInSnapshot,
        CloudSaveKeys::DeviceId,
        CloudSaveKeys::LastWriteTicks,
        PendingCloudReleaseResetTokenKey,
        PendingCloudInternalResetTokenKey,
        CloudResetReleaseTokenKey,
        CloudResetInternalTokenKey};
    static constexpr std::array<std::string_view, 3> LegacyFilesToDelete = {"skillTreeSave.json", "playerSave.json",
                                                                            "inventorySave.json"};

    // Start-up hook before the first scene.
    static void ApplyIfNeeded();
    // False for a blank token; otherwise whether the token is not yet recorded as applied.
    static bool ShouldApplyToken(std::string_view token, std::string_view appliedKey, bool allowLegacyTokenMatch);
};
