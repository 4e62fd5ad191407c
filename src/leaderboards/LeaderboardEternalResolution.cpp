// Ended eternal-wave windows become rewards: a pass walks back over the 24 most recent
// ended windows and settles each one not yet settled, from the grant the services wrote
// into the player's protected data for the window's board version (or, behind its
// switch, from the player's rank on the device).
//
// Two choices beyond the plain walk, so older rewards are always reached:
// - a window whose versions answer lists none is settled as "no placement" once the
//   grace after its end has passed, and the walk goes on;
// - a request the services did not answer leaves its window for later without stopping
//   the walk, and the pass is asked again after 2 s, doubling to a minute.
#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/SaveChange.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "eternal/EternalWaveSchedule.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "services/ServicesClient.h"

namespace {

using MyGame::text::ContainsIgnoringCase;

constexpr double kFirstResolveRetrySeconds = 2;
constexpr double kLongestResolveRetrySeconds = 60;

bool IsUnset(engine::DateTime t) { return t.Ticks() == 0; }

}  // namespace

bool LeaderboardManagerBody::HasAnyEternalWaveLeaderboardConfigured() const {
    return std::any_of(eternalWaveLeaderboardIds.begin(), eternalWaveLeaderboardIds.end(), [](const std::string& id) {
        return std::any_of(id.begin(), id.end(), [](unsigned char c) { return !std::isspace(c); });
    });
}

std::string LeaderboardManagerBody::EscapeForMetadataSearch(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out;
}

bool LeaderboardManagerBody::DoesVersionBelongToWindow(const BoardVersion& version, const EternalWaveWindow& window) {
    if (IsUnset(version.start) || IsUnset(version.end)) return false;
    return version.start < window.EndUtc && version.end > window.StartUtc;
}

bool LeaderboardManagerBody::DoesMetadataBelongToWindow(std::string_view metadata, const EternalWaveWindow& window) {
    if (metadata.empty() || window.Id.empty()) return false;
    return ContainsIgnoringCase(metadata, "\"windowId\":\"" + EscapeForMetadataSearch(window.Id) + "\"");
}

bool LeaderboardManagerBody::DoesEntryBelongToWindow(const BoardEntry& entry, const EternalWaveWindow& window) {
    if (DoesMetadataBelongToWindow(entry.metadata, window)) return true;
    return !IsUnset(entry.updated) && entry.updated >= window.StartUtc && entry.updated < window.EndUtc;
}

LeaderboardManagerBody::EternalWaveServerRewardGrant LeaderboardManagerBody::ReadEternalWaveGrantPayload(
    std::string_view text, std::string_view board, std::string_view versionId) {
    const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    if (blank) return EternalWaveServerRewardGrant::NoGrant();
    const nlohmann::json g = nlohmann::json::parse(text, nullptr, false);
    if (g.is_discarded()) {
        engine::Log::Warning(fmt::format("[LB] Eternal Wave protected reward grant fetch failed ({}, {}): the grant is not JSON.",
                                         board, versionId));
        return EternalWaveServerRewardGrant::RetryLater();
    }
    if (!g.is_object()) return EternalWaveServerRewardGrant::NoGrant();
    // Fields by their exact names; one of another type reads as absent.
    const auto text_of = [&](const char* k) {
        auto it = g.find(k);
        return it != g.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto int_of = [&](const char* k) {
        auto it = g.find(k);
        if (it == g.end() || !it->is_number_integer()) return 0;
        return static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), INT32_MIN, INT32_MAX));
    };
    const int reward = int_of("reward");
    if (reward <= 0) return EternalWaveServerRewardGrant::NoGrant();
    auto paid = g.find("economyPaid");
    if (paid == g.end() || !paid->is_boolean() || !paid->get<bool>()) {
        engine::Log::Info(fmt::format("[LB] Eternal Wave reward grant exists for '{}', but Economy payout is still pending.",
                                      versionId));
        return EternalWaveServerRewardGrant::RetryLater();
    }
    const std::string currency = text_of("currencyId");
    if (!currency.empty() && currency != EwEconomyCurrencyId) {
        engine::Log::Warning(fmt::format(
            "[LB] Ignoring Eternal Wave reward grant for unexpected currency '{}' (expected '{}').", currency, EwEconomyCurrencyId));
        return EternalWaveServerRewardGrant::NoGrant();
    }
    const std::string grantBoard = text_of("leaderboardId");
    if (!grantBoard.empty() && grantBoard != board) {
        engine::Log::Warning(fmt::format("[LB] Ignoring Eternal Wave reward grant for unexpected leaderboard '{}' (expected '{}').",
                                         grantBoard, board));
        return EternalWaveServerRewardGrant::NoGrant();
    }
    const std::string grantVersion = text_of("leaderboardVersionId");
    if (!grantVersion.empty() && grantVersion != versionId) {
        engine::Log::Warning(fmt::format("[LB] Ignoring Eternal Wave reward grant for unexpected version '{}' (expected '{}').",
                                         grantVersion, versionId));
        return EternalWaveServerRewardGrant::NoGrant();
    }
    EternalWaveServerRewardGrant found = EternalWaveServerRewardGrant::Found(int_of("rank"), int_of("totalScores"), reward);
    found.ClaimedAt = text_of("claimedAt");
    return found;
}

