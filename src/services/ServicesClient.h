#pragma once
// The game's client of its online services: anonymous sign-in, the player's
// name, and boards (add a score, read one's own entry, read a page). One
// instance, kept across scene loads; every call is a main-thread task.
//
//   ServicesClient* c = ServicesClient::EnsureInstance();
//   bool in = co_await c->EnsureSignedIn();
//   auto added = co_await c->AddScore("BetaLeaderboard", 12, R"({"bw":12})");
//   if (added.queued) ...          // the services did not answer: it goes later, once
//   auto page = co_await c->Page("BetaLeaderboard", 0, 100);
//   for (const BoardEntry& e : page.value->entries) ...  // names are outside text
//
// The session (player id and token) lives in "services_session.json" in the
// data folder; the token goes only into the "Authorization" header, never into
// a log line. A transient failure (no answer, 5xx) is tried again after 2 s,
// doubling to at most 60 s. A score is first kept in the save store, then sent:
// while the services are unreachable it waits there and is sent once they
// answer, so a killed game or an outage never loses it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/data/DateTime.h"
#include "engine/net/Http.h"

// Why a call did not succeed, as the services said it (or as the transport did).
struct ServiceFailure {
    long status = 0;         // 0: no answer
    std::string reason;      // "invalid argument", "entry not found", ... (empty without an answer)
    int code = 0;
    std::string message;
    // Per-field messages of a refused request: field, then its messages.
    std::vector<std::pair<std::string, std::vector<std::string>>> details;
    bool Transient() const { return status == 0 || status >= 500; }
    // The reasons that mean "no entry on this board".
    bool MissingEntry() const {
        return reason == "entry not found" || reason == "not found" || reason == "score submission required";
    }
};

struct BoardEntry {
    std::string playerId;
    std::string playerName;  // outside text: escape before it reaches a label
    int64_t rank = 0;        // 0-based
    double score = 0;
    std::string metadata;    // the JSON object as text; empty when none
    engine::DateTime updated;
};

struct BoardPage {
    int64_t offset = 0;
    int64_t limit = 0;
    std::optional<int64_t> total;  // none when the services did not say
    std::vector<BoardEntry> entries;
};

// A board as it stood when a window ended: its entries are read like the board's.
struct BoardVersion {
    std::string id;
    std::string leaderboardId;
    engine::DateTime start;  // the window, UTC: [start, end)
    engine::DateTime end;
    engine::DateTime archived;
    int64_t total = 0;
};

// A promo code the services paid.
struct PromoAnswer {
    std::string code;
    int shards = 0;
    bool singleUse = true;
};

// A cloud or account call that did not succeed, told apart as the cloud-save code needs it.
enum class CloudFailureKind {
    None,
    WriteConflict,         // a guarded save met another lock: `key` names it; nothing was written
    NotFound,              // no such item, or no cloud data to delete
    AccountAlreadyLinked,  // the account has another player (or this player another account)
    Network,               // no answer, an unreadable one, or a server fault: try again later
    Other,                 // refused otherwise: see code and message
};

struct CloudFailure {
    CloudFailureKind kind = CloudFailureKind::None;
    std::string key;  // WriteConflict: the key whose lock was not the stored one
    long status = 0;
    int code = 0;
    std::string message;
    bool Retryable() const { return kind == CloudFailureKind::Network; }
};

struct CloudItem {
    std::string key;
    std::string value;
    std::string writeLock;
};

// One item to save: writeLock is the lock last known for the key, none for a key believed new.
struct CloudSaveItem {
    std::string key;
    std::string value;
    std::optional<std::string> writeLock;
};

enum class CloudSaveWriteMode { Guarded, ForceOverwrite };

// An identity of the player: the linked player account is {"player-account", its id}.
struct PlayerIdentity {
    std::string typeId;
    std::string userId;
};

template <class T>
struct CloudResult {
    std::optional<T> value;
    CloudFailure failure;
    bool Succeeded() const { return value.has_value(); }
};

