#include "rewards/MilestoneManagerBody.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "cards/CardHooks.h"
#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "economy/EssenceText.h"
#include "rewards/EventManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "progression/UpgradeManager.h"
#include "spells/SpellManager.h"
#include "state/ProgressView.h"
#include "state/RunView.h"
#include "state/UpgradeType.h"

using MyGame::PPAdapter;
using Opened = MilestoneScreenUnlocks::Opened;

namespace {

// The track, shared by both save slots: "MilestoneManager_v3_<index>_<field>" per milestone
// and "MilestoneManager_v3_<name>" for the track's own flags; any other milestone key an
// earlier or later build names stays global too.
const MyGame::SaveTable<> saves(
    "Milestones", {MyGame::SaveKeyFamily{EconomySaveKeys::MilestonePrefix, MyGame::SaveType::Record, MyGame::SaveScope::Global},
                   MyGame::SaveKeyFamily{"Milestone", MyGame::SaveType::Record, MyGame::SaveScope::Global}});

std::string StateKey(int index, std::string_view field) {
    return fmt::format("{}{}_{}", EconomySaveKeys::MilestonePrefix, index, field);
}
std::string TrackKey(std::string_view suffix) { return fmt::format("{}{}", EconomySaveKeys::MilestonePrefix, suffix); }

bool EverClaimed(const MilestoneState& s) { return s.isClaimed || s.timesClaimed >= 1; }

}  // namespace

// --- targets and titles ------------------------------------------------------------------------

int MilestoneManagerBody::GetTargetValue(const MilestoneDefinition& d, const MilestoneState& s) {
    const int64_t target = static_cast<int64_t>(std::max(d.targetValue, 1)) +
                           static_cast<int64_t>(std::max(d.targetIncreasePerRepeat, 0)) *
                               static_cast<int64_t>(std::max(s.timesClaimed, 0));
    return static_cast<int>(std::min<int64_t>(target, std::numeric_limits<int>::max()));
}

std::string MilestoneManagerBody::FormatWorldStage(int linearWorldNumber) {
    const int n = std::max(1, linearWorldNumber);
    return fmt::format("{}-{}", (n - 1) / 10 + 1, (n - 1) % 10 + 1);
}