void LeaderboardManagerBody::ResolveEternalWaveRewards() {
    if (duplicate_ || eternalWaveResolveInProgress_ || !initialised_ || !IsOnline()) return;
    StartRoutine(ResolveEternalWaveRewardsRoutine());
}

engine::Routine LeaderboardManagerBody::ResolveEternalWaveRewardsRoutine() {
    if (eternalWaveResolveInProgress_ || !initialised_ || !IsOnline()) co_return;
    auto ready = std::make_shared<bool>(false);
    co_await EnsureLeaderboardServicesReady(ready);
    if (!*ready || !HasAnyEternalWaveLeaderboardConfigured()) co_return;
    engine::DateTime now;
    if (!TrustedTime::TryGetSecureUtc(now, warnedMissingSecureTime_, "LeaderboardManager", false)) co_return;
    if (eternalWaveResolveInProgress_) co_return;
    eternalWaveResolveInProgress_ = true;
    passVersions_.clear();
    bool changed = false;
    bool unanswered = false;
    engine::DateTime cursor = now;
    for (int step = 0; step < EternalWaveResolveLookbackWindows; ++step) {
        EternalWaveWindow window;
        if (!EternalWaveSchedule::TryGetMostRecentlyEndedWindow(cursor, window) || window.Id.empty()) break;
        if (!IsEwWindowResolved(window.Id)) {
            auto outcome = std::make_shared<WindowResolution>(WindowResolution::Wait);
            co_await TryResolveEternalWaveWindow(window, now, outcome);
            if (*outcome == WindowResolution::Wait) break;
            if (*outcome == WindowResolution::Stored) changed = true;
            else unanswered = true;  // left for the retry; older windows still get their turn
        } else if (useServerEternalWaveRewardGrants && IsEwWindowPendingUnclaimed(window.Id)) {
            // Still to claim here: another install of the player may have claimed it since.
            auto claimed = std::make_shared<bool>(false);
            co_await RecheckEternalWaveGrantClaim(window, claimed);
            if (*claimed) changed = true;
        }
        cursor = window.StartUtc;
    }
    eternalWaveResolveInProgress_ = false;
    passVersions_.clear();
    if (unanswered) {
        resolveRetryDelay_ = resolveRetryDelay_ <= 0 ? kFirstResolveRetrySeconds
                                                     : std::min(kLongestResolveRetrySeconds, resolveRetryDelay_ * 2);
        resolveRetryAt_ = engine::Time::timeAsDouble() + resolveRetryDelay_;
    } else {
        resolveRetryDelay_ = 0;
        resolveRetryAt_ = 0;
    }
    if (changed) OnEternalWaveRewardStateChanged.Raise();
}

