/*
 * Walks the player through one combined list of milestones, where a position is at once the index
 * into milestones_ and states_, the number in the store key and the entry in loopOrder_. Load
 * fills these; ChooseGoal then picks an index without making it current, and the owner calls
 * MakeCurrent and Activate. From there Evaluate and Count move the current goal's progress, and
 * ClaimCurrent closes it so that the next ChooseGoal moves on. Between a claim and the next
 * Activate, timesClaimed differs from activatedForTimesClaimed and Count refuses.
 */
#include "rewards/MilestoneTrack.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/Random.h"
#include "rewards/MilestoneTuning.h"

using MyGame::PPAdapter;

namespace {

std::string StateKey(int index, std::string_view field) {
    return fmt::format("{}{}_{}", EconomySaveKeys::MilestonePrefix, index, field);
}
std::string TrackKey(std::string_view suffix) { return fmt::format("{}{}", EconomySaveKeys::MilestonePrefix, suffix); }

// AdvanceToNextLoop clears isClaimed but not timesClaimed, so both are asked to learn of a claim
// in an earlier loop.
bool EverClaimed(const MilestoneState& s) { return s.isClaimed || s.timesClaimed >= 1; }

}  // namespace

// --- targets and titles ------------------------------------------------------------------------

int MilestoneTrack::GetTargetValue(const MilestoneDefinition& d, const MilestoneState& s) {
    // A base of 10 with an increase of 5 after 3 claims gives 10 + 5 * 3 = 25. The sum is made in
    // 64 bits, since increase times claims can pass the int range, and is cut to the int maximum
    // at the end.
    const int64_t target = static_cast<int64_t>(std::max(d.targetValue, 1)) +
                           static_cast<int64_t>(std::max(d.targetIncreasePerRepeat, 0)) *
                               static_cast<int64_t>(std::max(s.timesClaimed, 0));
    return static_cast<int>(std::min<int64_t>(target, std::numeric_limits<int>::max()));
}

std::string MilestoneTrack::FormatWorldStage(int linearWorldNumber) {
    const int n = std::max(1, linearWorldNumber);
    // Ten stages to a world, both counted from 1: 15 gives 14 / 10 + 1 = 2 and 14 % 10 + 1 = 5, so
    // "2-5"; 20 is still "2-10" and 21 starts "3-1".
    return fmt::format("{}-{}", (n - 1) / 10 + 1, (n - 1) % 10 + 1);
}

std::string MilestoneTrack::BuildDefaultTitle(const MilestoneDefinition& d, const MilestoneState& s) {
    const int t = GetTargetValue(d, s);
    const bool one = t == 1;
    switch (d.type) {
    case MilestoneType::ReachAttackLevel: return fmt::format("Reach Attack Lvl {}", t);
    case MilestoneType::ReachHealthLevel: return fmt::format("Reach Health Lvl {}", t);
    case MilestoneType::ReachHealthRegenLevel: return fmt::format("Reach Regen Lvl {}", t);
    case MilestoneType::SpawnBow: return one ? "Summon a Bow" : fmt::format("Summon {} Bows", t);
    case MilestoneType::SpawnArmor: return one ? "Summon an Armor" : fmt::format("Summon {} Armors", t);
    case MilestoneType::SpawnSpell: return one ? "Summon a Spell" : fmt::format("Summon {} Spells", t);
    case MilestoneType::SpawnPet: return one ? "Summon a Pet" : fmt::format("Summon {} Pets", t);
    case MilestoneType::CompleteEventPortal: return "Complete Random Event Portal";
    case MilestoneType::ReleaseSouls: return one ? "Release a Soul" : fmt::format("Release {} Souls", t);
    case MilestoneType::KillEnemies: return one ? "Kill an Enemy" : fmt::format("Kill {} Enemies", t);
    case MilestoneType::KillBoss: return one ? "Try Boss Fight" : fmt::format("Try Boss Fight {}x", t);
    case MilestoneType::EquipSoulCard: return one ? "Equip a Soul Card" : fmt::format("Equip {} Soul Cards", t);
    case MilestoneType::ReachWorld: return "Beat World " + FormatWorldStage(t);
    }
    return "Milestone";
}