template <class T>
struct ServiceResult {
    std::optional<T> value;
    ServiceFailure failure;
    // AddScore only: kept in the save store to be sent once the services answer.
    bool queued = false;
    bool Succeeded() const { return value.has_value(); }
};

class ServicesClient : public SingletonBehaviour<ServicesClient> {
public:
    static constexpr std::string_view SessionFileName = "services_session.json";
    // Scores waiting to be sent: a JSON array of {"id","board","score","metadata"?}.
    static constexpr MyGame::SaveKey<std::string_view> PendingScoresKey{"services.pendingScores", "[]",
                                                                        MyGame::SaveScope::Global};
    static constexpr double kFirstRetrySeconds = 2;
    static constexpr double kLongestRetrySeconds = 60;
    // Reads and renames give up after this many tries; sign-in and scores never do.
    static constexpr int kReadAttempts = 3;
    static constexpr int kRequestTimeoutSeconds = 10;
    // A page holds at most this many entries.
    static constexpr int kMaxPageLimit = 100;

    static ServicesClient* EnsureInstance();

    bool SignedIn() const { return !token_.empty(); }
    // The game-services session: signed in (as a guest or an account's player), signed
    // out, or expired (the services no longer knew it). Raised on the main thread.
    engine::Event<> SessionSignedIn;
    engine::Event<> SessionSignedOut;
    engine::Event<> SessionExpired;
    const std::string& PlayerId() const { return playerId_; }
    const std::string& PlayerName() const { return playerName_; }

    // True once signed in (at once when a saved session is there); waits out
    // transient failures. False only when the services refuse the sign-in.
    engine::Task<bool> EnsureSignedIn();
    // The services check the name too (1-12 letters, digits, "-" and "_").
    engine::Task<ServiceResult<std::string>> ChangeName(std::string name);
    // metadata: a JSON object as text, or empty for none.
    engine::Task<ServiceResult<BoardEntry>> AddScore(std::string boardId, double score, std::string metadata = {});
    engine::Task<ServiceResult<BoardEntry>> OwnEntry(std::string boardId);
    engine::Task<ServiceResult<BoardPage>> Page(std::string boardId, int64_t offset, int64_t limit);
    // Versions of a board, newest window first (at most limit, 1-100).
    engine::Task<ServiceResult<std::vector<BoardVersion>>> Versions(std::string boardId, int limit);
    engine::Task<ServiceResult<BoardEntry>> VersionOwnEntry(std::string boardId, std::string versionId);
    engine::Task<ServiceResult<BoardPage>> VersionPage(std::string boardId, std::string versionId, int64_t offset,
                                                       int64_t limit);
    // One try (the caller keeps the attempt and asks again): the services answer a repeated
    // requestId as its first redemption, so a lost answer never pays twice.
    engine::Task<ServiceResult<PromoAnswer>> RedeemPromo(std::string code, std::string requestId);

    // Scores in the save store still to be sent.
    size_t PendingScoreCount() const;

    // --- Reward claims (ServicesClientRewardClaims.cpp): the game's word that it paid the grant
    // of a board version. Kept in the save store (the caller's next save commits it, with the
    // payment), then sent one at a time until the services answer, across restarts; the
    // services keep the first claim, so one sent twice claims once.
    static constexpr MyGame::SaveKey<std::string_view> PendingRewardClaimsKey{"services.pendingRewardClaims", "[]",
                                                                              MyGame::SaveScope::Global};
    static void QueueRewardClaim(const std::string& boardId, const std::string& versionId);
    static size_t PendingRewardClaimCount();

