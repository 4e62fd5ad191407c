/*
 * Keeps per-key use stamps and failure counts in maps, and counts the holders of a small worker
 * gate. The two keyed classes judge time by the nowMs passed in, while the gate waits on real
 * time. Callers ask WaitMs before a check and report Failed or Succeeded after it, since asking
 * records nothing. Stale keys leave through Prune, and RateWindow also sweeps them when its map is
 * full. Each object locks its own mutex, so no lock spans two of them.
 */
#include "server/Throttle.h"

#include <algorithm>

namespace services {

namespace {
constexpr int64_t kMinuteMs = 60 * 1000;
}

// The floor of 1 matters to Allow: with a limit of 0 it would read the front of an empty deque.
RateWindow::RateWindow(int perMinute, size_t maxKeys) : perMinute_(std::max(1, perMinute)), maxKeys_(maxKeys) {}

bool RateWindow::Allow(const std::string& key, int64_t nowMs, int64_t& retryAfterMs) {
    std::lock_guard lock(mutex_);
    auto it = uses_.find(key);
    if (it == uses_.end()) {
        if (uses_.size() >= maxKeys_) MakeRoom(nowMs);
        it = uses_.emplace(key, std::deque<int64_t>()).first;
    }
    auto& stamps = it->second;
    while (!stamps.empty() && stamps.front() <= nowMs - kMinuteMs) stamps.pop_front();
    // A refused use is not stamped, so retrying early does not lengthen the wait. With the oldest
    // stamp at 1000 and nowMs at 31000, the answer is 30000.
    if (static_cast<int>(stamps.size()) >= perMinute_) {
        retryAfterMs = std::max<int64_t>(1, stamps.front() + kMinuteMs - nowMs);
        return false;
    }
    stamps.push_back(nowMs);
    retryAfterMs = 0;
    return true;
}

// Runs with mutex_ already held by Allow; locking again here would deadlock.
void RateWindow::MakeRoom(int64_t nowMs) {
    for (auto it = uses_.begin(); it != uses_.end();)
        it = it->second.empty() || it->second.back() <= nowMs - kMinuteMs ? uses_.erase(it) : std::next(it);
    if (uses_.size() < maxKeys_) return;
    // The sweep above removed keys without stamps, so back() is valid for each one left.
    auto quietest = std::min_element(uses_.begin(), uses_.end(),
                                     [](const auto& a, const auto& b) { return a.second.back() < b.second.back(); });
    uses_.erase(quietest);
}

void RateWindow::Prune(int64_t nowMs) {
    std::lock_guard lock(mutex_);
    for (auto it = uses_.begin(); it != uses_.end();)
        it = it->second.empty() || it->second.back() <= nowMs - kMinuteMs ? uses_.erase(it) : std::next(it);
}

size_t RateWindow::Keys() const {
    std::lock_guard lock(mutex_);
    return uses_.size();
}

FailureBackoff::FailureBackoff(BackoffRule rule, size_t maxKeys) : rule_(rule), maxKeys_(maxKeys) {}

int64_t FailureBackoff::WaitMs(const std::string& key, int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.nextMs <= nowMs) return 0;
    return it->second.nextMs - nowMs;
}

void FailureBackoff::Failed(const std::string& key, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (entries_.size() >= maxKeys_) {
            auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                           [](const auto& a, const auto& b) { return a.second.lastMs < b.second.lastMs; });
            if (oldest != entries_.end()) entries_.erase(oldest);
        }
        it = entries_.emplace(key, Entry{}).first;
    }
    Entry& e = it->second;
    // lastMs of 0 marks a new entry. After a long enough quiet spell the count restarts, so this
    // failure is again the first.
    if (e.lastMs && nowMs - e.lastMs >= rule_.forgetAfterMs) e = {};
    ++e.failures;
    e.lastMs = nowMs;
    const int over = e.failures - rule_.freeFailures;
    if (over <= 0) return;
    int64_t wait = rule_.firstWaitMs;
    // With {3, 1000, 300000}, the fourth failure waits 1000, the fifth 2000 and the thirteenth the
    // 300000 cap. Stopping at the cap keeps a long run of failures from overflowing wait.
    for (int i = 1; i < over && wait < rule_.maxWaitMs; ++i) wait *= 2;
    e.nextMs = nowMs + std::min(wait, rule_.maxWaitMs);
}

void FailureBackoff::Succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void FailureBackoff::Prune(int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // An entry also stays until its nextMs has passed, so pruning never cuts a wait short.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = nowMs - it->second.lastMs >= rule_.forgetAfterMs && it->second.nextMs <= nowMs ? entries_.erase(it)
                                                                                           : std::next(it);
}

HashGate::HashGate(int workers, int queue) : workers_(std::max(1, workers)), queue_(std::max(0, queue)) {}

HashGate::Slot::~Slot() {
    // A moved-from slot holds null, so returning one through the optional gives its place back
    // only once.
    if (gate_) gate_->Leave();
}

std::optional<HashGate::Slot> HashGate::Enter(int maxWaitMs) {
    std::unique_lock lock(mutex_);
    // A newcomer queues behind existing waiters even when a worker is free, so it cannot take the
    // place one was just woken for.
    if (running_ < workers_ && waiting_ == 0) {
        ++running_;
        return Slot(this);
    }
    if (waiting_ >= queue_) return std::nullopt;
    ++waiting_;
    // The wait releases mutex_, which lets Leave lower running_; the condition is checked once
    // more at the timeout.
    const bool got = freed_.wait_for(lock, std::chrono::milliseconds(std::max(0, maxWaitMs)),
                                     [this] { return running_ < workers_; });
    --waiting_;
    if (!got) return std::nullopt;
    ++running_;
    return Slot(this);
}

int HashGate::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int HashGate::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void HashGate::Leave() {
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    // One place came free, so one waiter is woken, after the unlock so that it need not block on
    // mutex_.
    freed_.notify_one();
}

Throttles::Throttles(const Limits& limits)
    : guests(limits.guestsPerClientPerMinute),
      signInRequests(limits.signInRequestsPerClientPerMinute),
      passwordChecks(limits.passwordChecksPerAccountPerMinute),
      accountFailures(limits.accountFailures),
      clientFailures(limits.clientFailures),
      hashing(limits.hashWorkers, limits.hashQueue),
      hashMaxWaitMs(limits.hashMaxWaitMs) {}

// The hash gate is left out because it remembers no keys.
void Throttles::Prune(int64_t nowMs) {
    guests.Prune(nowMs);
    signInRequests.Prune(nowMs);
    passwordChecks.Prune(nowMs);
    accountFailures.Prune(nowMs);
    clientFailures.Prune(nowMs);
}

}  // namespace services
