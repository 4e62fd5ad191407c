#pragma once
// The board client's sign-in: whether this client is the one (a second one does nothing),
// whether start-up has run, the services' sign-in for the boards (the fallback sign-in when
// the cloud bridge is paused or not responsible), the player's id and name as the boards
// know them, and when the sign-in came or went. Owned by the board client; included only by
// the leaderboards' own sources.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/save/SaveTable.h"
#include "engine/core/Routine.h"
#include "leaderboards/LeaderboardTuning.h"

class ServicesClient;

class LeaderboardSignIn {
public:
    static constexpr MyGame::SaveKey<std::string_view> PlayerNameKey{"playerName", "", MyGame::SaveScope::Global};
    static constexpr size_t MAX_PLAYER_NAME_LEN = 12;

    // ---- the one client ----
    // A second client found the first: it stays silent for its whole life.
    void MarkDuplicate() { duplicate_ = true; }
    bool duplicate() const { return duplicate_; }
    bool initialised() const { return initialised_; }

    // ---- the services ----
    // The services client, or none before it exists.
    static ServicesClient* LeaderboardApi();
    static bool HasAuthenticatedLeaderboardSession(std::string* playerId = nullptr);
    // Signed in for the boards (or the cloud save is ready, when it is not paused).
    static bool IsOnline();
    // Signs in through the services client when the cloud bridge does not; waits at most
    // 15 s for the answer (the client keeps trying after that).
    engine::Routine EnsureFallbackAuth(const LeaderboardTuning& tuning);
    // Signed in, or a sign-in tried: ready says whether the boards can be asked now.
    engine::Routine EnsureLeaderboardServicesReady(const LeaderboardTuning& tuning, std::shared_ptr<bool> ready);
    bool fallbackSignedIn() const { return fallbackSignedIn_; }

    // ---- the player ----
    // Start-up's reading: the id of the session and the stored name.
    void LoadPlayer();
    // Start-up is done: the client counts as started, online or not.
    void MarkStarted(bool online) {
        initialised_ = true;
        wasOnline_ = online;
    }
    // The id again after a sign-in came.
    void RefreshPlayerId();
    const std::optional<std::string>& playerId() const { return playerId_; }
    const std::string& playerName() const { return playerName_; }
    // A name the services took: kept and stored.
    void SetPlayerName(std::string name);
    // The stored name as start-up reads it (trimmed, "guest" dropped, cut to 12).
    static std::string CleanStoredName(std::string_view stored);

    // ---- the sign-in coming and going ----
    // True once when the online state differs from the last one seen (started clients only).
    bool OnlineChanged();

private:
    void LogLeaderboardServiceUnavailable();

    bool initialised_ = false;
    bool duplicate_ = false;
    std::optional<std::string> playerId_;
    std::string playerName_;
    bool fallbackSignedIn_ = false;
    bool leaderboardServiceUnavailableLogged_ = false;
    bool wasOnline_ = false;
};
