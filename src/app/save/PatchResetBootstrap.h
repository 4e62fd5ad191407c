#pragma once
// Wipes the whole preference store once per release token, before the first scene loads,
// keeping a short list of keys (cloud-save settings, review-prompt answers, the reset
// markers), and deletes the legacy save files. A new token in a later release wipes once
// more on every device. Works on the raw store, not through the save adapter.
#include <array>
#include <string_view>

class PatchResetBootstrap {
public:
    static constexpr std::string_view ReleaseResetToken = "Final reset & 2026-05-20";
    static constexpr std::string_view AppliedReleaseTokenKey = "__patch_reset_applied_release_token__";
    static constexpr std::string_view LegacyAppliedTokenKey = "__patch_reset_applied_token__";
    static constexpr std::string_view PendingCloudReleaseResetTokenKey = "__patch_reset_cloud_pending_release_token__";
    static constexpr std::string_view CloudResetReleaseTokenKey = "settings_patch_reset_release_token";
    static constexpr std::string_view SlotMetaKey = "__pp_slot__";

    static constexpr std::array<std::string_view, 5> PreservedIntKeys = {
        "cloud_save_enabled", "cloud_save_prompt_dismissed", "StoreReviewPrompt_AskedAfterOrbEquip",
        "StoreReviewPrompt_RateClicked", "StoreReviewPrompt_Dismissed"};
    static constexpr std::array<std::string_view, 7> PreservedStringKeys = {
        "save_cloud_save_enabled",
        "cloud_save_device_id",
        "settings_cloudsave_last_write_ticks",
        "__patch_reset_cloud_pending_release_token__",
        "__patch_reset_cloud_pending_internal_token__",
        "settings_patch_reset_release_token",
        "settings_patch_reset_internal_token"};
    static constexpr std::array<std::string_view, 3> LegacyFilesToDelete = {"skillTreeSave.json", "playerSave.json",
                                                                            "inventorySave.json"};

    // Start-up hook before the first scene.
    static void ApplyIfNeeded();
    // False for a blank token; otherwise whether the token is not yet recorded as applied.
    static bool ShouldApplyToken(std::string_view token, std::string_view appliedKey, bool allowLegacyTokenMatch);
};
