#include "app/save/GameResetter.h"

#include <filesystem>
#include <system_error>

#include "app/save/PPAdapter.h"
#include "app/save/PatchResetBootstrap.h"
#include "engine/core/GameObject.h"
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

void GameResetter::ResetGameProgress() {
    MyGame::PPAdapter::DeleteAll();
    MyGame::PPAdapter::Save();

    // File errors are all input/output errors here: each is skipped and the next file tried.
    for (std::string_view name : PatchResetBootstrap::LegacyFilesToDelete) {
        if (auto path = engine::DataFolder::Path(name)) {
            std::error_code ec;
            std::filesystem::remove(*path, ec);
        }
    }

    OnProgressReset().Raise();

    if (engine::Scene* active = engine::SceneManager::GetActiveScene(); active && active->buildIndex() >= 0)
        engine::SceneManager::LoadScene(active->buildIndex());
}

// The locked spell slots are shown by the bottom bar, which is not in the game yet;
// until it is, there is nothing to refresh.
void GameResetter::RefreshSpellSlotVisibility() {}

void GameResetter::UI_SetBlockLeaderboardSubmitOnTestBoost(bool enabled) {
    blockLeaderboardSubmitOnTestBoost = enabled;
    OnTestBoostBlockChanged().Raise(enabled);
}

bool GameResetter::CanRunDebugProgressAction(std::string_view) { return DebugProgressActionsAllowed; }