std::string MilestoneTrack::GetTitle(int index) const {
    if (index < 0 || index >= static_cast<int>(milestones_.size())) return {};
    const MilestoneDefinition& d = milestones_[static_cast<size_t>(index)];
    if (!MyGame::text::IsBlank(d.titleOverride)) return d.titleOverride;
    const MilestoneState empty;
    return BuildDefaultTitle(d, index < static_cast<int>(states_.size()) ? states_[static_cast<size_t>(index)] : empty);
}

// --- the current goal, availability ---------------------------------------------------------------

const MilestoneDefinition* MilestoneTrack::Current() const {
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(milestones_.size())) return nullptr;
    return &milestones_[static_cast<size_t>(currentIndex_)];
}

const MilestoneState* MilestoneTrack::CurrentState() const {
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(states_.size())) return nullptr;
    return &states_[static_cast<size_t>(currentIndex_)];
}

bool MilestoneTrack::IsFirstIntroMilestoneCurrent(const Host& host) const {
    return host.TrackTuning().enableCustomIntro && introCount_ > 0 && !introCompleted_ && loopNumber_ == 1 &&
           currentIndex_ == 0 && !states_.empty() && !states_[0].isClaimed;
}

bool MilestoneTrack::IsAvailable(const Host& host, int index) const {
    if (index < 0 || index >= static_cast<int>(milestones_.size())) return false;
    const MilestoneType t = milestones_[static_cast<size_t>(index)].type;
    // Passed over in the intro and the loop alike; an unavailable intro goal does not hold the
    // intro open either.
    if (t == MilestoneType::EquipSoulCard) return false;
    if (t == MilestoneType::SpawnPet) return host.TrackPetSummoningOpen();
    return true;
}

bool MilestoneTrack::IsLoopCandidate(int index) const {
    if (index < introCount_ || index >= static_cast<int>(milestones_.size()) || index >= static_cast<int>(states_.size()))
        return false;
    const MilestoneDefinition& d = milestones_[static_cast<size_t>(index)];
    const MilestoneState& s = states_[static_cast<size_t>(index)];
    // With an interval of 3 a ReachWorld goal takes part in loops 1, 4 and 7, where loopNumber_ -
    // 1 divides by 3; an interval below 1 reads as 1, every loop. loopNumber_ must therefore be
    // set before candidates are collected.
    if (d.type == MilestoneType::ReachWorld && std::max(loopNumber_ - 1, 0) % std::max(d.reachWorldLoopInterval, 1) != 0)
        return false;
    // A repeating milestone stays a candidate after its claim; a one-time one drops out, which
    // leaves loopOrder_ the wrong size for IsLoopOrderValid and has ChooseGoal build it again.
    return d.repeatInLoops || !EverClaimed(s);
}

std::vector<int> MilestoneTrack::CollectLoopCandidates() const {
    std::vector<int> out;
    for (int i = introCount_; i < static_cast<int>(milestones_.size()); ++i)
        if (IsLoopCandidate(i)) out.push_back(i);
    return out;
}

bool MilestoneTrack::MayGuideAFreeDraw(const Host& host) const {
    if (!host.TrackTuning().enableCustomIntro || introCount_ == 0 || introCompleted_ || loopNumber_ != 1) return false;
    const MilestoneDefinition* d = Current();
    if (!d || !IsIntroIndex(currentIndex_) || states_[static_cast<size_t>(currentIndex_)].isClaimed) return false;
    return d->type == MilestoneType::SpawnBow || d->type == MilestoneType::SpawnArmor || d->type == MilestoneType::SpawnSpell;
}

