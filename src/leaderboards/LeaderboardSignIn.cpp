/*
 * Decides whether the boards can be asked now, and keeps the player's id and name for them.
 * EnsureLeaderboardServicesReady answers at once when a session exists; otherwise it runs
 * EnsureFallbackAuth and asks for the session again, so its answer rests on the session and not on
 * how the sign-in task ended. OnlineChanged compares against the state that MarkStarted recorded,
 * and reports nothing before that call.
 */
#include "leaderboards/LeaderboardSignIn.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "services/CloudPrefsBridge.h"
#include "services/ServicesClient.h"

namespace {

// How long start-up waits for the first sign-in before it shows the offline state; the
// services client keeps trying, and the boards come up once it is in.
constexpr double kSignInWaitSeconds = 15;

}  // namespace

ServicesClient* LeaderboardSignIn::LeaderboardApi() {
    ServicesClient* c = ServicesClient::Instance;
    return c && c->IsAlive() ? c : nullptr;
}

bool LeaderboardSignIn::HasAuthenticatedLeaderboardSession(std::string* id) {
    ServicesClient* c = LeaderboardApi();
    if (!c || !c->SignedIn() || c->PlayerId().empty()) return false;
    if (id) *id = c->PlayerId();
    return true;
}

// A ready cloud save counts as online even without a board session, so true here does not promise
// a player id.
bool LeaderboardSignIn::IsOnline() {
    if (!CloudPrefsBridge::CloudSavePausedForRelease()) {
        CloudPrefsBridge* bridge = CloudPrefsBridge::Instance;
        if (bridge && bridge->IsAlive() && bridge->IsCloudSaveReady()) return true;
    }
    return HasAuthenticatedLeaderboardSession();
}

void LeaderboardSignIn::LogLeaderboardServiceUnavailable() {
    if (leaderboardServiceUnavailableLogged_) return;
    leaderboardServiceUnavailableLogged_ = true;
    engine::Log::Warning("[LB] Leaderboards service is not ready yet; skipping leaderboard refresh for now.");
}

engine::Routine LeaderboardSignIn::EnsureFallbackAuth(const LeaderboardTuning& tuning) {
    const bool responsible = CloudPrefsBridge::CloudSavePausedForRelease() || tuning.enableFallbackWithoutCloudBridge;
    if (!responsible || HasAuthenticatedLeaderboardSession()) co_return;
    ServicesClient* client = ServicesClient::EnsureInstance();
    if (!client) {
        engine::Log::Warning("Leaderboard fallback auth failed: the services client is missing");
        fallbackSignedIn_ = false;
        co_return;
    }
    // The wait ends at the answer or after 15 s, whichever comes first; the lambda holds its own
    // copy of the task.
    engine::Task<bool> signedIn = client->EnsureSignedIn();
    const double until = engine::Time::realtimeSinceStartupAsDouble() + kSignInWaitSeconds;
    // Its own statement: g++ 12 miscompiles a capturing lambda inside a co_await expression.
    engine::WaitUntil answeredOrLate(
        [signedIn, until] { return signedIn.IsCompleted() || engine::Time::realtimeSinceStartupAsDouble() >= until; });
    co_await answeredOrLate;
    // A wait that ran out may still find a session, so the session is asked and not the task.
    // Result is read only from a completed task, so a late answer logs no refusal.
    fallbackSignedIn_ = HasAuthenticatedLeaderboardSession();
    if (signedIn.IsCompleted() && !signedIn.Result())
        engine::Log::Warning("Leaderboard fallback auth failed: the services refused the sign-in");
}

engine::Routine LeaderboardSignIn::EnsureLeaderboardServicesReady(const LeaderboardTuning& tuning, std::shared_ptr<bool> ready) {
    if (HasAuthenticatedLeaderboardSession()) {
        // Having a session re-arms the warning, so the next outage logs one line again.
        leaderboardServiceUnavailableLogged_ = false;
        *ready = true;
        co_return;
    }
    co_await EnsureFallbackAuth(tuning);
    *ready = HasAuthenticatedLeaderboardSession();
    if (*ready) leaderboardServiceUnavailableLogged_ = false;
    else LogLeaderboardServiceUnavailable();
}

std::string LeaderboardSignIn::CleanStoredName(std::string_view stored) {
    std::string name = MyGame::text::Trimmed(stored);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The comparison uses the lowercase copy: " Guest " becomes empty, while "Guest7" is kept with
    // its own case. The cut afterwards counts bytes.
    if (lower == "guest") name.clear();
    if (name.size() > MAX_PLAYER_NAME_LEN) name.resize(MAX_PLAYER_NAME_LEN);
    return name;
}

void LeaderboardSignIn::LoadPlayer() {
    std::string id;
    if (HasAuthenticatedLeaderboardSession(&id)) playerId_ = id;
    else playerId_.reset();
    playerName_ = CleanStoredName(PlayerNameKey.Get());
}

// Unlike LoadPlayer, this keeps the last known id when there is no session.
void LeaderboardSignIn::RefreshPlayerId() {
    std::string id;
    if (HasAuthenticatedLeaderboardSession(&id)) playerId_ = id;
}

void LeaderboardSignIn::SetPlayerName(std::string name) {
    playerName_ = std::move(name);
    PlayerNameKey.Set(playerName_);
    MyGame::PPAdapter::Save();
}

bool LeaderboardSignIn::OnlineChanged() {
    if (!initialised_) return false;
    const bool online = IsOnline();
    if (online == wasOnline_) return false;
    // Stored before returning, so each change is reported to one caller only.
    wasOnline_ = online;
    return true;
}
