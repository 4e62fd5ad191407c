// Player accounts with a browser sign-in: the game asks for a sign-in request,
// opens its page in the browser and polls it with a secret only the game holds;
// the page takes the code the game shows beside the address (the request id
// travels in the URL, where others can read it; the code does not, so only the
// person at the asking device can finish it; three wrong codes end the request),
// a name and a password (the account is made on first use; the password is kept
// only as a salted PBKDF2 hash and never logged). Password checks are throttled:
// a few a minute per account, a back-off after failures per account and per
// client, and the hashing itself on at most two workers with a short queue;
// what does not fit is 429 at once. The tokens it gives sign in as the
// account's player, or link the account to the guest playing now.
//
//   POST /v1/accounts/sign-in-requests          -> {"requestId","pollSecret","signInPath","code","expiresInSeconds"}
//                                                  429 past a client's requests a minute
//   GET  /accounts/sign-in?request=ID           -> the page
//   POST /accounts/sign-in  (form: request, code, name, password) -> the page, signed in or refused
//   POST /v1/accounts/sign-in-requests/{id}/poll {"pollSecret"}
//        -> {"status":"pending"} | {"status":"signed-in","accountId","accessToken","refreshToken","accessExpiresInSeconds"}
//   POST /v1/accounts/token    {"refreshToken"} -> new tokens (the old ones end)
//   POST /v1/accounts/sign-out {"refreshToken"} -> {}
//   POST /v1/players/account   {"accessToken"}  -> {"playerId","playerName","token"}: the account's player
//   POST /v1/players/me/account {"accessToken"} -> {"playerId","playerName","identities"}; 409 "account already linked"
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <ctime>

#include <fmt/format.h>

#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kBodyBytes = 1024;
constexpr size_t kRequestIdBytes = 16;
constexpr size_t kAccountIdBytes = 12;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr size_t kMinNameChars = 3;
constexpr size_t kMaxNameChars = 32;
constexpr size_t kMinPasswordChars = 8;
constexpr size_t kMaxPasswordChars = 128;
constexpr int64_t kRequestLifetimeMs = 5 * 60 * 1000;
constexpr int64_t kAccessLifetimeMs = 60 * 60 * 1000;
constexpr int64_t kRefreshLifetimeMs = 30LL * 24 * 60 * 60 * 1000;
// The account a sign-in completes as when no browser is there to post the page (in process).
constexpr const char* kHeadlessAccount = "headless";
// The code: six characters without look-alikes (30 bits); three wrong ones end the request.
constexpr size_t kCodeChars = 6;
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int64_t kMaxWrongCodes = 3;

std::string NewCode(const ServiceEnv& env) {
    unsigned char bytes[kCodeChars];
    env.randomBytes(bytes, sizeof bytes);
    std::string out;
    for (unsigned char b : bytes) out += kCodeAlphabet[b % kCodeAlphabet.size()];  // 256 is a multiple of 32
    return out;
}

// A typed code as compared: letters upper-cased, spaces and dashes dropped.
std::string NormalCode(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out += c;
        if (out.size() > kCodeChars) break;
    }
    return out;
}

// 429 with "Retry-After" in whole seconds.
Response TooMany(Response res, int64_t waitMs) {
    res.status = 429;
    res.headers.emplace_back("Retry-After", std::to_string(std::max<int64_t>(1, (waitMs + 999) / 1000)));
    return res;
}

Response TooManyJson(std::string_view message, int64_t waitMs) {
    return TooMany(ServiceError(429, Reason::TooManyRequests, message), waitMs);
}

// Which device asked, for the page: the server listens on loopback only, so a client
// there (or the game in process) is this computer.
std::string AskedBy(const SignInRequestRecord& r) {
    const std::time_t seconds = static_cast<std::time_t>(r.createdMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const bool here = r.fromAddress.empty() || r.fromAddress.starts_with("127.") || r.fromAddress == "::1";
    // The address is the socket's own text of an IP: digits, dots and colons only.
    std::string where = "this computer";
    if (!here) {
        where = "the device at ";
        for (char c : r.fromAddress)
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '.' || c == ':') where += c;
    }
    return fmt::format("A request from {} at {:02}:{:02}.", where, local.tm_hour, local.tm_min);
}

bool IsHex(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string Hex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

std::optional<std::string> PasswordHash(std::string_view password, std::string_view saltHex, int64_t iterations) {
    unsigned char out[kHashBytes];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(saltHex.data()), static_cast<int>(saltHex.size()),
                          static_cast<int>(iterations), EVP_sha256(), sizeof out, out) != 1)
        return std::nullopt;
    return Hex(out, sizeof out);
}

