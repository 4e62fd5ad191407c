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
#include "leaderboards/LeaderboardEternalRewards.h"
#include "services/ServicesClient.h"

namespace {

using MyGame::text::ContainsIgnoringCase;

// The waits between passes run 2, 4, 8, 16, 32 and then 60 seconds, as the doubled 64 is cut to
// the longest.
constexpr double kFirstResolveRetrySeconds = 2;
constexpr double kLongestResolveRetrySeconds = 60;

// A date of zero ticks stands for one that was not given.
bool IsUnset(engine::DateTime t) { return t.Ticks() == 0; }

}  // namespace

bool LeaderboardEternalRewards::HasAnyEternalWaveLeaderboardConfigured(const LeaderboardTuning& tuning) {
    // One non-blank character in one id is enough; ids of spaces alone count as not configured.
    return std::any_of(tuning.eternalWaveLeaderboardIds.begin(), tuning.eternalWaveLeaderboardIds.end(), [](const std::string& id) {
        return std::any_of(id.begin(), id.end(), [](unsigned char c) { return !std::isspace(c); });
    });
}

// Brings an id into the form it has inside JSON text, so that a plain text search can find it: a"b
// becomes a\"b.
std::string LeaderboardEternalRewards::EscapeForMetadataSearch(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out;
}

bool LeaderboardEternalRewards::DoesVersionBelongToWindow(const BoardVersion& version, const EternalWaveWindow& window) {
    if (IsUnset(version.start) || IsUnset(version.end)) return false;
    // Any real overlap counts, but touching ends do not: a version that ends exactly when the
    // window starts belongs to the window before.
    return version.start < window.EndUtc && version.end > window.StartUtc;
}

bool LeaderboardEternalRewards::DoesMetadataBelongToWindow(std::string_view metadata, const EternalWaveWindow& window) {
    if (metadata.empty() || window.Id.empty()) return false;
    // This is a text search, not a parse, so it matches only metadata written without spaces
    // around the colon. The closing quote is part of the pattern, which keeps window "w1" from
    // matching "w12".
    return ContainsIgnoringCase(metadata, "\"windowId\":\"" + EscapeForMetadataSearch(window.Id) + "\"");
}

bool LeaderboardEternalRewards::DoesEntryBelongToWindow(const BoardEntry& entry, const EternalWaveWindow& window) {
    if (DoesMetadataBelongToWindow(entry.metadata, window)) return true;
    // Without a matching id the update time decides. The start is included and the end is not, so
    // an update at the very moment of change belongs to the next window only.
    return !IsUnset(entry.updated) && entry.updated >= window.StartUtc && entry.updated < window.EndUtc;
}

// Turns the stored text into one of three answers: a grant, no grant, or ask again later. The
// difference matters to TryResolveEternalWaveWindow, which may settle a window for good on "no
// grant" but leaves it open on "later".
LeaderboardEternalRewards::EternalWaveServerRewardGrant LeaderboardEternalRewards::ReadEternalWaveGrantPayload(
    std::string_view text, std::string_view board, std::string_view versionId) {
    const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    if (blank) return EternalWaveServerRewardGrant::NoGrant();
    const nlohmann::json g = nlohmann::json::parse(text, nullptr, false);
    if (g.is_discarded()) {
        engine::Log::Warning(fmt::format("[LB] Eternal Wave protected reward grant fetch failed ({}, {}): the grant is not JSON.",
                                         board, versionId));
        // Unreadable text does not prove that there is no grant, so the window must stay open.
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
        // Values beyond int are cut to its limits rather than wrapped: 5000000000 reads as
        // 2147483647. Missing or non-integer fields read as 0.
        return static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), INT32_MIN, INT32_MAX));
    };
    const int reward = int_of("reward");
    if (reward <= 0) return EternalWaveServerRewardGrant::NoGrant();
    auto paid = g.find("economyPaid");
    // Only a real boolean true counts as paid; a missing field or the string "true" keeps the
    // grant pending. This is tested before the currency, board and version, so an unpaid grant is
    // asked for again whatever those say.
    if (paid == g.end() || !paid->is_boolean() || !paid->get<bool>()) {
        engine::Log::Info(fmt::format("[LB] Eternal Wave reward grant exists for '{}', but Economy payout is still pending.",
                                      versionId));
        return EternalWaveServerRewardGrant::RetryLater();
    }
    const std::string currency = text_of("currencyId");
    // This check and the two after it reject only a field that is present and differs; a grant
    // that leaves the field out is accepted.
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
    // An empty ClaimedAt means the grant is still to be claimed; callers choose between paying and
    // settling by it.
    found.ClaimedAt = text_of("claimedAt");
    return found;
}

