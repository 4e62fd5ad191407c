// Player accounts with a browser sign-in: the game asks for a sign-in request,
// opens its page in the browser and polls it with a secret only the game holds;
// the page takes a name and a password (the account is made on first use; the
// password is kept only as a salted PBKDF2 hash and never logged). The tokens
// it gives sign in as the account's player, or link the account to the guest
// playing now.
//
//   POST /v1/accounts/sign-in-requests          -> {"requestId","pollSecret","signInPath","expiresInSeconds"}
//   GET  /accounts/sign-in?request=ID           -> the page
//   POST /accounts/sign-in  (form: request, name, password) -> the page, signed in or refused
//   POST /v1/accounts/sign-in-requests/{id}/poll {"pollSecret"}
//        -> {"status":"pending"} | {"status":"signed-in","accountId","accessToken","refreshToken","accessExpiresInSeconds"}
//   POST /v1/accounts/token    {"refreshToken"} -> new tokens (the old ones end)
//   POST /v1/accounts/sign-out {"refreshToken"} -> {}
//   POST /v1/players/account   {"accessToken"}  -> {"playerId","playerName","token"}: the account's player
//   POST /v1/players/me/account {"accessToken"} -> {"playerId","playerName","identities"}; 409 "account already linked"
#include <openssl/crypto.h>
#include <openssl/evp.h>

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
Response Page(int status, std::string_view requestId, std::string_view message, std::string_view field, bool done) {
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
            body += fmt::format(R"(<form method="post" action="/accounts/sign-in"><input type="hidden" name="request" value="{}">)",
                                requestId);
            body += R"(<label for="name">Name</label><input id="name" name="name" autocomplete="username" required>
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

// Checks or makes the account; the page's answer when it fails.
std::optional<Response> SignInOnPage(const ServiceEnv& env, const std::string& requestId, const std::string& name,
                                     const std::string& password, AccountRecord& account) {
    switch (env.store->AccountByName(name, account)) {
        case Lookup::Found: {
            auto hash = PasswordHash(password, account.salt, account.iterations);
            if (!hash) return Page(500, requestId, "The sign-in failed. Try again.", "", false);
            if (!SameHash(*hash, account.passwordHash))
                return Page(401, requestId, "Wrong name or password.", "password", false);
            return std::nullopt;
        }
        case Lookup::Missing: {
            account = {};
            account.id = RandomHex(env, kAccountIdBytes);
            account.name = name;
            account.salt = RandomHex(env, kSaltBytes);
            account.iterations = std::max(1, env.passwordIterations);
            auto hash = PasswordHash(password, account.salt, account.iterations);
            if (!hash) return Page(500, requestId, "The sign-in failed. Try again.", "", false);
            account.passwordHash = *hash;
            if (env.store->AddAccount(account, env.nowMs())) return std::nullopt;
            // Taken meanwhile by another sign-in: check against that one.
            return SignInOnPage(env, requestId, name, password, account);
        }
        default: return Page(500, requestId, "The sign-in failed. Try again.", "", false);
    }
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
        SignInRequestRecord r;
        r.id = RandomHex(env, kRequestIdBytes);
        const std::string secret = RandomHex(env, kTokenBytes);
        r.pollHash = Sha256Hex(secret);
        r.createdMs = env.nowMs();
        r.expiresMs = r.createdMs + kRequestLifetimeMs;
        if (!env.store->AddSignInRequest(r)) return ServiceError(500, Reason::ServerError, "storage failed");
        return Json(200, fmt::format(R"({{"requestId":{},"pollSecret":{},"signInPath":{},"expiresInSeconds":{}}})",
                                     Quote(r.id), Quote(secret), Quote("/accounts/sign-in?request=" + r.id),
                                     kRequestLifetimeMs / 1000));
    });

    router.Add("GET", "/accounts/sign-in", [env](const Request& request) {
        const std::string* id = request.Query("request");
        SignInRequestRecord r;
        if (!id || !IsHex(*id, kRequestIdBytes * 2) || env.store->SignInRequest(*id, r) != Lookup::Found)
            return Page(404, "", "This sign-in is unknown. Start it again from the game.", "request", false);
        if (env.nowMs() >= r.expiresMs)
            return Page(410, "", "This sign-in has expired. Start it again from the game.", "request", false);
        if (!r.accountId.empty()) return Page(200, "", "", "", true);
        return Page(200, *id, "", "", false);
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
        if (env.nowMs() >= r.expiresMs)
            return Page(410, "", "This sign-in has expired. Start it again from the game.", "request", false);
        if (!r.accountId.empty()) return Page(200, "", "", "", true);
        const std::string name = AccountName(field("name"));
        if (name.empty())
            return Page(400, id,
                        fmt::format("A name is {} to {} letters, digits, \".\", \"-\", \"_\" or \"@\".", kMinNameChars,
                                    kMaxNameChars),
                        "name", false);
        const std::string password = field("password");
        if (password.size() < kMinPasswordChars || password.size() > kMaxPasswordChars)
            return Page(400, id, fmt::format("A password is {} to {} characters.", kMinPasswordChars, kMaxPasswordChars),
                        "password", false);
        AccountRecord account;
        if (auto refused = SignInOnPage(env, id, name, password, account)) return *refused;
        if (!env.store->CompleteSignInRequest(id, account.id)) {
            // Completed meanwhile (a second tab): the first sign-in stands.
            if (env.store->SignInRequest(id, r) == Lookup::Found && !r.accountId.empty()) return Page(200, "", "", "", true);
            return Page(500, id, "The sign-in failed. Try again.", "", false);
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
