#pragma once
// Allowances that keep one client (or one account's guessers) from taking the server:
// requests a minute per key, a back-off after failed password checks, and a gate that
// lets password hashing use only a few workers. All in memory, thread-safe, bounded
// in the keys they remember; times are the services' clock (env.nowMs), so tests set them.
//
//   services::RateWindow guests(20);               // 20 a minute per client
//   int64_t wait = 0;
//   if (!guests.Allow(peer, nowMs, wait)) return TooMany(wait);
//
//   services::FailureBackoff tries({3, 1000, 300000});
//   if (int64_t wait = tries.WaitMs(name, nowMs)) return TooMany(wait);
//   ... tries.Failed(name, nowMs) or tries.Succeeded(name) ...
//
//   services::HashGate gate(2, 2);
//   auto slot = gate.Enter(2000);                  // none: answer 429 at once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace services {

// At most perMinute uses of a key in any 60 s (a sliding window). A key not seen
// for a minute is forgotten; past maxKeys the longest-quiet key makes room.
class RateWindow {
public:
    explicit RateWindow(int perMinute, size_t maxKeys = 4096);
    // Counts a use and says yes, or says no with how long until one is free again.
    bool Allow(const std::string& key, int64_t nowMs, int64_t& retryAfterMs);
    void Prune(int64_t nowMs);
    size_t Keys() const;

private:
    void MakeRoom(int64_t nowMs);
    int perMinute_;
    size_t maxKeys_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::deque<int64_t>> uses_;
};

// After freeFailures failed checks in a row, each further try waits firstWaitMs,
// doubled per failure up to maxWaitMs. A success clears the key; a key quiet for
// forgetAfterMs is forgotten (and bounded by maxKeys like RateWindow).
struct BackoffRule {
    int freeFailures = 3;
    int64_t firstWaitMs = 1000;
    int64_t maxWaitMs = 5 * 60 * 1000;
    int64_t forgetAfterMs = 15 * 60 * 1000;
};

class FailureBackoff {
public:
    explicit FailureBackoff(BackoffRule rule, size_t maxKeys = 4096);
    // 0 when a try may go ahead now; otherwise how long it must wait.
    int64_t WaitMs(const std::string& key, int64_t nowMs) const;
    void Failed(const std::string& key, int64_t nowMs);
    void Succeeded(const std::string& key);
    void Prune(int64_t nowMs);

private:
    struct Entry {
        int failures = 0;
        int64_t lastMs = 0;
        int64_t nextMs = 0;
    };
    BackoffRule rule_;
    size_t maxKeys_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

// At most `workers` holders at once and `queue` waiting; Enter gives nothing at once
// when the queue is full, or when the wait passes maxWaitMs. The slot lets go when it ends.
class HashGate {
public:
    HashGate(int workers, int queue);
    class Slot {
    public:
        explicit Slot(HashGate* gate) : gate_(gate) {}
        Slot(Slot&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(Slot&&) = delete;
        ~Slot();

    private:
        HashGate* gate_;
    };
    std::optional<Slot> Enter(int maxWaitMs);
    int Running() const;
    int Waiting() const;

private:
    void Leave();
    int workers_;
    int queue_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int running_ = 0;
    int waiting_ = 0;
};

// The services' allowances, one set per Services (server/Services.h sets the numbers).
struct Throttles {
    struct Limits {
        int guestsPerClientPerMinute = 20;
        int signInRequestsPerClientPerMinute = 20;
        int passwordChecksPerAccountPerMinute = 5;
        BackoffRule accountFailures{3, 1000, 5 * 60 * 1000, 15 * 60 * 1000};
        BackoffRule clientFailures{10, 1000, 60 * 1000, 15 * 60 * 1000};
        int hashWorkers = 2;
        int hashQueue = 2;
        int hashMaxWaitMs = 2000;
    };
    explicit Throttles(const Limits& limits);
    RateWindow guests;
    RateWindow signInRequests;
    RateWindow passwordChecks;
    FailureBackoff accountFailures;
    FailureBackoff clientFailures;
    HashGate hashing;
    int hashMaxWaitMs;
    void Prune(int64_t nowMs);
};

}  // namespace services
