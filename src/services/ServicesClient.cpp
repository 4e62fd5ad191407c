/*
 * Sends the game's sign-in, name, leaderboard and promo requests as routines on the main thread,
 * and turns the answers into typed results. A public call starts Send, whose Exchange routine
 * signs in if needed, builds the request and repeats transient failures; a Finish routine then
 * parses the response and completes the caller's task. Sign-in attempts are shared through
 * signIn_, and token_ decides whether a session exists. Scores go another way: AddScore writes
 * them to the saved list first, and a single DeliverScores loop empties that list from the front,
 * telling callers through waiting_.
 */
#include "services/ServicesClient.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/net/NetSettings.h"

namespace {

using nlohmann::json;

const MyGame::SaveTable<> saves("ServicesClient",
                                {ServicesClient::PendingScoresKey, ServicesClient::PendingRewardClaimsKey});

constexpr size_t kSessionFileBytes = 4096;
// More waiting scores than this are never earned between two answers; past it the oldest go.
constexpr size_t kMaxPendingScores = 256;

// A path segment as the URL wants it.
std::string Segment(std::string_view text) {
    std::string out;
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b/é" gives
    // "a%20b%2F%C3%A9". The unsigned type matters, since a negative char would not format as two
    // hex digits. Escaping "/" and "?" keeps an id from changing the path or starting a query.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Parses with exceptions off: broken text gives a discarded value, which is not an object, so it
// comes back as null json just like an array or a bare number. Callers need only one is_object()
// test, or none if they read through Text, because find() on null json returns end().
json ParseObject(std::string_view text) {
    json j = json::parse(text, nullptr, false);
    return j.is_object() ? j : json();
}

// A missing key and a value of another kind both read as empty text, so callers test for empty
// instead of catching a type error.
std::string Text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A waiting score's id: the list is saved text, so a field of another kind reads as 0 (json's
// value() would throw on it).
int64_t IdOf(const json& item) {
    // 0 means "no usable id"; real ids start at 1, the initial nextScoreId_.
    if (!item.is_object()) return 0;
    auto it = item.find("id");
    return it != item.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// The saved text is the only copy of the waiting list, so each caller parses it afresh and must
// hand a changed list to WritePending. Unreadable text counts as an empty list and is replaced at
// the next write.
json ReadPending() {
    json list = json::parse(ServicesClient::PendingScoresKey.Get(), nullptr, false);
    if (list.is_array()) return list;
    engine::Log::Warning("[services] the waiting scores could not be read; starting an empty list");
    return json::array();
}

void WritePending(const json& list) {
    ServicesClient::PendingScoresKey.Set(list.dump());
    // What the player earned is on disk before it is sent.
    MyGame::PPAdapter::Save();
    MyGame::CommitStore();
}

// A success status is not enough: if the body holds no usable entry, the result has no value and a
// failure that keeps the original status, for instance 200.
ServiceResult<BoardEntry> EntryResult(const engine::HttpResponse& res) {
    ServiceResult<BoardEntry> out;
    if (res.Succeeded()) {
        out.value = ReadBoardEntry(res.body);
        if (!out.value) out.failure = {res.status, {}, 0, "the services' entry could not be read", {}};
    } else {
        out.failure = ReadServiceFailure(res);
    }
    return out;
}

}  // namespace

// Builds a failure from whatever the response offers. The message is the body's "error" if there
// is one, else the transport's error, else the status as text, such as "status 503". Body fields
// of an unexpected kind are skipped one by one, so a broken "details" does not cost the reason or
// the code.
ServiceFailure ReadServiceFailure(const engine::HttpResponse& res) {
    ServiceFailure f;
    // 0 marks that no answer came, whatever status the response object holds.
    f.status = res.result == engine::HttpResult::ConnectionError ? 0 : res.status;
    f.message = res.error;
    json body = ParseObject(res.body);
    if (body.is_object()) {
        f.reason = Text(body, "reason");
        if (auto c = body.find("code"); c != body.end() && c->is_number_integer()) f.code = c->get<int>();
        if (std::string m = Text(body, "error"); !m.empty()) f.message = m;
        if (auto d = body.find("details"); d != body.end() && d->is_array()) {
            for (const auto& item : *d) {
                if (!item.is_object()) continue;
                std::vector<std::string> messages;
                if (auto ms = item.find("messages"); ms != item.end() && ms->is_array())
                    for (const auto& m : *ms)
                        if (m.is_string()) messages.push_back(m.get<std::string>());
                // A detail without a readable "field" is kept under an empty name, so its messages
                // still reach the caller.
                f.details.emplace_back(Text(item, "field"), std::move(messages));
            }
        }
    }
    if (f.message.empty()) f.message = fmt::format("status {}", res.status);
    return f;
}

namespace {

// Score, integer rank and player id are required; without them there is no entry. Name, metadata
// and updated time are optional and keep their empty or default values when absent or malformed.
std::optional<BoardEntry> EntryFrom(const json& j) {
    if (!j.is_object()) return std::nullopt;
    auto score = j.find("score");
    auto rank = j.find("rank");
    if (score == j.end() || !score->is_number() || rank == j.end() || !rank->is_number_integer()) return std::nullopt;
    BoardEntry e;
    e.playerId = Text(j, "playerId");
    e.playerName = Text(j, "playerName");
    e.rank = rank->get<int64_t>();
    e.score = score->get<double>();
    // Kept as JSON text, so the entry carries any object the services return without a fixed
    // layout.
    if (auto m = j.find("metadata"); m != j.end() && m->is_object()) e.metadata = m->dump();
    if (auto t = engine::DateTime::ParseRoundTrip(Text(j, "updatedTime"))) e.updated = *t;
    if (e.playerId.empty() || e.rank < 0) return std::nullopt;
    return e;
}

}  // namespace

std::optional<BoardEntry> ReadBoardEntry(std::string_view text) { return EntryFrom(ParseObject(text)); }

std::string ServicesPathSegment(std::string_view text) { return Segment(text); }

// Only a missing or non-array "results" fails the whole page. An unreadable entry is left out, so
// entries can be shorter than the array sent; total stays empty when not given, which differs from
// a total of 0.
std::optional<BoardPage> ReadBoardPage(std::string_view text) {
    json j = ParseObject(text);
    if (!j.is_object()) return std::nullopt;
    auto results = j.find("results");
    if (results == j.end() || !results->is_array()) return std::nullopt;
    // Numbers of another type read as absent: an odd answer never throws.
    const auto whole = [&](const char* key) -> std::optional<int64_t> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        // Negative numbers become 0 and numbers beyond the signed range become INT64_MAX. The
        // unsigned test has to come first: 2^63 read straight as int64_t would turn negative and
        // then be raised to 0.
        return std::max<int64_t>(0, it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX ? INT64_MAX : it->get<int64_t>());
    };
    BoardPage page;
    page.offset = whole("offset").value_or(0);
    page.limit = whole("limit").value_or(0);
    page.total = whole("total");
    for (const auto& item : *results)
        if (auto e = EntryFrom(item)) page.entries.push_back(std::move(*e));
    return page;
}

// Creates the object only when there is no living instance. The new component registers itself
// through ClaimInstance in Awake, which is why Instance is read again at the end rather than
// assigned here.
ServicesClient* ServicesClient::EnsureInstance() {
    if (!Instance || !Instance->IsAlive()) {
        auto* g = engine::GameObject::Create("ServicesClient");
        engine::DontDestroyOnLoad(g);
        g->AddComponent<ServicesClient>();
    }
    return Instance;
}

void ServicesClient::Awake() {
    if (!ClaimInstance()) {
        // Remembered because Start and OnDestroy must do nothing for a second copy: it may neither
        // start deliveries nor release the real instance.
        duplicate_ = true;
        return;
    }
    LoadSession();
    LoadAccountSession();
    // Numbering continues after the highest saved id: with 4 and 7 still waiting, the next score
    // gets 8. Reusing an id would let DeliverScores remove the wrong score or answer the wrong
    // caller.
    for (const auto& item : ReadPending())
        if (item.is_object()) nextScoreId_ = std::max(nextScoreId_, IdOf(item) + 1);
}

void ServicesClient::Start() {
    if (duplicate_) return;
    // The game signs in at start-up, so its first board call finds a session.
    engine::TaskCompletionSource<bool> signedIn;
    // The result of this completion is not awaited; the routine just needs one to finish.
    StartRoutine(SignInUntilAnswered(signedIn));
    // Takes up scores left from an earlier run. It need not wait for the sign-in above, because
    // Exchange signs in itself and shares the attempt in flight.
    KickDelivery();
    KickRewardClaims();
}

void ServicesClient::OnDestroy() {
    // A duplicate never claimed the instance, so it has nothing to release and no waiting callers.
    if (duplicate_) return;
    ReleaseInstance();
    // Callers waiting for a score hear it stays queued; the save store still has it.
    for (auto& [id, done] : waiting_) {
        ServiceResult<BoardEntry> r;
        r.queued = true;
        r.failure.message = "the services client stopped";
        done.TrySetResult(std::move(r));
    }
    waiting_.clear();
}

// Restores the session without contacting the services. A token they no longer accept shows up
// only at the first call, as a 401 that Exchange handles.
void ServicesClient::LoadSession() {
    auto path = engine::DataFolder::Path(SessionFileName);
    if (!path) return;
    std::string why;
    // Read bounded: a session is a few hundred bytes, whatever lies in the folder.
    auto text = engine::ReadRegularFile(*path, kSessionFileBytes, &why);
    if (!text) {
        if (!why.empty()) engine::Log::Warning("[services] the session file cannot be used (" + why + "); signing in afresh");
        return;
    }
    json j = ParseObject(*text);
    const std::string id = Text(j, "playerId");
    const std::string token = Text(j, "token");
    if (id.empty() || token.empty()) {
        engine::Log::Warning("[services] the session file could not be read; signing in afresh");
        return;
    }
    // Set only once both id and token were found, so a half-readable file leaves the client signed
    // out instead of holding a token without a player. The name may be empty.
    playerId_ = id;
    token_ = token;
    playerName_ = Text(j, "playerName");
}

void ServicesClient::SaveSession() const {
    json j{{"playerId", playerId_}, {"token", token_}, {"playerName", playerName_}};
    if (!engine::DataFolder::WriteAtomic(SessionFileName, j.dump()))
        engine::Log::Warning("[services] the session could not be saved; the next start signs in again");
}

engine::HttpRequest ServicesClient::Build(const Call& call) const {
    std::string base = engine::NetSettings::Current().servicesUrl;
    // Call paths start without a slash, so the base must end in exactly the one added here when it
    // is missing.
    if (base.empty() || base.back() != '/') base += '/';
    engine::HttpRequest req;
    req.method = call.method;
    req.url = base + call.path;
    req.timeoutSeconds = kRequestTimeoutSeconds;
    if (call.method == engine::HttpMethod::Post || call.method == engine::HttpMethod::Put) {
        req.body = call.body;
        req.headers.emplace_back("Content-Type", "application/json");
    }
    // Read at build time, not when the call was made: Exchange builds anew for each try, so a
    // retry after a fresh sign-in carries the new token.
    if (!token_.empty()) req.headers.emplace_back("Authorization", "Bearer " + token_);
    return req;
}

// Callers that arrive during an attempt get the same task, so several calls at start-up cause one
// request and not several new players. signIn_ is set before the routine starts; once the attempt
// completes, the next call begins another.
engine::Task<engine::HttpResponse> ServicesClient::SignInOnce() {
    if (signIn_ && !signIn_->IsCompleted()) return *signIn_;
    engine::TaskCompletionSource<engine::HttpResponse> done;
    signIn_ = done.GetTask();
    StartRoutine(SignInAttempt(done));
    return *signIn_;
}

engine::Routine ServicesClient::SignInAttempt(engine::TaskCompletionSource<engine::HttpResponse> done) {
    Call call{engine::HttpMethod::Post, "v1/players/anonymous", "{}", 1};
    engine::HttpRequest req = Build(call);
    engine::Task<engine::HttpResponse> sent = engine::Http::Client().Send(std::move(req));
    engine::HttpResponse res = co_await sent;
    if (res.Succeeded()) {
        json j = ParseObject(res.body);
        const std::string id = Text(j, "playerId");
        const std::string token = Text(j, "token");
        if (!id.empty() && !token.empty()) {
            playerId_ = id;
            token_ = token;
            playerName_ = Text(j, "playerName");
            // Saved before the event and before the task completes, so listeners and waiting
            // routines find the session in memory and already handed to the file.
            SaveSession();
            engine::Log::Info("[services] signed in as " + playerId_);
            SessionSignedIn.Raise();
        } else {
            // A success without id or token becomes a DataError, which Exchange counts as
            // transient, so an unreadable answer is not mistaken for a refusal.
            res = engine::HttpResponse::Failure(engine::HttpResult::DataError, "the sign-in answer could not be read");
        }
    }
    done.TrySetResult(std::move(res));
}

engine::Task<bool> ServicesClient::EnsureSignedIn() {
    if (SignedIn()) return engine::Task<bool>::FromResult(true);
    engine::TaskCompletionSource<bool> done;
    // Each caller gets its own retry loop, but the loops meet in SignInOnce and share its
    // requests.
    StartRoutine(SignInUntilAnswered(done));
    return done.GetTask();
}

engine::Routine ServicesClient::SignInUntilAnswered(engine::TaskCompletionSource<bool> done) {
    double delay = kFirstRetrySeconds;
    // Tests the session and not the last response, because another routine may have signed in
    // during the pause. Pauses run 2, 4, 8, 16, 32 and then 60 seconds.
    while (!SignedIn()) {
        engine::Task<engine::HttpResponse> attempt = SignInOnce();
        engine::HttpResponse res = co_await attempt;
        if (SignedIn()) break;
        const ServiceFailure f = ReadServiceFailure(res);
        if (!f.Transient()) {
            engine::Log::Warning("[services] sign-in refused: " + f.message);
            done.TrySetResult(false);
            co_return;
        }
        const engine::WaitForSecondsRealtime pause(static_cast<float>(delay));
        co_await pause;
        delay = std::min(kLongestRetrySeconds, delay * 2);
    }
    done.TrySetResult(true);
}

engine::Task<engine::HttpResponse> ServicesClient::Send(Call call) {
    engine::TaskCompletionSource<engine::HttpResponse> done;
    StartRoutine(Exchange(std::move(call), done));
    return done.GetTask();
}

// Carries one call to its final response. With 3 attempts and no answer it pauses 2 s, then 4 s,
// and hands over the third failure; with 0 attempts it goes on until a non-transient answer comes.
engine::Routine ServicesClient::Exchange(Call call, engine::TaskCompletionSource<engine::HttpResponse> done) {
    double delay = kFirstRetrySeconds;
    bool signedAgain = false;
    for (int tries = 1;; ++tries) {
        engine::HttpResponse res;
        if (!SignedIn()) {
            engine::Task<engine::HttpResponse> attempt = SignInOnce();
            res = co_await attempt;
        }
        // If the sign-in failed, the call itself is not sent and res still holds the sign-in's
        // response, which is then retried or returned like the call's own.
        if (SignedIn()) {
            engine::Task<engine::HttpResponse> sent = engine::Http::Client().Send(Build(call));
            res = co_await sent;
            // The services no longer know the session (their store was replaced): sign in anew, once.
            if (res.status == 401 && !signedAgain) {
                engine::Log::Warning("[services] the session was not recognised; signing in again");
                // Without a token the next pass goes through SignInOnce before sending again.
                token_.clear();
                SessionExpired.Raise();
                signedAgain = true;
                // Cancels the loop's ++tries, so signing in again costs no attempt: try 1 goes to
                // 0 and back to 1. Even a call with a single attempt is therefore resent. A second
                // 401 is not transient and goes to the caller.
                --tries;
                continue;
            }
        }
        const bool transient = res.result == engine::HttpResult::ConnectionError || res.status >= 500 ||
                               res.result == engine::HttpResult::DataError;
        if (!transient || (call.attempts > 0 && tries >= call.attempts)) {
            done.TrySetResult(std::move(res));
            co_return;
        }
        const engine::WaitForSecondsRealtime pause(static_cast<float>(delay));
        co_await pause;
        delay = std::min(kLongestRetrySeconds, delay * 2);
    }
}

engine::Task<ServiceResult<std::string>> ServicesClient::ChangeName(std::string name) {
    engine::TaskCompletionSource<ServiceResult<std::string>> done;
    Call call{engine::HttpMethod::Put, "v1/players/me/name", json{{"name", name}}.dump(), kReadAttempts};
    StartRoutine(FinishName(Send(std::move(call)), std::move(name), done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishName(engine::Task<engine::HttpResponse> sent, std::string name,
                                           engine::TaskCompletionSource<ServiceResult<std::string>> done) {
    engine::HttpResponse res = co_await sent;
    ServiceResult<std::string> out;
    if (res.Succeeded()) {
        // The name changes locally only after the services accepted it, so a refused name leaves
        // both memory and the session file as they were.
        playerName_ = name;
        SaveSession();
        out.value = std::move(name);
    } else {
        out.failure = ReadServiceFailure(res);
    }
    done.TrySetResult(std::move(out));
}

engine::Task<ServiceResult<BoardEntry>> ServicesClient::OwnEntry(std::string boardId) {
    engine::TaskCompletionSource<ServiceResult<BoardEntry>> done;
    StartRoutine(FinishEntry(Send({engine::HttpMethod::Get, "v1/leaderboards/" + Segment(boardId) + "/scores/self", {}, kReadAttempts}),
                             done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishEntry(engine::Task<engine::HttpResponse> sent,
                                            engine::TaskCompletionSource<ServiceResult<BoardEntry>> done) {
    engine::HttpResponse res = co_await sent;
    done.TrySetResult(EntryResult(res));
}

engine::Task<ServiceResult<PromoAnswer>> ServicesClient::RedeemPromo(std::string code, std::string requestId) {
    engine::TaskCompletionSource<ServiceResult<PromoAnswer>> done;
    // The request id is part of the stored body, so the resend after a 401 in Exchange carries the
    // same one.
    Call call{engine::HttpMethod::Post, "v1/promo/redeem", json{{"code", code}, {"requestId", requestId}}.dump(), 1};
    StartRoutine(FinishPromo(Send(std::move(call)), done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishPromo(engine::Task<engine::HttpResponse> sent,
                                            engine::TaskCompletionSource<ServiceResult<PromoAnswer>> done) {
    engine::HttpResponse res = co_await sent;
    ServiceResult<PromoAnswer> out;
    if (res.Succeeded()) {
        const json body = json::parse(res.body, nullptr, false);
        // Only "shards" is required. A negative amount becomes 0, a missing code is empty, and
        // singleUse counts as true unless the services plainly say false: {"shards":-5} gives an
        // empty code, 0 shards and single use.
        if (body.is_object() && body.contains("shards") && body["shards"].is_number_integer())
            out.value = PromoAnswer{body.contains("code") && body["code"].is_string() ? body["code"].get<std::string>() : "",
                                    std::max(0, body["shards"].get<int>()),
                                    !body.contains("singleUse") || !body["singleUse"].is_boolean() || body["singleUse"].get<bool>()};
        else
            out.failure = {res.status, {}, 0, "the services' answer could not be read", {}};
    } else {
        out.failure = ReadServiceFailure(res);
    }
    done.TrySetResult(std::move(out));
}

engine::Task<ServiceResult<BoardPage>> ServicesClient::Page(std::string boardId, int64_t offset, int64_t limit) {
    engine::TaskCompletionSource<ServiceResult<BoardPage>> done;
    // Out-of-range requests are adjusted, not refused: offset -5 becomes 0, limit 0 becomes 1 and
    // limit 500 becomes 100.
    offset = std::max<int64_t>(0, offset);
    limit = std::clamp<int64_t>(limit, 1, kMaxPageLimit);
    Call call{engine::HttpMethod::Get, fmt::format("v1/leaderboards/{}/scores?offset={}&limit={}", Segment(boardId), offset, limit),
              {}, kReadAttempts};
    StartRoutine(FinishPage(Send(std::move(call)), done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishPage(engine::Task<engine::HttpResponse> sent,
                                           engine::TaskCompletionSource<ServiceResult<BoardPage>> done) {
    engine::HttpResponse res = co_await sent;
    ServiceResult<BoardPage> out;
    if (res.Succeeded()) {
        out.value = ReadBoardPage(res.body);
        if (!out.value) out.failure = {res.status, {}, 0, "the services' page could not be read", {}};
    } else {
        out.failure = ReadServiceFailure(res);
    }
    done.TrySetResult(std::move(out));
}

// Checks the score, stores it, then lets the delivery loop send it. The task completes with the
// first outcome: the entry, a refusal, or queued when the first try failed transiently. Bad
// arguments fail at once with a 400 made here, and nothing is stored.
engine::Task<ServiceResult<BoardEntry>> ServicesClient::AddScore(std::string boardId, double score, std::string metadata) {
    engine::TaskCompletionSource<ServiceResult<BoardEntry>> done;
    json item{{"id", nextScoreId_++}, {"board", boardId}, {"score", score}};
    if (!metadata.empty()) {
        // Parsed so that it is nested as an object in the stored item; kept as text, it would be
        // sent as a quoted string.
        json m = json::parse(metadata, nullptr, false);
        if (!m.is_object()) {
            ServiceResult<BoardEntry> r;
            r.failure = {400, "invalid argument", 1, "metadata must be a JSON object", {{"metadata", {"not a JSON object"}}}};
            done.TrySetResult(std::move(r));
            return done.GetTask();
        }
        item["metadata"] = std::move(m);
    }
    if (!std::isfinite(score)) {
        // The services refuse it; keeping it would only retry a refusal for ever.
        ServiceResult<BoardEntry> r;
        r.failure = {400, "invalid argument", 1, "score must be a finite number", {{"score", {"not a finite number"}}}};
        done.TrySetResult(std::move(r));
        return done.GetTask();
    }
    json list = ReadPending();
    list.push_back(item);
    while (list.size() > kMaxPendingScores) list.erase(list.begin());
    WritePending(list);
    // Registered before delivery is kicked, so the loop finds the caller when the first outcome
    // arrives.
    waiting_.emplace(item["id"].get<int64_t>(), done);
    KickDelivery();
    return done.GetTask();
}

size_t ServicesClient::PendingScoreCount() const { return ReadPending().size(); }

void ServicesClient::KickDelivery() {
    // One loop at a time keeps the order and prevents double sending. A score added while it runs
    // needs no second loop, since the list is read again on every pass.
    if (delivering_ || ReadPending().empty()) return;
    delivering_ = true;
    StartRoutine(DeliverScores());
}

// Sends the oldest score, waits for its outcome and removes it before turning to the next. A
// transient failure keeps the head in place, so later scores wait behind it.
engine::Routine ServicesClient::DeliverScores() {
    double delay = kFirstRetrySeconds;
    for (;;) {
        json list = ReadPending();
        if (list.empty()) break;
        json item = list.front();
        const int64_t id = IdOf(item);
        std::string board = item.is_object() ? Text(item, "board") : std::string();
        auto score = item.is_object() ? item.find("score") : item.end();
        engine::HttpResponse res;
        if (board.empty() || score == item.end() || !score->is_number()) {
            engine::Log::Warning("[services] a waiting score could not be read; dropped");
            // A made-up 400 sends the unreadable item down the refusal path below, which removes
            // it; otherwise it would block the list for good.
            res = engine::HttpResponse::FromStatus(400);
        } else {
            json body{{"score", *score}};
            if (auto m = item.find("metadata"); m != item.end() && m->is_object()) body["metadata"] = *m;
            // One try here: this loop does the waiting, so a score is never sent twice at once.
            Call call{engine::HttpMethod::Post, "v1/leaderboards/" + Segment(board) + "/scores", body.dump(), 1};
            engine::Task<engine::HttpResponse> sent = Send(std::move(call));
            res = co_await sent;
        }
        const bool transient =
            res.result == engine::HttpResult::ConnectionError || res.result == engine::HttpResult::DataError || res.status >= 500;
        auto waiter = waiting_.find(id);
        if (transient) {
            // The caller hears "queued" at the first transient failure and is then forgotten; the
            // later success or refusal changes only the saved list and the log.
            if (waiter != waiting_.end()) {
                ServiceResult<BoardEntry> r;
                r.queued = true;
                r.failure = ReadServiceFailure(res);
                waiter->second.TrySetResult(std::move(r));
                waiting_.erase(waiter);
            }
            const engine::WaitForSecondsRealtime pause(static_cast<float>(delay));
        co_await pause;
            delay = std::min(kLongestRetrySeconds, delay * 2);
            continue;
        }
        // Any final answer shows the services are reachable, so the next outage starts again from
        // the short pause.
        delay = kFirstRetrySeconds;
        // Answered: sent, or refused for good (a refusal is never sent again).
        json now = ReadPending();
        // The removal works on a list read after the await, because AddScore may have appended
        // scores meanwhile; writing back the earlier copy would lose them.
        bool removed = false;
        for (auto it = now.begin(); it != now.end() && id != 0; ++it) {
            if (it->is_object() && it->value("id", int64_t{0}) == id) {
                now.erase(it);
                removed = true;
                break;
            }
        }
        if (!removed && !now.empty()) now.erase(now.begin());  // the unreadable head
        if (!res.Succeeded()) engine::Log::Warning("[services] a score for " + board + " was refused: " + ReadServiceFailure(res).message);
        // Committed before the waiter is told, so a caller that then asks for PendingScoreCount no
        // longer finds this score in it.
        WritePending(now);
        if (waiter != waiting_.end()) {
            waiter->second.TrySetResult(EntryResult(res));
            waiting_.erase(waiter);
        }
    }
    // There is no co_await between finding the list empty and this line, so on the main thread no
    // score can be added in between and miss its delivery.
    delivering_ = false;
}
