/*
 * Keeps one goal current and moves it on: reports of what the player did are counted on the track,
 * and the claim pulse, panel and guide pointer follow what the track answers. A claim pays the
 * reward, marks the goal claimed and goes back through RefreshCurrentMilestone, which chooses,
 * activates and shows the next one. Screen gates are answered from the stored flags first, then
 * from goals of matching types that were claimed or are current. Awake loads the flags before
 * Start loads the goals, because that load also back-fills the flags. Claiming and opening a flag
 * both need IsTrackingAllowed.
 */
#include "rewards/MilestoneManagerBody.h"

#include <algorithm>
#include <optional>
#include <vector>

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

// Either sign is enough: a goal whose isClaimed is false but whose timesClaimed is 2 still answers
// true.
bool EverClaimed(const MilestoneState& s) { return s.isClaimed || s.timesClaimed >= 1; }

}  // namespace

// --- the gate, the world, the goals' host ---------------------------------------------------------

bool MilestoneManagerBody::IsTrackingAllowed() {
    // The goals' keys are global, so without the slot test play in another slot would move the
    // same goals. All three conditions must hold.
    return SaveSlotManager::CurrentSlot() == SaveSlot::Normal && !SaveSlotManager::IsSlotTransitioning() &&
           !SaveSlotManager::AreWritesSuppressed();
}

// Zero or a negative world number reads as world 1, so the comparisons built on this start from a
// valid world.
int MilestoneManagerBody::RunWorldNumber() const { return std::max(1, ProgressView::WorldNumber()); }

bool MilestoneManagerBody::IsPetSummoningOpen() const {
    // A hook that is set decides alone, even when it says false; the world threshold serves only
    // without one. A threshold of 0 is raised to 1, which RunWorldNumber always reaches.
    if (GetHooks().isPetSummoningOpen) return GetHooks().isPetSummoningOpen();
    return RunWorldNumber() >= std::max(Tuning().fallbackPetSummoningUnlockWorldNumber, 1);
}

int MilestoneManagerBody::TrackUpgradeLevel(UpgradeType type) const {
    return UpgradeManager::Instance ? UpgradeManager::Instance->GetUpgradeLevel(type) : 0;
}

int MilestoneManagerBody::TrackEquippedSoulCards() const {
    return GetHooks().equippedSoulCardCount ? GetHooks().equippedSoulCardCount() : 0;
}

void MilestoneManagerBody::TrackOpenEventPortal() { EventManager::ForceUnlockGoblinEventByMilestone(); }

void MilestoneManagerBody::TrackGrantEventPortalEntry() { EventManager::GrantGoblinMilestoneFreeEntryIfNeeded(); }

void MilestoneManagerBody::TrackTopUpSoulCharge() {
    if (GetHooks().topUpIntroSoulCharge) GetHooks().topUpIntroSoulCharge();
}

// --- the walk-throughs' host ---------------------------------------------------------------------

bool MilestoneManagerBody::OnboardingAnyClaim() const {
    const std::vector<MilestoneState>& states = track.States();
    return std::any_of(states.begin(), states.end(), [](const MilestoneState& s) { return s.timesClaimed > 0 || s.isClaimed; });
}

// Both flags are only ever raised here, never cleared, so the caller must start them at false. One
// armor goal can raise both: isClaimed false with timesClaimed 1 is unclaimed now and claimed
// before.
void MilestoneManagerBody::OnboardingArmorGoals(bool& unclaimed, bool& everClaimed) const {
    const std::vector<MilestoneDefinition>& list = track.Milestones();
    const std::vector<MilestoneState>& states = track.States();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].type != MilestoneType::SpawnArmor) continue;
        if (!states[i].isClaimed) unclaimed = true;
        if (EverClaimed(states[i])) everClaimed = true;
    }
}

// The order matters: the back-fill reads the goals' states and the first-equip steps, so both must
// be loaded before it. When the track does not load, the other two are left alone.
void MilestoneManagerBody::LoadState() {
    if (!track.Load(*this)) return;
    onboarding.Load(*this);
    BackFillUnlockFlags();
}

// --- choosing, activating, evaluating, claiming ------------------------------------------------------

