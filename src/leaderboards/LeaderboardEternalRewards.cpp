// What the eternal-wave windows' placements pay and how a reward waits: under global keys,
// per window, until the player claims it.
#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveChange.h"
#include "engine/core/Log.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardEternalRewards.h"
#include "pets/PetManager.h"
#include "services/ServicesClient.h"

namespace {

using MyGame::text::IsBlank;
using MyGame::text::Trimmed;

using MyGame::PPAdapter;

// The same value under the key of today and of earlier builds.
struct WindowKey {
    // Prefixes, completed by a window's id through Key. New values are written under now alone;
    // before is read as a fallback and deleted whenever the value is rewritten or dropped, so a
    // save moves over window by window.
    std::string_view now, before;
};
constexpr WindowKey kResolved{"ew_reward_resolved_", "ew.reward.resolved."};
constexpr WindowKey kClaimed{"ew_reward_claimed_", "ew.reward.claimed."};
constexpr WindowKey kAmount{"ew_reward_pending_amount_", "ew.reward.pending.amount."};
constexpr WindowKey kRank{"ew_reward_pending_rank_", "ew.reward.pending.rank."};
constexpr WindowKey kTotal{"ew_reward_pending_total_", "ew.reward.pending.total."};
constexpr WindowKey kBoard{"ew_reward_pending_lb_", "ew.reward.pending.lb."};
// The grant's board version, so its claim can be confirmed; earlier builds kept none.
constexpr std::string_view kVersion = "ew_reward_pending_version_";
// Ids of the pending windows joined by '|', so an id must not contain that character. The list is
// what TryGetPendingEternalWaveReward walks: amounts stored for an unlisted window are not offered
// to the player.
constexpr std::string_view kList = "ew_reward_pending_windows";
constexpr std::string_view kListBefore = "ew.reward.pending.windows";

std::string Key(std::string_view prefix, std::string_view window) { return std::string(prefix) + std::string(window); }

// Presence decides, not value: a 0 stored under the current key still hides an older non-zero one.
// With neither key present the result is 0, which callers treat as no reward.
int GetInt(const WindowKey& k, std::string_view window) {
    const std::string now = Key(k.now, window);
    if (PPAdapter::HasKey(now)) return PPAdapter::GetInt(now, 0);
    return PPAdapter::GetInt(Key(k.before, window), 0);
}

std::string GetText(const WindowKey& k, std::string_view window) {
    const std::string now = Key(k.now, window);
    if (PPAdapter::HasKey(now)) return PPAdapter::GetString(now);
    return PPAdapter::GetString(Key(k.before, window));
}

// Either key holding 1 is enough. Unlike GetInt, a 0 under the current key does not hide an older
// mark, so a window claimed in an earlier build stays claimed.
bool IsSet(const WindowKey& k, std::string_view window) {
    return PPAdapter::GetInt(Key(k.now, window), 0) == 1 || PPAdapter::GetInt(Key(k.before, window), 0) == 1;
}

// Does not save; the caller does, which lets a claim group the mark with its other changes.
void Mark(const WindowKey& k, std::string_view window) {
    PPAdapter::SetInt(Key(k.now, window), 1);
    PPAdapter::DeleteKey(Key(k.before, window));
}

// Empty pieces are dropped, so "a||b|" gives a and b, and empty text gives no ids.
std::vector<std::string> SplitIds(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        std::string id = Trimmed(std::string_view(text).substr(start, end - start));
        if (!id.empty()) out.push_back(std::move(id));
        // After the last piece this is size + 1, which ends the loop; the <= above allows one
        // final empty piece after a trailing '|'.
        start = end + 1;
    }
    return out;
}

}  // namespace

int LeaderboardEternalRewards::CalculateEternalWaveReward(const LeaderboardTuning& tuning, int rank, int totalPlayers) {
    auto pay = [](int v) { return std::max(0, v); };
    // A rank of 0 or below is paid as first place.
    if (rank <= 1) return pay(tuning.rank1BondingStones);
    if (rank == 2) return pay(tuning.rank2BondingStones);
    if (rank == 3) return pay(tuning.rank3BondingStones);
    // The board counts at least as many players as the rank, so a total that is too small or zero
    // cannot push the cut-off below what the rank implies.
    const int board = std::max(totalPlayers, rank);
    // Single precision, as the cut-off has always been computed.
    const int cutoff = std::max(1, static_cast<int>(std::ceil(static_cast<float>(board) * 0.1f)));
    // Rounded up: 41 players give 4.1, so ranks 4 and 5 are paid; 40 players give 4, so rank 5
    // gets nothing. Up to 30 players the cut-off is at most 3 and this tier pays nobody.
    return rank <= cutoff ? pay(tuning.top10PercentBondingStones) : 0;
}

