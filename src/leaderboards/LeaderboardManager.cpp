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
using Submitter = LeaderboardScoreSubmitter;

const MyGame::SaveTable<> saves(
    "Leaderboard",
    {Submitter::PermanentSubmissionBlockKey, Submitter::PermanentSubmissionBlockSourceKey, Submitter::InitialScoreKey, LB::PlayerNameKey,
     Submitter::StandardBestCompletedLinearKey, Submitter::LastSubmittedLinearKey,
     MyGame::SaveKeyFamily{Submitter::LastSubmittedLinearPrefix, MyGame::SaveType::Int},
     MyGame::SaveKeyFamily{LeaderboardBossBuildRecorder::LastBossCardMetadataKey, MyGame::SaveType::Text}, Submitter::EwCompletedWindowKey,
     Submitter::EwCompletedLinearKey, Submitter::EwCompletedLeaderboardKey, Submitter::EwSubmittedWindowKey, Submitter::EwSubmittedLinearKey,
     Submitter::EwSubmittedLeaderboardKey,
     // The eternal rewards of ended windows, under today's and earlier builds' names.
     MyGame::SaveKeyFamily{"ew_reward_", MyGame::SaveType::Record, MyGame::SaveScope::Global},
     MyGame::SaveKeyFamily{"ew.reward.", MyGame::SaveType::Record, MyGame::SaveScope::Global},
     // Every eternal score marker is shared by both slots, not only the six above.
     MyGame::SaveKeyFamily{"ew_score_", MyGame::SaveType::Text, MyGame::SaveScope::Global}});

// The reset panel's calls, for the life of the program.
const engine::Subscription progressResetSub = GameResetter::OnProgressReset().Subscribe(
    [] { LeaderboardScoreSubmitter::ClearPermanentSubmissionBlockForTesting("GameResetter.ResetGameProgress"); });
const engine::Subscription testBoostSub = GameResetter::OnTestBoostBlockChanged().Subscribe([](bool enabled) {
    if (LeaderboardManagerBody::Instance) LeaderboardManagerBody::Running()->SetSubmissionBlockedForTesting(enabled);
});

// How long start-up waits for the first sign-in before it shows the offline state; the
// services client keeps trying, and the boards come up once it is in.
constexpr double kSignInWaitSeconds = 15;

}  // namespace

// ---- the boss fight's build ----

void LeaderboardManagerBody::HandleLeaderboardBossSpawned(int worldNumber) { bossBuild_.StartBossCardTracking(worldNumber); }

void LeaderboardManagerBody::HandleLeaderboardBossDefeated(int worldNumber) {
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) submitter_.RecordEternalWaveBossCompleted(Tuning(), worldNumber);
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
    submitter_.ClearPermanentSubmissionBlockOnReleaseStartupIfNeeded(*this);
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
    submitter_.SubmitInitialScoreIfNeeded(*this);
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

// ---- the score submitter's host ----

void LeaderboardManagerBody::SubmitScore(int linearWorldNumber, bool refreshAfter) {
    submitter_.SubmitScore(*this, linearWorldNumber, refreshAfter);
}

void LeaderboardManagerBody::StartSubmitRoutine(engine::Routine routine) { StartRoutine(std::move(routine)); }
