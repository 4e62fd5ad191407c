/*
 * Turns configured tier limits into adjoining placement ranges, finds the player's tier and stage
 * in them, and pays one-time and daily rewards on the result. Awake clamps the settings, builds
 * the range cache and then derives the targets' worlds and rewards. TryGetCurrentTierStage is the
 * junction: its return value tells whether the stage came from a placement or from the world, and
 * the two count stages in opposite directions. Claims are kept under PPAdapter keys; daily claims
 * and the day's reset also need a secure UTC date and do nothing without one.
 */
#include "rewards/ranks/RankManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "engine/math/Mathf.h"
#include "leaderboards/LeaderboardManager.h"

using MyGame::PPAdapter;
namespace keys = EconomySaveKeys;

namespace {

constexpr RankManager::RankTier kTiers[] = {RankManager::RankTier::Bronze, RankManager::RankTier::Silver,
                                            RankManager::RankTier::Gold,   RankManager::RankTier::Platinum,
                                            RankManager::RankTier::Emerald, RankManager::RankTier::Diamond};

std::string DateText(engine::DateTime utc) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.Year(), utc.Month(), utc.Day());
    return text;
}

// "yyyy-MM-dd" only; anything else is unreadable.
bool ParseDateText(const std::string& text, engine::DateTime& date) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The tail catches what the length check lets through: "2024-1-005" has ten characters, but
    // the day stops after "00" and the "5" makes a fourth match.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
    auto parsed = engine::DateTime::FromParts(y, m, d, 0, 0, 0, 0, engine::DateTimeKind::Utc);
    if (!parsed) return false;
    date = *parsed;
    return true;
}

}  // namespace

const char* RankManager::TierName(RankTier tier) {
    switch (tier) {
        case RankTier::Bronze: return "Bronze";
        case RankTier::Silver: return "Silver";
        case RankTier::Gold: return "Gold";
        case RankTier::Platinum: return "Platinum";
        case RankTier::Emerald: return "Emerald";
        case RankTier::Diamond: return "Diamond";
    }
    // Reached only by a value outside the enum, so the claim keys always get some text.
    return "Bronze";
}

const char* RankManager::StageName(RankStage stage) {
    switch (stage) {
        case RankStage::I: return "I";
        case RankStage::II: return "II";
        case RankStage::III: return "III";
    }
    return "I";
}

void RankManager::Awake() {
    if (!ClaimInstance()) return;
    // The order matters: the targets' rewards read the multipliers that RefreshTierConfigCache
    // puts in the cache.
    ClampStageThresholds();
    RefreshTierConfigCache();
    RecalculateRankTargets();
}

void RankManager::Start() { SortTargets(); }

void RankManager::OnDestroy() { ReleaseInstance(); }

int RankManager::WorldFor(RankTier tier, RankStage stage) const {
    // Diamond's bounds end at INT_MAX and cannot be cut in thirds, so its worlds are fixed.
    // GetStageFromWorldFallback uses the same 350 and 450; change them together.
    if (tier == RankTier::Diamond) return stage == RankStage::I ? 250 : stage == RankStage::II ? 350 : 450;
    auto it = tierBounds.find(tier);
    if (it == tierBounds.end()) return 1;
    const auto [first, last] = it->second;
    // Silver spans 10 to 39, a third is 10, so its stages start at worlds 10, 20 and 30.
    return first + (static_cast<int>(stage) - 1) * ((last - first + 1) / 3);
}

void RankManager::SortTargets() {
    std::sort(rankTargets.begin(), rankTargets.end(),
              [](const RankTarget& a, const RankTarget& b) { return a.targetWorld < b.targetWorld; });
}

void RankManager::RecalculateRankTargets() {
    for (RankTarget& target : rankTargets) {
        // Overwrites whatever world and reward the target was configured with. With a base of 10,
        // a Gold target pays 20 and a Silver one 15.
        target.targetWorld = WorldFor(target.tier, target.stage);
        target.rewardAmount = engine::Mathf::RoundToInt(GetRewardMultiplier(target.tier) * std::max(0, baseMilestoneReward));
    }
    SortTargets();
}

RankManager::LeaderboardTierDefinition RankManager::GetDefaultTierDefinition(RankTier tier) {
    switch (tier) {
        case RankTier::Diamond: return {tier, 100, 5};
        case RankTier::Emerald: return {tier, 300, 4};
        case RankTier::Platinum: return {tier, 500, 3};
        case RankTier::Gold: return {tier, 700, 2};
        case RankTier::Silver: return {tier, 1000, 1.5f};
        case RankTier::Bronze: break;
    }
    return {RankTier::Bronze, 0, 1};
}