bool MilestoneTrack::IsFirstCompleteEventPortalMilestoneActiveForFreeEntry() const {
    const MilestoneDefinition* d = Current();
    if (!d || loopNumber_ != 1 || IsIntroIndex(currentIndex_) || d->type != MilestoneType::CompleteEventPortal) return false;
    const MilestoneState& s = states_[static_cast<size_t>(currentIndex_)];
    // Equal counts mean Activate has already run for this round of the goal.
    return !s.isClaimed && !s.isCompleted && s.timesClaimed == s.activatedForTimesClaimed;
}

int MilestoneTrack::GetIntroSpawnThreeCardsIndex() const {
    // The answer is kept with the list's address, its size and the intro count, and a change in
    // one of them forces a new search. BuildCombinedList also clears it, since a rebuilt list can
    // have the same address and size.
    ThreeCardsAnswer& a = threeCards_;
    if (a.known && a.list == milestones_.data() && a.size == milestones_.size() && a.introCount == introCount_)
        return a.index;
    a = {true, milestones_.data(), milestones_.size(), introCount_, -1};
    for (int i = 0; i < introCount_ && i < static_cast<int>(milestones_.size()); ++i) {
        const MilestoneDefinition& d = milestones_[static_cast<size_t>(i)];
        if (d.type != MilestoneType::ReleaseSouls) continue;
        // Searched in place rather than on a lowered copy.
        if (d.targetValue == 1 || MyGame::text::ContainsIgnoringCase(d.titleOverride, "spawn 3")) return a.index = i;
    }
    return -1;
}

// --- the loop order -----------------------------------------------------------------------------

namespace {
void Shuffle(std::vector<int>& order) {
    // Fisher-Yates from the back: each pass swaps entry n - 1 with one drawn from the first n and
    // then leaves it alone.
    for (int n = static_cast<int>(order.size()); n >= 2; --n) {
        const int j = engine::Random::Range(0, n);
        std::swap(order[static_cast<size_t>(n - 1)], order[static_cast<size_t>(j)]);
    }
}
}  // namespace

// Sets loopOrder_ in memory and leaves storing to the caller. From loop 2 on the order is
// shuffled, with previousMilestoneIndex held back behind a minimum number of other goals; -1 means
// there is nothing to hold back.
void MilestoneTrack::BuildLoopOrder(const MilestoneTuning& tuning, int previousMilestoneIndex) {
    loopOrder_ = CollectLoopCandidates();
    if (loopOrder_.size() <= 1 || loopNumber_ <= 1) return;
    Shuffle(loopOrder_);
    const int minimum = tuning.minimumInterveningMilestonesForCrossLoopRepeat;
    if (previousMilestoneIndex < 0 || previousMilestoneIndex >= static_cast<int>(milestones_.size()) || minimum < 1) return;
    // At most size - 1 others can come first: with a minimum of 5 and 4 candidates m is 3, the
    // last place.
    const int m = std::min(minimum, static_cast<int>(loopOrder_.size()) - 1);
    // Shuffling again until the previous goal sits at m or later keeps the order random. After 64
    // tries without luck the goal is moved to place m directly.
    for (int attempt = 0; attempt < 64; ++attempt) {
        auto it = std::find(loopOrder_.begin(), loopOrder_.end(), previousMilestoneIndex);
        if (it == loopOrder_.end() || it - loopOrder_.begin() >= m) return;
        Shuffle(loopOrder_);
    }
    auto it = std::find(loopOrder_.begin(), loopOrder_.end(), previousMilestoneIndex);
    if (it == loopOrder_.end()) return;
    loopOrder_.erase(it);
    loopOrder_.insert(loopOrder_.begin() + std::min(m, static_cast<int>(loopOrder_.size())), previousMilestoneIndex);
}

// Equal size, no duplicates and each entry a present candidate together make the order a
// permutation of the candidates.
bool MilestoneTrack::IsLoopOrderValid(const std::vector<int>& order) const {
    const std::vector<int> candidates = CollectLoopCandidates();
    if (candidates.empty()) return order.empty();
    if (order.size() != candidates.size()) return false;
    std::vector<bool> seen(milestones_.size(), false);
    for (int i : order) {
        // The range test has to come first, as a stored order can hold numbers that would index
        // outside `seen`.
        if (i < 0 || i >= static_cast<int>(milestones_.size()) || seen[static_cast<size_t>(i)] || !IsLoopCandidate(i))
            return false;
        seen[static_cast<size_t>(i)] = true;
    }
    return true;
}

