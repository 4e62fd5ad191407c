// The weekday eternal-wave boards: an eternal win goes to the running window's board with
// the window's identity in its metadata; placements of ended windows become bonding-stone
// rewards that wait under global keys until the player claims them.
#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveChange.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Log.h"
#include "eternal/EternalWaveSchedule.h"
#include "eternal/EternalWaveSession.h"
#include "leaderboards/LeaderboardCatchUpGate.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "pets/PetManager.h"
#include "services/ServicesClient.h"

namespace {

using MyGame::text::IsBlank;
using MyGame::text::Trimmed;

using MyGame::PPAdapter;

// The same value under the key of today and of earlier builds.
struct WindowKey {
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
constexpr std::string_view kList = "ew_reward_pending_windows";
constexpr std::string_view kListBefore = "ew.reward.pending.windows";

std::string Key(std::string_view prefix, std::string_view window) { return std::string(prefix) + std::string(window); }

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

bool IsSet(const WindowKey& k, std::string_view window) {
    return PPAdapter::GetInt(Key(k.now, window), 0) == 1 || PPAdapter::GetInt(Key(k.before, window), 0) == 1;
}

void Mark(const WindowKey& k, std::string_view window) {
    PPAdapter::SetInt(Key(k.now, window), 1);
    PPAdapter::DeleteKey(Key(k.before, window));
}

std::vector<std::string> SplitIds(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        std::string id = Trimmed(std::string_view(text).substr(start, end - start));
        if (!id.empty()) out.push_back(std::move(id));
        start = end + 1;
    }
    return out;
}

}  // namespace

int LeaderboardManagerBody::CalculateEternalWaveReward(int rank, int totalPlayers) const {
    auto pay = [](int v) { return std::max(0, v); };
    if (rank <= 1) return pay(rank1BondingStones);
    if (rank == 2) return pay(rank2BondingStones);
    if (rank == 3) return pay(rank3BondingStones);
    const int board = std::max(totalPlayers, rank);
    // Single precision, as the cut-off has always been computed.
    const int cutoff = std::max(1, static_cast<int>(std::ceil(static_cast<float>(board) * 0.1f)));
    return rank <= cutoff ? pay(top10PercentBondingStones) : 0;
}

std::vector<LeaderboardManagerBody::EternalWaveRewardTier> LeaderboardManagerBody::GetEternalWaveRewardTiers() const {
    return {{"#1", std::max(0, rank1BondingStones)},
            {"#2", std::max(0, rank2BondingStones)},
            {"#3", std::max(0, rank3BondingStones)},
            {"Top 10%", std::max(0, top10PercentBondingStones)}};
}

std::vector<std::string> LeaderboardManagerBody::LoadEwPendingWindowIds() {
    std::vector<std::string> ids = SplitIds(PPAdapter::GetString(kList));
    for (std::string& id : SplitIds(PPAdapter::GetString(kListBefore))) ids.push_back(std::move(id));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void LeaderboardManagerBody::SaveEwPendingWindowIds(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    if (ids.empty()) {
        PPAdapter::DeleteKey(kList);
        PPAdapter::DeleteKey(kListBefore);
        return;
    }
    std::string joined;
    for (const std::string& id : ids) joined += (joined.empty() ? "" : "|") + id;
    PPAdapter::SetString(kList, joined);
    PPAdapter::DeleteKey(kListBefore);
}

void LeaderboardManagerBody::SetEwPendingReward(const std::string& windowId, const std::string& board, int rank, int total,
                                            int amount, const std::string& versionId) {
    if (amount <= 0 || IsBlank(windowId)) return;
    rank = std::max(1, rank);
    PPAdapter::SetInt(Key(kAmount.now, windowId), amount);
    PPAdapter::SetInt(Key(kRank.now, windowId), rank);
    PPAdapter::SetInt(Key(kTotal.now, windowId), std::max(total, rank));
    PPAdapter::SetString(Key(kBoard.now, windowId), board);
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
        PPAdapter::DeleteKey(Key(k->before, windowId));
    }
    PPAdapter::DeleteKey(Key(kVersion, windowId));
    std::vector<std::string> ids = LeaderboardManagerBody::LoadEwPendingWindowIds();
    const size_t before = ids.size();
    ids.erase(std::remove(ids.begin(), ids.end(), windowId), ids.end());
    if (ids.size() != before) LeaderboardManagerBody::SaveEwPendingWindowIds(std::move(ids));
}

}  // namespace