int RankManager::GetTierOrderValue(const LeaderboardTierDefinition& definition) {
    // An unbounded tier sorts behind every bounded one, whatever its place in the list.
    return definition.maxRankInclusive <= 0 ? INT_MAX : definition.maxRankInclusive;
}

void RankManager::RefreshTierConfigCache() {
    std::vector<LeaderboardTierDefinition> chosen;
    for (RankTier tier : kTiers) {
        auto it = std::find_if(leaderboardTierDefinitions.begin(), leaderboardTierDefinitions.end(),
                               [tier](const LeaderboardTierDefinition& d) { return d.tier == tier; });
        // The first definition of a tier wins; a tier without one gets the default, so all six
        // take part.
        chosen.push_back(it != leaderboardTierDefinitions.end() ? *it : GetDefaultTierDefinition(tier));
    }
    // Stable, so tiers with equal limits keep the Bronze-to-Diamond order of kTiers.
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) {
        return GetTierOrderValue(a) < GetTierOrderValue(b);
    });
    tierRuntimeCache.clear();
    int prev = 0;
    for (const LeaderboardTierDefinition& d : chosen) {
        TierRuntimeData data;
        data.MinRankInclusive = prev == INT_MAX ? INT_MAX : prev + 1;
        // Each range starts right after the previous one: limits 100 and 300 give 1-100 and
        // 101-300. The max keeps at least one rank per tier, so a second tier also limited to 100
        // gets 101-101.
        data.MaxRankInclusive = d.maxRankInclusive <= 0 ? INT_MAX : std::max(prev + 1, d.maxRankInclusive);
        data.RewardMultiplier = d.rewardMultiplier > 0 ? d.rewardMultiplier : 1;
        tierRuntimeCache[d.tier] = data;
        if (d.maxRankInclusive <= 0) {
            prev = INT_MAX;
            // The first unbounded tier takes all remaining ranks, which leaves nothing for those
            // sorted after it.
            break;
        }
        prev = data.MaxRankInclusive;
    }
    for (RankTier tier : kTiers) {
        if (tierRuntimeCache.count(tier)) continue;
        // Tiers skipped by the break still get an entry, starting at INT_MAX with multiplier 1, so
        // that lookups find all six keys.
        tierRuntimeCache[tier] = {prev == INT_MAX ? INT_MAX : prev + 1, INT_MAX, 1};
    }
}

float RankManager::GetRewardMultiplier(RankTier tier) const {
    auto it = tierRuntimeCache.find(tier);
    return it != tierRuntimeCache.end() && it->second.RewardMultiplier > 0 ? it->second.RewardMultiplier : 1;
}

void RankManager::ClampStageThresholds() {
    stageIThreshold = std::clamp(stageIThreshold, 0.0f, 1.0f);
    // Stage II's threshold may not pass stage I's, or the stage II band would vanish. The inner
    // max keeps the upper limit from falling below the lower one, which std::clamp requires, when
    // stage I's threshold is 0.
    stageIIThreshold = std::clamp(stageIIThreshold, 0.01f, std::max(0.01f, stageIThreshold));
    baseMilestoneReward = std::max(0, baseMilestoneReward);
}

// --- placement ---------------------------------------------------------------------------

bool RankManager::TryGetLeaderboardRank(int& rank, int& totalPlayers) const {
    LeaderboardManager* board = LeaderboardManager::Instance;
    const std::optional<int> placed = board ? board->latestStandardRank() : std::nullopt;
    if (!placed) return false;
    rank = std::max(1, *placed);
    const std::optional<int> total = board->lastKnownStandardTotalPlayers();
    // An unknown total counts as the player being last, and a total behind the placement is raised
    // to it: rank 120 of a known 100 gives 120.
    totalPlayers = total ? std::max(rank, *total) : rank;
    return true;
}

bool RankManager::TryGetLeaderboardTierForRank(int rank, RankTier& tier) {
    if (rank < 1) return false;
    // Lets a call made before Awake work too.
    if (tierRuntimeCache.empty()) RefreshTierConfigCache();
    // The cache is keyed by tier; the ranges climb from Diamond down.
    for (RankTier t : {RankTier::Diamond, RankTier::Emerald, RankTier::Platinum, RankTier::Gold, RankTier::Silver,
                       RankTier::Bronze}) {
        const TierRuntimeData& d = tierRuntimeCache[t];
        if (rank >= d.MinRankInclusive && rank <= d.MaxRankInclusive) {
            tier = t;
            return true;
        }
    }
    return false;
}