// Whether the numbers fit the list is left to IsLoopOrderValid. On false `order` may hold the
// pieces read so far, so it must not be used.
bool MilestoneTrack::TryParseLoopOrder(std::string_view text, std::vector<int>& order) {
    order.clear();
    if (MyGame::text::IsBlank(text)) return false;
    size_t start = 0;
    // `<=` lets a trailing comma be seen: for "3," start becomes 2, equal to the size, the last
    // piece is empty and the text is refused.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front()))) piece.remove_prefix(1);
        while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.remove_suffix(1);
        if (piece.empty()) return false;
        int value = 0;
        bool negative = false;
        size_t i = 0;
        if (piece[0] == '-' || piece[0] == '+') {
            negative = piece[0] == '-';
            i = 1;
        }
        if (i >= piece.size()) return false;
        int64_t acc = 0;
        for (; i < piece.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(piece[i]))) return false;
            acc = acc * 10 + (piece[i] - '0');
            // Checked after each digit, so acc stays far below the 64-bit limit however long the
            // piece is.
            if (acc > std::numeric_limits<int>::max()) return false;
        }
        value = static_cast<int>(negative ? -acc : acc);
        order.push_back(value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return !order.empty();
}

void MilestoneTrack::AdvanceToNextLoop(Host& host) {
    if (states_.empty()) return;
    const int previous = currentIndex_ >= introCount_ ? currentIndex_ : -1;
    loopNumber_ = loopNumber_ < 2 ? 2 : loopNumber_ + 1;
    // loopNumber_ is raised first because BuildLoopOrder shuffles from loop 2 on and the
    // ReachWorld interval counts from it.
    BuildLoopOrder(host.TrackTuning(), previous);
    for (int i = introCount_; i < static_cast<int>(milestones_.size()); ++i) {
        // One-time milestones keep their claim. The repeating ones are reopened with timesClaimed
        // left as it is, so their targets go on growing.
        if (!milestones_[static_cast<size_t>(i)].repeatInLoops) continue;
        MilestoneState& s = states_[static_cast<size_t>(i)];
        s.isCompleted = false;
        s.isClaimed = false;
        s.currentProgress = 0;
        SaveMilestoneState(host, i);
    }
    SaveLoopState(host);
    if (host.TrackMayStore()) PPAdapter::Save();
}

// --- saving and loading --------------------------------------------------------------------------

void MilestoneTrack::SaveMilestoneState(Host& host, int index) {
    // Sets the values without PPAdapter::Save, which the callers run after their last write.
    if (!host.TrackMayStore() || index < 0 || index >= static_cast<int>(states_.size())) return;
    const MilestoneState& s = states_[static_cast<size_t>(index)];
    PPAdapter::SetInt(StateKey(index, "Progress"), s.currentProgress);
    PPAdapter::SetInt(StateKey(index, "Completed"), s.isCompleted ? 1 : 0);
    PPAdapter::SetInt(StateKey(index, "Claimed"), s.isClaimed ? 1 : 0);
    PPAdapter::SetInt(StateKey(index, "TimesClaimed"), std::max(0, s.timesClaimed));
    PPAdapter::SetInt(StateKey(index, "ActivatedForTimesClaimed"), s.activatedForTimesClaimed);
}

void MilestoneTrack::SaveLoopState(Host& host) {
    if (!host.TrackMayStore()) return;
    PPAdapter::SetInt(TrackKey("LoopNumber"), std::max(loopNumber_, 1));
    std::string text;
    for (size_t i = 0; i < loopOrder_.size(); ++i) text += (i ? "," : "") + std::to_string(loopOrder_[i]);
    PPAdapter::SetString(TrackKey("LoopOrder"), text);
}

