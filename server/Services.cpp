/*
 * Puts the store, the clock, the random source and the allowances together and hands them to every
 * group of routes. Open fills in what the caller left empty, opens the database, seeds promo codes
 * and only then constructs Services, whose constructor completes env_ before any route registers
 * with it. PurgeExpired then runs once, and can be called again for as long as the object lives.
 */
#include "server/Services.h"

#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "server/BoardArchive.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"

namespace services {

// RAND_bytes takes an int, so count must fit one. The message goes straight to stderr because
// ServerLog only queues a line, and abort could end the process before its writer gets to it.
void SecureRandomBytes(unsigned char* out, size_t count) {
    if (RAND_bytes(out, static_cast<int>(count)) != 1) {
        std::fputs("vellisk-services: the system's secure random failed\n", stderr);
        std::abort();
    }
}

int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<Services> Services::Open(const std::string& dataDir, ServiceEnv env, std::string& error,
                                         size_t maxBodyBytes, size_t maxCloudBodyBytes) {
    // These defaults come first because opening the store below already calls env.nowMs().
    if (!env.nowMs) env.nowMs = SystemNowMs;
    if (!env.randomBytes) env.randomBytes = SecureRandomBytes;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot create data folder " + dataDir + ": " + ec.message();
        return nullptr;
    }
    auto store = SqliteStore::Open((std::filesystem::path(dataDir) / kDatabaseFile).string(), env.nowMs(), error);
    if (!store) return nullptr;
    if (!env.promoCodesFile.empty()) {
        // A list that does not read leaves the codes as they are: the server still serves.
        std::vector<PromoCodeRecord> codes;
        std::string why;
        if (!ReadPromoCodes(env.promoCodesFile, codes, why))
            ServerLog::Warning("promo codes: " + why);
        else if (!store->SeedPromoCodes(codes))
            ServerLog::Warning("promo codes: storing them failed");
    }
    // The constructor is private, which std::make_unique could not reach. A failed first purge is
    // only logged; the services still open.
    auto live = std::unique_ptr<Services>(new Services(std::move(store), std::move(env), maxBodyBytes, maxCloudBodyBytes));
    live->PurgeExpired();
    return live;
}

bool Services::PurgeExpired(PurgeCounts* counts) {
    // One reading of the clock serves both steps. The throttles are pruned first, so they shrink
    // even when storage fails; counts is written only on success.
    const int64_t now = env_.nowMs();
    env_.throttles->Prune(now);
    PurgeCounts done;
    if (!store_->PurgeExpired(now, done)) {
        ServerLog::Warning("purge: storage failed");
        return false;
    }
    if (done.signInRequests || done.accountSessions)
        ServerLog::Info("purged " + std::to_string(done.signInRequests) + " ended sign-in requests and " +
                        std::to_string(done.accountSessions) + " ended account sessions");
    if (counts) *counts = done;
    return true;
}

// Members are destroyed in reverse order, router_, then env_, then store_, so the store outlasts
// the handlers and the archive that refer to it.
Services::Services(std::unique_ptr<SqliteStore> store, ServiceEnv env, size_t maxBodyBytes, size_t maxCloudBodyBytes)
    : store_(std::move(store)), env_(std::move(env)), router_(maxBodyBytes) {
    env_.store = store_.get();
    // The grants go into the ranked players' protected data.
    Store* kept = store_.get();
    env_.boards = std::make_shared<BoardArchive>(
        *store_, [kept](const std::vector<ProtectedWrite>& grants, int64_t nowMs) {
            return kept->AddProtectedItems(grants, nowMs);
        });
    env_.throttles = std::make_shared<Throttles>(env_.throttleLimits);
    StatusRoutes::Register(router_, env_);
    PlayerRoutes::Register(router_, env_);
    BoardRoutes::Register(router_, env_);
    BoardVersionRoutes::Register(router_, env_);
    PromoRoutes::Register(router_, env_);
    CloudRoutes::Register(router_, env_, maxCloudBodyBytes);
    AccountRoutes::Register(router_, env_);
}

// Defined here, where SqliteStore is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
Services::~Services() = default;

Store& Services::store() { return *store_; }

int Services::SchemaVersion() const { return store_->database().SchemaVersion(); }

}  // namespace services
