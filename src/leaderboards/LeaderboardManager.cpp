#include "leaderboards/LeaderboardManagerBody.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/GameResetter.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "leaderboards/LeaderboardUI.h"
#include "services/CloudPrefsBridge.h"
#include "services/ServicesClient.h"
#include "state/RunView.h"

namespace {

using LB = LeaderboardManagerBody;

const MyGame::SaveTable<> saves(
    "Leaderboard",
    {LB::PermanentSubmissionBlockKey, LB::PermanentSubmissionBlockSourceKey, LB::InitialScoreKey, LB::PlayerNameKey,
     LB::StandardBestCompletedLinearKey, LB::LastSubmittedLinearKey,
     MyGame::SaveKeyFamily{LB::LastSubmittedLinearPrefix, MyGame::SaveType::Int},
     MyGame::SaveKeyFamily{LeaderboardBossBuildRecorder::LastBossCardMetadataKey, MyGame::SaveType::Text}, LB::EwCompletedWindowKey,
     LB::EwCompletedLinearKey, LB::EwCompletedLeaderboardKey, LB::EwSubmittedWindowKey, LB::EwSubmittedLinearKey,
     LB::EwSubmittedLeaderboardKey,
     // The eternal rewards of ended windows, under today's and earlier builds' names.
     MyGame::SaveKeyFamily{"ew_reward_", MyGame::SaveType::Record, MyGame::SaveScope::Global},
     MyGame::SaveKeyFamily{"ew.reward.", MyGame::SaveType::Record, MyGame::SaveScope::Global},
     // Every eternal score marker is shared by both slots, not only the six above.
     MyGame::SaveKeyFamily{"ew_score_", MyGame::SaveType::Text, MyGame::SaveScope::Global}});

// One of the block's raw copies (see PermanentSubmissionBlockPreferenceKeys).
MyGame::SaveKey<int> RawEntry(std::string_view name) { return {name, 0, MyGame::SaveScope::Store}; }

// The reset panel's calls, for the life of the program.
const engine::Subscription progressResetSub = GameResetter::OnProgressReset().Subscribe(
    [] { LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting("GameResetter.ResetGameProgress"); });
const engine::Subscription testBoostSub = GameResetter::OnTestBoostBlockChanged().Subscribe([](bool enabled) {
    if (LeaderboardManagerBody::Instance) LeaderboardManagerBody::Running()->SetSubmissionBlockedForTesting(enabled);
});

// How long start-up waits for the first sign-in before it shows the offline state; the
// services client keeps trying, and the boards come up once it is in.
constexpr double kSignInWaitSeconds = 15;

}  // namespace

// ---- submission block ----