// The store keys carry the position in this list. Moving an entry in the tuning, or switching the
// intro on or off, therefore pairs saved states with other milestones.
void MilestoneTrack::BuildCombinedList(const MilestoneTuning& tuning) {
    threeCards_ = {};
    milestones_.clear();
    if (tuning.enableCustomIntro) milestones_ = tuning.introMilestones;
    introCount_ = static_cast<int>(milestones_.size());
    milestones_.insert(milestones_.end(), tuning.milestones.begin(), tuning.milestones.end());
}

bool MilestoneTrack::Load(Host& host) {
    loaded_ = true;
    states_.clear();
    loopOrder_.clear();
    BuildCombinedList(host.TrackTuning());
    if (milestones_.empty()) {
        loopNumber_ = 1;
        introCompleted_ = true;
        return false;
    }
    for (int i = 0; i < static_cast<int>(milestones_.size()); ++i) {
        MilestoneState s;
        s.currentProgress = PPAdapter::GetInt(StateKey(i, "Progress"), 0);
        s.isCompleted = PPAdapter::GetInt(StateKey(i, "Completed"), 0) == 1;
        s.isClaimed = PPAdapter::GetInt(StateKey(i, "Claimed"), 0) == 1;
        s.timesClaimed = std::max(0, PPAdapter::GetInt(StateKey(i, "TimesClaimed"), 0));
        // A missing value reads as -1, which timesClaimed, at least 0, cannot equal, so the first
        // Activate starts the goal afresh.
        s.activatedForTimesClaimed = PPAdapter::GetInt(StateKey(i, "ActivatedForTimesClaimed"), -1);
        // The clamp has to follow the read of timesClaimed, since the target grows with it. A
        // target lowered in the tuning also pulls saved progress down.
        s.currentProgress = std::clamp(s.currentProgress, 0, GetTargetValue(milestones_[static_cast<size_t>(i)], s));
        states_.push_back(s);
    }
    introCompleted_ = introCount_ > 0 ? PPAdapter::GetInt(TrackKey("IntroCompleted"), 0) == 1 : true;
    ApplyIntroCompletionRule(host);

    // The loop: a save without a loop number starts at 2 once any loop milestone was claimed.
    const int storedLoop = PPAdapter::GetInt(TrackKey("LoopNumber"), -1);
    if (CollectLoopCandidates().empty() && storedLoop < 1) {
        loopNumber_ = 1;
    } else if (storedLoop < 1) {
        bool loopClaimed = false;
        for (int i = introCount_; i < static_cast<int>(states_.size()); ++i)
            loopClaimed = loopClaimed || EverClaimed(states_[static_cast<size_t>(i)]);
        loopNumber_ = loopClaimed ? 2 : 1;
        BuildLoopOrder(host.TrackTuning(), -1);
        // Stored at once, because a shuffled order would come out differently if the next load had
        // to build it again.
        SaveLoopState(host);
        if (host.TrackMayStore()) PPAdapter::Save();
    } else {
        // Set before the order is checked, because the ReachWorld candidates depend on it. An
        // order that cannot be read or no longer fits is replaced within the same loop number.
        loopNumber_ = storedLoop;
        std::vector<int> order;
        if (TryParseLoopOrder(PPAdapter::GetString(TrackKey("LoopOrder"), ""), order) && IsLoopOrderValid(order)) {
            loopOrder_ = order;
        } else {
            BuildLoopOrder(host.TrackTuning(), -1);
            SaveLoopState(host);
            if (host.TrackMayStore()) PPAdapter::Save();
        }
    }
    return true;
}

void MilestoneTrack::ApplyIntroCompletionRule(Host& host) {
    if (!host.TrackTuning().enableCustomIntro || introCount_ == 0) {
        introCompleted_ = true;
        return;
    }
    if (introCompleted_) return;
    // An intro goal that is unclaimed but unavailable is skipped, so a pet goal does not block
    // while pet summoning is closed. The flag is not taken back when such a goal becomes available
    // later.
    for (int i = 0; i < introCount_; ++i)
        if (!states_[static_cast<size_t>(i)].isClaimed && IsAvailable(host, i)) return;
    introCompleted_ = true;
    if (host.TrackMayStore()) {
        PPAdapter::SetInt(TrackKey("IntroCompleted"), 1);
        PPAdapter::Save();
    }
}