bool RankManager::TryGetLeaderboardSnapshot(RankTier& tier, RankStage& stage, int& rank, int& totalPlayers) {
    // Set before the first exit, so tier and stage hold a value even on failure; without a
    // placement, rank and totalPlayers stay untouched.
    tier = RankTier::Bronze;
    stage = RankStage::III;
    if (!TryGetLeaderboardRank(rank, totalPlayers)) return false;
    RankTier found{};
    if (!TryGetLeaderboardTierForRank(rank, found)) return false;
    tier = found;
    stage = EvaluateStageWithinTier(rank, tierRuntimeCache[found], totalPlayers);
    return true;
}

RankManager::RankStage RankManager::EvaluateStageWithinTier(int rank, const TierRuntimeData& data,
                                                           int totalPlayers) const {
    const int min = data.MinRankInclusive;
    int hi = data.MaxRankInclusive;
    // An open range needs a bottom to measure against: the number of players, so with 2000 players
    // a tier from 1001 is measured over 1001-2000.
    if (hi == INT_MAX) hi = totalPlayers >= 1 ? std::max(min, totalPlayers) : std::max(min, rank);
    // At least 1, so a tier of a single rank does not divide by zero; its one place comes out as
    // stage I.
    const double span = std::max(1.0, static_cast<double>(std::max(hi, min)) - min);
    const double x = std::clamp((static_cast<double>(rank) - min) / span, 0.0, 1.0);
    // 1 at the tier's best rank, 0 at its last. In 1-100 with the default thresholds, rank 30
    // gives about 0.71 and stage I, rank 50 about 0.51 and stage II, rank 80 about 0.20 and stage
    // III.
    const double q = 1.0 - x;
    // The best placements of a tier are its stage I.
    if (q >= stageIThreshold) return RankStage::I;
    if (q >= stageIIThreshold) return RankStage::II;
    return RankStage::III;
}

RankManager::RankTier RankManager::GetTierFromWorldFallback(int world) const {
    // Highest tier first, because only the lower bounds are tested: world 120 fails 250 and 150
    // and stops at Platinum's 100. Worlds below Silver's start, even 0 or less, are Bronze.
    for (RankTier tier : {RankTier::Diamond, RankTier::Emerald, RankTier::Platinum, RankTier::Gold, RankTier::Silver}) {
        auto it = tierBounds.find(tier);
        if (it != tierBounds.end() && world >= it->second.first) return tier;
    }
    return RankTier::Bronze;
}

RankManager::RankStage RankManager::GetStageFromWorldFallback(int world) const {
    const RankTier tier = GetTierFromWorldFallback(world);
    if (tier == RankTier::Diamond) return world < 350 ? RankStage::I : world < 450 ? RankStage::II : RankStage::III;
    auto it = tierBounds.find(tier);
    if (it == tierBounds.end()) return RankStage::I;
    const auto [first, last] = it->second;
    // The inverse of WorldFor: world 25 lies 15 into Silver with a third of 10, so it is stage II.
    // Worlds left over by an uneven division fall to stage III.
    const int third = (last - first + 1) / 3;
    if (world - first < third) return RankStage::I;
    if (world - first >= 2 * third) return RankStage::III;
    return RankStage::II;
}

// True means a placement, false the world. A caller that compares stages must look at this, as
// CanClaimReward does.
bool RankManager::TryGetCurrentTierStage(int world, RankTier& tier, RankStage& stage) {
    int rank = 0, total = 0;
    if (TryGetLeaderboardSnapshot(tier, stage, rank, total)) return true;
    tier = GetTierFromWorldFallback(world);
    stage = GetStageFromWorldFallback(world);
    return false;
}

RankManager::RankTier RankManager::GetRankTier(int world) {
    RankTier tier{};
    RankStage stage{};
    TryGetCurrentTierStage(world, tier, stage);
    return tier;
}

RankManager::RankStage RankManager::GetRankStage(int world) {
    RankTier tier{};
    RankStage stage{};
    TryGetCurrentTierStage(world, tier, stage);
    return stage;
}

std::string RankManager::GetRankDisplayName(int world) {
    RankTier tier{};
    RankStage stage{};
    TryGetCurrentTierStage(world, tier, stage);
    return GetRankDisplayName(tier, stage);
}

std::string RankManager::GetRankDisplayName(RankTier tier, RankStage stage) {
    return std::string(TierName(tier)) + " " + StageName(stage);
}

// --- one-time targets ----------------------------------------------------------------------

