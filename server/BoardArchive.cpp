/*
 * Turns ended windows of the weekday boards into stored versions and writes reward records for the
 * players ranked in them. CatchUp is the way in for ordinary requests: it compares the clock with
 * one atomic due time and tries the mutex only when something may be due. ArchiveLocked then cuts
 * a board window by window, oldest first, and hands each version to GrantLocked. The due times per
 * board mirror the store: ArchiveLocked fills them, NoteScore moves them earlier and
 * RefreshNextDueLocked folds them into the atomic. Methods ending in Locked expect the caller to
 * hold mutex_.
 */
#include "server/BoardArchive.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "server/HttpDate.h"
#include "server/ServerLog.h"

namespace services {

namespace {

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;
// Windows open at 08:00 UTC, with the daily reset.
constexpr int64_t kResetMs = 8LL * 60 * 60 * 1000;
// Due time when every board is known to be empty: the clock does not reach it, so CatchUp returns
// at its first compare.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// The grant job reads a version in slices of this many entries.
constexpr int64_t kGrantSlice = 1000;

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, kDayMs) is -1, not 0, so an
// instant before the first reset still lands in its own day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// 1 (Monday) to 7 (Sunday) of a day counted from 1970-01-01, a Thursday.
int WeekdayOfDay(int64_t day) { return static_cast<int>(((day + 3) % 7 + 7) % 7) + 1; }

}  // namespace

std::optional<int> BoardArchive::WeekdayOf(std::string_view boardId) {
    for (size_t i = 0; i < kWeekdayBoards.size(); ++i)
        if (kWeekdayBoards[i] == boardId) return static_cast<int>(i) + 1;
    return std::nullopt;
}

// Shifting by the reset makes a day run from 08:00 to 08:00. For weekday 2 and a Wednesday at
// 09:00, day is a Wednesday (3) and ahead is (2 - 3) mod 7 = 6, so the window opens next Tuesday
// at 08:00. On Tuesday at 07:59 the day still counts as Monday, ahead is 1 and the window opens a
// minute later.
WindowMs BoardArchive::WindowOf(int weekday, int64_t atMs) {
    const int64_t day = FloorDiv(atMs - kResetMs, kDayMs);
    const int64_t ahead = ((weekday - WeekdayOfDay(day)) % 7 + 7) % 7;
    const int64_t start = (day + ahead) * kDayMs + kResetMs;
    return {start, start + kDayMs};
}

int BoardArchive::Reward(const RewardTiers& tiers, int rank, int64_t total) {
    const auto pay = [](int v) { return v < 0 ? 0 : v; };
    if (rank <= 1) return pay(tiers.rank1);
    if (rank == 2) return pay(tiers.rank2);
    if (rank == 3) return pay(tiers.rank3);
    // A total below the rank is raised to it. With 41 entries 4.1 rounds up to 5, so ranks 4 and 5
    // get the last tier; with 25 the cut-off is 3 and rank 4 gets nothing.
    const int64_t board = std::max<int64_t>(total, rank);
    // Single precision, as the game computes the same cut-off.
    const int64_t cutoff = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<float>(board) * 0.1f)));
    return rank <= cutoff ? pay(tiers.top10Percent) : 0;
}

std::string BoardArchive::GrantPayload(const VersionRecord& version, int rank, int reward, int64_t nowMs) {
    // Same formula as in Reward; change both together, or the record shows another cut-off than
    // the one that decided the reward.
    const int64_t cutoff =
        std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<float>(version.total) * 0.1f)));
    nlohmann::ordered_json g;
    g["leaderboardId"] = version.boardId;
    g["leaderboardVersionId"] = version.id;
    g["windowId"] = version.boardId;  // replaced below when the board is a weekday board
    if (auto weekday = WeekdayOf(version.boardId)) {
        static constexpr const char* kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
        const std::string date = FormatIsoUtc(version.startMs);  // "2026-12-22T08:00:00.000Z"
        // For EW_TUE and the date above this gives "20261222-TUE". The key exists already, so
        // ordered_json keeps its place and only the value changes.
        g["windowId"] = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "-" + kDays[*weekday - 1];
    }
    g["rank"] = rank;
    g["totalScores"] = version.total;
    g["topPercentCutoff"] = cutoff;
    g["reward"] = reward;
    g["rewardKey"] = std::string(kGrantPrefix) + version.id;
    g["currencyId"] = kCurrency;
    // The stones are the game's own balance: the server's part of the payout is this record.
    g["economyPaid"] = true;
    g["balanceBefore"] = 0;
    g["expectedBalanceAfter"] = reward;
    g["paidAt"] = FormatIsoUtc(nowMs);
    g["grantedAt"] = FormatIsoUtc(nowMs);
    return g.dump();
}

void BoardArchive::RefreshNextDueLocked() {
    int64_t next = kNever;
    for (size_t i = 0; i < dueMs_.size(); ++i) {
        // One board not read yet is enough to set the lowest possible time, so the next CatchUp
        // gets past its first compare.
        if (!known_[i]) {
            next = std::numeric_limits<int64_t>::min();
            break;
        }
        if (dueMs_[i]) next = std::min(next, *dueMs_[i]);
    }
    if (!grantsChecked_) next = std::numeric_limits<int64_t>::min();
    nextDueMs_.store(next, std::memory_order_release);
}