// --- choosing, activating, evaluating, counting, claiming ----------------------------------------------

int MilestoneTrack::ChooseGoal(Host& host) {
    if (!IsLoopOrderValid(loopOrder_)) {
        BuildLoopOrder(host.TrackTuning(), -1);
        SaveLoopState(host);
        if (host.TrackMayStore()) PPAdapter::Save();
    }
    ApplyIntroCompletionRule(host);

    const int count = static_cast<int>(milestones_.size());
    // The current goal stays while it is unclaimed and available, even if an earlier one opens
    // meanwhile. A loop goal also needs the intro completed.
    auto keep = [&](int i) {
        return i >= 0 && i < count && !states_[static_cast<size_t>(i)].isClaimed && IsAvailable(host, i) &&
               (introCompleted_ || IsIntroIndex(i));
    };
    int chosen = currentIndex_;
    if (!keep(chosen)) {
        chosen = -1;
        if (host.TrackTuning().enableCustomIntro && introCount_ > 0 && !introCompleted_)
            for (int i = 0; i < introCount_ && chosen < 0; ++i)
                if (!states_[static_cast<size_t>(i)].isClaimed && IsAvailable(host, i)) chosen = i;
        if (chosen < 0) {
            ApplyIntroCompletionRule(host);
            auto searchLoop = [&]() {
                const std::vector<int> order = loopOrder_.empty() ? CollectLoopCandidates() : loopOrder_;
                for (int i : order)
                    if (i >= 0 && i < count && IsLoopCandidate(i) && IsAvailable(host, i) &&
                        !states_[static_cast<size_t>(i)].isClaimed)
                        return i;
                return -1;
            };
            chosen = searchLoop();
            // Candidates exist but none is open, so the next loop starts and the search runs once
            // more. With goals 4 and 5 both repeating and claimed, the new loop reopens them and
            // the first in its order is chosen, if available.
            if (chosen < 0 && !CollectLoopCandidates().empty()) {
                AdvanceToNextLoop(host);
                chosen = searchLoop();
            }
        }
    }
    return chosen;
}

bool MilestoneTrack::Activate(Host& host, int index) {
    if (index < 0 || index >= static_cast<int>(milestones_.size())) return false;
    if (!host.TrackMayStore()) return false;
    const MilestoneDefinition& d = milestones_[static_cast<size_t>(index)];
    MilestoneState& s = states_[static_cast<size_t>(index)];
    if (d.type == MilestoneType::CompleteEventPortal && !s.isClaimed) host.TrackOpenEventPortal();
    // Granted on a pass that finds the milestone already activated, not on the first one.
    if (loopNumber_ == 1 && !IsIntroIndex(index) && d.type == MilestoneType::CompleteEventPortal && !s.isClaimed &&
        !s.isCompleted && s.timesClaimed == s.activatedForTimesClaimed)
        host.TrackGrantEventPortalEntry();
    if (IsIntroIndex(index) && d.type == MilestoneType::ReleaseSouls && !s.isClaimed && !s.isCompleted)
        host.TrackTopUpSoulCharge();
    // True once per claim: a new goal has 0 against -1, and after its first claim 1 against 0.
    // Making them equal lets Count start and has later calls leave the progress alone. Types that
    // are not counted keep their progress here until Evaluate renews it.
    if (s.timesClaimed != s.activatedForTimesClaimed) {
        s.activatedForTimesClaimed = s.timesClaimed;
        s.isCompleted = false;
        if (IsCountedMilestoneType(d.type)) s.currentProgress = 0;
        SaveMilestoneState(host, index);
        PPAdapter::Save();
    }
    return true;
}

