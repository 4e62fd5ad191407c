// Players: anonymous sign-in mints an id and a session token; the token (never
// the body) says who calls; a player reads and changes its own name.
//
//   POST /v1/players/anonymous   -> {"playerId","playerName","token"}; 429 past a client's new guests a minute
//   GET  /v1/players/me          -> {"playerId","playerName","identities":[{"typeId","userId"}]}
//   PUT  /v1/players/me/name     {"name": "Ayla_7"} -> {"playerId","playerName"}
#include <algorithm>

#include <fmt/format.h>

#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kSignInBodyBytes = 1024;
constexpr size_t kNameBodyBytes = 1024;
constexpr size_t kMaxNameChars = 12;

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string PlayerJson(const PlayerRecord& p) {
    return "{\"playerId\":" + Quote(p.id) + ",\"playerName\":" + Quote(p.name) + "}";
}

}  // namespace

void PlayerRoutes::Register(Router& router, const ServiceEnv& env) {
    router.Add("POST", "/v1/players/anonymous", [env](const Request& request) {
        if (request.body.size() > kSignInBodyBytes) return Error(413, "body too large");
        // A guest needs no token, so a client's new ones a minute are what bounds the table.
        int64_t waitMs = 0;
        if (!request.peer.empty() && !env.throttles->guests.Allow(request.peer, env.nowMs(), waitMs)) {
            Response res = ServiceError(429, Reason::TooManyRequests, "too many new players from this client; try again later");
            res.headers.emplace_back("Retry-After", std::to_string(std::max<int64_t>(1, (waitMs + 999) / 1000)));
            return res;
        }
        // A fresh id on the rare clash: ids and tokens are random, so a retry is new.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string id = RandomHex(env, kPlayerIdBytes);
            const std::string token = RandomHex(env, kTokenBytes);
            if (env.store->AddPlayer(id, Sha256Hex(token), env.nowMs()))
                return Json(200, "{\"playerId\":" + Quote(id) + ",\"playerName\":\"\",\"token\":" + Quote(token) + "}");
        }
        return ServiceError(500, Reason::ServerError, "storage failed");
    });

    router.Add("GET", "/v1/players/me", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        // The identities: the player account linked to this player, if any.
        std::string account;
        if (env.store->PlayerAccount(player.id, account) == Lookup::Failed)
            return ServiceError(500, Reason::ServerError, "storage failed");
        std::string body = PlayerJson(player);
        body.pop_back();
        body += ",\"identities\":[" + (account.empty() ? std::string() : IdentityJson(account)) + "]}";
        return Json(200, body);
    });

    router.Add("PUT", "/v1/players/me/name", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kNameBodyBytes, body)) return *bad;
        auto it = body.find("name");
        if (it == body.end() || !it->is_string()) return BadField("name", "name must be a text");
        const std::string name = it->get<std::string>();
        if (name.empty() || name.size() > kMaxNameChars)
            return BadField("name", fmt::format("name must be 1 to {} characters", kMaxNameChars));
        for (char c : name)
            if (!NameCharacter(c)) return BadField("name", "name may hold only letters, digits, \"-\" and \"_\"");
        if (!env.store->SetName(player.id, name)) return ServiceError(500, Reason::ServerError, "storage failed");
        player.name = name;
        return Json(200, PlayerJson(player));
    });
}

}  // namespace services