namespace {

// The claim keys are short: written into a buffer, asking every target on each menu refresh
// makes no text on the heap.
struct KeyText {
    char chars[48];
    size_t size = 0;
    void Append(std::string_view part) {
        // Text that does not fit is cut at the end of the buffer, while a number that does not fit
        // is left out whole.
        const size_t n = std::min(part.size(), sizeof chars - size);
        std::copy_n(part.data(), n, chars + size);
        size += n;
    }
    void Append(int value) {
        const auto done = std::to_chars(chars + size, chars + sizeof chars, value);
        if (done.ec == std::errc()) size = static_cast<size_t>(done.ptr - chars);
    }
    // Points into this object, so the view must not outlive it.
    std::string_view view() const { return {chars, size}; }
};

// Built from tier and stage, for example the prefix and "Silver_2", so a claim survives a change
// of the target's world.
KeyText MilestoneKeyText(const RankManager::RankTarget& target) {
    KeyText key;
    key.Append(keys::RankTargetClaimedPrefix);
    key.Append(RankManager::TierName(target.tier));
    key.Append("_");
    key.Append(static_cast<int>(target.stage));
    return key;
}

// Built from the world, so it finds an old claim only while targetWorld still has the value it was
// stored under.
KeyText LegacyMilestoneKeyText(const RankManager::RankTarget& target) {
    KeyText key;
    key.Append(keys::RankTargetClaimedPrefix);
    key.Append(target.targetWorld);
    return key;
}

}  // namespace

std::string RankManager::BuildMilestoneKey(const RankTarget& target) {
    return std::string(MilestoneKeyText(target).view());
}

std::string RankManager::BuildLegacyMilestoneKey(const RankTarget& target) {
    return std::string(LegacyMilestoneKeyText(target).view());
}

// Not a pure read despite the const: a claim found only under the legacy key is moved to the
// current one and saved. Once the current key exists it decides alone, even when it holds 0.
bool RankManager::IsRewardClaimed(const RankTarget& target) const {
    const KeyText key = MilestoneKeyText(target);
    if (PPAdapter::HasKey(key.view())) return PPAdapter::GetInt(key.view(), 0) == 1;
    const KeyText legacy = LegacyMilestoneKeyText(target);
    if (!PPAdapter::HasKey(legacy.view())) return false;
    const int value = PPAdapter::GetInt(legacy.view(), 0);
    PPAdapter::SetInt(key.view(), value);
    PPAdapter::DeleteKey(legacy.view());
    PPAdapter::Save();
    return value == 1;
}

bool RankManager::HasReachedTarget(RankTier playerTier, RankStage playerStage, RankTier targetTier,
                                   RankStage targetStage) {
    return (playerTier >= targetTier && playerStage >= targetStage) || targetTier < playerTier;
}

bool RankManager::CanClaimReward(const RankTarget& target, int currentWorld) {
    if (IsRewardClaimed(target)) return false;
    RankTier tier{};
    RankStage stage{};
    const bool placed = TryGetCurrentTierStage(currentWorld, tier, stage);
    // A placement's stage I is the best of its tier while a world's stage III is the furthest:
    // a placed player's stage is turned round to the world's order before comparing.
    if (placed) stage = static_cast<RankStage>(4 - static_cast<int>(stage));
    return HasReachedTarget(tier, stage, target.tier, target.stage);
}

// Checks nothing itself and pays on every call, so ask CanClaimReward first.
void RankManager::ClaimReward(const RankTarget& target) {
    PPAdapter::SetInt(MilestoneKeyText(target).view(), 1);
    PPAdapter::Save();
    if (CurrencyManager* book = CurrencyManager::Instance) book->AddSoulShards(target.rewardAmount);
}

void RankManager::ResetForPrestige() {
    for (const RankTarget& target : rankTargets) {
        PPAdapter::DeleteKey(MilestoneKeyText(target).view());
        // The legacy key must go too, or IsRewardClaimed would carry the old claim over again. The
        // daily strip's keys are left alone.
        PPAdapter::DeleteKey(LegacyMilestoneKeyText(target).view());
    }
    PPAdapter::Save();
}

// --- the daily strip -----------------------------------------------------------------------

int RankManager::GetDailyCycleLength() const {
    // With no rewards configured the strip still has seven days, but each is worth 0 and cannot be
    // claimed.
    return baseDailyRewards.empty() ? DefaultDailyCycleLength : static_cast<int>(baseDailyRewards.size());
}