void LeaderboardManagerBody::ClearEwPendingWindow(const std::string& windowId) {
    DropPendingWindow(windowId);
    PPAdapter::Save();
}

bool LeaderboardManagerBody::IsEwWindowResolved(const std::string& windowId) { return IsSet(kResolved, windowId); }
bool LeaderboardManagerBody::IsEwWindowClaimed(const std::string& windowId) { return IsSet(kClaimed, windowId); }
void LeaderboardManagerBody::MarkEwWindowResolved(const std::string& windowId) {
    Mark(kResolved, windowId);
    PPAdapter::Save();
}
void LeaderboardManagerBody::MarkEwWindowClaimed(const std::string& windowId) {
    Mark(kClaimed, windowId);
    PPAdapter::Save();
}

bool LeaderboardManagerBody::TryGetPendingEternalWaveReward(PendingEternalWaveReward& reward) {
    const std::vector<std::string> ids = LoadEwPendingWindowIds();
    std::vector<std::string> keep;
    std::optional<PendingEternalWaveReward> first;
    bool skipped = false;
    for (const std::string& id : ids) {
        const int amount = GetInt(kAmount, id);
        const int rank = GetInt(kRank, id);
        const bool usable = !IsEwWindowClaimed(id) && amount > 0 && rank > 0;
        if (usable) keep.push_back(id);
        if (!first && usable)
            first = PendingEternalWaveReward{id, rank, std::max(GetInt(kTotal, id), rank), amount, GetText(kBoard, id)};
        else if (!first)
            skipped = true;
    }
    if (first) {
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

bool LeaderboardManagerBody::ClaimPendingEternalWaveReward() {
    // Paid from the stored keys alone, so a claim works offline. The claimed mark, the
    // confirmation still to send and the stones go into one commit: a game closed at any
    // point has paid the window once or not at all.
    bool paid = false;
    {
        MyGame::SaveChange change;
        PendingEternalWaveReward reward;
        if (TryGetPendingEternalWaveReward(reward) && reward.RewardAmount > 0) {
            const std::string version = PPAdapter::GetString(Key(kVersion, reward.WindowId));
            Mark(kClaimed, reward.WindowId);
            DropPendingWindow(reward.WindowId);
            ServicesClient::QueueRewardClaim(reward.LeaderboardId, version);
            PetManager::AddBondingStonesStatic(reward.RewardAmount);
            PPAdapter::Save();
            MyGame::CommitStore();
            paid = true;
        }
    }
    if (paid) OnEternalWaveRewardStateChanged.Raise();
    return paid;
}

void LeaderboardManagerBody::SettleEwWindowClaimedElsewhere(const std::string& windowId) {
    MyGame::SaveChange change;
    MarkEwWindowResolved(windowId);
    MarkEwWindowClaimed(windowId);
    ClearEwPendingWindow(windowId);
}

std::string LeaderboardManagerBody::GetEwPendingVersionId(const std::string& windowId) {
    return PPAdapter::GetString(Key(kVersion, windowId));
}

bool LeaderboardManagerBody::IsEwWindowPendingUnclaimed(const std::string& windowId) {
    return !IsEwWindowClaimed(windowId) && GetInt(kAmount, windowId) > 0;
}

// ---- the eternal submission ----

LeaderboardMetadataMap LeaderboardManagerBody::BuildEternalWaveMetadata(const EternalWaveWindow& window) {
    LeaderboardMetadataMap m = LeaderboardMetadataMap::object();
    m["windowId"] = window.Id;
    m["slot"] = FormatEternalWaveWindowType(static_cast<int>(window.Type));
    m["startUtc"] = window.StartUtc.SpecifyKind(engine::DateTimeKind::Utc).ToRoundTripString();
    m["endUtc"] = window.EndUtc.SpecifyKind(engine::DateTimeKind::Utc).ToRoundTripString();
    return m;
}

engine::Routine LeaderboardManagerBody::SubmitEternalWaveScore(int linear, std::shared_ptr<bool> done) {
    EternalWaveWindow window;
    engine::DateTime now;
    if (!TrustedTime::TryGetUtcNow(now, false)) now = TrustedTime::UtcNow();
    const bool active = linear > 0 && EternalWaveSchedule::TryGetActiveWindow(now, window);
    const std::string board = active ? EternalWaveLeaderboardIdFor(window) : std::string();
    if (linear > 0 && board.empty()) {
        engine::Log::Warning("[LB] Could not resolve Eternal Wave leaderboard context for score submit.");
    } else if (linear > 0) {
        LeaderboardMetadataMap metadata = BuildEternalWaveMetadata(window);
        bossBuild_.AddBossCardMetadata(metadata, linear, MetadataBuildNote());
        auto added = std::make_shared<SubmitOutcome>();
        co_await AddPlayerScoreWithOptionalMetadataRetry(board, linear, metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                                         "Eternal Wave submit", true, added);
        if (added->ok || added->queued) {
            RememberEternalWaveCompletedProgress(window, board, linear);
            if (added->ok) {
                RememberEternalWaveSubmittedProgress(window, board, linear);
                engine::Log::Info(fmt::format("[LB] Eternal Wave submit succeeded: score={}, leaderboard={}, window={}.",
                                              linear, board, window.Id));
            }
        } else {
            LogLeaderboardSubmitException("Eternal Wave submit", board, linear, added->failure, {});
        }
    }
    *done = true;
}

// ---- the running window's board catches up with the eternal run ----

int LeaderboardManagerBody::GetEternalWaveCatchUpScore(const EternalWaveWindow& window) {
    int score = GetSavedEternalWaveCompletedLinear(window);
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal && EternalWaveSession::HasActiveSession())
        score = std::max(score, std::max(0, GetLocalLinearWorld() - 1));
    return score;
}

engine::Routine LeaderboardManagerBody::TryCatchUpActiveEternalWave(EternalWaveWindow window, std::string board) {
    if (eternalWaveCatchUpInProgress_ || !initialised_ || !IsOnline() || ShouldBlockScoreSubmission() || board.empty())
        co_return;
    const int local = GetEternalWaveCatchUpScore(window);
    if (local < 1) co_return;
    auto ready = std::make_shared<bool>(false);
    co_await EnsureLeaderboardServicesReady(ready);
    ServicesClient* client = LeaderboardApi();
    if (!*ready || !client || eternalWaveCatchUpInProgress_) co_return;
    CatchUpGate gate(eternalWaveCatchUpInProgress_);
    gate.Hold();
    engine::Task<ServiceResult<BoardEntry>> asked = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await asked;
    if (own.Succeeded()) {
        const int remote = std::max(1, RoundBoardScore(own.value->score));
        if (remote >= local) {
            RememberEternalWaveSubmittedProgress(window, board, remote);
            co_return;
        }
    } else if (!own.failure.MissingEntry()) {
        engine::Log::Warning("[LB] Eternal Wave catch-up self fetch failed (" + board + "): " + own.failure.message);
        co_return;
    }
    LeaderboardMetadataMap metadata = BuildEternalWaveMetadata(window);
    bossBuild_.AddBossCardMetadata(metadata, local, MetadataBuildNote());
    auto added = std::make_shared<SubmitOutcome>();
    co_await AddPlayerScoreWithOptionalMetadataRetry(board, local, metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                                     "Eternal Wave catch-up", true, added);
    if (added->ok || added->queued) {
        if (added->ok) RememberEternalWaveSubmittedProgress(window, board, local);
        engine::Log::Info(fmt::format("[LB] Eternal Wave catch-up submitted: score={}, leaderboard={}, window={}.", local,
                                      board, window.Id));
    } else {
        LogLeaderboardSubmitException("Eternal Wave catch-up", board, local, added->failure, {});
    }
}