// Completion is worked out anew on each call, so a level that falls below the target makes the
// goal incomplete again. `wasCompleted` is written only when the result is true.
bool MilestoneTrack::Evaluate(Host& host, bool& wasCompleted) {
    const MilestoneDefinition* d = Current();
    if (!d || currentIndex_ >= static_cast<int>(states_.size())) return false;
    MilestoneState* s = &states_[static_cast<size_t>(currentIndex_)];
    wasCompleted = s->isCompleted;
    const int t = GetTargetValue(*d, *s);
    int value = s->currentProgress;
    switch (d->type) {
    case MilestoneType::ReachAttackLevel: value = std::clamp(host.TrackUpgradeLevel(UpgradeType::Attack), 0, t); break;
    case MilestoneType::ReachHealthLevel: value = std::clamp(host.TrackUpgradeLevel(UpgradeType::Health), 0, t); break;
    case MilestoneType::ReachHealthRegenLevel:
        value = std::clamp(host.TrackUpgradeLevel(UpgradeType::HealthRegen), 0, t);
        break;
    case MilestoneType::ReachWorld: {
        const int w = host.TrackWorldNumber();
        s->currentProgress = std::min(w, t);
        s->isCompleted = w >= t;
        // Progress and completion are already set above; -1 skips the common write below.
        value = -1;
        break;
    }
    case MilestoneType::EquipSoulCard:
        // The larger of the cards worn and the stored progress, so taking a card off does not
        // lower the count.
        value = std::clamp(std::max(host.TrackEquippedSoulCards(), s->currentProgress), 0, t);
        break;
    case MilestoneType::KillBoss:
        // In the intro a run at world 11 or beyond, which FormatWorldStage writes as "2-1",
        // completes the goal outright; otherwise the stored count decides.
        value = IsIntroIndex(currentIndex_) && host.TrackWorldNumber() >= 11 ? t : std::clamp(value, 0, t);
        break;
    default: value = std::clamp(value, 0, t); break;
    }
    if (value >= 0) {
        s->currentProgress = value;
        s->isCompleted = value >= t;
    }
    SaveMilestoneState(host, currentIndex_);
    PPAdapter::Save();
    return true;
}

std::optional<MilestoneTrack::Counted> MilestoneTrack::Count(Host& host, MilestoneType type, int amount) {
    if (!host.TrackMayStore() || amount < 1) return std::nullopt;
    const MilestoneDefinition* d = Current();
    if (!d || currentIndex_ >= static_cast<int>(states_.size()) || d->type != type) return std::nullopt;
    if (type == MilestoneType::SpawnPet && !host.TrackPetSummoningOpen()) return std::nullopt;
    MilestoneState& s = states_[static_cast<size_t>(currentIndex_)];
    // Whatever happens between a claim and the next Activate is not counted toward the next round.
    if (s.isClaimed || s.timesClaimed != s.activatedForTimesClaimed) return std::nullopt;
    const int t = GetTargetValue(*d, s);
    const bool wasCompleted = s.isCompleted;
    const int before = s.currentProgress;
    // What goes past the target is dropped: at 3 of 5 an amount of 4 gives 5, with moved and
    // completedNow both true; the next count stays at 5 with both false.
    s.currentProgress = std::clamp(before + amount, 0, t);
    s.isCompleted = s.currentProgress >= t;
    SaveMilestoneState(host, currentIndex_);
    PPAdapter::Save();
    return Counted{s.currentProgress != before, !wasCompleted && s.isCompleted};
}

// Takes the claim as given: whether the goal is complete has to be settled by the caller.
// currentIndex_ stays on the claimed goal until the owner asks ChooseGoal, which refuses it for
// isClaimed, and makes the answer current.
void MilestoneTrack::ClaimCurrent(Host& host) {
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(states_.size())) return;
    MilestoneState& s = states_[static_cast<size_t>(currentIndex_)];
    s.isClaimed = true;
    s.timesClaimed = s.timesClaimed < 0 ? 1 : s.timesClaimed + 1;
    SaveMilestoneState(host, currentIndex_);
    PPAdapter::Save();
}
