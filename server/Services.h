#pragma once
// Every route of the game services over one store, ready to serve: the HTTP
// server adapts HTTP to it, a headless game calls it in process.
//
//   services::ServiceEnv env;
//   env.nowMs = [] { return unixMs; };                 // whose clock stamps scores
//   env.randomBytes = services::SecureRandomBytes;     // where ids and tokens come from
//   auto live = services::Services::Open(dataDir, env, error);
//   services::Response res = live->router().Handle(request);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/Router.h"
#include "server/Store.h"
#include "server/Throttle.h"

namespace services {

class SqliteStore;
class BoardArchive;

// The cloud store's paths, the only ones that take bodies past the 64 KiB default.
inline constexpr std::string_view kCloudPathPrefix = "/v1/cloud/";
inline constexpr size_t kCloudBodyBytes = 1024 * 1024;

struct ServiceEnv {
    Store* store = nullptr;  // set by Services::Open
    std::function<int64_t()> nowMs;
    std::function<void(unsigned char* out, size_t count)> randomBytes;
    // The designer's promo list, read into a store that has no codes yet (none: no codes).
    std::string promoCodesFile;
    // PBKDF2 rounds for a new account's password (tests and the in-process services use fewer).
    int passwordIterations = 210000;
    // With no browser to post the sign-in page (in process): a pending sign-in completes by
    // itself, as the account "headless", this long after it began; below 0 never.
    int64_t autoSignInAfterMs = -1;
    // The weekday boards' archive and grant job (set by Services::Open).
    std::shared_ptr<BoardArchive> boards;
    // Development builds: the board commands that archive now and seed made-up players.
    bool devCommands = false;
    // Per-client and per-account allowances (the numbers: throttleLimits; made by Services::Open).
    Throttles::Limits throttleLimits;
    std::shared_ptr<Throttles> throttles;
    // The key the game that started this server left in its data folder: the status route
    // answers a challenge with its HMAC, so the game can tell its own server from another
    // one on the port. Empty: no proof is given.
    std::string proofKey;
};

// The system's secure random (the real server's ids and tokens); aborts rather than give weak bytes.
void SecureRandomBytes(unsigned char* out, size_t count);
// The system clock in Unix milliseconds.
int64_t SystemNowMs();

class Services {
public:
    static constexpr const char* kDatabaseFile = "services.db";
    // Opens <dataDir>/services.db (creating the folder) and registers every route.
    static std::unique_ptr<Services> Open(const std::string& dataDir, ServiceEnv env, std::string& error,
                                          size_t maxBodyBytes = Router::kDefaultMaxBodyBytes,
                                          size_t maxCloudBodyBytes = kCloudBodyBytes);
    ~Services();

    Router& router() { return router_; }
    Store& store();
    // Drops ended sign-in requests and sessions and the allowances' quiet keys (the
    // server runs it on a timer; Open runs it once). False when storage failed.
    bool PurgeExpired(PurgeCounts* counts = nullptr);
    SqliteStore& sqlite() { return *store_; }
    int SchemaVersion() const;

private:
    Services(std::unique_ptr<SqliteStore> store, ServiceEnv env, size_t maxBodyBytes, size_t maxCloudBodyBytes);
    std::unique_ptr<SqliteStore> store_;
    ServiceEnv env_;
    Router router_;
};

// Each concern registers its paths on the router.
struct StatusRoutes {
    static void Register(Router& router, const ServiceEnv& env);
};
// HMAC-SHA-256 of the challenge under the key, as lower-case hex (the status route's proof).
std::string ProofOf(std::string_view key, std::string_view challenge);
struct PlayerRoutes {
    static void Register(Router& router, const ServiceEnv& env);
};
struct BoardRoutes {
    static void Register(Router& router, const ServiceEnv& env);
};
struct BoardVersionRoutes {
    static void Register(Router& router, const ServiceEnv& env);
};
struct PromoRoutes {
    static void Register(Router& router, const ServiceEnv& env);
};
// Player accounts with the browser sign-in page (AccountRoutes.cpp).
struct AccountRoutes {
    static void Register(Router& router, const ServiceEnv& env);
};
// The identity an account gives its player: {"typeId":"player-account","userId":accountId}.
inline constexpr std::string_view kAccountIdentityType = "player-account";
std::string IdentityJson(std::string_view accountId);
// The cloud key-value store and the player's protected items (CloudRoutes.cpp).
struct CloudRoutes {
    static void Register(Router& router, const ServiceEnv& env, size_t maxBodyBytes);
};
// A code as the routes compare it: outer white space dropped, ASCII letters upper-cased.
std::string NormalizePromoCode(std::string_view text);
// The designer's promo list (data/promoCodes.json: {"codes":[{"code","shards","singleUse","expiresUtc"?}]});
// false with the reason when it does not read.
bool ReadPromoCodes(const std::string& path, std::vector<PromoCodeRecord>& out, std::string& error);

}  // namespace services
