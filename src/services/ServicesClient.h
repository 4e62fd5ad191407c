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
#include "engine/net/Http.h"
#include "services/CloudRecords.h"
#include "services/ServicesRecords.h"

class ServicesClient : public SingletonBehaviour<ServicesClient> {
public:
    using TextKey = MyGame::SaveKey<std::string_view>;
    static constexpr std::string_view SessionFileName = "services_session.json";
    // Scores waiting to be sent: a JSON array of {"id","board","score","metadata"?}.
    static constexpr TextKey PendingScoresKey{"services.pendingScores", "[]", MyGame::SaveScope::Global};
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
    engine::Event<> SessionSignedIn, SessionSignedOut, SessionExpired;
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
    engine::Task<ServiceResult<BoardPage>> VersionPage(std::string boardId, std::string versionId, int64_t offset, int64_t limit);
    // One try (the caller keeps the attempt and asks again): the services answer a repeated
    // requestId as its first redemption, so a lost answer never pays twice.
    engine::Task<ServiceResult<PromoAnswer>> RedeemPromo(std::string code, std::string requestId);

    // Scores in the save store still to be sent.
    size_t PendingScoreCount() const;

    // --- Reward claims (ServicesClientRewardClaims.cpp): the game's word that it paid the grant
    // of a board version. Kept in the save store (the caller's next save commits it, with the
    // payment), then sent one at a time until the services answer, across restarts; the
    // services keep the first claim, so one sent twice claims once.
    static constexpr TextKey PendingRewardClaimsKey{"services.pendingRewardClaims", "[]", MyGame::SaveScope::Global};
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
    // Whole or not at all; the new lock of each written key, in the order sent (a staged
    // batch answers with no locks: they come with its upload's commit).
    engine::Task<CloudResult<CloudWriteLocks>> SaveCloudItems(std::vector<CloudSaveItem> items, CloudSaveWriteMode mode,
                                                              CloudUploadPart part = {});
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
    // While a sign-in waits for its page: the page's address, the code the page asks for (only
    // this game holds it, so only the person at this device can finish the sign-in) and
    // whether a browser took the address. Empty once it is over.
    const std::string& AccountSignInUrl() const { return signInUrl_; }
    const std::string& AccountSignInCode() const { return signInCode_; }
    bool AccountSignInBrowserOpened() const { return signInBrowserOpened_; }
    // Stops the waiting sign-in: its polling ends and AccountSignInPending turns false.
    void CancelAccountSignIn();
    // The last sign-in was cancelled by the player (until the next one starts).
    bool AccountSignInCancelled() const { return signInCancelled_; }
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
    using Sent = engine::Task<engine::HttpResponse>;
    template <class T>
    using Tcs = engine::TaskCompletionSource<T>;
    struct Call {
        engine::HttpMethod method = engine::HttpMethod::Get;
        std::string path;  // after the services URL, e.g. "v1/players/me"
        std::string body;
        int attempts = kReadAttempts;  // 0: until it is answered
    };
    // One call, tried again while it fails transiently (as far as allowed); signs in first when needed.
    Sent Send(Call call);
    engine::Routine Exchange(Call call, Tcs<engine::HttpResponse> done);
    // One anonymous sign-in attempt, shared by everyone who needs it meanwhile.
    Sent SignInOnce();
    engine::Routine SignInAttempt(Tcs<engine::HttpResponse> done);
    engine::Routine SignInUntilAnswered(Tcs<bool> done);
    engine::Routine DeliverScores();
    engine::Routine DeliverRewardClaims();
    void KickRewardClaims();
    engine::Routine FinishName(Sent sent, std::string name, Tcs<ServiceResult<std::string>> done);
    engine::Routine FinishEntry(Sent sent, Tcs<ServiceResult<BoardEntry>> done);
    engine::Routine FinishPage(Sent sent, Tcs<ServiceResult<BoardPage>> done);
    engine::Routine FinishVersions(Sent sent, Tcs<ServiceResult<std::vector<BoardVersion>>> done);
    engine::Routine FinishPromo(Sent sent, Tcs<ServiceResult<PromoAnswer>> done);

    engine::HttpRequest Build(const Call& call) const;
    // A cloud or account call: no sign-in of its own, tried again once on a network failure.
    Sent SendCloud(Call call, bool needsSession = true);
    engine::Routine CloudExchange(Call call, bool needsSession, Tcs<engine::HttpResponse> done);
    engine::Routine FinishLoad(std::vector<std::string> keys, Tcs<CloudResult<std::vector<CloudItem>>> done);
    engine::Routine FinishSave(Sent sent, Tcs<CloudResult<CloudWriteLocks>> done);
    engine::Routine FinishDone(Sent sent, Tcs<CloudResult<bool>> done);
    engine::Routine FinishProtected(Sent sent, Tcs<CloudResult<CloudItem>> done);
    engine::Routine FinishPlayerInfo(Sent sent, Tcs<CloudResult<std::vector<PlayerIdentity>>> done);
    engine::Routine BeginSignIn(Sent sent, Tcs<CloudResult<bool>> done);
    engine::Routine PollSignIn(std::string requestId, std::string secret, int generation);
    engine::Routine FinishRefresh(Sent sent, Tcs<CloudResult<bool>> done);
    engine::Routine FinishAccountSignIn(Sent sent, Tcs<CloudResult<bool>> done);
    engine::Routine FinishLink(Sent sent, Tcs<CloudResult<bool>> done);
    void LoadAccountSession();
    void SaveAccountSession() const;
    void StopSignInPolling();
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
    std::string signInUrl_;
    std::string signInCode_;
    bool signInBrowserOpened_ = false;
    bool signInCancelled_ = false;
    int signInGeneration_ = 0;  // a newer sign-in (or a sign-out) ends the older one's polling
    std::optional<Sent> signIn_;
    bool delivering_ = false;
    bool confirmingClaims_ = false;
    bool duplicate_ = false;
    int64_t nextScoreId_ = 1;
    // Callers waiting for the first answer about their score, by its id.
    std::map<int64_t, Tcs<ServiceResult<BoardEntry>>> waiting_;
};