bool BoardArchive::ArchiveLocked(std::string_view boardId, int weekday, int64_t untilMs, int64_t nowMs, bool force,
                                 std::vector<VersionRecord>& made) {
    const size_t i = static_cast<size_t>(weekday - 1);
    // One window's entries a step; a board left for weeks holds a few windows at most.
    for (int step = 0; step < 1000; ++step) {
        int64_t oldest = 0;
        const Lookup found = store_.OldestEntryMs(boardId, oldest);
        if (found == Lookup::Failed) return false;
        if (found == Lookup::Missing) {
            dueMs_[i] = std::nullopt;
            known_[i] = true;
            return true;
        }
        const WindowMs window = WindowOf(weekday, oldest);
        // A window ending exactly at untilMs counts as ended. With force the open window is cut
        // too, and the loop goes on until the board is empty.
        if (!force && window.endMs > untilMs) {
            dueMs_[i] = window.endMs;
            known_[i] = true;
            return true;
        }
        VersionRecord version;
        const Lookup archived = store_.ArchiveBoard(boardId, window.endMs, window.startMs, window.endMs, nowMs, version);
        if (archived == Lookup::Failed) return false;
        if (archived == Lookup::Missing) return true;
        ServerLog::Info("board " + version.boardId + " archived as " + version.id + " with " +
                        std::to_string(version.total) + " entries");
        made.push_back(version);
        if (!GrantLocked(version, nowMs)) return false;
    }
    return true;
}

bool BoardArchive::GrantLocked(const VersionRecord& version, int64_t nowMs) {
    if (!writeGrant_) return true;  // nowhere to write them yet: the version stays ungranted
    const std::string key = std::string(kGrantPrefix) + version.id;
    for (int64_t offset = 0; offset < version.total; offset += kGrantSlice) {
        PageRecord page;
        if (store_.VersionPage(version.boardId, version.id, offset, kGrantSlice, page) != Lookup::Found) return false;
        if (page.entries.empty()) break;
        std::vector<ProtectedWrite> slice;
        slice.reserve(page.entries.size());
        for (const EntryRecord& e : page.entries) {
            // Stored ranks start at 0, the tiers at 1. Players below the cut-off get a record as
            // well, with reward 0.
            const int rank = static_cast<int>(e.rank + 1);
            slice.push_back({e.playerId, key, GrantPayload(version, rank, Reward(tiers_, rank, version.total), nowMs)});
        }
        if (!writeGrant_(slice, nowMs)) return false;
    }
    // Marked last, so a failed slice leaves the version ungranted; a repeat starts from offset 0
    // and uses the same key for each player.
    return store_.MarkVersionGranted(version.id);
}

bool BoardArchive::GrantPendingLocked(int64_t nowMs) {
    std::vector<VersionRecord> pending;
    if (!store_.UngrantedVersions(pending)) return false;
    for (const VersionRecord& v : pending)
        if (!GrantLocked(v, nowMs)) return false;
    grantsChecked_ = true;
    return true;
}

bool BoardArchive::CatchUp(int64_t nowMs) {
    if (nowMs < nextDueMs_.load(std::memory_order_acquire)) return true;
    // Another request archiving (and granting, which takes a while on a big board) is not
    // waited for: a score of the new window never joins the old one's version, and a read
    // meanwhile sees the board as it stood.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return true;
    bool ok = grantsChecked_ || GrantPendingLocked(nowMs);
    for (size_t i = 0; i < kWeekdayBoards.size(); ++i) {
        // An unknown board is read whatever the time, which fills in its due time.
        if (known_[i] && (!dueMs_[i] || *dueMs_[i] > nowMs)) continue;
        std::vector<VersionRecord> made;
        if (!ArchiveLocked(kWeekdayBoards[i], static_cast<int>(i) + 1, nowMs, nowMs, false, made)) {
            ServerLog::Warning("board " + std::string(kWeekdayBoards[i]) + ": archiving failed; tried again later");
            ok = false;
        }
    }
    // After a failure the old due time stays, so the next call tries again.
    if (ok) RefreshNextDueLocked();
    return ok;
}

void BoardArchive::NoteScore(std::string_view boardId, int64_t nowMs) {
    const auto weekday = WeekdayOf(boardId);
    if (!weekday) return;
    std::lock_guard lock(mutex_);
    const size_t i = static_cast<size_t>(*weekday - 1);
    if (!known_[i]) return;  // read from the store at the next catch-up
    const int64_t end = WindowOf(*weekday, nowMs).endMs;
    // Only ever moved earlier, as older entries may still wait. If the time proves too early,
    // ArchiveLocked reads the oldest entry again and corrects it.
    if (!dueMs_[i] || end < *dueMs_[i]) dueMs_[i] = end;
    RefreshNextDueLocked();
}

bool BoardArchive::ArchiveNow(std::string_view boardId, int64_t nowMs, std::vector<VersionRecord>& made) {
    const auto weekday = WeekdayOf(boardId);
    if (!weekday) return false;
    std::lock_guard lock(mutex_);
    const bool ok = ArchiveLocked(boardId, *weekday, nowMs, nowMs, true, made);
    RefreshNextDueLocked();
    return ok;
}

}  // namespace services
