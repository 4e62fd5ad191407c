#pragma once
// The weekday eternal-wave boards ("EW_MON" ... "EW_SUN") archive when their window
// ends: the entries made in a window become a version of that window ([start, end),
// one day from 08:00 UTC of the board's weekday) and the board goes on empty. Each
// version then gets its rewards, written by the grant job into the ranked players'
// protected data under "ew_reward_grant_" + version id.
//
// Nothing runs on a timer: every board request first calls CatchUp, which archives
// what has become due (a few integer compares when nothing has), so a window's end
// takes effect at the first request after it, on either transport, by the services'
// own clock. A version whose grants were not all written (a server stopped mid-way)
// is granted again at the next catch-up; a grant a player holds already is kept as it is,
// so that pays nothing twice. Grants go in slices of 1000, one transaction each.
//
//   archive.CatchUp(env.nowMs());                 // before reading or adding to a board
//   archive.NoteScore("EW_TUE", env.nowMs());     // after a score was added
//   archive.ArchiveNow("EW_TUE", now, made);      // development: archive at once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Store.h"

namespace services {

struct WindowMs {
    int64_t startMs = 0;
    int64_t endMs = 0;
};

// What a placement earns; the game reads the same tiers (its reward panel lists them).
struct RewardTiers {
    int rank1 = 300;
    int rank2 = 200;
    int rank3 = 100;
    int top10Percent = 50;
};

class BoardArchive {
public:
    static constexpr std::string_view kGrantPrefix = "ew_reward_grant_";
    static constexpr std::string_view kCurrency = "BONDING_STONES";
    static constexpr std::array<std::string_view, 7> kWeekdayBoards = {"EW_MON", "EW_TUE", "EW_WED", "EW_THU",
                                                                       "EW_FRI", "EW_SAT", "EW_SUN"};

    // Writes a slice of grants in one transaction, all or none; false when storage failed.
    using GrantWriter = std::function<bool(const std::vector<ProtectedWrite>&, int64_t)>;

    BoardArchive(Store& store, GrantWriter writeGrant, RewardTiers tiers = {})
        : store_(store), writeGrant_(std::move(writeGrant)), tiers_(tiers) {}

    // 1 (Monday) to 7 (Sunday) for a weekday board; none for any other board.
    static std::optional<int> WeekdayOf(std::string_view boardId);
    // The weekday's window whose end is the first after the instant (the window holding it,
    // or the next one when it falls between windows).
    static WindowMs WindowOf(int weekday, int64_t atMs);
    // Ranks 1-3 by their tiers; then the top 10 % (at least 1 player, rounded up in single
    // precision) get the last tier; everyone else nothing.
    static int Reward(const RewardTiers& tiers, int rank, int64_t total);
    // The grant record a ranked player finds in its protected data.
    static std::string GrantPayload(const VersionRecord& version, int rank, int reward, int64_t nowMs);

    // Archives every weekday board whose window has ended, then writes the grants still due.
    // False when storage failed (what could be done is done; the rest is tried next time).
    // Returns at once while another call archives.
    bool CatchUp(int64_t nowMs);
    void NoteScore(std::string_view boardId, int64_t nowMs);
    // Every entry of a weekday board, archived at once by the windows they were made in,
    // and granted. The versions made, oldest first; false for another board or a storage fault.
    bool ArchiveNow(std::string_view boardId, int64_t nowMs, std::vector<VersionRecord>& made);

private:
    bool ArchiveLocked(std::string_view boardId, int weekday, int64_t untilMs, int64_t nowMs, bool force,
                       std::vector<VersionRecord>& made);
    bool GrantLocked(const VersionRecord& version, int64_t nowMs);
    bool GrantPendingLocked(int64_t nowMs);
    void RefreshNextDueLocked();

    Store& store_;
    GrantWriter writeGrant_;
    RewardTiers tiers_;
    std::mutex mutex_;
    // Per weekday board: when its oldest entry's window ends (none: empty); unknown until read.
    std::array<std::optional<int64_t>, 7> dueMs_{};
    std::array<bool, 7> known_{};
    bool grantsChecked_ = false;
    // The earliest due time of all, so a request with nothing due takes no lock.
    std::atomic<int64_t> nextDueMs_{std::numeric_limits<int64_t>::min()};
};

}  // namespace services