engine::Routine LeaderboardManagerBody::TryResolveEternalWaveWindow(EternalWaveWindow window, engine::DateTime now,
                                                                std::shared_ptr<WindowResolution> out) {
    *out = WindowResolution::Wait;
    const std::string board = EternalWaveLeaderboardIdFor(window);
    if (std::all_of(board.begin(), board.end(), [](unsigned char c) { return std::isspace(c); })) co_return;
    const bool pastGrace = now >= window.EndUtc + EternalWaveServerGrantGracePeriod;
    if (useServerEternalWaveRewardGrants) {
        auto version = std::make_shared<VersionAnswer>();
        co_await TryFindArchivedEternalWaveVersionId(window, board, version);
        if (!version->answered) {
            *out = WindowResolution::Unanswered;
            co_return;
        }
        auto grant = std::make_shared<EternalWaveServerRewardGrant>(EternalWaveServerRewardGrant::NoGrant());
        if (!version->id.empty()) {
            auto failed = std::make_shared<bool>(false);
            co_await TryFindProtectedEternalWaveRewardGrant(board, version->id, grant, failed);
            if (*failed) {
                *out = WindowResolution::Unanswered;
                co_return;
            }
            if (!grant->Completed) co_return;  // the payout is pending on the services
        }
        if (grant->HasGrant && !grant->ClaimedAt.empty()) {
            // The player was paid this grant already (another data folder or install).
            engine::Log::Info(fmt::format("[LB] Eternal Wave reward of window '{}' was already claimed at {}; nothing to pay.",
                                          window.Id, grant->ClaimedAt));
            SettleEwWindowClaimedElsewhere(window.Id);
            *out = WindowResolution::Stored;
            co_return;
        }
        if (grant->HasGrant) {
            MyGame::SaveChange change;
            SetEwPendingReward(window.Id, board, grant->Rank, grant->TotalPlayers, grant->RewardAmount, version->id);
            MarkEwWindowResolved(window.Id);
            *out = WindowResolution::Stored;
            co_return;
        }
        if (!allowClientEternalWaveRewardFallback) {
            // The services may still be archiving or granting just after the end.
            if (!pastGrace) co_return;
            MyGame::SaveChange change;
            MarkEwWindowResolved(window.Id);
            ClearEwPendingWindow(window.Id);
            *out = WindowResolution::Stored;
            co_return;
        }
    }
    auto entry = std::make_shared<EternalWaveResolvedEntry>();
    co_await TryFindEternalWaveEntry(window, board, entry);
    if (!entry->Completed) {
        *out = WindowResolution::Unanswered;
        co_return;
    }
    MyGame::SaveChange change;
    if (entry->HasEntry) {
        const int amount = CalculateEternalWaveReward(entry->Rank, entry->TotalPlayers);
        if (amount < 1) ClearEwPendingWindow(window.Id);
        else SetEwPendingReward(window.Id, board, entry->Rank, entry->TotalPlayers, amount);
    } else {
        ClearEwPendingWindow(window.Id);
    }
    MarkEwWindowResolved(window.Id);
    *out = WindowResolution::Stored;
}

engine::Routine LeaderboardManagerBody::RecheckEternalWaveGrantClaim(EternalWaveWindow window, std::shared_ptr<bool> claimed) {
    *claimed = false;
    const std::string board = EternalWaveLeaderboardIdFor(window);
    const std::string version = GetEwPendingVersionId(window.Id);
    if (board.empty() || version.empty()) co_return;  // a reward of the device's own count
    auto grant = std::make_shared<EternalWaveServerRewardGrant>(EternalWaveServerRewardGrant::NoGrant());
    auto failed = std::make_shared<bool>(false);
    co_await TryFindProtectedEternalWaveRewardGrant(board, version, grant, failed);
    // Unanswered: the reward stays to claim, and the claim's confirmation tells the services.
    if (*failed || !grant->HasGrant || grant->ClaimedAt.empty()) co_return;
    if (!IsEwWindowPendingUnclaimed(window.Id)) co_return;  // claimed here meanwhile
    engine::Log::Info(fmt::format("[LB] Eternal Wave reward of window '{}' was already claimed at {}; nothing to pay.",
                                  window.Id, grant->ClaimedAt));
    SettleEwWindowClaimedElsewhere(window.Id);
    *claimed = true;
}

engine::Routine LeaderboardManagerBody::FetchPassVersions(std::string board) {
    if (passVersions_.count(board)) co_return;
    PassVersions got;
    ServicesClient* client = LeaderboardApi();
    if (client && !board.empty()) {
        engine::Task<ServiceResult<std::vector<BoardVersion>>> asked = client->Versions(board, EternalWaveVersionsLimit);
        ServiceResult<std::vector<BoardVersion>> versions = co_await asked;
        if (versions.Succeeded()) {
            got.answered = true;
            got.list = std::move(*versions.value);
        } else if (versions.failure.MissingEntry()) {
            got.answered = true;
        } else {
            engine::Log::Warning("[LB] Eternal Wave versions fetch failed (" + board + "): " + versions.failure.message);
        }
    }
    passVersions_[board] = std::move(got);
}

engine::Routine LeaderboardManagerBody::TryFindArchivedEternalWaveVersionId(EternalWaveWindow window, std::string board,
                                                                        std::shared_ptr<VersionAnswer> out) {
    *out = {};
    co_await FetchPassVersions(board);
    const PassVersions& versions = passVersions_[board];
    out->answered = versions.answered;
    for (const BoardVersion& v : versions.list) {
        if (v.id.empty() || !DoesVersionBelongToWindow(v, window)) continue;
        out->id = v.id;
        co_return;
    }
}

