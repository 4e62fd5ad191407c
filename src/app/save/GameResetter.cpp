/*
 * Carries out the reset panel's actions. The full reset runs in a fixed order: empty and save the
 * slot, delete the legacy files, raise the progress event, load the active scene again. The other
 * actions pass a flag or a refresh on to their listeners.
 */
#include "app/save/GameResetter.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/save/PPAdapter.h"
#include "app/save/PatchResetBootstrap.h"
#include "app/ui/ButtonHighlightManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/Files.h"

engine::Event<>& GameResetter::OnProgressReset() {
    static engine::Event<> e;
    return e;
}

engine::Event<bool>& GameResetter::OnTestBoostBlockChanged() {
    static engine::Event<bool> e;
    return e;
}

bool GameResetter::IsInputOutputError(const std::error_code& error) {
    // Values of a foreign category cannot be read as errc, so they count as input/output errors
    // and only skip the file.
    if (error.category() != std::generic_category() && error.category() != std::system_category()) return true;
    switch (static_cast<std::errc>(error.value())) {
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::read_only_file_system:
        case std::errc::is_a_directory:
        case std::errc::directory_not_empty:
        case std::errc::invalid_argument:
        case std::errc::filename_too_long:
            return false;
        default:
            return true;
    }
}

void GameResetter::ResetGameProgress() {
    // Comes first, so a stop at a legacy file below still leaves the slot emptied.
    MyGame::PPAdapter::DeleteAll();
    MyGame::PPAdapter::Save();

    // An input/output error skips that file; any other error (no permission, a folder
    // in the file's place) ends the reset here, before the levels and the reload.
    for (std::string_view name : PatchResetBootstrap::LegacyFilesToDelete) {
        auto path = engine::DataFolder::Path(name);
        if (!path) continue;
        std::error_code ec;
        // Does not follow links: a link is judged and removed itself, and its target stays.
        const auto status = std::filesystem::symlink_status(*path, ec);
        if (ec || !std::filesystem::exists(status)) continue;
        if (std::filesystem::is_directory(status)) {
            // remove() would delete an empty folder, so a folder is given its error by hand. That
            // error is not an input/output one, so it ends the reset.
            ec = std::make_error_code(std::errc::is_a_directory);
        } else {
            std::filesystem::remove(*path, ec);
        }
        if (!ec || IsInputOutputError(ec)) continue;
        engine::Log::Warning("[GameResetter] Reset stopped: could not delete legacy file '" + std::string(name) +
                             "': " + ec.message());
        return;
    }

    OnProgressReset().Raise();

    // A scene with a negative build index cannot be loaded by index, so it is left as it is.
    if (engine::Scene* active = engine::SceneManager::GetActiveScene(); active && active->buildIndex() >= 0)
        engine::SceneManager::LoadScene(active->buildIndex());
}

// The bottom bar decides which spell slots show; after a reset it applies that again.
void GameResetter::RefreshSpellSlotVisibility() {
    if (ButtonHighlightManager* bar = ButtonHighlightManager::Instance) bar->RefreshLockedSlotsVisibility();
}

void GameResetter::UI_SetBlockLeaderboardSubmitOnTestBoost(bool enabled) {
    blockLeaderboardSubmitOnTestBoost = enabled;
    OnTestBoostBlockChanged().Raise(enabled);
}

bool GameResetter::CanRunDebugProgressAction(std::string_view) { return DebugProgressActionsAllowed; }