std::vector<LeaderboardEternalRewards::EternalWaveRewardTier> LeaderboardEternalRewards::GetEternalWaveRewardTiers(
    const LeaderboardTuning& tuning) {
    // Floored at 0 as in CalculateEternalWaveReward, so the tiers shown match what is paid. The
    // last one covers only ranks from 4 on.
    return {{"#1", std::max(0, tuning.rank1BondingStones)},
            {"#2", std::max(0, tuning.rank2BondingStones)},
            {"#3", std::max(0, tuning.rank3BondingStones)},
            {"Top 10%", std::max(0, tuning.top10PercentBondingStones)}};
}

std::vector<std::string> LeaderboardEternalRewards::LoadEwPendingWindowIds() {
    std::vector<std::string> ids = SplitIds(PPAdapter::GetString(kList));
    for (std::string& id : SplitIds(PPAdapter::GetString(kListBefore))) ids.push_back(std::move(id));
    // Both lists may name the same window, and unique removes only neighbouring duplicates, hence
    // the sort: "w2|w1" and "w2|w3" load as w1, w2, w3.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void LeaderboardEternalRewards::SaveEwPendingWindowIds(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    if (ids.empty()) {
        PPAdapter::DeleteKey(kList);
        PPAdapter::DeleteKey(kListBefore);
        return;
    }
    std::string joined;
    for (const std::string& id : ids) joined += (joined.empty() ? "" : "|") + id;
    PPAdapter::SetString(kList, joined);
    // The older list has already been merged in by LoadEwPendingWindowIds; left in place, it would
    // bring removed ids back at the next load.
    PPAdapter::DeleteKey(kListBefore);
}

void LeaderboardEternalRewards::SetEwPendingReward(const std::string& windowId, const std::string& board, int rank, int total,
                                            int amount, const std::string& versionId) {
    // A reward of nothing is not stored, and whatever is already pending for the window stays
    // untouched.
    if (amount <= 0 || IsBlank(windowId)) return;
    rank = std::max(1, rank);
    PPAdapter::SetInt(Key(kAmount.now, windowId), amount);
    PPAdapter::SetInt(Key(kRank.now, windowId), rank);
    // The total is never below the rank: rank 7 of 3 is stored as 7 of 7.
    PPAdapter::SetInt(Key(kTotal.now, windowId), std::max(total, rank));
    PPAdapter::SetString(Key(kBoard.now, windowId), board);
    // Without this, a version stored earlier for the same window would be sent along with the
    // claim of a reward that has none.
    if (versionId.empty()) PPAdapter::DeleteKey(Key(kVersion, windowId));
    else PPAdapter::SetString(Key(kVersion, windowId), versionId);
    for (const WindowKey* k : {&kAmount, &kRank, &kTotal, &kBoard}) PPAdapter::DeleteKey(Key(k->before, windowId));
    std::vector<std::string> ids = LoadEwPendingWindowIds();
    if (std::find(ids.begin(), ids.end(), windowId) == ids.end()) ids.push_back(windowId);
    SaveEwPendingWindowIds(std::move(ids));
    PPAdapter::Save();
}

namespace {

// The window's pending keys and list entry gone, not yet saved.
void DropPendingWindow(const std::string& windowId) {
    for (const WindowKey* k : {&kAmount, &kRank, &kTotal, &kBoard}) {
        PPAdapter::DeleteKey(Key(k->now, windowId));
        // Both spellings have to go, or GetInt and GetText would fall back to the older value and
        // the reward would reappear.
        PPAdapter::DeleteKey(Key(k->before, windowId));
    }
    PPAdapter::DeleteKey(Key(kVersion, windowId));
    std::vector<std::string> ids = LeaderboardEternalRewards::LoadEwPendingWindowIds();
    const size_t before = ids.size();
    ids.erase(std::remove(ids.begin(), ids.end(), windowId), ids.end());
    if (ids.size() != before) LeaderboardEternalRewards::SaveEwPendingWindowIds(std::move(ids));
}

}  // namespace