void LeaderboardManagerBody::ClearPermanentSubmissionBlockForTesting(std::string_view source) {
    using MyGame::PPAdapter;
    PPAdapter::DeleteKey(PermanentSubmissionBlockKey);
    PPAdapter::DeleteKey(PermanentSubmissionBlockSourceKey);
    for (std::string_view key : PermanentSubmissionBlockPreferenceKeys) RawEntry(key).Delete();
    PPAdapter::Save();
    MyGame::CommitStore();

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

void LeaderboardManagerBody::PermanentlyBlockSubmissionsForTesting(std::string_view source) {
    using MyGame::PPAdapter;
    std::string src = MyGame::text::Trimmed(source);
    if (src.empty()) src = "test_boost";
    PPAdapter::SetInt(PermanentSubmissionBlockKey, 1);
    PPAdapter::SetString(PermanentSubmissionBlockSourceKey, src);
    PPAdapter::Save();
    const std::string text = engine::WallClock::UtcNow().ToRoundTripString() + "\n" + src + "\n";
    if (!engine::DataFolder::WriteAtomic(PermanentSubmissionBlockFileName, text))
        engine::Log::Warning("[LB] Could not write permanent leaderboard block marker: the data folder refused it");
    engine::Log::Info("[LB] Permanent leaderboard submission block enabled (" + src + ").");
}

bool LeaderboardManagerBody::HasPermanentSubmissionBlock() {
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

bool LeaderboardManagerBody::HasPermanentSubmissionBlockPreference() {
    for (std::string_view key : PermanentSubmissionBlockFlagPreferenceKeys)
        if (RawEntry(key).Has()) return true;
    return false;
}

void LeaderboardManagerBody::ClearPermanentSubmissionBlockOnReleaseStartupIfNeeded() {
    if (!clearPermanentSubmissionBlockOnReleaseStartup) return;
    if (!HasPermanentSubmissionBlock() && !HasPermanentSubmissionBlockPreference()) return;
    ClearPermanentSubmissionBlockForTesting("release_startup_cleanup");
    permanentSubmissionBlockWarningLogged_ = false;
}

void LeaderboardManagerBody::SetSubmissionBlockedForTesting(bool blocked) {
    if (blocked && !allowReleaseLeaderboardSubmissionBlock) {
        blockLeaderboardSubmissions = false;
        engine::Log::Warning("[LB] Ignored test leaderboard submission block in release build.");
        return;
    }
    blockLeaderboardSubmissions = blocked;
}

bool LeaderboardManagerBody::ShouldBlockScoreSubmission() {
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

bool LeaderboardManagerBody::IsScoreSubmissionBlockedForDiagnostics() const {
    return MyGame::PPAdapter::GetInt(PermanentSubmissionBlockKey, 0) == 1 ||
           (blockLeaderboardSubmissions && allowReleaseLeaderboardSubmissionBlock);
}

// ---- status lines ----

std::string LeaderboardManagerBody::DiagnosticsUtcNow() {
    const engine::DateTime now = engine::WallClock::UtcNow();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", now.Year(), now.Month(), now.Day(), now.Hour(),
                       now.Minute(), now.Second());
}

void LeaderboardManagerBody::RecordSubmitDiagnostic(std::string_view context, std::string_view leaderboardId, double score,
                                                bool success, std::string_view detail) {
    std::string line = fmt::format("{} {} context={} leaderboard={} score={}", DiagnosticsUtcNow(),
                                   success ? "ok" : "failed", context, leaderboardId, fmt::format("{:.3f}", score));
    // "0.###": no trailing zeros, no trailing point.
    const size_t scoreAt = line.rfind("score=") + 6;
    while (line.size() > scoreAt && line.back() == '0') line.pop_back();
    if (line.back() == '.') line.pop_back();
    if (!MyGame::text::IsBlank(detail)) line += " detail=" + std::string(detail);
    if (MyGame::text::ContainsIgnoringCase(context, "Eternal Wave")) status_.eternalSubmit = line;
    else if (MyGame::text::ContainsIgnoringCase(context, "Speedrun")) status_.speedrunSubmit = line;
    else status_.standardSubmit = line;
}

void LeaderboardManagerBody::RecordMetadataBuildDiagnostic(std::string_view status) {
    status_.metadataBuild = DiagnosticsUtcNow() + " " + std::string(status);
}

LeaderboardBossBuildRecorder::Note LeaderboardManagerBody::MetadataBuildNote() {
    return [this](std::string_view status) { RecordMetadataBuildDiagnostic(status); };
}

// ---- the boss fight's build ----

void LeaderboardManagerBody::HandleLeaderboardBossSpawned(int worldNumber) { bossBuild_.StartBossCardTracking(worldNumber); }

void LeaderboardManagerBody::HandleLeaderboardBossDefeated(int worldNumber) {
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) RecordEternalWaveBossCompleted(worldNumber);
    bossBuild_.StopBossCardTracking(true, worldNumber, bossCardMajorityThreshold);
}

void LeaderboardManagerBody::HandleLeaderboardBossFightAborted() {
    bossBuild_.StopBossCardTracking(false, 0, bossCardMajorityThreshold);
}

void LeaderboardManagerBody::HandleLeaderboardSaveSlotChanged(SaveSlot) {
    bossBuild_.ReloadForCurrentSlot();
    HideBuild();
}

// ---- sign-in ----

ServicesClient* LeaderboardManagerBody::LeaderboardApi() const {
    ServicesClient* c = ServicesClient::Instance;
    return c && c->IsAlive() ? c : nullptr;
}

bool LeaderboardManagerBody::HasAuthenticatedLeaderboardSession(std::string* id) const {
    ServicesClient* c = LeaderboardApi();
    if (!c || !c->SignedIn() || c->PlayerId().empty()) return false;
    if (id) *id = c->PlayerId();
    return true;
}

bool LeaderboardManagerBody::IsOnline() const {
    if (!CloudPrefsBridge::CloudSavePausedForRelease()) {
        CloudPrefsBridge* bridge = CloudPrefsBridge::Instance;
        if (bridge && bridge->IsAlive() && bridge->IsCloudSaveReady()) return true;
    }
    return HasAuthenticatedLeaderboardSession();
}

void LeaderboardManagerBody::LogLeaderboardServiceUnavailable() {
    if (leaderboardServiceUnavailableLogged_) return;
    leaderboardServiceUnavailableLogged_ = true;
    engine::Log::Warning("[LB] Leaderboards service is not ready yet; skipping leaderboard refresh for now.");
}

engine::Routine LeaderboardManagerBody::EnsureFallbackAuth() {
    const bool responsible = CloudPrefsBridge::CloudSavePausedForRelease() || enableFallbackWithoutCloudBridge;
    if (!responsible || HasAuthenticatedLeaderboardSession()) co_return;
    ServicesClient* client = ServicesClient::EnsureInstance();
    if (!client) {
        engine::Log::Warning("Leaderboard fallback auth failed: the services client is missing");
        fallbackSignedIn_ = false;
        co_return;
    }
    engine::Task<bool> signedIn = client->EnsureSignedIn();
    const double until = engine::Time::realtimeSinceStartupAsDouble() + kSignInWaitSeconds;
    // Its own statement: g++ 12 miscompiles a capturing lambda inside a co_await expression.
    engine::WaitUntil answeredOrLate(
        [signedIn, until] { return signedIn.IsCompleted() || engine::Time::realtimeSinceStartupAsDouble() >= until; });
    co_await answeredOrLate;
    fallbackSignedIn_ = HasAuthenticatedLeaderboardSession();
    if (signedIn.IsCompleted() && !signedIn.Result())
        engine::Log::Warning("Leaderboard fallback auth failed: the services refused the sign-in");
}

engine::Routine LeaderboardManagerBody::EnsureLeaderboardServicesReady(std::shared_ptr<bool> ready) {
    if (HasAuthenticatedLeaderboardSession()) {
        leaderboardServiceUnavailableLogged_ = false;
        *ready = true;
        co_return;
    }
    co_await EnsureFallbackAuth();
    *ready = HasAuthenticatedLeaderboardSession();
    if (*ready) leaderboardServiceUnavailableLogged_ = false;
    else LogLeaderboardServiceUnavailable();
}

// ---- life ----

void LeaderboardManagerBody::Awake() {
    if (!ClaimInstance()) {
        duplicate_ = true;
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
}

void LeaderboardManagerBody::Start() {
    if (duplicate_) return;
    StartRoutine(StartupRoutine());
}

engine::Routine LeaderboardManagerBody::StartupRoutine() {
    ClearPermanentSubmissionBlockOnReleaseStartupIfNeeded();
    co_await EnsureFallbackAuth();

    std::string id;
    if (HasAuthenticatedLeaderboardSession(&id)) playerId_ = id;
    else playerId_.reset();
    std::string name = MyGame::text::Trimmed(PlayerNameKey.Get());
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "guest") name.clear();
    if (name.size() > MAX_PLAYER_NAME_LEN) name.resize(MAX_PLAYER_NAME_LEN);
    playerName_ = name;
    bossBuild_.LoadForCurrentSlot();
    initialised_ = true;
    wasOnline_ = IsOnline();
    if (LeaderboardUI* ui = panel()) BindPanel(ui);
    if (!wasOnline_) {
        ShowOfflineState();
        co_return;
    }
    auto ready = std::make_shared<bool>(false);
    co_await EnsureLeaderboardServicesReady(ready);
    if (!*ready) {
        ShowOfflineState();
        co_return;
    }
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal && !InitialScoreKey.Has()) {
        // Written first: the initial score is tried once per install whatever comes of it;
        // catch-up covers a lost one.
        InitialScoreKey.Set(1);
        MyGame::PPAdapter::Save();
        SubmitScore(INITIAL_SCORE, false);
    }
    TriggerCatchUpAndRefresh();
}