void MilestoneManagerBody::RefreshCurrentMilestone(bool animateIfChanged) {
    if (track.Empty() && Tuning().introMilestones.empty() && Tuning().milestones.empty()) {
        ShowEmptyPanel("No milestones configured");
        return;
    }
    if (track.NeedsLoad()) LoadState();
    // Asked again because the load may still leave the track without goals to choose from.
    if (track.Empty()) {
        ShowEmptyPanel("No milestones configured");
        return;
    }
    // A negative index means no goal is left to show.
    const int chosen = track.ChooseGoal(*this);
    const bool changed = chosen != track.CurrentIndex();
    // The scroll, the walk-throughs and the dialogue delay belong to the goal being left, so they
    // are dropped before the new one takes its place. When the same goal is chosen again they
    // carry on.
    if (changed) {
        StopCompleteEventPortalAutoScroll();
        onboarding.ForgetWalkThroughs();
        pointer.ForgetThreeCardsDelay();
    }
    track.MakeCurrent(chosen);
    // Activation evaluates with panel updates off, so the panel is drawn once, after the goal's
    // progress is known. It animates only when the caller asked for it and the goal really
    // changed.
    if (chosen >= 0) ActivateMilestone(chosen);
    if (chosen < 0) ShowEmptyPanel("All milestones cleared!");
    else UpdateUI(animateIfChanged && changed);
    TryShowIntroSpawnThreeCardsDialogue(nullptr);
}

void MilestoneManagerBody::ActivateMilestone(int index) {
    if (track.Activate(*this, index)) EvaluateActiveMilestoneProgress(false);
}

// Measures the current goal afresh and sets the claim pulse to match. The pulse starts only on the
// step from unfinished to finished, which wasCompleted tells apart, so measuring a finished goal
// again does not restart it.
void MilestoneManagerBody::EvaluateActiveMilestoneProgress(bool updateUI) {
    if (!IsTrackingAllowed()) return;
    bool wasCompleted = false;
    // Leaving here also keeps GoalState() from being asked, which needs a current goal.
    if (!track.Evaluate(*this, wasCompleted)) return;
    const MilestoneState& s = GoalState();
    if (!s.isCompleted || s.isClaimed) {
        StopClaimReadyAnimation();
    } else if (IsClaimAllowedByFirstEquipLock(track.CurrentIndex())) {
        if (!wasCompleted) PlayClaimReadyAnimation();
    } else {
        StopClaimReadyAnimation();
    }
    if (updateUI) UpdateUI(false);
}

// The lock holds only in loop 1 with the first-equip guide switched on; in loop 2 a finished goal
// can be claimed without the equip step. An index outside the list, such as -1 for no goal, counts
// as allowed, so callers must test for a goal themselves.
bool MilestoneManagerBody::IsClaimAllowedByFirstEquipLock(int index) const {
    if (!Tuning().showFirstEquipGuide || track.LoopNumber() != 1) return true;
    if (index < 0 || index >= static_cast<int>(track.Milestones().size())) return true;
    return onboarding.FirstEquipDone(track.Milestones()[static_cast<size_t>(index)].type);
}

void MilestoneManagerBody::OnClaimButtonPressed() {
    if (!IsTrackingAllowed()) return;
    const MilestoneDefinition* d = track.Current();
    const MilestoneState* s = track.CurrentState();
    // The same conditions that UpdateUI puts into claimable, tested again at the press because the
    // state may have moved since the panel was last drawn.
    if (!d || !s || !s->isCompleted || s->isClaimed || !IsClaimAllowedByFirstEquipLock(track.CurrentIndex())) return;
    // Read before the claim moves the track on. A reward of 0 skips the payout and the popup, but
    // the goal is still claimed and the sound still plays.
    const int reward = d->rewardSoulShards;
    if (reward > 0)
        if (CurrencyManager* book = CurrencyManager::Instance) book->AddSoulShards(reward);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayCurrencyRewardSound();
    if (reward > 0) PlayRewardPopup(reward);
    // The claim is recorded before the refresh, so that the next choice is made with this goal
    // already claimed.
    track.ClaimCurrent(*this);
    RefreshCurrentMilestone(true);
}

// --- life --------------------------------------------------------------------------------------------