int RankManager::NormalizeDayIndex(int day, int length) {
    if (length < 1) return 0;
    // The remainder keeps the sign of the day: with length 7, -1 becomes 6 and 9 becomes 2.
    const int r = day % length;
    return r < 0 ? r + length : r;
}

int RankManager::GetCurrentDailyCycleDay() const {
    const int stored = keys::CurrentDailyDay.Get();
    const int day = NormalizeDayIndex(stored, std::max(1, GetDailyCycleLength()));
    // A stored day outside the cycle, as after the reward list got shorter, is repaired in the
    // save as well.
    if (day != stored) {
        keys::CurrentDailyDay.Set(day);
        PPAdapter::Save();
    }
    return day;
}

int RankManager::GetBaseDailyReward(int day) const {
    if (day < 0 || day >= static_cast<int>(baseDailyRewards.size())) return 0;
    return std::max(0, baseDailyRewards[static_cast<size_t>(day)]);
}

float RankManager::GetDailyMultiplierForTier(RankTier tier) const {
    for (const DailyTierMultiplier& m : dailyTierMultipliers)
        if (m.tier == tier) return m.rewardMultiplier > 0 ? m.rewardMultiplier : 1;
    return 1;
}

int RankManager::GetDailyRewardAmount(RankTier tier, int day) const {
    const int base = GetBaseDailyReward(day);
    if (base <= 0) return 0;
    // Rounded once, after multiplying: a base of 40 at Gold's 1.25 pays 50.
    return engine::Mathf::RoundToInt(static_cast<double>(base) * GetDailyMultiplierForTier(tier));
}

bool RankManager::SecureToday(std::string& today) {
    engine::DateTime now;
    if (!TrustedTime::TryGetSecureUtc(now, warnedMissingSecureTime, "RankManager", true)) return false;
    today = DateText(now);
    return true;
}

// False also when the date is unknown, so a caller about to pay must check the time separately.
bool RankManager::HasClaimedToday() {
    std::string today;
    if (!SecureToday(today)) return false;
    // The date is compared as well as the flag, so a flag left from an earlier day does not count
    // before the sync has cleared it.
    return keys::DailyRewardClaimedToday.Get() == 1 && keys::LastDailyRewardClaimDate.Get() == today;
}

bool RankManager::CanClaimDailyRewardForDay(int day) {
    std::string today;
    // Needed although the text is not used here: without a date HasClaimedToday answers false,
    // which would read as still open.
    if (!SecureToday(today)) return false;
    if (day < 0 || day >= std::max(1, GetDailyCycleLength())) return false;
    return day == GetCurrentDailyCycleDay() && !HasClaimedToday();
}

void RankManager::ClaimDailyReward(RankTier playerTier, int day) {
    if (!CanClaimDailyRewardForDay(day)) return;
    std::string today;
    if (!SecureToday(today)) return;
    const int amount = GetDailyRewardAmount(playerTier, day);
    CurrencyManager* book = CurrencyManager::Instance;
    // Leaves before anything is written, so the day stays open when there is nothing to pay or
    // nobody to pay it.
    if (amount <= 0 || !book) return;
    book->AddSoulShards(amount);
    // The strip moves on at once, from day 6 back to 0 in a cycle of seven; the claimed flag and
    // date set below hold the next day shut until the date changes.
    keys::CurrentDailyDay.Set((day + 1) % std::max(1, GetDailyCycleLength()));
    keys::DailyRewardClaimedToday.Set(1);
    keys::LastDailyRewardClaimDate.Set(today);
    PPAdapter::Save();
}

engine::Routine RankManager::SyncDailyRewardTime() {
    co_await engine::NextFrame{};
    SyncDailyRewardTimeNow();
}

void RankManager::SyncDailyRewardTimeNow() {
    std::string today;
    if (!SecureToday(today)) return;
    engine::DateTime stored;
    bool isNewDay = false;
    // No readable sync date, as on a first run, starts the strip at day 0.
    if (!ParseDateText(keys::LastDailySyncDate.Get(), stored)) {
        keys::CurrentDailyDay.Set(0);
        isNewDay = true;
    } else {
        GetCurrentDailyCycleDay();  // normalises and writes back
        engine::DateTime todayDate;
        // Only a later date opens a new day. The strip's position is kept, so missed days neither
        // advance nor reset it.
        isNewDay = ParseDateText(today, todayDate) && todayDate > stored;
    }
    if (isNewDay) {
        keys::DailyRewardClaimedToday.Set(0);
        keys::LastDailyRewardClaimDate.Set("");
        keys::LastDailySyncDate.Set(today);
    }
    PPAdapter::Save();
}