void LeaderboardManagerBody::OnEnable() {
    if (duplicate_) return;
    bossSpawnedSub_ = RunView::OnBossSpawned().Subscribe([this](int w) { HandleLeaderboardBossSpawned(w); });
    bossDefeatedSub_ = RunView::OnBossDefeated().Subscribe([this](int w) { HandleLeaderboardBossDefeated(w); });
    gameOverSub_ = RunView::OnGameOverTriggered().Subscribe([this] { HandleLeaderboardBossFightAborted(); });
    slotChangedSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot s) { HandleLeaderboardSaveSlotChanged(s); });
}

void LeaderboardManagerBody::OnDisable() {
    bossSpawnedSub_ = {};
    bossDefeatedSub_ = {};
    gameOverSub_ = {};
    slotChangedSub_ = {};
    bossBuild_.StopBossCardTracking(false, 0, bossCardMajorityThreshold);
}

void LeaderboardManagerBody::Update() {
    if (duplicate_) return;
    if (bossBuild_.bossCardTrackingActive()) bossBuild_.AccumulateEquippedCards(engine::Time::deltaTime());
    if (ui_) brackets_.UpdateSpeedrunTimerUI(*this);
    if (renameCooldownRemaining_ > 0) {
        renameCooldownRemaining_ = std::max(0.0f, renameCooldownRemaining_ - engine::Time::deltaTime());
        if (renameCooldownRemaining_ <= 0 && ui_)
            if (engine::Button* b = ui_->nameChangeButton.get()) b->interactable = IsOnline();
        UpdateRenameButtonLabel();
    }
    // A pass that met an unanswered request asks again, backing off.
    eternalRewards_.RetryIfDue(*this, engine::Time::timeAsDouble());
    // The services client signs in by itself; the boards follow it in.
    if (initialised_) {
        const bool online = IsOnline();
        if (online != wasOnline_) {
            wasOnline_ = online;
            OnSignInChanged();
        }
    }
}