    // --- The cloud store (ServicesClientCloud.cpp). None signs in by itself: without a
    // session each fails at once with AccessTokenMissing. A call is tried twice on a
    // network failure; a save keeps its request id for both, so a lost answer never
    // makes its retry meet its own new locks.
    static constexpr std::string_view AccessTokenMissing = "Access token is missing";
    static constexpr int kCloudAttempts = 2;
    static constexpr size_t kCloudKeysPerLoad = 100;  // the services' bound; more keys go in several loads
    // All items (keys empty) or the chosen ones, every page joined: succeeds only when every page came.
    engine::Task<CloudResult<std::vector<CloudItem>>> LoadCloudItems(std::vector<std::string> keys = {});
    // Whole or not at all; the new lock of each written key, in the order sent.
    engine::Task<CloudResult<std::vector<std::pair<std::string, std::string>>>> SaveCloudItems(
        std::vector<CloudSaveItem> items, CloudSaveWriteMode mode);
    engine::Task<CloudResult<bool>> DeleteCloudItem(std::string key);
    // NotFound when the player has no cloud data.
    engine::Task<CloudResult<bool>> DeleteAllCloudData();
    // One of the player's protected items (written by the services alone).
    engine::Task<CloudResult<CloudItem>> LoadProtectedItem(std::string key);
    // The player's identities, read afresh (also kept in Identities()).
    engine::Task<CloudResult<std::vector<PlayerIdentity>>> FetchPlayerInfo();
    const std::vector<PlayerIdentity>& Identities() const { return identities_; }
    // Ends the game-services session; clearCredentials forgets the saved one too.
    void SignOutSession(bool clearCredentials);

    // --- Player accounts (ServicesClientAccount.cpp). The browser sign-in: a request at the
    // services, its page opened with the URL opener, then polled every 150 ms for up to
    // 90 s; AccountSignedIn() turns true when the page was finished. The tokens live in
    // "account_session.json" in the data folder and go only into request bodies.
    static constexpr std::string_view AccountSessionFileName = "account_session.json";
    static constexpr std::string_view AccountIdentityType = "player-account";
    static constexpr double kSignInPollSeconds = 0.15;
    static constexpr double kSignInTimeoutSeconds = 90;
    // True once the page is opened (polling goes on); signUp has no effect: the page makes an
    // account on first use.
    engine::Task<CloudResult<bool>> StartAccountSignIn(bool signUp = false);
    bool AccountSignInPending() const { return signInPending_; }
    bool AccountSignedIn() const { return !accessToken_.empty(); }
    const std::string& AccountAccessToken() const { return accessToken_; }
    const std::string& AccountRefreshToken() const { return refreshToken_; }
    // New tokens for the refresh token; may fail (then the account is signed out).
    engine::Task<CloudResult<bool>> RefreshAccountToken();
    void SignOutAccount();
    // The game-services session becomes the account's player's (a new player when it has none).
    engine::Task<CloudResult<bool>> SignInWithAccount();
    // Links the account to the player signed in now; forceLink has no effect (an account keeps its player).
    engine::Task<CloudResult<bool>> LinkAccount(bool forceLink = false);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Call {
        engine::HttpMethod method = engine::HttpMethod::Get;
        std::string path;  // after the services URL, e.g. "v1/players/me"
        std::string body;
        int attempts = kReadAttempts;  // 0: until it is answered
    };
    // One call, tried again while it fails transiently (as far as allowed); signs in first when needed.
    engine::Task<engine::HttpResponse> Send(Call call);
    engine::Routine Exchange(Call call, engine::TaskCompletionSource<engine::HttpResponse> done);
    // One anonymous sign-in attempt, shared by everyone who needs it meanwhile.
    engine::Task<engine::HttpResponse> SignInOnce();
    engine::Routine SignInAttempt(engine::TaskCompletionSource<engine::HttpResponse> done);
    engine::Routine SignInUntilAnswered(engine::TaskCompletionSource<bool> done);
    engine::Routine DeliverScores();
    engine::Routine DeliverRewardClaims();
    void KickRewardClaims();
    engine::Routine FinishName(engine::Task<engine::HttpResponse> sent, std::string name,
                               engine::TaskCompletionSource<ServiceResult<std::string>> done);
    engine::Routine FinishEntry(engine::Task<engine::HttpResponse> sent,
                                engine::TaskCompletionSource<ServiceResult<BoardEntry>> done);
    engine::Routine FinishPage(engine::Task<engine::HttpResponse> sent,
                               engine::TaskCompletionSource<ServiceResult<BoardPage>> done);
    engine::Routine FinishVersions(engine::Task<engine::HttpResponse> sent,
                                   engine::TaskCompletionSource<ServiceResult<std::vector<BoardVersion>>> done);
    engine::Routine FinishPromo(engine::Task<engine::HttpResponse> sent,
                                engine::TaskCompletionSource<ServiceResult<PromoAnswer>> done);