void LeaderboardEternalRewards::ClearEwPendingWindow(const std::string& windowId) {
    DropPendingWindow(windowId);
    PPAdapter::Save();
}

bool LeaderboardEternalRewards::IsEwWindowResolved(const std::string& windowId) { return IsSet(kResolved, windowId); }
bool LeaderboardEternalRewards::IsEwWindowClaimed(const std::string& windowId) { return IsSet(kClaimed, windowId); }
void LeaderboardEternalRewards::MarkEwWindowResolved(const std::string& windowId) {
    Mark(kResolved, windowId);
    PPAdapter::Save();
}
void LeaderboardEternalRewards::MarkEwWindowClaimed(const std::string& windowId) {
    Mark(kClaimed, windowId);
    PPAdapter::Save();
}

// Offers the first usable window in the sorted order of the ids. When it returns false, reward is
// left as it was.
bool LeaderboardEternalRewards::TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward) {
    const std::vector<std::string> ids = LoadEwPendingWindowIds();
    std::vector<std::string> keep;
    std::optional<PendingEternalWaveReward> first;
    bool skipped = false;
    for (const std::string& id : ids) {
        const int amount = GetInt(kAmount, id);
        const int rank = GetInt(kRank, id);
        // The claimed mark outranks stored amounts, so a window already paid is not offered again
        // even if its keys remain.
        const bool usable = !IsEwWindowClaimed(id) && amount > 0 && rank > 0;
        if (usable) keep.push_back(id);
        if (!first && usable)
            first = PendingEternalWaveReward{id, rank, std::max(GetInt(kTotal, id), rank), amount, GetText(kBoard, id)};
        else if (!first)
            skipped = true;
    }
    if (first) {
        // Rewritten only when an unusable id came before the first usable one. With A claimed, B
        // usable and C claimed, the list becomes just B; with B first, C stays until a later call.
        if (skipped) {
            SaveEwPendingWindowIds(keep);
            PPAdapter::Save();
        }
        reward = *first;
        return true;
    }
    if (!ids.empty()) {
        PPAdapter::DeleteKey(kList);
        PPAdapter::Save();
    }
    return false;
}

bool LeaderboardEternalRewards::ClaimPendingEternalWaveReward() {
    // Paid from the stored keys alone, so a claim works offline. The claimed mark, the
    // confirmation still to send and the stones go into one commit: a game closed at any
    // point has paid the window once or not at all.
    bool paid = false;
    {
        MyGame::SaveChange change;
        PendingEternalWaveReward reward;
        if (TryGetPendingEternalWaveReward(reward) && reward.RewardAmount > 0) {
            // Read before DropPendingWindow, which deletes this key.
            const std::string version = PPAdapter::GetString(Key(kVersion, reward.WindowId));
            Mark(kClaimed, reward.WindowId);
            // The variant without a save, so the single Save below follows the mark, the queued
            // confirmation and the stones together.
            DropPendingWindow(reward.WindowId);
            ServicesClient::QueueRewardClaim(reward.LeaderboardId, version);
            PetManager::AddBondingStonesStatic(reward.RewardAmount);
            PPAdapter::Save();
            MyGame::CommitStore();
            paid = true;
        }
    }
    return paid;
}

// Pays no stones. Repeating it for the same window leaves the same state.
void LeaderboardEternalRewards::SettleEwWindowClaimedElsewhere(const std::string& windowId) {
    MyGame::SaveChange change;
    MarkEwWindowResolved(windowId);
    MarkEwWindowClaimed(windowId);
    ClearEwPendingWindow(windowId);
}

std::string LeaderboardEternalRewards::GetEwPendingVersionId(const std::string& windowId) {
    return PPAdapter::GetString(Key(kVersion, windowId));
}

// Judged by the claimed mark and the stored amount alone; the list of pending windows is not
// consulted.
bool LeaderboardEternalRewards::IsEwWindowPendingUnclaimed(const std::string& windowId) {
    return !IsEwWindowClaimed(windowId) && GetInt(kAmount, windowId) > 0;
}