void LeaderboardManagerBody::OnSignInChanged() {
    std::string id;
    if (HasAuthenticatedLeaderboardSession(&id)) playerId_ = id;
    if (LeaderboardUI* ui = panel()) BindPanel(ui);  // the buttons follow the sign-in
    if (IsOnline()) {
        navigateToPlayerOnRefresh_ = scrollToPlayerAfterRedraw_ = true;
        TriggerCatchUpAndRefresh();
    } else {
        StopRefreshRoutine();
        ShowOfflineState();
    }
}


void LeaderboardManagerBody::OnDestroy() {
    if (duplicate_) return;
    ReleaseInstance();
}

// ---- the eternal rewards' host ----

bool LeaderboardManagerBody::RewardsMayAsk() const { return !duplicate_ && initialised_ && IsOnline(); }

void LeaderboardManagerBody::StartRewardsRoutine(engine::Routine routine) { StartRoutine(std::move(routine)); }

bool LeaderboardManagerBody::TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward) {
    return LeaderboardEternalRewards::TryGetPendingEternalWaveReward(reward);
}

bool LeaderboardManagerBody::ClaimPendingEternalWaveReward() {
    const bool paid = LeaderboardEternalRewards::ClaimPendingEternalWaveReward();
    if (paid) OnEternalWaveRewardStateChanged.Raise();
    return paid;
}