    engine::HttpRequest Build(const Call& call) const;
    // A cloud or account call: no sign-in of its own, tried again once on a network failure.
    engine::Task<engine::HttpResponse> SendCloud(Call call, bool needsSession = true);
    engine::Routine CloudExchange(Call call, bool needsSession, engine::TaskCompletionSource<engine::HttpResponse> done);
    engine::Routine FinishLoad(std::vector<std::string> keys,
                               engine::TaskCompletionSource<CloudResult<std::vector<CloudItem>>> done);
    engine::Routine FinishSave(engine::Task<engine::HttpResponse> sent,
                               engine::TaskCompletionSource<CloudResult<std::vector<std::pair<std::string, std::string>>>> done);
    engine::Routine FinishDone(engine::Task<engine::HttpResponse> sent, engine::TaskCompletionSource<CloudResult<bool>> done);
    engine::Routine FinishProtected(engine::Task<engine::HttpResponse> sent,
                                    engine::TaskCompletionSource<CloudResult<CloudItem>> done);
    engine::Routine FinishPlayerInfo(engine::Task<engine::HttpResponse> sent,
                                     engine::TaskCompletionSource<CloudResult<std::vector<PlayerIdentity>>> done);
    engine::Routine BeginSignIn(engine::Task<engine::HttpResponse> sent, engine::TaskCompletionSource<CloudResult<bool>> done);
    engine::Routine PollSignIn(std::string requestId, std::string secret, int generation);
    engine::Routine FinishRefresh(engine::Task<engine::HttpResponse> sent, engine::TaskCompletionSource<CloudResult<bool>> done);
    engine::Routine FinishAccountSignIn(engine::Task<engine::HttpResponse> sent,
                                        engine::TaskCompletionSource<CloudResult<bool>> done);
    engine::Routine FinishLink(engine::Task<engine::HttpResponse> sent, engine::TaskCompletionSource<CloudResult<bool>> done);
    void LoadAccountSession();
    void SaveAccountSession() const;
    void LoadSession();
    void SaveSession() const;
    void KickDelivery();

    std::string playerId_;
    std::string playerName_;
    std::string token_;
    std::vector<PlayerIdentity> identities_;
    std::string accessToken_;
    std::string refreshToken_;
    bool signInPending_ = false;
    int signInGeneration_ = 0;  // a newer sign-in (or a sign-out) ends the older one's polling
    std::optional<engine::Task<engine::HttpResponse>> signIn_;
    bool delivering_ = false;
    bool confirmingClaims_ = false;
    bool duplicate_ = false;
    int64_t nextScoreId_ = 1;
    // Callers waiting for the first answer about their score, by its id.
    std::map<int64_t, engine::TaskCompletionSource<ServiceResult<BoardEntry>>> waiting_;
};

// Reading the services' answers (also for tests).
ServiceFailure ReadServiceFailure(const engine::HttpResponse& response);
CloudFailure ReadCloudFailure(const engine::HttpResponse& response);
std::optional<BoardEntry> ReadBoardEntry(std::string_view json);
std::optional<BoardPage> ReadBoardPage(std::string_view json);
std::optional<std::vector<BoardVersion>> ReadBoardVersions(std::string_view json);
// A text as one URL path segment.
std::string ServicesPathSegment(std::string_view text);
