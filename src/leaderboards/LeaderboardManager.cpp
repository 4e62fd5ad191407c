#include "leaderboards/LeaderboardManager.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/save/GameResetter.h"
#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"

namespace {

const MyGame::SaveTable<> saves("Leaderboard", {LeaderboardManager::PermanentSubmissionBlockKey,
                                                LeaderboardManager::PermanentSubmissionBlockSourceKey});

// The reset panel's calls, for the life of the program.
const engine::Subscription progressResetSub = GameResetter::OnProgressReset().Subscribe(
    [] { LeaderboardManager::ClearPermanentSubmissionBlockForTesting("GameResetter.ResetGameProgress"); });
const engine::Subscription testBoostSub = GameResetter::OnTestBoostBlockChanged().Subscribe([](bool enabled) {
    if (LeaderboardManager::Instance) LeaderboardManager::Instance->SetSubmissionBlockedForTesting(enabled);
});

}  // namespace

void LeaderboardManager::ClearPermanentSubmissionBlockForTesting(std::string_view source) {
    using MyGame::PPAdapter;
    PPAdapter::DeleteKey(PermanentSubmissionBlockKey);
    PPAdapter::DeleteKey(PermanentSubmissionBlockSourceKey);
    auto& store = engine::PrefStore::Default();
    for (std::string_view key : PermanentSubmissionBlockPreferenceKeys) store.DeleteKey(key);
    PPAdapter::Save();
    store.Flush();

    const std::string src(source);
    if (auto path = engine::DataFolder::Path(PermanentSubmissionBlockFileName)) {
        std::error_code ec;
        if (std::filesystem::exists(*path, ec) && !ec) {
            if (std::filesystem::remove(*path, ec); !ec)
                engine::Log::Info("[LB] Deleted permanent leaderboard block marker (" + src + ").");
        }
        if (ec) engine::Log::Warning("[LB] Could not delete permanent leaderboard block marker: " + ec.message());
    }
    engine::Log::Info("[LB] Permanent leaderboard submission block cleared (" + src + ").");
}

bool LeaderboardManager::HasPermanentSubmissionBlock() {
    using MyGame::PPAdapter;
    if (PPAdapter::GetInt(PermanentSubmissionBlockKey, 0) == 1) return true;
    bool exists = false;
    if (auto path = engine::DataFolder::Path(PermanentSubmissionBlockFileName)) {
        std::error_code ec;
        exists = std::filesystem::exists(*path, ec);
        if (ec) {
            engine::Log::Warning("[LB] Could not check permanent leaderboard block marker: " + ec.message());
            exists = false;
        }
    }
    if (!exists) return false;
    PPAdapter::SetInt(PermanentSubmissionBlockKey, 1);
    PPAdapter::SetString(PermanentSubmissionBlockSourceKey, "marker_file");
    PPAdapter::Save();
    return true;
}

void LeaderboardManager::SetSubmissionBlockedForTesting(bool blocked) {
    if (blocked && !allowReleaseLeaderboardSubmissionBlock) {
        blockLeaderboardSubmissions = false;
        engine::Log::Warning("[LB] Ignored test leaderboard submission block in release build.");
        return;
    }
    blockLeaderboardSubmissions = blocked;
}

bool LeaderboardManager::ShouldBlockScoreSubmission() {
    if (HasPermanentSubmissionBlock()) {
        if (!permanentSubmissionBlockWarningLogged_) {
            permanentSubmissionBlockWarningLogged_ = true;
            engine::Log::Warning(
                "[LB] Leaderboard submissions are permanently blocked because a test boost was used on this install. "
                "source=" +
                MyGame::PPAdapter::GetString(PermanentSubmissionBlockSourceKey, "unknown"));
        }
        return true;
    }
    if (!blockLeaderboardSubmissions) return false;
    if (allowReleaseLeaderboardSubmissionBlock) return true;
    if (!releaseSubmissionBlockWarningLogged_) {
        releaseSubmissionBlockWarningLogged_ = true;
        engine::Log::Warning(
            "[LB] Ignoring leaderboard submission block in release build. Disable blockLeaderboardSubmissions in the "
            "scene or enable the explicit release override.");
    }
    return false;
}

void LeaderboardManager::Awake() {
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());
}

void LeaderboardManager::OnDestroy() {
    ReleaseInstance();
}