bool SameHash(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A name as accounts compare it (lower case), or empty when it may not be one.
std::string AccountName(std::string_view text) {
    if (text.size() < kMinNameChars || text.size() > kMaxNameChars) return {};
    std::string out;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '@'))
            return {};
        out += c;
    }
    return out;
}

// The sign-in page, in the game's colours. Nothing sent by a client is echoed but the
// request id, which is checked hex.
Response Page(int status, std::string_view requestId, std::string_view message, std::string_view field, bool done,
              std::string_view askedBy = {}) {
    std::string body = R"(<!doctype html><html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>Vellisk account</title>
<style>
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;background:#1b1730;
font-family:sans-serif;color:#f3ead2}
main{background:#2a2446;border:2px solid #e0b252;border-radius:14px;padding:28px 32px;width:300px}
h1{margin:0 0 18px;font-size:22px;color:#e0b252}
label{display:block;margin:12px 0 4px;font-size:14px}
input{width:100%;box-sizing:border-box;padding:9px;border-radius:8px;border:1px solid #6d628f;background:#1b1730;color:#f3ead2}
button{margin-top:20px;width:100%;padding:10px;border:0;border-radius:8px;background:#e0b252;color:#1b1730;font-weight:bold}
.error{color:#ff8a7a;font-size:14px}.note{font-size:13px;color:#b9aed6}
</style></head><body><main><h1>Vellisk account</h1>)";
    if (done) {
        body += "<p>You are signed in. Return to the game.</p>";
    } else {
        if (!message.empty())
            body += fmt::format(R"(<p class="error" data-field="{}">{}</p>)", field, message);
        if (IsHex(requestId, kRequestIdBytes * 2)) {
            // askedBy is made here of digits, dots and colons: nothing a client typed.
            if (!askedBy.empty()) body += fmt::format(R"(<p class="note" data-asked>{}</p>)", askedBy);
            body += fmt::format(R"(<form method="post" action="/accounts/sign-in"><input type="hidden" name="request" value="{}">)",
                                requestId);
            body += R"(<label for="code">Code shown in the game</label><input id="code" name="code" autocomplete="off" maxlength="8" required>
<label for="name">Name</label><input id="name" name="name" autocomplete="username" required>
<label for="password">Password</label><input id="password" name="password" type="password" autocomplete="current-password" required>
<button type="submit">Sign in</button><p class="note">A new name makes a new account.</p></form>)";
        }
    }
    body += "</main></body></html>";
    Response res;
    res.status = status;
    res.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
    res.headers.emplace_back("Cache-Control", "no-store");
    res.headers.emplace_back("X-Frame-Options", "DENY");
    res.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    res.body = std::move(body);
    return res;
}

// The page of a request that can no longer be finished.
Response Ended(const SignInRequestRecord& r) {
    if (r.wrongCodes >= kMaxWrongCodes)
        return Page(410, "", "Too many wrong codes: this sign-in has ended. Start it again from the game.", "code", false);
    return Page(410, "", "This sign-in has expired. Start it again from the game.", "request", false);
}

std::optional<std::string> TextField(const JsonValue& body, const char* field) {
    auto it = body.find(field);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string TokensJson(const std::string& access, const std::string& refresh) {
    return fmt::format(R"("accessToken":{},"refreshToken":{},"accessExpiresInSeconds":{})", Quote(access), Quote(refresh),
                       kAccessLifetimeMs / 1000);
}

// The account of the body's "accessToken", or the refusal to answer.
std::optional<Response> AccountOf(const Request& request, const ServiceEnv& env, AccountRecord& account) {
    JsonValue body;
    if (auto bad = ReadJsonObject(request, kBodyBytes, body)) return bad;
    auto token = TextField(body, "accessToken");
    if (!token || !IsHex(*token, kTokenBytes * 2)) return BadField("accessToken", "accessToken must be an account's token");
    switch (env.store->AccountByAccessToken(Sha256Hex(*token), env.nowMs(), account)) {
        case Lookup::Found: return std::nullopt;
        case Lookup::Failed: return ServiceError(500, Reason::ServerError, "storage failed");
        default: return ServiceError(401, Reason::Unauthorized, "unknown or expired access token");
    }
}

// Checks or makes the account within the allowances; the page's answer when it fails.
std::optional<Response> SignInOnPage(const ServiceEnv& env, const Request& request, const std::string& requestId,
                                     const std::string& name, const std::string& password, const std::string& askedBy,
                                     AccountRecord& account) {
    auto page = [&](int status, std::string_view message, std::string_view field) {
        return Page(status, requestId, message, field, false, askedBy);
    };
    auto wait = [&](std::string_view what, int64_t ms) {
        return TooMany(page(429, fmt::format("{} Try again in {} seconds.", what, std::max<int64_t>(1, (ms + 999) / 1000)),
                            "password"),
                       ms);
    };
    Throttles& t = *env.throttles;
    const int64_t now = env.nowMs();
    if (!request.peer.empty())
        if (int64_t ms = t.clientFailures.WaitMs(request.peer, now))
            return wait("Too many wrong passwords from this computer.", ms);
    if (int64_t ms = t.accountFailures.WaitMs(name, now)) return wait("Too many wrong passwords for this name.", ms);
    int64_t ms = 0;
    if (!t.passwordChecks.Allow(name, now, ms)) return wait("Too many tries for this name.", ms);
    auto slot = t.hashing.Enter(t.hashMaxWaitMs);
    if (!slot) return wait("The sign-in is busy.", 1000);
    auto failed = [&] {
        t.accountFailures.Failed(name, now);
        if (!request.peer.empty()) t.clientFailures.Failed(request.peer, now);
        return page(401, "Wrong name or password.", "password");
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (env.store->AccountByName(name, account)) {
            case Lookup::Found: {
                auto hash = PasswordHash(password, account.salt, account.iterations);
                if (!hash) return page(500, "The sign-in failed. Try again.", "");
                if (!SameHash(*hash, account.passwordHash)) return failed();
                t.accountFailures.Succeeded(name);
                return std::nullopt;
            }
            case Lookup::Missing: {
                account = {};
                account.id = RandomHex(env, kAccountIdBytes);
                account.name = name;
                account.salt = RandomHex(env, kSaltBytes);
                account.iterations = std::max(1, env.passwordIterations);
                auto hash = PasswordHash(password, account.salt, account.iterations);
                if (!hash) return page(500, "The sign-in failed. Try again.", "");
                account.passwordHash = *hash;
                if (env.store->AddAccount(account, env.nowMs())) return std::nullopt;
                continue;  // taken meanwhile by another sign-in: check against that one
            }
            default: return page(500, "The sign-in failed. Try again.", "");
        }
    }
    return page(500, "The sign-in failed. Try again.", "");
}

// The account a pending request completes as without a browser, made on first use.
bool CompleteHeadless(const ServiceEnv& env, const std::string& requestId) {
    AccountRecord account;
    const Lookup found = env.store->AccountByName(kHeadlessAccount, account);
    if (found == Lookup::Failed) return false;
    if (found == Lookup::Missing) {
        account.id = RandomHex(env, kAccountIdBytes);
        account.name = kHeadlessAccount;
        account.salt = RandomHex(env, kSaltBytes);
        account.iterations = 1;
        account.passwordHash = RandomHex(env, kHashBytes);  // no password opens it on the page
        if (!env.store->AddAccount(account, env.nowMs()) &&
            env.store->AccountByName(kHeadlessAccount, account) != Lookup::Found)
            return false;
    }
    return env.store->CompleteSignInRequest(requestId, account.id);
}

}  // namespace

void AccountRoutes::Register(Router& router, const ServiceEnv& env) {
    router.Add("POST", "/v1/accounts/sign-in-requests", [env](const Request& request) {
        if (request.body.size() > kBodyBytes) return Error(413, "body too large");
        int64_t waitMs = 0;
        if (!request.peer.empty() && !env.throttles->signInRequests.Allow(request.peer, env.nowMs(), waitMs))
            return TooManyJson("too many sign-in requests from this client; try again later", waitMs);
        SignInRequestRecord r;
        r.id = RandomHex(env, kRequestIdBytes);
        const std::string secret = RandomHex(env, kTokenBytes);
        const std::string code = NewCode(env);
        r.pollHash = Sha256Hex(secret);
        r.codeHash = Sha256Hex(code);
        r.fromAddress = request.peer;
        r.createdMs = env.nowMs();
        r.expiresMs = r.createdMs + kRequestLifetimeMs;
        if (!env.store->AddSignInRequest(r)) return ServiceError(500, Reason::ServerError, "storage failed");
        return Json(200, fmt::format(R"({{"requestId":{},"pollSecret":{},"signInPath":{},"code":{},"expiresInSeconds":{}}})",
                                     Quote(r.id), Quote(secret), Quote("/accounts/sign-in?request=" + r.id), Quote(code),
                                     kRequestLifetimeMs / 1000));
    });

    router.Add("GET", "/accounts/sign-in", [env](const Request& request) {
        const std::string* id = request.Query("request");
        SignInRequestRecord r;
        if (!id || !IsHex(*id, kRequestIdBytes * 2) || env.store->SignInRequest(*id, r) != Lookup::Found)
            return Page(404, "", "This sign-in is unknown. Start it again from the game.", "request", false);
        if (env.nowMs() >= r.expiresMs) return Ended(r);
        if (!r.accountId.empty()) return Page(200, "", "", "", true);
        return Page(200, *id, "", "", false, AskedBy(r));
    });

    router.Add("POST", "/accounts/sign-in", [env](const Request& request) {
        if (request.body.size() > kBodyBytes) return Page(413, "", "The form is too large.", "body", false);
        const Fields form = ParseQuery(request.body);
        auto field = [&](std::string_view name) -> std::string {
            for (const auto& [k, v] : form)
                if (k == name) return v;
            return {};
        };
        const std::string id = field("request");
        SignInRequestRecord r;
        if (!IsHex(id, kRequestIdBytes * 2) || env.store->SignInRequest(id, r) != Lookup::Found)
            return Page(400, "", "This sign-in is unknown. Start it again from the game.", "request", false);
        if (env.nowMs() >= r.expiresMs) return Ended(r);
        if (!r.accountId.empty()) return Page(200, "", "", "", true);
        const std::string askedBy = AskedBy(r);
        // The code first: without it nothing else is looked at, not even the password.
        const std::string code = NormalCode(field("code"));
        if (r.codeHash.empty() || !SameHash(Sha256Hex(code), r.codeHash)) {
            const int64_t wrong = env.store->CountWrongSignInCode(id, kMaxWrongCodes, env.nowMs());
            if (wrong < 0) return Page(500, id, "The sign-in failed. Try again.", "", false, askedBy);
            if (wrong >= kMaxWrongCodes)
                return Page(403, "", "Too many wrong codes: this sign-in has ended. Start it again from the game.",
                            "code", false);
            return Page(403, id,
                        fmt::format("That is not the code the game shows. {} more {} end this sign-in.",
                                    kMaxWrongCodes - wrong, kMaxWrongCodes - wrong == 1 ? "wrong code will" : "wrong codes"),
                        "code", false, askedBy);
        }
        const std::string name = AccountName(field("name"));
        if (name.empty())
            return Page(400, id,
                        fmt::format("A name is {} to {} letters, digits, \".\", \"-\", \"_\" or \"@\".", kMinNameChars,
                                    kMaxNameChars),
                        "name", false, askedBy);
        const std::string password = field("password");
        if (password.size() < kMinPasswordChars || password.size() > kMaxPasswordChars)
            return Page(400, id, fmt::format("A password is {} to {} characters.", kMinPasswordChars, kMaxPasswordChars),
                        "password", false, askedBy);
        AccountRecord account;
        if (auto refused = SignInOnPage(env, request, id, name, password, askedBy, account)) return *refused;
        if (!env.store->CompleteSignInRequest(id, account.id)) {
            // Completed meanwhile (a second tab): the first sign-in stands.
            if (env.store->SignInRequest(id, r) == Lookup::Found && !r.accountId.empty()) return Page(200, "", "", "", true);
            return Page(500, id, "The sign-in failed. Try again.", "", false, askedBy);
        }
        return Page(200, "", "", "", true);
    });

    router.Add("POST", "/v1/accounts/sign-in-requests/{requestId}/poll", [env](const Request& request) {
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kBodyBytes, body)) return *bad;
        const std::string id(request.Param("requestId"));
        if (!IsHex(id, kRequestIdBytes * 2)) return BadField("requestId", "requestId is not one the services gave");
        auto secret = TextField(body, "pollSecret");
        if (!secret || !IsHex(*secret, kTokenBytes * 2))
            return BadField("pollSecret", "pollSecret must be the secret of the sign-in request");
        SignInRequestRecord r;
        const Lookup found = env.store->SignInRequest(id, r);
        if (found == Lookup::Failed) return ServiceError(500, Reason::ServerError, "storage failed");
        // A wrong secret reads as no request at all: the id alone opens nothing.
        if (found == Lookup::Missing || !SameHash(Sha256Hex(*secret), r.pollHash))
            return ServiceError(404, Reason::NotFound, "no such sign-in request");
        const int64_t now = env.nowMs();
        if (r.delivered) return ServiceError(410, Reason::Expired, "the sign-in was handed out already");
        if (r.wrongCodes >= kMaxWrongCodes)
            return ServiceError(410, Reason::Expired, "the sign-in request ended after wrong codes on its page");
        if (now >= r.expiresMs) return ServiceError(410, Reason::Expired, "the sign-in request has expired");
        if (r.accountId.empty() && env.autoSignInAfterMs >= 0 && now >= r.createdMs + env.autoSignInAfterMs) {
            if (!CompleteHeadless(env, id)) return ServiceError(500, Reason::ServerError, "storage failed");
            if (env.store->SignInRequest(id, r) != Lookup::Found) return ServiceError(500, Reason::ServerError, "storage failed");
        }
        if (r.accountId.empty()) return Json(200, R"({"status":"pending"})");
        const std::string access = RandomHex(env, kTokenBytes);
        const std::string refresh = RandomHex(env, kTokenBytes);
        if (!env.store->DeliverSignIn(id, Sha256Hex(access), now + kAccessLifetimeMs, Sha256Hex(refresh),
                                      now + kRefreshLifetimeMs))
            return ServiceError(410, Reason::Expired, "the sign-in was handed out already");
        return Json(200, fmt::format(R"({{"status":"signed-in","accountId":{},{}}})", Quote(r.accountId),
                                     TokensJson(access, refresh)));
    });

    router.Add("POST", "/v1/accounts/token", [env](const Request& request) {
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kBodyBytes, body)) return *bad;
        auto refresh = TextField(body, "refreshToken");
        if (!refresh || !IsHex(*refresh, kTokenBytes * 2))
            return BadField("refreshToken", "refreshToken must be an account's refresh token");
        const int64_t now = env.nowMs();
        const std::string access = RandomHex(env, kTokenBytes);
        const std::string next = RandomHex(env, kTokenBytes);
        switch (env.store->RenewAccountSession(Sha256Hex(*refresh), now, Sha256Hex(access), now + kAccessLifetimeMs,
                                               Sha256Hex(next), now + kRefreshLifetimeMs)) {
            case Lookup::Found: return Json(200, "{" + TokensJson(access, next) + "}");
            case Lookup::Missing: return ServiceError(401, Reason::Unauthorized, "unknown or expired refresh token");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });

    router.Add("POST", "/v1/accounts/sign-out", [env](const Request& request) {
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kBodyBytes, body)) return *bad;
        auto refresh = TextField(body, "refreshToken");
        if (!refresh || !IsHex(*refresh, kTokenBytes * 2))
            return BadField("refreshToken", "refreshToken must be an account's refresh token");
        if (!env.store->EndAccountSession(Sha256Hex(*refresh))) return ServiceError(500, Reason::ServerError, "storage failed");
        return Json(200, "{}");
    });

    router.Add("POST", "/v1/players/account", [env](const Request& request) {
        AccountRecord account;
        if (auto refused = AccountOf(request, env, account)) return *refused;
        const std::string token = RandomHex(env, kTokenBytes);
        PlayerRecord player;
        if (!env.store->SignInAccountPlayer(account.id, RandomHex(env, kPlayerIdBytes), Sha256Hex(token), env.nowMs(), player))
            return ServiceError(500, Reason::ServerError, "storage failed");
        PlayerRecord named;
        if (env.store->PlayerByToken(Sha256Hex(token), named) == Lookup::Found) player = named;
        return Json(200, fmt::format(R"({{"playerId":{},"playerName":{},"token":{}}})", Quote(player.id),
                                     Quote(player.name), Quote(token)));
    });

    router.Add("POST", "/v1/players/me/account", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        AccountRecord account;
        if (auto refused = AccountOf(request, env, account)) return *refused;
        switch (env.store->LinkAccount(account.id, player.id)) {
            case LinkOutcome::Linked:
                return Json(200, fmt::format(R"({{"playerId":{},"playerName":{},"identities":[{}]}})", Quote(player.id),
                                             Quote(player.name), IdentityJson(account.id)));
            case LinkOutcome::AlreadyLinked:
                return ServiceError(409, Reason::AccountAlreadyLinked,
                                    "the account has a player already, or this player another account");
            case LinkOutcome::Missing: return ServiceError(401, Reason::Unauthorized, "unknown account");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });
}

std::string IdentityJson(std::string_view accountId) {
    return fmt::format(R"({{"typeId":{},"userId":{}}})", Quote(kAccountIdentityType), Quote(accountId));
}

}  // namespace services