void LeaderboardEternalRewards::ResolveEternalWaveRewards(Host& host) {
    if (eternalWaveResolveInProgress_ || !host.RewardsMayAsk()) return;
    host.StartRewardsRoutine(ResolveEternalWaveRewardsRoutine(host));
}

void LeaderboardEternalRewards::RetryIfDue(Host& host, double now) {
    // Zero means that no retry is planned. The time is cleared before asking, so one due time
    // starts one attempt, however often this is called.
    if (resolveRetryAt_ <= 0 || now < resolveRetryAt_) return;
    resolveRetryAt_ = 0;
    ResolveEternalWaveRewards(host);
}

// Runs one pass from the newest ended window to older ones. Windows are settled one after another,
// and the pass ends early at a window that has to wait.
engine::Routine LeaderboardEternalRewards::ResolveEternalWaveRewardsRoutine(Host& host) {
    if (eternalWaveResolveInProgress_ || !host.RewardsMayAsk()) co_return;
    auto ready = std::make_shared<bool>(false);
    co_await host.EnsureRewardServicesReady(ready);
    if (!*ready || !HasAnyEternalWaveLeaderboardConfigured(host.RewardTuning())) co_return;
    engine::DateTime now;
    if (!TrustedTime::TryGetSecureUtc(now, warnedMissingSecureTime_, "LeaderboardManager", false)) co_return;
    // Asked again because signing in suspends: two routines can both get past the first check
    // before either sets the flag. Nothing suspends between this test and the next line, so only
    // one goes on.
    if (eternalWaveResolveInProgress_) co_return;
    eternalWaveResolveInProgress_ = true;
    // Version lists are kept for one pass only, so that windows sharing a board ask once while the
    // next pass sees fresh answers.
    passVersions_.clear();
    bool changed = false;
    bool unanswered = false;
    // The cursor moves back through the windows, while now stays fixed so every window's grace is
    // measured against the same moment.
    engine::DateTime cursor = now;
    for (int step = 0; step < EternalWaveResolveLookbackWindows; ++step) {
        EternalWaveWindow window;
        if (!EternalWaveSchedule::TryGetMostRecentlyEndedWindow(cursor, window) || window.Id.empty()) break;
        if (!IsEwWindowResolved(window.Id)) {
            auto outcome = std::make_shared<WindowResolution>(WindowResolution::Wait);
            co_await TryResolveEternalWaveWindow(host, window, now, outcome);
            // Wait covers a window with no board, one still within its grace and a payout still
            // pending. It ends the walk without planning a retry of its own, unlike an unanswered
            // request, which lets the walk go on.
            if (*outcome == WindowResolution::Wait) break;
            if (*outcome == WindowResolution::Stored) changed = true;
            else unanswered = true;  // left for the retry; older windows still get their turn
        } else if (host.RewardTuning().useServerEternalWaveRewardGrants && IsEwWindowPendingUnclaimed(window.Id)) {
            // Still to claim here: another install of the player may have claimed it since.
            auto claimed = std::make_shared<bool>(false);
            co_await RecheckEternalWaveGrantClaim(host, window, claimed);
            if (*claimed) changed = true;
        }
        // Moving to the window's start makes the next lookup find the one before it; resolved
        // windows use up steps of the lookback too.
        cursor = window.StartUtc;
    }
    eternalWaveResolveInProgress_ = false;
    passVersions_.clear();
    if (unanswered) {
        // The delay carries over from pass to pass, so repeated failures wait longer each time.
        // One pass with every request answered sets it back to 0, and the next failure starts at 2
        // seconds again.
        resolveRetryDelay_ = resolveRetryDelay_ <= 0 ? kFirstResolveRetrySeconds
                                                     : std::min(kLongestResolveRetrySeconds, resolveRetryDelay_ * 2);
        // The due time is on the engine's clock, so RetryIfDue must be given a now from that same
        // clock.
        resolveRetryAt_ = engine::Time::timeAsDouble() + resolveRetryDelay_;
    } else {
        resolveRetryDelay_ = 0;
        resolveRetryAt_ = 0;
    }
    // Told once per pass, after the flag is cleared, so a host that reacts by asking for another
    // pass is not turned away by it.
    if (changed) host.RewardsChanged();
}