engine::Routine LeaderboardManagerBody::TryFindProtectedEternalWaveRewardGrant(
    std::string board, std::string versionId, std::shared_ptr<EternalWaveServerRewardGrant> out,
    std::shared_ptr<bool> unanswered) {
    *out = EternalWaveServerRewardGrant::NoGrant();
    ServicesClient* client = IsOnline() ? LeaderboardApi() : nullptr;
    if (!client) co_return;
    engine::Task<CloudResult<CloudItem>> asked = client->LoadProtectedItem(std::string(EwProtectedGrantPrefix) + versionId);
    CloudResult<CloudItem> item = co_await asked;
    if (!item.Succeeded()) {
        if (item.failure.kind == CloudFailureKind::NotFound) co_return;  // no grant for this player
        engine::Log::Warning("[LB] Eternal Wave protected reward grant fetch failed (" + board + ", " + versionId +
                             "): " + item.failure.message);
        *out = EternalWaveServerRewardGrant::RetryLater();
        *unanswered = true;
        co_return;
    }
    *out = ReadEternalWaveGrantPayload(item.value->value, board, versionId);
}

engine::Routine LeaderboardManagerBody::TryFindEternalWaveEntry(EternalWaveWindow window, std::string board,
                                                            std::shared_ptr<EternalWaveResolvedEntry> out) {
    *out = EternalWaveResolvedEntry::RetryLater();
    ServicesClient* client = LeaderboardApi();
    if (!client) co_return;
    bool answered = false;
    engine::Task<ServiceResult<BoardEntry>> asked = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await asked;
    if (own.Succeeded()) {
        answered = true;
        if (DoesEntryBelongToWindow(*own.value, window)) {
            const int rank = static_cast<int>(std::clamp<int64_t>(own.value->rank + 1, 1, INT32_MAX));
            auto total = std::make_shared<int>(rank);
            co_await TryFetchLeaderboardTotal(board, {}, rank, total);
            *out = EternalWaveResolvedEntry::Found(rank, *total);
            co_return;
        }
    } else if (own.failure.MissingEntry()) {
        answered = true;
    } else {
        engine::Log::Warning("[LB] Eternal Wave current self fetch failed (" + board + "): " + own.failure.message);
    }
    auto archived = std::make_shared<EternalWaveResolvedEntry>();
    co_await TryFindArchivedEternalWaveEntry(window, board, archived);
    if (!archived->Completed) co_return;
    if (archived->HasEntry) *out = *archived;
    else if (answered) *out = EternalWaveResolvedEntry::NoEntry();
}

engine::Routine LeaderboardManagerBody::TryFindArchivedEternalWaveEntry(EternalWaveWindow window, std::string board,
                                                                    std::shared_ptr<EternalWaveResolvedEntry> out) {
    *out = EternalWaveResolvedEntry::RetryLater();
    ServicesClient* client = LeaderboardApi();
    if (!client) co_return;
    co_await FetchPassVersions(board);
    if (!passVersions_[board].answered) co_return;
    const std::vector<BoardVersion> versions = passVersions_[board].list;
    for (const BoardVersion& v : versions) {
        if (v.id.empty()) continue;
        client = LeaderboardApi();
        if (!client) co_return;
        engine::Task<ServiceResult<BoardEntry>> ownAsk = client->VersionOwnEntry(board, v.id);
        ServiceResult<BoardEntry> own = co_await ownAsk;
        if (!own.Succeeded()) {
            if (own.failure.MissingEntry()) continue;
            engine::Log::Warning("[LB] Eternal Wave archived self fetch failed (" + board + ", version " + v.id + "): " +
                                 own.failure.message);
            co_return;
        }
        if (!DoesMetadataBelongToWindow(own.value->metadata, window) && !DoesVersionBelongToWindow(v, window)) continue;
        const int rank = static_cast<int>(std::clamp<int64_t>(own.value->rank + 1, 1, INT32_MAX));
        auto total = std::make_shared<int>(rank);
        co_await TryFetchLeaderboardTotal(board, v.id, rank, total);
        *out = EternalWaveResolvedEntry::Found(rank, *total);
        co_return;
    }
    *out = EternalWaveResolvedEntry::NoEntry();
}

engine::Routine LeaderboardManagerBody::TryFetchLeaderboardTotal(std::string board, std::string versionId, int minimum,
                                                             std::shared_ptr<int> out) {
    *out = std::max(1, minimum);
    ServicesClient* client = LeaderboardApi();
    if (!client) co_return;
    engine::Task<ServiceResult<BoardPage>> asked =
        versionId.empty() ? client->Page(board, 0, 1) : client->VersionPage(board, versionId, 0, 1);
    ServiceResult<BoardPage> page = co_await asked;
    if (!page.Succeeded()) {
        if (versionId.empty())
            engine::Log::Warning("[LB] Eternal Wave total fetch failed (" + board + "): " + page.failure.message);
        else
            engine::Log::Warning("[LB] Eternal Wave archived total fetch failed (" + board + ", version " + versionId +
                                 "): " + page.failure.message);
        co_return;
    }
    if (const std::optional<int> total = TryGetGlobalTotalFromPage(*page.value); total && *total > 0) *out = std::max(*out, *total);
}