void MilestoneManagerBody::Awake() {
    // Without the instance slot this component sets no hooks and loads nothing; Start and Update
    // test Instance for the same reason.
    if (!ClaimInstance()) return;
    // The soul cards tell the track of equips and upgrades and ask for the upgrade intro.
    CardHooks::notifyCardEquipped = [](int slot) {
        // These hooks are not taken back in OnDestroy, so they look up Instance at each call
        // instead of capturing this, and do nothing when there is no track.
        if (!Instance) return;
        // One equip makes two reports: the first opens the screen flag and counts toward the goal,
        // the second gives the upgrade guide its slot.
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
    if (engine::Button* claim = panel.Bound().claimButton.get()) {
        // Dropping the old subscription first keeps one press from claiming through two listeners
        // if this runs twice.
        claimSub_.Reset();
        claimSub_ = claim->onClick.Subscribe([this] { OnClaimButtonPressed(); });
    }
    LoadState();
    RefreshCurrentMilestone(true);
    // Subscribed after the load and the first choice, so no event is handled ahead of them. A new
    // world runs the whole choice again, not just a count, since the host's answers on world
    // number and pet summoning depend on it.
    worldSub_ = RunView::OnWorldNumberChanged().Subscribe([this](int) { RefreshCurrentMilestone(false); });
    upgradeSub_ = UpgradeManager::UpgradeLevelChanged().Subscribe(
        [this](UpgradeType type, int level) { NotifyUpgradeLevelChange(static_cast<int>(type), level); });
    if (isActiveAndEnabled()) StartRoutine(DeferredRefresh());
}

engine::Routine MilestoneManagerBody::DeferredRefresh() {
    // Waiting a frame lets values that other components set in the meantime, such as upgrade
    // levels or equipped cards, enter this second evaluation.
    co_await engine::NextFrame{};
    EvaluateActiveMilestoneProgress(true);
}

void MilestoneManagerBody::Update() {
    if (Instance != this || !track.Loaded()) return;
    if (!IsTrackingAllowed()) {
        HideGuidePointer();
        return;
    }
    // A finished step can lift the claim lock and move the pointer. UpdateUI shows both, so the
    // rest of this frame's work is skipped.
    if (onboarding.MarkDoneSteps(*this)) {
        UpdateUI(false);
        return;
    }
    TryShowIntroSpawnThreeCardsDialogue(nullptr);
    // The pointer is only drawn, but for the intro's guided draws (free while it points at
    // their button): otherwise a headless frame leaves it as it stands, and the track's own
    // moves and a drawn frame still place it.
    if (!engine::Engine::headlessStep() || track.MayGuideAFreeDraw(*this)) UpdateGuidePointer(false);
}

// Puts away the passing guidance only. The subscriptions stay, so claims and world or upgrade
// changes still reach a disabled track until OnDestroy.
void MilestoneManagerBody::OnDisable() {
    StopCompleteEventPortalAutoScroll();
    onboarding.ForgetWalkThroughs();
    HideGuidePointer();
}

void MilestoneManagerBody::OnDestroy() {
    // The callbacks capture this, so they are cut off before anything is taken down. The instance
    // slot is given up last, once the parts have put away what they show.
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
    const MilestoneDefinition* d = track.Current();
    // GoalState() indexes the states directly, so both a goal and a state at its index are needed
    // from here on.
    if (!d || track.CurrentIndex() >= static_cast<int>(track.States().size())) {
        ShowEmptyPanel(track.Empty() ? "No milestones configured" : "All milestones cleared!");
        return;
    }
    const MilestoneState& s = GoalState();
    const int t = MilestoneTrack::GetTargetValue(*d, s);
    MilestonePanel::Goal goal;
    goal.title = track.GetTitle(track.CurrentIndex());
    // Progress past the target is shown as the target: 7 of 5 reads "Progress 5/5". World goals
    // clamp from 1 because worlds start there. std::clamp needs the target to be no lower than
    // that bound, so at least 1 for worlds and 0 for the others.
    goal.progress = d->type == MilestoneType::ReachWorld
                        ? "Progress " + MilestoneTrack::FormatWorldStage(std::clamp(s.currentProgress, 1, t))
                        : fmt::format("Progress {}/{}", std::clamp(s.currentProgress, 0, t), t);
    goal.target = t;
    goal.value = std::clamp(s.currentProgress, 0, t);
    goal.reward = d->rewardSoulShards;
    goal.claimable =
        IsTrackingAllowed() && s.isCompleted && !s.isClaimed && IsClaimAllowedByFirstEquipLock(track.CurrentIndex());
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

// Wider than EverClaimed: a goal that has counted a single step, say 1 of 20, already answers
// true.
bool HasProgress(const MilestoneState& s) { return s.currentProgress > 0 || s.isCompleted || s.isClaimed || s.timesClaimed > 0; }

// The goal types that open each screen. A type may stand in more than one table: claiming a bow
// goal opens both the armory and the summon screen.
constexpr MilestoneType kSpellTypes[] = {MilestoneType::SpawnSpell};
constexpr MilestoneType kArmoryTypes[] = {MilestoneType::SpawnBow, MilestoneType::SpawnArmor};
constexpr MilestoneType kSoulTypes[] = {MilestoneType::ReleaseSouls, MilestoneType::EquipSoulCard};
constexpr MilestoneType kSummonTypes[] = {MilestoneType::SpawnBow, MilestoneType::SpawnArmor, MilestoneType::SpawnSpell,
                                          MilestoneType::SpawnPet, MilestoneType::CompleteEventPortal};

// A view into one of the static arrays above, owning nothing. The default, with null pointers,
// means that no table gates the screen; it contains no type and tests as false.
struct TypeTable {
    const MilestoneType* begin = nullptr;
    const MilestoneType* end = nullptr;
    bool Contains(MilestoneType t) const { return begin && std::find(begin, end, t) != end; }
    explicit operator bool() const { return begin != nullptr; }
};

}  // namespace

// --- counting ----------------------------------------------------------------------------------

bool MilestoneManagerBody::SetUnlockFlag(MilestoneScreenUnlocks::Opened which) {
    // The flag is looked up first, so repeated reports for an open screen write nothing. True only
    // comes back when this call opened it.
    if (unlocks.Has(which) || !IsTrackingAllowed()) return false;
    return unlocks.Open(which);
}

void MilestoneManagerBody::HandleSpawnProgress(MilestoneType expected, int amount) {
    // An empty result means the report did not count for the current goal, so pulse and panel stay
    // as they are. Otherwise completedNow drives the pulse and moved drives the redraw, each on
    // its own.
    const std::optional<MilestoneTrack::Counted> counted = track.Count(*this, expected, amount);
    if (!counted) return;
    if (counted->completedNow) {
        if (IsClaimAllowedByFirstEquipLock(track.CurrentIndex())) PlayClaimReadyAnimation();
        else StopClaimReadyAnimation();
    }
    if (counted->moved) UpdateUI(false);
}

void MilestoneManagerBody::NotifyBowSpawned(int amount) {
    // The flag does not depend on the current goal: a bow drawn during a kill goal still opens the
    // armory. An amount of 0 or less opens nothing.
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
// Pets, portals and kills have no screen flag to set, so their reports only count.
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
    // Integer division puts ten linear worlds in a group: world 10 gives (10 - 1) / 10 + 1 = 1 and
    // counts, world 11 gives 2 and is left out. Numbers below 1 are taken as world 1 and count.
    const int n = std::max(1, attemptedWorldNumber);
    if ((n - 1) / 10 + 1 != 1) return;
    HandleSpawnProgress(MilestoneType::KillBoss, 1);
}

void MilestoneManagerBody::NotifySoulCardEquippedSlot(int slotIndex) {
    if (!IsTrackingAllowed() || slotIndex < 0) return;
    // Remembered before the pointer is updated, since the pointer takes its soul-card placement
    // from the onboarding.
    onboarding.RememberSoulGuideSlot(*this, slotIndex);
    if (IsSoulEquipUpgradeIntroActive()) UpdateGuidePointer(false);
}

void MilestoneManagerBody::NotifySoulCardUpgradeApplied() {
    // Only the first upgrade gets past this test; later ones find the guide done. The mark comes
    // before the pointer update, so the pointer is placed with that step finished.
    if (!IsTrackingAllowed() || onboarding.SoulUpgradeGuideDone()) return;
    onboarding.MarkSoulUpgradeGuideDone(*this);
    UpdateGuidePointer(false);
}

// The type arrives as an int and is compared with the enum's values. The reported level is not
// used: a match only starts a fresh evaluation, and upgrades the current goal does not ask for
// cost nothing more.
void MilestoneManagerBody::NotifyUpgradeLevelChange(int upgradeType, int) {
    const MilestoneDefinition* d = track.Current();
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
    if (toggleIndex == Tuning().firstEquipSpellPanelToggleIndex) table = {std::begin(kSpellTypes), std::end(kSpellTypes)};
    else if (toggleIndex == Tuning().armoryPanelToggleIndex) table = {std::begin(kArmoryTypes), std::end(kArmoryTypes)};
    else if (toggleIndex == Tuning().soulArmoryPanelToggleIndex) table = {std::begin(kSoulTypes), std::end(kSoulTypes)};
    else if (toggleIndex == Tuning().summonPanelToggleIndex && !Tuning().keepSummonPanelToggleAlwaysUnlocked)
        table = {std::begin(kSummonTypes), std::end(kSummonTypes)};
    // A toggle that matches no configured index is open, and so is the summon screen when it is
    // set to stay unlocked.
    if (!table) return true;
    const std::vector<MilestoneDefinition>& list = track.Milestones();
    const std::vector<MilestoneState>& states = track.States();
    for (size_t i = 0; i < list.size() && i < states.size(); ++i)
        if (table.Contains(list[i].type) && (states[i].isClaimed || states[i].timesClaimed > 0)) return true;
    const MilestoneDefinition* d = track.Current();
    const MilestoneState* s = track.CurrentState();
    // The current goal opens its own screen before it is claimed, so that the player can get to
    // where it is worked on. With nothing claimed yet, a current armor goal opens the armory.
    return d && s && !s->isClaimed && table.Contains(d->type);
}

bool MilestoneManagerBody::IsMainPanelToggleUnlocked(int toggleIndex) {
    if (toggleIndex == Tuning().skillMasteryPanelToggleIndex) {
        if (unlocks.Has(Opened::SkillMastery)) return true;
        if (!IsTrackingAllowed()) return false;
        EssenceText* essence = EssenceText::Instance;
        if (!essence || essence->GetEssenceCount() <= 0) return false;
        // Stored on the first sight of any essence, so the screen stays open after the count falls
        // back to 0. While tracking is not allowed, only an already stored flag opens it.
        SetUnlockFlag(Opened::SkillMastery);
        return true;
    }
    // The stored flags come before the goals because they can be set without a claim, for instance
    // by a spell drawn outside any spell goal.
    if (toggleIndex == Tuning().firstEquipSpellPanelToggleIndex && unlocks.SpellPanelOpen()) return true;
    if (toggleIndex == Tuning().armoryPanelToggleIndex && unlocks.ArmoryOpen()) return true;
    if (toggleIndex == Tuning().soulArmoryPanelToggleIndex && unlocks.SoulArmoryOpen()) return true;
    return TableUnlocked(toggleIndex);
}

bool MilestoneManagerBody::TryGetMainPanelToggleUnlockRequirement(int toggleIndex, std::string& text) const {
    // Cleared first, so that a false answer, meaning the screen is open or has no gate, leaves
    // none of the caller's old text behind.
    text.clear();
    if (toggleIndex == Tuning().skillMasteryPanelToggleIndex) {
        // The same test as in IsMainPanelToggleUnlocked, but without storing the flag, as this
        // method only asks.
        const bool open = unlocks.Has(Opened::SkillMastery) ||
                          (IsTrackingAllowed() && EssenceText::Instance && EssenceText::Instance->GetEssenceCount() > 0);
        if (open) return false;
        text = "Collect Boss Essence";
        return true;
    }
    TypeTable table;
    const char* fallback = "Progress milestones to unlock";
    if (toggleIndex == Tuning().firstEquipSpellPanelToggleIndex) {
        table = {std::begin(kSpellTypes), std::end(kSpellTypes)};
        fallback = "Complete a spell milestone";
    } else if (toggleIndex == Tuning().armoryPanelToggleIndex) {
        table = {std::begin(kArmoryTypes), std::end(kArmoryTypes)};
        fallback = "Complete a bow or armor milestone";
    } else if (toggleIndex == Tuning().soulArmoryPanelToggleIndex) {
        table = {std::begin(kSoulTypes), std::end(kSoulTypes)};
        fallback = "Complete a soul milestone";
    } else if (toggleIndex == Tuning().summonPanelToggleIndex && !Tuning().keepSummonPanelToggleAlwaysUnlocked) {
        table = {std::begin(kSummonTypes), std::end(kSummonTypes)};
        fallback = "Complete a summoning milestone";
    }
    // The cast is needed because the unlock query may store the skill mastery flag. That toggle
    // has already returned above, so the call changes nothing here.
    if (!table || const_cast<MilestoneManagerBody*>(this)->IsMainPanelToggleUnlocked(toggleIndex)) return false;
    const std::vector<MilestoneDefinition>& list = track.Milestones();
    const std::vector<MilestoneState>& states = track.States();
    int pending = -1;
    if (const MilestoneDefinition* d = track.Current(); d && !GoalState().isClaimed && table.Contains(d->type))
        pending = track.CurrentIndex();
    // The first unclaimed goal of a fitting type, in list order, gives its title as the
    // requirement. If there is none, or its title is blank, the screen's fallback line is used.
    for (size_t i = 0; pending < 0 && i < list.size() && i < states.size(); ++i)
        if (table.Contains(list[i].type) && !states[i].isClaimed) pending = static_cast<int>(i);
    if (pending >= 0) text = track.GetTitle(pending);
    if (MyGame::text::IsBlank(text)) text = fallback;
    return !MyGame::text::IsBlank(text);
}

// Opens flags that the loaded progress already justifies: a bow goal standing at 3 of 10 is enough
// for ArmoryByBow, with no claim needed.
void MilestoneManagerBody::BackFillUnlockFlags() {
    if (!IsTrackingAllowed()) return;
    const std::vector<MilestoneDefinition>& list = track.Milestones();
    const std::vector<MilestoneState>& states = track.States();
    auto any = [&](MilestoneType type) {
        for (size_t i = 0; i < list.size() && i < states.size(); ++i)
            if (list[i].type == type && HasProgress(states[i])) return true;
        return false;
    };
    bool changed = false;
    auto drawnOrEquipped = [&](MilestoneType type) { return onboarding.FirstEquipDone(type) || any(type); };
    // The |= operator evaluates its right side even when changed is already true, so every flag
    // gets its turn; a short-circuiting || would stop at the first one filled. One save then
    // covers them all, and none is made when nothing changed.
    changed |= unlocks.FillIf(Opened::SpellPanel, drawnOrEquipped(MilestoneType::SpawnSpell));
    changed |= unlocks.FillIf(Opened::ArmoryByBow, drawnOrEquipped(MilestoneType::SpawnBow));
    changed |= unlocks.FillIf(Opened::ArmoryByArmor, drawnOrEquipped(MilestoneType::SpawnArmor));
    changed |= unlocks.FillIf(Opened::SoulArmoryByRelease, any(MilestoneType::ReleaseSouls));
    changed |= unlocks.FillIf(Opened::SoulArmoryByEquip, any(MilestoneType::EquipSoulCard));
    if (changed) PPAdapter::Save();
}

// --- onboarding answers --------------------------------------------------------------------------------

bool MilestoneManagerBody::IsQuestPanelButtonUnlocked() const {
    // Either way is enough: from world 2 on the button is open even with the intro unfinished.
    return (track.IntroCompleted() && track.LoopNumber() > 0) || RunWorldNumber() > 1;
}

bool MilestoneManagerBody::IsIntroGuidedSummonFree(const engine::Transform* button, MilestoneType type) const {
    // The free-draw test has to come before Current() is dereferenced, as it is relied on to be
    // false when no goal is current.
    if (!button || !track.MayGuideAFreeDraw(*this) || track.Current()->type != type) return false;
    // A draw of the right type is still not free from another button: the pointer must stand on
    // this one, for the current goal.
    return pointer.StandsOn(button, track.CurrentIndex());
}

bool MilestoneManagerBody::OnboardingThreeCardsClaimed() const {
    const int three = track.GetIntroSpawnThreeCardsIndex();
    const std::vector<MilestoneState>& states = track.States();
    // A negative index means the track has no three-card goal, which reads as not claimed.
    return three >= 0 && three < static_cast<int>(states.size()) && states[static_cast<size_t>(three)].isClaimed;
}

bool MilestoneManagerBody::OnboardingScreenOpen(int toggleIndex) const {
    ButtonHighlightManager* bar = pointer.Bar();
    // Without a bar, no screen counts as open.
    return bar && bar->IsMainPanelOpen(toggleIndex);
}

bool MilestoneManagerBody::IsSoulEquipUpgradeIntroActive() const { return onboarding.SoulIntroActive(*this); }
