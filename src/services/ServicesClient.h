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
    int64_t total = 0;
    std::vector<BoardEntry> entries;
};

// A promo code the services paid.
struct PromoAnswer {
    std::string code;
    int shards = 0;
    bool singleUse = true;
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
    // One try (the caller keeps the attempt and asks again): the services answer a repeated
    // requestId as its first redemption, so a lost answer never pays twice.
    engine::Task<ServiceResult<PromoAnswer>> RedeemPromo(std::string code, std::string requestId);

    // Scores in the save store still to be sent.
    size_t PendingScoreCount() const;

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
    engine::Routine FinishName(engine::Task<engine::HttpResponse> sent, std::string name,
                               engine::TaskCompletionSource<ServiceResult<std::string>> done);
    engine::Routine FinishEntry(engine::Task<engine::HttpResponse> sent,
                                engine::TaskCompletionSource<ServiceResult<BoardEntry>> done);
    engine::Routine FinishPage(engine::Task<engine::HttpResponse> sent,
                               engine::TaskCompletionSource<ServiceResult<BoardPage>> done);
    engine::Routine FinishPromo(engine::Task<engine::HttpResponse> sent,
                                engine::TaskCompletionSource<ServiceResult<PromoAnswer>> done);

    engine::HttpRequest Build(const Call& call) const;
    void LoadSession();
    void SaveSession() const;
    void KickDelivery();

    std::string playerId_;
    std::string playerName_;
    std::string token_;
    std::optional<engine::Task<engine::HttpResponse>> signIn_;
    bool delivering_ = false;
    bool duplicate_ = false;
    int64_t nextScoreId_ = 1;
    // Callers waiting for the first answer about their score, by its id.
    std::map<int64_t, engine::TaskCompletionSource<ServiceResult<BoardEntry>>> waiting_;
};

// Reading the services' answers (also for tests).
ServiceFailure ReadServiceFailure(const engine::HttpResponse& response);
std::optional<BoardEntry> ReadBoardEntry(std::string_view json);
std::optional<BoardPage> ReadBoardPage(std::string_view json);
