/*
 * Compares the release token with the ones recorded in the preference store and, when none
 * matches, rebuilds the store from the few entries worth keeping. The start-up hook drives it. The
 * token check comes first, then the kept values are copied to memory, the store is emptied and
 * refilled, and the new markers are flushed. The old files go last.
 */
#include "app/save/PatchResetBootstrap.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/data/TextTrim.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"

namespace {

using MyGame::text::IsBlank;

void DeleteLegacyFiles() {
    for (std::string_view name : PatchResetBootstrap::LegacyFilesToDelete) {
        if (IsBlank(name)) continue;
        const auto path = engine::DataFolder::Path(name);
        if (!path) continue;
        std::error_code ec;
        // The error_code overloads report trouble without throwing, so one file that cannot be
        // deleted costs a warning and the loop goes on. A file that does not exist is no error and
        // logs nothing.
        if (std::filesystem::exists(*path, ec) && !ec) std::filesystem::remove(*path, ec);
        if (ec)
            engine::Log::Warning("[PatchReset] Could not delete legacy file '" + std::string(name) + "': " + ec.message());
    }
}

const MyGame::SaveTable<> saves("PatchReset",
                                 {PatchResetBootstrap::AppliedReleaseTokenKey, PatchResetBootstrap::LegacyAppliedTokenKey,
                                  PatchResetBootstrap::PendingCloudReleaseResetTokenKey,
                                  PatchResetBootstrap::PendingCloudInternalResetTokenKey,
                                  PatchResetBootstrap::CloudResetReleaseTokenKey,
                                  PatchResetBootstrap::CloudResetInternalTokenKey});

engine::StartupHook applyHook(engine::StartupPhase::BeforeSceneLoad, "PatchResetBootstrap.ApplyIfNeeded",
                              [] { PatchResetBootstrap::ApplyIfNeeded(); });

}  // namespace

bool PatchResetBootstrap::ShouldApplyToken(std::string_view token, std::string_view appliedKey,
                                           bool allowLegacyTokenMatch) {
    if (IsBlank(token)) return false;
    auto& store = engine::PrefStore::Default();
    const auto recorded = [&](std::string_view key) {
        // The type is checked before the text, so an entry of another type under this key counts
        // as not recorded.
        return store.TypeOf(key) == engine::PrefType::String && store.GetString(key) == token;
    };
    if (recorded(appliedKey)) return false;
    if (allowLegacyTokenMatch && recorded(LegacyAppliedTokenKey)) return false;
    return true;
}

void PatchResetBootstrap::ApplyIfNeeded() {
    if (!ShouldApplyToken(ReleaseResetToken, AppliedReleaseTokenKey, true)) return;
    auto& store = engine::PrefStore::Default();

    // The values must be in memory before DeleteAll. Keys that are absent are skipped, so they
    // stay absent afterwards and are not stored as 0 or an empty text.
    std::vector<std::pair<std::string_view, int>> ints;
    std::vector<std::pair<std::string_view, std::string>> texts;
    for (std::string_view key : PreservedIntKeys)
        if (store.HasKey(key)) ints.emplace_back(key, store.GetInt(key, 0));
    for (std::string_view key : PreservedStringKeys)
        if (store.HasKey(key)) texts.emplace_back(key, store.GetString(key, ""));
    const size_t preserved = ints.size() + texts.size();

    store.DeleteAll();
    for (const auto& [key, value] : ints) store.SetInt(key, value);
    for (const auto& [key, value] : texts) store.SetString(key, value);
    store.SetInt(SlotMetaKey, 0);
    // Written after the restore on purpose: the two cloud release keys are also in
    // PreservedStringKeys, and their old values must give way to the new token. The two internal
    // keys are not touched here and keep what was restored.
    for (std::string_view key :
         {AppliedReleaseTokenKey, LegacyAppliedTokenKey, PendingCloudReleaseResetTokenKey, CloudResetReleaseTokenKey})
        store.SetString(key, ReleaseResetToken);
    store.Flush();

    DeleteLegacyFiles();
    engine::Log::Info("[PatchReset] Applied hard reset. release=True, internal=False, cloudWipePending=true, preservedKeys=" +
                      std::to_string(preserved) + ".");
}