// Decides one window. With server grants on it looks for the board version, then for that
// version's grant; the player's own rank is used only when server grants are off, or when no grant
// was found and the fallback is allowed. The out value starts as Wait, so each return that sets
// nothing means "look again in a later pass".
engine::Routine LeaderboardEternalRewards::TryResolveEternalWaveWindow(Host& host, EternalWaveWindow window, engine::DateTime now,
                                                                std::shared_ptr<WindowResolution> out) {
    *out = WindowResolution::Wait;
    const std::string board = host.RewardBoardFor(window);
    if (std::all_of(board.begin(), board.end(), [](unsigned char c) { return std::isspace(c); })) co_return;
    // Only the branch without the fallback uses this: there a missing grant counts as final once
    // the grace is over.
    const bool pastGrace = now >= window.EndUtc + EternalWaveServerGrantGracePeriod;
    if (host.RewardTuning().useServerEternalWaveRewardGrants) {
        auto version = std::make_shared<VersionAnswer>();
        co_await TryFindArchivedEternalWaveVersionId(host, window, board, version);
        if (!version->answered) {
            *out = WindowResolution::Unanswered;
            co_return;
        }
        auto grant = std::make_shared<EternalWaveServerRewardGrant>(EternalWaveServerRewardGrant::NoGrant());
        // An answered list without a matching version leaves the id empty. No grant is requested
        // then, and the window is treated like one whose grant does not exist.
        if (!version->id.empty()) {
            auto failed = std::make_shared<bool>(false);
            co_await TryFindProtectedEternalWaveRewardGrant(host, board, version->id, grant, failed);
            // A failed request is kept apart from a grant that is not ready: the first gets the
            // short retry, the second stays at Wait.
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
            // The reward is stored before the window is marked, since a resolved window is never
            // searched for a reward again. The version id goes with it so that
            // RecheckEternalWaveGrantClaim can find the same grant later.
            SetEwPendingReward(window.Id, board, grant->Rank, grant->TotalPlayers, grant->RewardAmount, version->id);
            MarkEwWindowResolved(window.Id);
            *out = WindowResolution::Stored;
            co_return;
        }
        // Without the fallback nothing else can yield a reward, so after the grace the window is
        // settled empty and any pending reward for it is dropped.
        if (!host.RewardTuning().allowClientEternalWaveRewardFallback) {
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
    co_await TryFindEternalWaveEntry(host, window, board, entry);
    // An incomplete search is not the same as having no entry; settling here could lose a
    // placement the services have not reported yet.
    if (!entry->Completed) {
        *out = WindowResolution::Unanswered;
        co_return;
    }
    MyGame::SaveChange change;
    if (entry->HasEntry) {
        const int amount = CalculateEternalWaveReward(host.RewardTuning(), entry->Rank, entry->TotalPlayers);
        // A rank that earns less than 1 is settled with nothing to claim. Otherwise the reward is
        // stored without a version id, which marks it as the device's own count.
        if (amount < 1) ClearEwPendingWindow(window.Id);
        else SetEwPendingReward(window.Id, board, entry->Rank, entry->TotalPlayers, amount);
    } else {
        ClearEwPendingWindow(window.Id);
    }
    // Reached with or without an entry, so later passes skip the window either way.
    MarkEwWindowResolved(window.Id);
    *out = WindowResolution::Stored;
}

// Asks again about a reward that is stored but not yet claimed here, and withdraws it if the grant
// has been claimed in the meantime. It changes nothing unless the services clearly report a claim.
engine::Routine LeaderboardEternalRewards::RecheckEternalWaveGrantClaim(Host& host, EternalWaveWindow window, std::shared_ptr<bool> claimed) {
    *claimed = false;
    const std::string board = host.RewardBoardFor(window);
    const std::string version = GetEwPendingVersionId(window.Id);
    if (board.empty() || version.empty()) co_return;  // a reward of the device's own count
    auto grant = std::make_shared<EternalWaveServerRewardGrant>(EternalWaveServerRewardGrant::NoGrant());
    auto failed = std::make_shared<bool>(false);
    co_await TryFindProtectedEternalWaveRewardGrant(host, board, version, grant, failed);
    // Unanswered: the reward stays to claim, and the claim's confirmation tells the services.
    if (*failed || !grant->HasGrant || grant->ClaimedAt.empty()) co_return;
    // The player may have claimed the reward while the request was under way; settling it then
    // would overwrite that claim's outcome.
    if (!IsEwWindowPendingUnclaimed(window.Id)) co_return;  // claimed here meanwhile
    engine::Log::Info(fmt::format("[LB] Eternal Wave reward of window '{}' was already claimed at {}; nothing to pay.",
                                  window.Id, grant->ClaimedAt));
    SettleEwWindowClaimedElsewhere(window.Id);
    *claimed = true;
}

// Fills passVersions_ for a board unless this pass already has an entry. Failures are kept as
// well, so the other windows of that board are left for the retry without sending the same request
// again.
engine::Routine LeaderboardEternalRewards::FetchPassVersions(Host& host, std::string board) {
    if (passVersions_.count(board)) co_return;
    PassVersions got;
    ServicesClient* client = host.RewardsApi();
    if (client && !board.empty()) {
        engine::Task<ServiceResult<std::vector<BoardVersion>>> asked = client->Versions(board, EternalWaveVersionsLimit);
        ServiceResult<std::vector<BoardVersion>> versions = co_await asked;
        if (versions.Succeeded()) {
            got.answered = true;
            got.list = std::move(*versions.value);
        } else if (versions.failure.MissingEntry()) {
            // A board the services do not know is a valid answer with an empty list, not a
            // failure.
            got.answered = true;
        } else {
            engine::Log::Warning("[LB] Eternal Wave versions fetch failed (" + board + "): " + versions.failure.message);
        }
    }
    passVersions_[board] = std::move(got);
}

engine::Routine LeaderboardEternalRewards::TryFindArchivedEternalWaveVersionId(Host& host, EternalWaveWindow window, std::string board,
                                                                        std::shared_ptr<VersionAnswer> out) {
    *out = {};
    co_await FetchPassVersions(host, board);
    // The entry surely exists after the fetch, and nothing suspends while this reference is in
    // use.
    const PassVersions& versions = passVersions_[board];
    out->answered = versions.answered;
    for (const BoardVersion& v : versions.list) {
        // The first listed version that overlaps the window wins. If none does, the id stays empty
        // while answered is true, which the caller reads as "none listed".
        if (v.id.empty() || !DoesVersionBelongToWindow(v, window)) continue;
        out->id = v.id;
        co_return;
    }
}

engine::Routine LeaderboardEternalRewards::TryFindProtectedEternalWaveRewardGrant(
    Host& host, std::string board, std::string versionId, std::shared_ptr<EternalWaveServerRewardGrant> out,
    std::shared_ptr<bool> unanswered) {
    *out = EternalWaveServerRewardGrant::NoGrant();
    ServicesClient* client = host.RewardsMayAsk() ? host.RewardsApi() : nullptr;
    if (!client) co_return;
    // The key is a fixed prefix plus the version id, so each board version has its own grant item.
    engine::Task<CloudResult<CloudItem>> asked = client->LoadProtectedItem(std::string(EwProtectedGrantPrefix) + versionId);
    CloudResult<CloudItem> item = co_await asked;
    if (!item.Succeeded()) {
        // A missing item is an answer, so unanswered stays false and the caller may treat the
        // grant as absent.
        if (item.failure.kind == CloudFailureKind::NotFound) co_return;  // no grant for this player
        engine::Log::Warning("[LB] Eternal Wave protected reward grant fetch failed (" + board + ", " + versionId +
                             "): " + item.failure.message);
        *out = EternalWaveServerRewardGrant::RetryLater();
        *unanswered = true;
        co_return;
    }
    *out = ReadEternalWaveGrantPayload(item.value->value, board, versionId);
}

// Looks at the live board first and then at its archived versions, since a window that has just
// ended may still be on the live board. The result starts as "retry later", and only a found entry
// or two clear answers replace it.
engine::Routine LeaderboardEternalRewards::TryFindEternalWaveEntry(Host& host, EternalWaveWindow window, std::string board,
                                                            std::shared_ptr<EternalWaveResolvedEntry> out) {
    *out = EternalWaveResolvedEntry::RetryLater();
    ServicesClient* client = host.RewardsApi();
    if (!client) co_return;
    bool answered = false;
    engine::Task<ServiceResult<BoardEntry>> asked = client->OwnEntry(board);
    ServiceResult<BoardEntry> own = co_await asked;
    if (own.Succeeded()) {
        answered = true;
        // The live entry may already come from a newer window; it is then ignored and the archive
        // decides.
        if (DoesEntryBelongToWindow(*own.value, window)) {
            // The services count ranks from 0 and rewards count from 1, so rank 0 becomes 1. The
            // sum is cut to int before the cast.
            const int rank = static_cast<int>(std::clamp<int64_t>(own.value->rank + 1, 1, INT32_MAX));
            // The total starts at the player's own rank, so a failed total request still leaves a
            // usable pair.
            auto total = std::make_shared<int>(rank);
            co_await TryFetchLeaderboardTotal(host, board, {}, rank, total);
            *out = EternalWaveResolvedEntry::Found(rank, *total);
            co_return;
        }
    } else if (own.failure.MissingEntry()) {
        answered = true;
    } else {
        engine::Log::Warning("[LB] Eternal Wave current self fetch failed (" + board + "): " + own.failure.message);
    }
    auto archived = std::make_shared<EternalWaveResolvedEntry>();
    co_await TryFindArchivedEternalWaveEntry(host, window, board, archived);
    // "No entry" needs an answer from both places. If the live request failed and the archive
    // holds nothing, the result stays "retry later".
    if (!archived->Completed) co_return;
    if (archived->HasEntry) *out = *archived;
    else if (answered) *out = EternalWaveResolvedEntry::NoEntry();
}

engine::Routine LeaderboardEternalRewards::TryFindArchivedEternalWaveEntry(Host& host, EternalWaveWindow window, std::string board,
                                                                    std::shared_ptr<EternalWaveResolvedEntry> out) {
    *out = EternalWaveResolvedEntry::RetryLater();
    ServicesClient* client = host.RewardsApi();
    if (!client) co_return;
    co_await FetchPassVersions(host, board);
    if (!passVersions_[board].answered) co_return;
    // The list is copied because the loop suspends at each request, and the map may be cleared or
    // refilled meanwhile.
    const std::vector<BoardVersion> versions = passVersions_[board].list;
    for (const BoardVersion& v : versions) {
        if (v.id.empty()) continue;
        // Fetched anew for each version, as the client may have gone during the last wait.
        client = host.RewardsApi();
        if (!client) co_return;
        engine::Task<ServiceResult<BoardEntry>> ownAsk = client->VersionOwnEntry(board, v.id);
        ServiceResult<BoardEntry> own = co_await ownAsk;
        if (!own.Succeeded()) {
            // Having no entry in one version only moves the search on; any other failure ends it
            // with the result still at "retry later", because the skipped version might hold the
            // placement.
            if (own.failure.MissingEntry()) continue;
            engine::Log::Warning("[LB] Eternal Wave archived self fetch failed (" + board + ", version " + v.id + "): " +
                                 own.failure.message);
            co_return;
        }
        // Either sign is enough: metadata naming the window, or a version whose time overlaps it.
        // The update time, which the live board check accepts, is not used here.
        if (!DoesMetadataBelongToWindow(own.value->metadata, window) && !DoesVersionBelongToWindow(v, window)) continue;
        const int rank = static_cast<int>(std::clamp<int64_t>(own.value->rank + 1, 1, INT32_MAX));
        auto total = std::make_shared<int>(rank);
        co_await TryFetchLeaderboardTotal(host, board, v.id, rank, total);
        *out = EternalWaveResolvedEntry::Found(rank, *total);
        co_return;
    }
    *out = EternalWaveResolvedEntry::NoEntry();
}

// Gives the number of players, never less than the given minimum or 1. An empty version id asks
// the live board. Failures are only logged, since the minimum already stands as the answer.
engine::Routine LeaderboardEternalRewards::TryFetchLeaderboardTotal(Host& host, std::string board, std::string versionId, int minimum,
                                                             std::shared_ptr<int> out) {
    *out = std::max(1, minimum);
    ServicesClient* client = host.RewardsApi();
    if (!client) co_return;
    // Just the total is read from this page, so its entries do not matter.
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
    // A missing or zero total is ignored. The count is cut to int and raised to the minimum if it
    // lags behind: rank 12 with a reported total of 10 gives 12.
    if (page.value->total && *page.value->total > 0)
        *out = std::max<int64_t>(*out, std::min<int64_t>(*page.value->total, INT32_MAX));
}