std::string MilestoneManagerBody::BuildDefaultTitle(const MilestoneDefinition& d, const MilestoneState& s) {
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

std::string MilestoneManagerBody::GetTitle(int index) const {
    if (index < 0 || index >= static_cast<int>(allMilestones.size())) return {};
    const MilestoneDefinition& d = allMilestones[static_cast<size_t>(index)];
    if (!MyGame::text::IsBlank(d.titleOverride)) return d.titleOverride;
    const MilestoneState empty;
    return BuildDefaultTitle(d, index < static_cast<int>(states.size()) ? states[static_cast<size_t>(index)] : empty);
}

// --- gate, world, availability ----------------------------------------------------------------

bool MilestoneManagerBody::IsTrackingAllowed() {
    return SaveSlotManager::CurrentSlot() == SaveSlot::Normal && !SaveSlotManager::IsSlotTransitioning() &&
           !SaveSlotManager::AreWritesSuppressed();
}

int MilestoneManagerBody::RunWorldNumber() const { return std::max(1, ProgressView::WorldNumber()); }

bool MilestoneManagerBody::IsPetSummoningOpen() const {
    if (GetHooks().isPetSummoningOpen) return GetHooks().isPetSummoningOpen();
    return RunWorldNumber() >= std::max(fallbackPetSummoningUnlockWorldNumber, 1);
}

bool MilestoneManagerBody::IsFirstIntroMilestoneCurrent() const {
    return enableCustomIntro && introMilestoneCount > 0 && !introCompleted && currentLoopNumber == 1 &&
           currentMilestoneIndex == 0 && !states.empty() && !states[0].isClaimed;
}

const MilestoneDefinition* MilestoneManagerBody::Current() const {
    if (currentMilestoneIndex < 0 || currentMilestoneIndex >= static_cast<int>(allMilestones.size())) return nullptr;
    return &allMilestones[static_cast<size_t>(currentMilestoneIndex)];
}

MilestoneState* MilestoneManagerBody::CurrentState() {
    if (currentMilestoneIndex < 0 || currentMilestoneIndex >= static_cast<int>(states.size())) return nullptr;
    return &states[static_cast<size_t>(currentMilestoneIndex)];
}

bool MilestoneManagerBody::IsAvailable(int index) const {
    if (index < 0 || index >= static_cast<int>(allMilestones.size())) return false;
    const MilestoneType t = allMilestones[static_cast<size_t>(index)].type;
    if (t == MilestoneType::EquipSoulCard) return false;
    if (t == MilestoneType::SpawnPet) return IsPetSummoningOpen();
    return true;
}

bool MilestoneManagerBody::IsLoopCandidate(int index) const {
    if (index < introMilestoneCount || index >= static_cast<int>(allMilestones.size()) ||
        index >= static_cast<int>(states.size()))
        return false;
    const MilestoneDefinition& d = allMilestones[static_cast<size_t>(index)];
    const MilestoneState& s = states[static_cast<size_t>(index)];
    if (d.type == MilestoneType::ReachWorld && std::max(currentLoopNumber - 1, 0) % std::max(d.reachWorldLoopInterval, 1) != 0)
        return false;
    return d.repeatInLoops || !EverClaimed(s);
}

std::vector<int> MilestoneManagerBody::CollectLoopCandidates() const {
    std::vector<int> out;
    for (int i = introMilestoneCount; i < static_cast<int>(allMilestones.size()); ++i)
        if (IsLoopCandidate(i)) out.push_back(i);
    return out;
}

// --- the loop order -----------------------------------------------------------------------------

namespace {
void Shuffle(std::vector<int>& order) {
    for (int n = static_cast<int>(order.size()); n >= 2; --n) {
        const int j = engine::Random::Range(0, n);
        std::swap(order[static_cast<size_t>(n - 1)], order[static_cast<size_t>(j)]);
    }
}
}  // namespace

void MilestoneManagerBody::BuildLoopOrder(int previousMilestoneIndex) {
    loopOrder = CollectLoopCandidates();
    if (loopOrder.size() <= 1 || currentLoopNumber <= 1) return;
    Shuffle(loopOrder);
    const int minimum = minimumInterveningMilestonesForCrossLoopRepeat;
    if (previousMilestoneIndex < 0 || previousMilestoneIndex >= static_cast<int>(allMilestones.size()) || minimum < 1)
        return;
    const int m = std::min(minimum, static_cast<int>(loopOrder.size()) - 1);
    for (int attempt = 0; attempt < 64; ++attempt) {
        auto it = std::find(loopOrder.begin(), loopOrder.end(), previousMilestoneIndex);
        if (it == loopOrder.end() || it - loopOrder.begin() >= m) return;
        Shuffle(loopOrder);
    }
    auto it = std::find(loopOrder.begin(), loopOrder.end(), previousMilestoneIndex);
    if (it == loopOrder.end()) return;
    loopOrder.erase(it);
    loopOrder.insert(loopOrder.begin() + std::min(m, static_cast<int>(loopOrder.size())), previousMilestoneIndex);
}

bool MilestoneManagerBody::IsLoopOrderValid(const std::vector<int>& order) const {
    const std::vector<int> candidates = CollectLoopCandidates();
    if (candidates.empty()) return order.empty();
    if (order.size() != candidates.size()) return false;
    std::vector<bool> seen(allMilestones.size(), false);
    for (int i : order) {
        if (i < 0 || i >= static_cast<int>(allMilestones.size()) || seen[static_cast<size_t>(i)] || !IsLoopCandidate(i))
            return false;
        seen[static_cast<size_t>(i)] = true;
    }
    return true;
}

bool MilestoneManagerBody::TryParseLoopOrder(std::string_view text, std::vector<int>& order) {
    order.clear();
    if (MyGame::text::IsBlank(text)) return false;
    size_t start = 0;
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
            if (acc > std::numeric_limits<int>::max()) return false;
        }
        value = static_cast<int>(negative ? -acc : acc);
        order.push_back(value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return !order.empty();
}

void MilestoneManagerBody::AdvanceToNextLoop() {
    if (states.empty()) return;
    const int previous = currentMilestoneIndex >= introMilestoneCount ? currentMilestoneIndex : -1;
    currentLoopNumber = currentLoopNumber < 2 ? 2 : currentLoopNumber + 1;
    BuildLoopOrder(previous);
    for (int i = introMilestoneCount; i < static_cast<int>(allMilestones.size()); ++i) {
        if (!allMilestones[static_cast<size_t>(i)].repeatInLoops) continue;
        MilestoneState& s = states[static_cast<size_t>(i)];
        s.isCompleted = false;
        s.isClaimed = false;
        s.currentProgress = 0;
        SaveMilestoneState(i);
    }
    SaveLoopState();
    if (IsTrackingAllowed()) PPAdapter::Save();
}

// --- saving and loading --------------------------------------------------------------------------

void MilestoneManagerBody::SaveMilestoneState(int index) {
    if (!IsTrackingAllowed() || index < 0 || index >= static_cast<int>(states.size())) return;
    const MilestoneState& s = states[static_cast<size_t>(index)];
    PPAdapter::SetInt(StateKey(index, "Progress"), s.currentProgress);
    PPAdapter::SetInt(StateKey(index, "Completed"), s.isCompleted ? 1 : 0);
    PPAdapter::SetInt(StateKey(index, "Claimed"), s.isClaimed ? 1 : 0);
    PPAdapter::SetInt(StateKey(index, "TimesClaimed"), std::max(0, s.timesClaimed));
    PPAdapter::SetInt(StateKey(index, "ActivatedForTimesClaimed"), s.activatedForTimesClaimed);
}

void MilestoneManagerBody::SaveLoopState() {
    if (!IsTrackingAllowed()) return;
    PPAdapter::SetInt(TrackKey("LoopNumber"), std::max(currentLoopNumber, 1));
    std::string text;
    for (size_t i = 0; i < loopOrder.size(); ++i) text += (i ? "," : "") + std::to_string(loopOrder[i]);
    PPAdapter::SetString(TrackKey("LoopOrder"), text);
}

void MilestoneManagerBody::BuildCombinedList() {
    threeCards_ = {};
    allMilestones.clear();
    if (enableCustomIntro) allMilestones = introMilestones;
    introMilestoneCount = static_cast<int>(allMilestones.size());
    allMilestones.insert(allMilestones.end(), milestones.begin(), milestones.end());
}

bool MilestoneManagerBody::OnboardingAnyClaim() const {
    return std::any_of(states.begin(), states.end(), [](const MilestoneState& s) { return s.timesClaimed > 0 || s.isClaimed; });
}

void MilestoneManagerBody::OnboardingArmorGoals(bool& unclaimed, bool& everClaimed) const {
    for (size_t i = 0; i < allMilestones.size(); ++i) {
        if (allMilestones[i].type != MilestoneType::SpawnArmor) continue;
        if (!states[i].isClaimed) unclaimed = true;
        if (EverClaimed(states[i])) everClaimed = true;
    }
}

void MilestoneManagerBody::LoadState() {
    states.clear();
    loopOrder.clear();
    BuildCombinedList();
    if (allMilestones.empty()) {
        currentLoopNumber = 1;
        introCompleted = true;
        return;
    }
    for (int i = 0; i < static_cast<int>(allMilestones.size()); ++i) {
        MilestoneState s;
        s.currentProgress = PPAdapter::GetInt(StateKey(i, "Progress"), 0);
        s.isCompleted = PPAdapter::GetInt(StateKey(i, "Completed"), 0) == 1;
        s.isClaimed = PPAdapter::GetInt(StateKey(i, "Claimed"), 0) == 1;
        s.timesClaimed = std::max(0, PPAdapter::GetInt(StateKey(i, "TimesClaimed"), 0));
        s.activatedForTimesClaimed = PPAdapter::GetInt(StateKey(i, "ActivatedForTimesClaimed"), -1);
        s.currentProgress = std::clamp(s.currentProgress, 0, GetTargetValue(allMilestones[static_cast<size_t>(i)], s));
        states.push_back(s);
    }
    introCompleted = introMilestoneCount > 0 ? PPAdapter::GetInt(TrackKey("IntroCompleted"), 0) == 1 : true;
    ApplyIntroCompletionRule();

    // The loop: a save without a loop number starts at 2 once any loop milestone was claimed.
    const int storedLoop = PPAdapter::GetInt(TrackKey("LoopNumber"), -1);
    if (CollectLoopCandidates().empty() && storedLoop < 1) {
        currentLoopNumber = 1;
    } else if (storedLoop < 1) {
        bool loopClaimed = false;
        for (int i = introMilestoneCount; i < static_cast<int>(states.size()); ++i)
            loopClaimed = loopClaimed || EverClaimed(states[static_cast<size_t>(i)]);
        currentLoopNumber = loopClaimed ? 2 : 1;
        BuildLoopOrder(-1);
        SaveLoopState();
        if (IsTrackingAllowed()) PPAdapter::Save();
    } else {
        currentLoopNumber = storedLoop;
        std::vector<int> order;
        if (TryParseLoopOrder(PPAdapter::GetString(TrackKey("LoopOrder"), ""), order) && IsLoopOrderValid(order)) {
            loopOrder = order;
        } else {
            BuildLoopOrder(-1);
            SaveLoopState();
            if (IsTrackingAllowed()) PPAdapter::Save();
        }
    }
    onboarding.Load(*this);
    BackFillUnlockFlags();
}

void MilestoneManagerBody::ApplyIntroCompletionRule() {
    if (!enableCustomIntro || introMilestoneCount == 0) {
        introCompleted = true;
        return;
    }
    if (introCompleted) return;
    for (int i = 0; i < introMilestoneCount; ++i)
        if (!states[static_cast<size_t>(i)].isClaimed && IsAvailable(i)) return;
    introCompleted = true;
    if (IsTrackingAllowed()) {
        PPAdapter::SetInt(TrackKey("IntroCompleted"), 1);
        PPAdapter::Save();
    }
}

// --- choosing, activating, evaluating, claiming ------------------------------------------------------

void MilestoneManagerBody::RefreshCurrentMilestone(bool animateIfChanged) {
    if (allMilestones.empty() && introMilestones.empty() && milestones.empty()) {
        ShowEmptyPanel("No milestones configured");
        return;
    }
    if (states.size() != allMilestones.size() || allMilestones.empty()) LoadState();
    if (allMilestones.empty()) {
        ShowEmptyPanel("No milestones configured");
        return;
    }
    if (!IsLoopOrderValid(loopOrder)) {
        BuildLoopOrder(-1);
        SaveLoopState();
        if (IsTrackingAllowed()) PPAdapter::Save();
    }
    ApplyIntroCompletionRule();

    const int count = static_cast<int>(allMilestones.size());
    auto keep = [&](int i) {
        return i >= 0 && i < count && !states[static_cast<size_t>(i)].isClaimed && IsAvailable(i) &&
               (introCompleted || IsIntroIndex(i));
    };
    int chosen = currentMilestoneIndex;
    if (!keep(chosen)) {
        chosen = -1;
        if (enableCustomIntro && introMilestoneCount > 0 && !introCompleted)
            for (int i = 0; i < introMilestoneCount && chosen < 0; ++i)
                if (!states[static_cast<size_t>(i)].isClaimed && IsAvailable(i)) chosen = i;
        if (chosen < 0) {
            ApplyIntroCompletionRule();
            auto searchLoop = [&]() {
                const std::vector<int> order = loopOrder.empty() ? CollectLoopCandidates() : loopOrder;
                for (int i : order)
                    if (i >= 0 && i < count && IsLoopCandidate(i) && IsAvailable(i) && !states[static_cast<size_t>(i)].isClaimed)
                        return i;
                return -1;
            };
            chosen = searchLoop();
            if (chosen < 0 && !CollectLoopCandidates().empty()) {
                AdvanceToNextLoop();
                chosen = searchLoop();
            }
        }
    }
    const bool changed = chosen != currentMilestoneIndex;
    if (changed) {
        StopCompleteEventPortalAutoScroll();
        onboarding.ForgetWalkThroughs();
        pointer.ForgetThreeCardsDelay();
    }
    currentMilestoneIndex = chosen;
    if (chosen >= 0) ActivateMilestone(chosen);
    if (chosen < 0) ShowEmptyPanel("All milestones cleared!");
    else UpdateUI(animateIfChanged && changed);
    TryShowIntroSpawnThreeCardsDialogue(nullptr);
}

void MilestoneManagerBody::ActivateMilestone(int index) {
    if (index < 0 || index >= static_cast<int>(allMilestones.size())) return;
    if (!IsTrackingAllowed()) return;
    const MilestoneDefinition& d = allMilestones[static_cast<size_t>(index)];
    MilestoneState& s = states[static_cast<size_t>(index)];
    if (d.type == MilestoneType::CompleteEventPortal && !s.isClaimed) EventManager::ForceUnlockGoblinEventByMilestone();
    // Granted on a pass that finds the milestone already activated, not on the first one.
    if (currentLoopNumber == 1 && !IsIntroIndex(index) && d.type == MilestoneType::CompleteEventPortal && !s.isClaimed &&
        !s.isCompleted && s.timesClaimed == s.activatedForTimesClaimed)
        EventManager::GrantGoblinMilestoneFreeEntryIfNeeded();
    if (IsIntroIndex(index) && d.type == MilestoneType::ReleaseSouls && !s.isClaimed && !s.isCompleted && GetHooks().topUpIntroSoulCharge)
        GetHooks().topUpIntroSoulCharge();
    if (s.timesClaimed != s.activatedForTimesClaimed) {
        s.activatedForTimesClaimed = s.timesClaimed;
        s.isCompleted = false;
        if (IsCountedMilestoneType(d.type)) s.currentProgress = 0;
        SaveMilestoneState(index);
        PPAdapter::Save();
    }
    EvaluateActiveMilestoneProgress(false);
}

void MilestoneManagerBody::EvaluateActiveMilestoneProgress(bool updateUI) {
    if (!IsTrackingAllowed()) return;
    const MilestoneDefinition* d = Current();
    MilestoneState* s = CurrentState();
    if (!d || !s) return;
    const bool wasCompleted = s->isCompleted;
    const int t = GetTargetValue(*d, *s);
    int value = s->currentProgress;
    auto level = [](UpgradeType type) {
        return UpgradeManager::Instance ? UpgradeManager::Instance->GetUpgradeLevel(type) : 0;
    };
    switch (d->type) {
    case MilestoneType::ReachAttackLevel: value = std::clamp(level(UpgradeType::Attack), 0, t); break;
    case MilestoneType::ReachHealthLevel: value = std::clamp(level(UpgradeType::Health), 0, t); break;
    case MilestoneType::ReachHealthRegenLevel: value = std::clamp(level(UpgradeType::HealthRegen), 0, t); break;
    case MilestoneType::ReachWorld: {
        const int w = RunWorldNumber();
        s->currentProgress = std::min(w, t);
        s->isCompleted = w >= t;
        value = -1;
        break;
    }
    case MilestoneType::EquipSoulCard:
        value = std::clamp(std::max(GetHooks().equippedSoulCardCount ? GetHooks().equippedSoulCardCount() : 0, s->currentProgress), 0, t);
        break;
    case MilestoneType::KillBoss:
        value = IsIntroIndex(currentMilestoneIndex) && RunWorldNumber() >= 11 ? t : std::clamp(value, 0, t);
        break;
    default: value = std::clamp(value, 0, t); break;
    }
    if (value >= 0) {
        s->currentProgress = value;
        s->isCompleted = value >= t;
    }
    SaveMilestoneState(currentMilestoneIndex);
    PPAdapter::Save();
    if (!s->isCompleted || s->isClaimed) {
        StopClaimReadyAnimation();
    } else if (IsClaimAllowedByFirstEquipLock(currentMilestoneIndex)) {
        if (!wasCompleted) PlayClaimReadyAnimation();
    } else {
        StopClaimReadyAnimation();
    }
    if (updateUI) UpdateUI(false);
}

bool MilestoneManagerBody::IsClaimAllowedByFirstEquipLock(int index) const {
    if (!showFirstEquipGuide || currentLoopNumber != 1) return true;
    if (index < 0 || index >= static_cast<int>(allMilestones.size())) return true;
    return onboarding.FirstEquipDone(allMilestones[static_cast<size_t>(index)].type);
}

void MilestoneManagerBody::OnClaimButtonPressed() {
    if (!IsTrackingAllowed()) return;
    const MilestoneDefinition* d = Current();
    MilestoneState* s = CurrentState();
    if (!d || !s || !s->isCompleted || s->isClaimed || !IsClaimAllowedByFirstEquipLock(currentMilestoneIndex)) return;
    const int reward = d->rewardSoulShards;
    if (reward > 0)
        if (CurrencyManager* book = CurrencyManager::Instance) book->AddSoulShards(reward);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayCurrencyRewardSound();
    if (reward > 0) PlayRewardPopup(reward);
    s->isClaimed = true;
    s->timesClaimed = s->timesClaimed < 0 ? 1 : s->timesClaimed + 1;
    SaveMilestoneState(currentMilestoneIndex);
    PPAdapter::Save();
    RefreshCurrentMilestone(true);
}

// --- life --------------------------------------------------------------------------------------------

void MilestoneManagerBody::Awake() {
    if (!ClaimInstance()) return;
    // The soul cards tell the track of equips and upgrades and ask for the upgrade intro.
    CardHooks::notifyCardEquipped = [](int slot) {
        if (!Instance) return;
        Instance->NotifySoulCardEquipped(1);
        Instance->NotifySoulCardEquippedSlot(slot);
    };
    CardHooks::notifyCardUpgradeApplied = [] {
        if (Instance) Instance->NotifySoulCardUpgradeApplied();
    };
    CardHooks::isSoulEquipUpgradeIntroActive = [] { return Instance && Instance->IsSoulEquipUpgradeIntroActive(); };
    unlocks.Load();
    panel.TakeRestingLooks();
}

void MilestoneManagerBody::Start() {
    if (Instance != this) return;
    started_ = true;
    if (engine::Button* claim = panel.Bound().claimButton.get()) {
        claimSub_.Reset();
        claimSub_ = claim->onClick.Subscribe([this] { OnClaimButtonPressed(); });
    }
    LoadState();
    RefreshCurrentMilestone(true);
    worldSub_ = RunView::OnWorldNumberChanged().Subscribe([this](int) { RefreshCurrentMilestone(false); });
    upgradeSub_ = UpgradeManager::UpgradeLevelChanged().Subscribe(
        [this](UpgradeType type, int level) { NotifyUpgradeLevelChange(static_cast<int>(type), level); });
    if (isActiveAndEnabled()) StartRoutine(DeferredRefresh());
}

engine::Routine MilestoneManagerBody::DeferredRefresh() {
    co_await engine::NextFrame{};
    EvaluateActiveMilestoneProgress(true);
}

void MilestoneManagerBody::Update() {
    if (Instance != this || !started_) return;
    if (!IsTrackingAllowed()) {
        HideGuidePointer();
        return;
    }
    if (onboarding.MarkDoneSteps(*this)) {
        UpdateUI(false);
        return;
    }
    TryShowIntroSpawnThreeCardsDialogue(nullptr);
    // The pointer is only drawn, but for the intro's guided draws (free while it points at
    // their button): otherwise a headless frame leaves it as it stands, and the track's own
    // moves and a drawn frame still place it.
    if (!engine::Engine::headlessStep() || MayGuideAFreeDraw()) UpdateGuidePointer(false);
}

void MilestoneManagerBody::OnDisable() {
    StopCompleteEventPortalAutoScroll();
    onboarding.ForgetWalkThroughs();
    HideGuidePointer();
}

void MilestoneManagerBody::OnDestroy() {
    worldSub_.Reset();
    upgradeSub_.Reset();
    claimSub_.Reset();
    panel.KillPulseAndPopup();
    StopCompleteEventPortalAutoScroll();
    onboarding.StopListening();
    HideGuidePointer();
    ReleaseInstance();
}

// --- the panel's goal -------------------------------------------------------------------------

void MilestoneManagerBody::UpdateUI(bool animatePanelIfNeeded) {
    const MilestoneDefinition* d = Current();
    if (!d || currentMilestoneIndex >= static_cast<int>(states.size())) {
        ShowEmptyPanel(allMilestones.empty() ? "No milestones configured" : "All milestones cleared!");
        return;
    }
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    const int t = GetTargetValue(*d, s);
    MilestonePanel::Goal goal;
    goal.title = GetTitle(currentMilestoneIndex);
    goal.progress = d->type == MilestoneType::ReachWorld
                        ? "Progress " + FormatWorldStage(std::clamp(s.currentProgress, 1, t))
                        : fmt::format("Progress {}/{}", std::clamp(s.currentProgress, 0, t), t);
    goal.target = t;
    goal.value = std::clamp(s.currentProgress, 0, t);
    goal.reward = d->rewardSoulShards;
    goal.claimable =
        IsTrackingAllowed() && s.isCompleted && !s.isClaimed && IsClaimAllowedByFirstEquipLock(currentMilestoneIndex);
    panel.ShowGoal(goal, animatePanelIfNeeded, Tuning());
    if (IsTrackingAllowed()) UpdateGuidePointer(animatePanelIfNeeded);
    else HideGuidePointer();
}

void MilestoneManagerBody::ShowEmptyPanel(const char* text) {
    StopClaimReadyAnimation();
    HideGuidePointer();
    panel.ShowEmpty(text);
}

// --- the counting hooks, the screen unlocks and the onboarding answers ----------------------------

namespace {

bool HasProgress(const MilestoneState& s) { return s.currentProgress > 0 || s.isCompleted || s.isClaimed || s.timesClaimed > 0; }

constexpr MilestoneType kSpellTypes[] = {MilestoneType::SpawnSpell};
constexpr MilestoneType kArmoryTypes[] = {MilestoneType::SpawnBow, MilestoneType::SpawnArmor};
constexpr MilestoneType kSoulTypes[] = {MilestoneType::ReleaseSouls, MilestoneType::EquipSoulCard};
constexpr MilestoneType kSummonTypes[] = {MilestoneType::SpawnBow, MilestoneType::SpawnArmor, MilestoneType::SpawnSpell,
                                          MilestoneType::SpawnPet, MilestoneType::CompleteEventPortal};

struct TypeTable {
    const MilestoneType* begin = nullptr;
    const MilestoneType* end = nullptr;
    bool Contains(MilestoneType t) const { return begin && std::find(begin, end, t) != end; }
    explicit operator bool() const { return begin != nullptr; }
};

}  // namespace

// --- counting ----------------------------------------------------------------------------------

bool MilestoneManagerBody::SetUnlockFlag(MilestoneScreenUnlocks::Opened which) {
    if (unlocks.Has(which) || !IsTrackingAllowed()) return false;
    return unlocks.Open(which);
}

void MilestoneManagerBody::HandleSpawnProgress(MilestoneType expected, int amount) {
    if (!IsTrackingAllowed() || amount < 1) return;
    const MilestoneDefinition* d = Current();
    MilestoneState* s = CurrentState();
    if (!d || !s || d->type != expected) return;
    if (expected == MilestoneType::SpawnPet && !IsPetSummoningOpen()) return;
    if (s->isClaimed || s->timesClaimed != s->activatedForTimesClaimed) return;
    const int t = GetTargetValue(*d, *s);
    const bool wasCompleted = s->isCompleted;
    const int before = s->currentProgress;
    s->currentProgress = std::clamp(before + amount, 0, t);
    s->isCompleted = s->currentProgress >= t;
    SaveMilestoneState(currentMilestoneIndex);
    PPAdapter::Save();
    if (!wasCompleted && s->isCompleted) {
        if (IsClaimAllowedByFirstEquipLock(currentMilestoneIndex)) PlayClaimReadyAnimation();
        else StopClaimReadyAnimation();
    }
    if (s->currentProgress != before) UpdateUI(false);
}

void MilestoneManagerBody::NotifyBowSpawned(int amount) {
    if (amount > 0) SetUnlockFlag(Opened::ArmoryByBow);
    HandleSpawnProgress(MilestoneType::SpawnBow, amount);
}
void MilestoneManagerBody::NotifyArmorSpawned(int amount) {
    if (amount > 0) SetUnlockFlag(Opened::ArmoryByArmor);
    HandleSpawnProgress(MilestoneType::SpawnArmor, amount);
}
void MilestoneManagerBody::NotifySpellSpawned(int amount) {
    if (amount > 0) SetUnlockFlag(Opened::SpellPanel);
    HandleSpawnProgress(MilestoneType::SpawnSpell, amount);
}
void MilestoneManagerBody::NotifyPetSpawned(int amount) { HandleSpawnProgress(MilestoneType::SpawnPet, amount); }
void MilestoneManagerBody::NotifyEventPortalCompleted() { HandleSpawnProgress(MilestoneType::CompleteEventPortal, 1); }
void MilestoneManagerBody::NotifySoulsReleased(int amount) {
    if (amount > 0) SetUnlockFlag(Opened::SoulArmoryByRelease);
    HandleSpawnProgress(MilestoneType::ReleaseSouls, amount);
}
void MilestoneManagerBody::NotifyEnemyKilled(int amount) { HandleSpawnProgress(MilestoneType::KillEnemies, amount); }
void MilestoneManagerBody::NotifySoulCardEquipped(int amount) {
    if (amount > 0) SetUnlockFlag(Opened::SoulArmoryByEquip);
    HandleSpawnProgress(MilestoneType::EquipSoulCard, amount);
}

// Only boss fights of the first world (linear worlds 1 to 10) count.
void MilestoneManagerBody::NotifyBossAttempted(int attemptedWorldNumber) {
    const int n = std::max(1, attemptedWorldNumber);
    if ((n - 1) / 10 + 1 != 1) return;
    HandleSpawnProgress(MilestoneType::KillBoss, 1);
}

void MilestoneManagerBody::NotifySoulCardEquippedSlot(int slotIndex) {
    if (!IsTrackingAllowed() || slotIndex < 0) return;
    onboarding.RememberSoulGuideSlot(*this, slotIndex);
    if (IsSoulEquipUpgradeIntroActive()) UpdateGuidePointer(false);
}

void MilestoneManagerBody::NotifySoulCardUpgradeApplied() {
    if (!IsTrackingAllowed() || onboarding.SoulUpgradeGuideDone()) return;
    onboarding.MarkSoulUpgradeGuideDone(*this);
    UpdateGuidePointer(false);
}

void MilestoneManagerBody::NotifyUpgradeLevelChange(int upgradeType, int) {
    const MilestoneDefinition* d = Current();
    if (!d) return;
    const bool matches = (d->type == MilestoneType::ReachAttackLevel && upgradeType == static_cast<int>(UpgradeType::Attack)) ||
                         (d->type == MilestoneType::ReachHealthLevel && upgradeType == static_cast<int>(UpgradeType::Health)) ||
                         (d->type == MilestoneType::ReachHealthRegenLevel &&
                          upgradeType == static_cast<int>(UpgradeType::HealthRegen));
    if (matches) EvaluateActiveMilestoneProgress(true);
}

// --- screens --------------------------------------------------------------------------------------

bool MilestoneManagerBody::TableUnlocked(int toggleIndex) const {
    TypeTable table;
    if (toggleIndex == firstEquipSpellPanelToggleIndex) table = {std::begin(kSpellTypes), std::end(kSpellTypes)};
    else if (toggleIndex == armoryPanelToggleIndex) table = {std::begin(kArmoryTypes), std::end(kArmoryTypes)};
    else if (toggleIndex == soulArmoryPanelToggleIndex) table = {std::begin(kSoulTypes), std::end(kSoulTypes)};
    else if (toggleIndex == summonPanelToggleIndex && !keepSummonPanelToggleAlwaysUnlocked)
        table = {std::begin(kSummonTypes), std::end(kSummonTypes)};
    if (!table) return true;
    for (size_t i = 0; i < allMilestones.size() && i < states.size(); ++i)
        if (table.Contains(allMilestones[i].type) && (states[i].isClaimed || states[i].timesClaimed > 0)) return true;
    const MilestoneDefinition* d = Current();
    const MilestoneState* s = currentMilestoneIndex >= 0 && currentMilestoneIndex < static_cast<int>(states.size())
                                  ? &states[static_cast<size_t>(currentMilestoneIndex)]
                                  : nullptr;
    return d && s && !s->isClaimed && table.Contains(d->type);
}

bool MilestoneManagerBody::IsMainPanelToggleUnlocked(int toggleIndex) {
    if (toggleIndex == skillMasteryPanelToggleIndex) {
        if (unlocks.Has(Opened::SkillMastery)) return true;
        if (!IsTrackingAllowed()) return false;
        EssenceText* essence = EssenceText::Instance;
        if (!essence || essence->GetEssenceCount() <= 0) return false;
        SetUnlockFlag(Opened::SkillMastery);
        return true;
    }
    if (toggleIndex == firstEquipSpellPanelToggleIndex && unlocks.SpellPanelOpen()) return true;
    if (toggleIndex == armoryPanelToggleIndex && unlocks.ArmoryOpen()) return true;
    if (toggleIndex == soulArmoryPanelToggleIndex && unlocks.SoulArmoryOpen()) return true;
    return TableUnlocked(toggleIndex);
}

bool MilestoneManagerBody::TryGetMainPanelToggleUnlockRequirement(int toggleIndex, std::string& text) const {
    text.clear();
    if (toggleIndex == skillMasteryPanelToggleIndex) {
        const bool open = unlocks.Has(Opened::SkillMastery) ||
                          (IsTrackingAllowed() && EssenceText::Instance && EssenceText::Instance->GetEssenceCount() > 0);
        if (open) return false;
        text = "Collect Boss Essence";
        return true;
    }
    TypeTable table;
    const char* fallback = "Progress milestones to unlock";
    if (toggleIndex == firstEquipSpellPanelToggleIndex) {
        table = {std::begin(kSpellTypes), std::end(kSpellTypes)};
        fallback = "Complete a spell milestone";
    } else if (toggleIndex == armoryPanelToggleIndex) {
        table = {std::begin(kArmoryTypes), std::end(kArmoryTypes)};
        fallback = "Complete a bow or armor milestone";
    } else if (toggleIndex == soulArmoryPanelToggleIndex) {
        table = {std::begin(kSoulTypes), std::end(kSoulTypes)};
        fallback = "Complete a soul milestone";
    } else if (toggleIndex == summonPanelToggleIndex && !keepSummonPanelToggleAlwaysUnlocked) {
        table = {std::begin(kSummonTypes), std::end(kSummonTypes)};
        fallback = "Complete a summoning milestone";
    }
    if (!table || const_cast<MilestoneManagerBody*>(this)->IsMainPanelToggleUnlocked(toggleIndex)) return false;
    int pending = -1;
    if (const MilestoneDefinition* d = Current(); d && !states[static_cast<size_t>(currentMilestoneIndex)].isClaimed &&
                                                  table.Contains(d->type))
        pending = currentMilestoneIndex;
    for (size_t i = 0; pending < 0 && i < allMilestones.size() && i < states.size(); ++i)
        if (table.Contains(allMilestones[i].type) && !states[i].isClaimed) pending = static_cast<int>(i);
    if (pending >= 0) text = GetTitle(pending);
    if (MyGame::text::IsBlank(text)) text = fallback;
    return !MyGame::text::IsBlank(text);
}

void MilestoneManagerBody::BackFillUnlockFlags() {
    if (!IsTrackingAllowed()) return;
    auto any = [&](MilestoneType type) {
        for (size_t i = 0; i < allMilestones.size() && i < states.size(); ++i)
            if (allMilestones[i].type == type && HasProgress(states[i])) return true;
        return false;
    };
    bool changed = false;
    auto drawnOrEquipped = [&](MilestoneType type) { return onboarding.FirstEquipDone(type) || any(type); };
    changed |= unlocks.FillIf(Opened::SpellPanel, drawnOrEquipped(MilestoneType::SpawnSpell));
    changed |= unlocks.FillIf(Opened::ArmoryByBow, drawnOrEquipped(MilestoneType::SpawnBow));
    changed |= unlocks.FillIf(Opened::ArmoryByArmor, drawnOrEquipped(MilestoneType::SpawnArmor));
    changed |= unlocks.FillIf(Opened::SoulArmoryByRelease, any(MilestoneType::ReleaseSouls));
    changed |= unlocks.FillIf(Opened::SoulArmoryByEquip, any(MilestoneType::EquipSoulCard));
    if (changed) PPAdapter::Save();
}

// --- onboarding answers --------------------------------------------------------------------------------

bool MilestoneManagerBody::IsQuestPanelButtonUnlocked() const {
    return (introCompleted && currentLoopNumber > 0) || RunWorldNumber() > 1;
}

bool MilestoneManagerBody::MayGuideAFreeDraw() const {
    if (!enableCustomIntro || introMilestoneCount == 0 || introCompleted || currentLoopNumber != 1) return false;
    const MilestoneDefinition* d = Current();
    if (!d || !IsIntroIndex(currentMilestoneIndex) || states[static_cast<size_t>(currentMilestoneIndex)].isClaimed)
        return false;
    return d->type == MilestoneType::SpawnBow || d->type == MilestoneType::SpawnArmor || d->type == MilestoneType::SpawnSpell;
}

bool MilestoneManagerBody::IsIntroGuidedSummonFree(const engine::Transform* button, MilestoneType type) const {
    if (!button || !MayGuideAFreeDraw() || Current()->type != type) return false;
    return pointer.StandsOn(button, currentMilestoneIndex);
}

int MilestoneManagerBody::GetIntroSpawnThreeCardsIndex() const {
    ThreeCardsAnswer& a = threeCards_;
    const int frame = engine::Time::frameCount();
    if (a.frame == frame && a.list == allMilestones.data() && a.size == allMilestones.size() &&
        a.introCount == introMilestoneCount)
        return a.index;
    a = {frame, allMilestones.data(), allMilestones.size(), introMilestoneCount, -1};
    for (int i = 0; i < introMilestoneCount && i < static_cast<int>(allMilestones.size()); ++i) {
        const MilestoneDefinition& d = allMilestones[static_cast<size_t>(i)];
        if (d.type != MilestoneType::ReleaseSouls) continue;
        // Searched in place rather than on a lowered copy.
        if (d.targetValue == 1 || MyGame::text::ContainsIgnoringCase(d.titleOverride, "spawn 3")) return a.index = i;
    }
    return -1;
}

bool MilestoneManagerBody::OnboardingThreeCardsClaimed() const {
    const int three = GetIntroSpawnThreeCardsIndex();
    return three >= 0 && three < static_cast<int>(states.size()) && states[static_cast<size_t>(three)].isClaimed;
}

bool MilestoneManagerBody::OnboardingScreenOpen(int toggleIndex) const {
    ButtonHighlightManager* bar = pointer.Bar();
    return bar && bar->IsMainPanelOpen(toggleIndex);
}

bool MilestoneManagerBody::IsSoulEquipUpgradeIntroActive() const { return onboarding.SoulIntroActive(*this); }

bool MilestoneManagerBody::IsFirstCompleteEventPortalMilestoneActiveForFreeEntry() const {
    const MilestoneDefinition* d = Current();
    if (!d || currentLoopNumber != 1 || IsIntroIndex(currentMilestoneIndex) || d->type != MilestoneType::CompleteEventPortal)
        return false;
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    return !s.isClaimed && !s.isCompleted && s.timesClaimed == s.activatedForTimesClaimed;
}
