// Player accounts in the services client: the browser sign-in (a request, its
// page opened in the browser, polled until finished), the account's tokens,
// signing in as the account's player and linking the account to the guest.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/net/NetSettings.h"
#include "engine/platform/UrlOpener.h"
#include "services/ServicesClient.h"

namespace {

using nlohmann::json;

// Passed as the size limit when the saved session is read. Two tokens of at most 64 digits and
// their key names come to under 200 bytes, so a real file fits with plenty of room.
constexpr size_t kAccountFileBytes = 4096;

// A missing key and a value of another type both give an empty string, so callers make one check
// on the text. Asking for a string from a number would otherwise throw.
std::string Text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A sign-in code as the services make it: a few capital letters and digits.
bool IsSignInCode(std::string_view text) {
    // Both ends are allowed: "AB12" passes, while "AB1" is too short and "ab12" has the wrong
    // case.
    if (text.size() < 4 || text.size() > 12) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// A player id of the services' own form: 24 lower-case hex digits.
bool IsPlayerId(std::string_view text) {
    // The length is exact here, unlike IsHex, which takes any length from 1 to 64.
    if (text.size() != 24) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Checks tokens and request ids, both from disk and from answers. Text that passes has only digits
// and the letters a to f, so it can go into a URL path without escaping. Upper-case digits are
// refused.
bool IsHex(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// On failure the value stays unset, so a failed call is told by its failure and not by a value of
// false. With ok true the failure argument is ignored.
CloudResult<bool> Done(bool ok, CloudFailure failure = {}) {
    CloudResult<bool> r;
    if (ok)
        r.value = true;
    else
        r.failure = std::move(failure);
    return r;
}

// For an answer that came with a good status but an unusable body. It gets the Network kind, as
// ReadCloudFailure gives to lost connections, and keeps the status it came with.
CloudFailure Unreadable(const engine::HttpResponse& res) {
    CloudFailure f;
    f.kind = CloudFailureKind::Network;
    f.status = res.status;
    f.message = "the services' answer could not be read";
    return f;
}

}  // namespace

// Takes both tokens or neither. A file that is absent or cannot be read returns quietly and leaves
// the tokens as they were; one that reads but has bad contents is logged.
void ServicesClient::LoadAccountSession() {
    auto path = engine::DataFolder::Path(AccountSessionFileName);
    if (!path) return;
    std::string why;
    auto text = engine::ReadRegularFile(*path, kAccountFileBytes, &why);
    if (!text) return;
    // With exceptions turned off, broken JSON gives a discarded value instead of throwing. That
    // value is not an object, so both texts below become empty and fail IsHex.
    const json j = json::parse(*text, nullptr, false);
    const std::string access = j.is_object() ? Text(j, "accessToken") : "";
    const std::string refresh = j.is_object() ? Text(j, "refreshToken") : "";
    if (!IsHex(access) || !IsHex(refresh)) {
        engine::Log::Warning("[services] the account session could not be read; the account is signed out");
        return;
    }
    accessToken_ = access;
    refreshToken_ = refresh;
}

// Makes the disk match the tokens in memory, so callers change the tokens first and call this
// after.
void ServicesClient::SaveAccountSession() const {
    // An empty access token means signed out: the file is removed, so that a later load finds no
    // old tokens.
    if (accessToken_.empty()) {
        if (engine::DataFolder::Exists(AccountSessionFileName)) engine::DataFolder::Delete(AccountSessionFileName);
        return;
    }
    // A failed write is only logged. The tokens in memory stay in use for this run.
    if (!engine::DataFolder::WriteAtomic(AccountSessionFileName,
                                         json{{"accessToken", accessToken_}, {"refreshToken", refreshToken_}}.dump()))
        engine::Log::Warning("[services] the account session could not be saved; the next start signs in again");
}

// The returned task ends when the services have answered the request and polling has begun, not
// when the person has signed in. The end of the sign-in shows later, in the pending flag and the
// tokens that PollSignIn sets.
engine::Task<CloudResult<bool>> ServicesClient::StartAccountSignIn(bool) {
    engine::TaskCompletionSource<CloudResult<bool>> done;
    ++signInGeneration_;  // an older sign-in's polling stops
    signInPending_ = true;
    // Clears the mark left by an earlier CancelAccountSignIn, so it is not taken for this
    // sign-in's.
    signInCancelled_ = false;
    // Sent with needsSession false, because an account can be signed in before there is a player
    // session.
    StartRoutine(BeginSignIn(SendCloud({engine::HttpMethod::Post, "v1/accounts/sign-in-requests", "{}", kCloudAttempts}, false),
                             done));
    return done.GetTask();
}

engine::Routine ServicesClient::BeginSignIn(engine::Task<engine::HttpResponse> sent,
                                            engine::TaskCompletionSource<CloudResult<bool>> done) {
    engine::HttpResponse res = co_await sent;
    // No poll will run after this failure, so the pending flag has to be dropped here.
    if (!res.Succeeded()) {
        signInPending_ = false;
        done.TrySetResult(Done(false, ReadCloudFailure(res)));
        co_return;
    }
    const json body = json::parse(res.body, nullptr, false);
    const std::string id = body.is_object() ? Text(body, "requestId") : "";
    const std::string secret = body.is_object() ? Text(body, "pollSecret") : "";
    std::string page = body.is_object() ? Text(body, "signInPath") : "";
    const std::string code = body.is_object() ? Text(body, "code") : "";
    // All four fields are checked before any is used. The id goes unescaped into the poll's path,
    // and the page must start with a slash because it is joined straight onto the base address.
    if (!IsHex(id) || !IsHex(secret) || !page.starts_with("/") || !IsSignInCode(code)) {
        signInPending_ = false;
        done.TrySetResult(Done(false, Unreadable(res)));
        co_return;
    }
    // Trailing slashes are cut so that the join has exactly one: a base ending in "//" and the
    // page "/link" meet as a single "/link".
    std::string base = engine::NetSettings::Current().servicesUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The code is shown beside the address on the game's screen; it never goes into the URL.
    signInUrl_ = base + page;
    signInCode_ = code;
    // No browser (a headless run) still polls: the services may finish the sign-in themselves,
    // and a person can open the address shown on screen by hand.
    signInBrowserOpened_ = engine::UrlOpener::Open(signInUrl_);
    if (!signInBrowserOpened_)
        engine::Log::Info("[services] the account sign-in page could not be opened in a browser");
    // The poll gets the current generation as its own number; once signInGeneration_ moves on, the
    // poll knows it is out of date.
    StartRoutine(PollSignIn(id, secret, signInGeneration_));
    done.TrySetResult(Done(true));
}

// The strings are taken by value because this routine outlives BeginSignIn, whose locals they come
// from. It ends on tokens, a final refusal, the time limit or a changed generation.
engine::Routine ServicesClient::PollSignIn(std::string requestId, std::string secret, int generation) {
    const double until = engine::Time::realtimeSinceStartupAsDouble() + kSignInTimeoutSeconds;
    // The time limit is looked at only between polls, so the last poll may finish a little after
    // it.
    while (generation == signInGeneration_ && engine::Time::realtimeSinceStartupAsDouble() < until) {
        // The pause comes before the first poll too, and it also spaces the polls after a
        // "pending" answer or a network fault, since both return to the top of the loop.
        const engine::WaitForSecondsRealtime pause(static_cast<float>(kSignInPollSeconds));
        co_await pause;
        // The generation is checked again after each wait, since a cancel or a new sign-in may
        // have run meanwhile. Returning at once leaves the shared sign-in fields to whoever
        // changed it.
        if (generation != signInGeneration_) co_return;
        Call call{engine::HttpMethod::Post, "v1/accounts/sign-in-requests/" + requestId + "/poll",
                  json{{"pollSecret", secret}}.dump(), 1};
        engine::Task<engine::HttpResponse> sent = SendCloud(std::move(call), false);
        engine::HttpResponse res = co_await sent;
        // An answer that arrives after a cancel must be dropped here, or it would store tokens for
        // a sign-in the player gave up.
        if (generation != signInGeneration_) co_return;
        if (res.Succeeded()) {
            const json body = json::parse(res.body, nullptr, false);
            // The status and both tokens must be right. An answer with "signed-in" but a malformed
            // token is handled like a pending one and asked for again.
            if (body.is_object() && Text(body, "status") == "signed-in" && IsHex(Text(body, "accessToken")) &&
                IsHex(Text(body, "refreshToken"))) {
                accessToken_ = Text(body, "accessToken");
                refreshToken_ = Text(body, "refreshToken");
                SaveAccountSession();
                engine::Log::Info("[services] the account sign-in finished");
                break;
            }
            continue;  // pending
        }
        // Unknown, expired or handed out: this sign-in is over. A network fault polls on.
        if (!ReadCloudFailure(res).Retryable()) break;
    }
    // Reached on success, refusal and timeout alike. The fields are cleared only if they still
    // belong to this sign-in; a newer one may have put its own address and code there.
    if (generation == signInGeneration_) {
        signInPending_ = false;
        signInUrl_.clear();
        signInCode_.clear();
    }
}

// A running poll is not ended on the spot: it sees the new generation at its next check and
// returns without touching the fields. That is why they are cleared here.
void ServicesClient::StopSignInPolling() {
    ++signInGeneration_;
    signInPending_ = false;
    signInUrl_.clear();
    signInCode_.clear();
}

void ServicesClient::CancelAccountSignIn() {
    // Must come before StopSignInPolling, which drops the pending flag. With no sign-in under way
    // nothing is marked as cancelled.
    if (signInPending_) signInCancelled_ = true;
    StopSignInPolling();
}

engine::Task<CloudResult<bool>> ServicesClient::RefreshAccountToken() {
    engine::TaskCompletionSource<CloudResult<bool>> done;
    // Without a refresh token no call is made; the caller gets a task that is already finished
    // with a failure.
    if (refreshToken_.empty()) {
        CloudFailure f;
        f.kind = CloudFailureKind::Other;
        f.message = "the account is not signed in";
        done.TrySetResult(Done(false, f));
        return done.GetTask();
    }
    StartRoutine(FinishRefresh(SendCloud({engine::HttpMethod::Post, "v1/accounts/token",
                                          json{{"refreshToken", refreshToken_}}.dump(), kCloudAttempts},
                                         false),
                               done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishRefresh(engine::Task<engine::HttpResponse> sent,
                                              engine::TaskCompletionSource<CloudResult<bool>> done) {
    engine::HttpResponse res = co_await sent;
    if (!res.Succeeded()) {
        CloudFailure f = ReadCloudFailure(res);
        // Refused for good: the tokens are worth nothing any more.
        if (!f.Retryable()) {
            // With the access token empty, the save below deletes the file. A failure that may
            // pass skips this block, so the tokens remain for another attempt.
            accessToken_.clear();
            refreshToken_.clear();
            SaveAccountSession();
        }
        done.TrySetResult(Done(false, std::move(f)));
        co_return;
    }
    const json body = json::parse(res.body, nullptr, false);
    // Checked before anything is stored, so an unreadable answer leaves the held tokens in place.
    if (!body.is_object() || !IsHex(Text(body, "accessToken")) || !IsHex(Text(body, "refreshToken"))) {
        done.TrySetResult(Done(false, Unreadable(res)));
        co_return;
    }
    // The answer brings a new refresh token as well, so the two are replaced and saved as a pair.
    accessToken_ = Text(body, "accessToken");
    refreshToken_ = Text(body, "refreshToken");
    SaveAccountSession();
    done.TrySetResult(Done(true));
}

void ServicesClient::SignOutAccount() {
    // Goes first, so that a poll under way cannot put tokens back after they are cleared.
    StopSignInPolling();
    // The request copies the refresh token into its body, so it has to be made before the clearing
    // below.
    if (!refreshToken_.empty()) {
        // The services end the session too; whether they answer changes nothing here.
        engine::Task<engine::HttpResponse> ignored =
            SendCloud({engine::HttpMethod::Post, "v1/accounts/sign-out", json{{"refreshToken", refreshToken_}}.dump(), 1}, false);
        (void)ignored;
    }
    // Local sign-out does not wait for the answer. Only the account's tokens go; the player's own
    // session, token_ and playerId_, is left alone.
    accessToken_.clear();
    refreshToken_.clear();
    SaveAccountSession();
}

// Trades the account's access token for a player session. The account's tokens are not changed by
// it.
engine::Task<CloudResult<bool>> ServicesClient::SignInWithAccount() {
    engine::TaskCompletionSource<CloudResult<bool>> done;
    if (accessToken_.empty()) {
        CloudFailure f;
        f.kind = CloudFailureKind::Other;
        f.message = std::string(AccessTokenMissing);
        done.TrySetResult(Done(false, f));
        return done.GetTask();
    }
    StartRoutine(FinishAccountSignIn(SendCloud({engine::HttpMethod::Post, "v1/players/account",
                                                json{{"accessToken", accessToken_}}.dump(), kCloudAttempts},
                                               false),
                                     done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishAccountSignIn(engine::Task<engine::HttpResponse> sent,
                                                    engine::TaskCompletionSource<CloudResult<bool>> done) {
    engine::HttpResponse res = co_await sent;
    if (!res.Succeeded()) {
        done.TrySetResult(Done(false, ReadCloudFailure(res)));
        co_return;
    }
    const json body = json::parse(res.body, nullptr, false);
    const std::string id = body.is_object() ? Text(body, "playerId") : "";
    const std::string token = body.is_object() ? Text(body, "token") : "";
    // Checked before the current session is overwritten, so a bad answer leaves the earlier player
    // in place.
    if (!IsPlayerId(id) || !IsHex(token)) {
        done.TrySetResult(Done(false, Unreadable(res)));
        co_return;
    }
    playerId_ = id;
    token_ = token;
    playerName_ = Text(body, "playerName");
    // The answer's identities are not read here, so the list is set to one entry of the account
    // type with an empty user id. FetchPlayerInfo replaces it with the services' list.
    identities_ = {PlayerIdentity{std::string(AccountIdentityType), {}}};
    SaveSession();
#ifdef NDEBUG
    engine::Log::Info("[services] signed in with the account");
#else
    engine::Log::Info("[services] signed in with the account as " + playerId_);
#endif
    // Raised after the fields are set and saved, so listeners find the new session, and before the
    // caller's task completes.
    SessionSignedIn.Raise();
    done.TrySetResult(Done(true));
}

// Keeps the current player and attaches the account to it, where SignInWithAccount switches to the
// account's player. A refusal because of an existing link reaches the caller as
// AccountAlreadyLinked.
engine::Task<CloudResult<bool>> ServicesClient::LinkAccount(bool) {
    engine::TaskCompletionSource<CloudResult<bool>> done;
    if (accessToken_.empty()) {
        CloudFailure f;
        f.kind = CloudFailureKind::Other;
        f.message = std::string(AccessTokenMissing);
        done.TrySetResult(Done(false, f));
        return done.GetTask();
    }
    StartRoutine(FinishLink(SendCloud({engine::HttpMethod::Post, "v1/players/me/account",
                                       json{{"accessToken", accessToken_}}.dump(), kCloudAttempts}),
                            done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishLink(engine::Task<engine::HttpResponse> sent,
                                           engine::TaskCompletionSource<CloudResult<bool>> done) {
    engine::HttpResponse res = co_await sent;
    if (!res.Succeeded()) {
        done.TrySetResult(Done(false, ReadCloudFailure(res)));
        co_return;
    }
    const json body = json::parse(res.body, nullptr, false);
    // The list is replaced, not added to, so linking again leaves no duplicates. Entries that are
    // not objects are skipped.
    identities_.clear();
    if (body.is_object())
        if (auto list = body.find("identities"); list != body.end() && list->is_array())
            for (const auto& id : *list)
                if (id.is_object()) identities_.push_back({Text(id, "typeId"), Text(id, "userId")});
    done.TrySetResult(Done(true));
}
