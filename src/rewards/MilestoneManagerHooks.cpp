// The milestone track's counting hooks, the bottom bar's screen unlocks and the
// onboarding answers (quest gate, free intro draws, free goblin entry, first-equip steps).
#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "economy/EconomySaveKeys.h"
#include "economy/EssenceText.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "spells/SpellManager.h"
#include "state/UpgradeType.h"

using MyGame::PPAdapter;
using Opened = MilestoneScreenUnlocks::Opened;

namespace {

// Builds the save key MarkStepDone writes. The suffix is part of the stored name, so changing one
// leaves flags saved under the old name unread.
std::string TrackKey(std::string_view suffix) { return fmt::format("{}{}", EconomySaveKeys::MilestonePrefix, suffix); }

// Any trace of work counts. timesClaimed covers a repeatable milestone at the start of a round:
// progress 0, both flags false and timesClaimed 2 still gives true. BackFillUnlockFlags builds on
// this.
bool HasProgress(const MilestoneState& s) { return s.currentProgress > 0 || s.isCompleted || s.isClaimed || s.timesClaimed > 0; }

constexpr MilestoneType kSpellTypes[] = {MilestoneType::SpawnSpell};
constexpr MilestoneType kArmoryTypes[] = {MilestoneType::SpawnBow, MilestoneType::SpawnArmor};
constexpr MilestoneType kSoulTypes[] = {MilestoneType::ReleaseSouls, MilestoneType::EquipSoulCard};
// Bow, armor and spell types also stand in the tables above, so one claimed bow milestone
// satisfies both the armory and the summon toggle in TableUnlocked.
constexpr MilestoneType kSummonTypes[] = {MilestoneType::SpawnBow, MilestoneType::SpawnArmor, MilestoneType::SpawnSpell,
                                          MilestoneType::SpawnPet, MilestoneType::CompleteEventPortal};

// A half-open range over one of the static arrays above; it owns nothing. A null begin means the
// toggle has no milestone condition, which callers treat differently from a table without a match.
struct TypeTable {
    const MilestoneType* begin = nullptr;
    const MilestoneType* end = nullptr;
    bool Contains(MilestoneType t) const { return begin && std::find(begin, end, t) != end; }
    explicit operator bool() const { return begin != nullptr; }
};

}  // namespace

// --- counting ----------------------------------------------------------------------------------

bool MilestoneManagerBody::SetUnlockFlag(MilestoneScreenUnlocks::Opened which) {
    // The Notify hooks call this on each event, so a flag already set leaves at once. False means
    // that nothing was opened now, not that the screen is locked.
    if (unlocks.Has(which) || !IsTrackingAllowed()) return false;
    return unlocks.Open(which);
}

// Counts toward the current milestone and no other: an event of a different type is dropped, not
// banked for later. The Notify hooks set their screen flag before coming here, so a flag can be
// set although nothing is counted.
void MilestoneManagerBody::HandleSpawnProgress(MilestoneType expected, int amount) {
    if (!IsTrackingAllowed() || amount < 1) return;
    const MilestoneDefinition* d = Current();
    MilestoneState* s = CurrentState();
    if (!d || !s || d->type != expected) return;
    if (expected == MilestoneType::SpawnPet && !IsPetSummoningOpen()) return;
    // Progress belongs to the round the milestone was activated for. With timesClaimed 2 and
    // activatedForTimesClaimed 1 the new round has not been activated, and the event is dropped.
    if (s->isClaimed || s->timesClaimed != s->activatedForTimesClaimed) return;
    const int t = GetTargetValue(*d, *s);
    const bool wasCompleted = s->isCompleted;
    const int before = s->currentProgress;
    // Overshoot is cut off: with a target of 5, progress 4 and amount 3 store 5, not 7. std::clamp
    // requires its upper bound not to lie below the lower, so the target must be 0 or more.
    s->currentProgress = std::clamp(before + amount, 0, t);
    s->isCompleted = s->currentProgress >= t;
    SaveMilestoneState(currentMilestoneIndex);
    PPAdapter::Save();
    // Reacts to the step into completion, not to the completed state, so further events on a full
    // milestone do not restart the animation. The first-equip lock may still hold the claim back,
    // and then the animation is stopped instead.
    if (!wasCompleted && s->isCompleted) {
        if (IsClaimAllowedByFirstEquipLock(currentMilestoneIndex)) PlayClaimReadyAnimation();
        else StopClaimReadyAnimation();
    }
    // Events on a milestone already at its target leave the progress as it was and skip the
    // refresh.
    if (s->currentProgress != before) UpdateUI(false);
}

// The flag comes first and does not depend on the current milestone: a bow drawn during a kill
// milestone sets ArmoryByBow but adds no progress. An amount of 0 or less does neither.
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
// Sets no unlock flag, since IsMainPanelToggleUnlocked has none to ask for the summon toggle and
// answers it from the milestone states.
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
    // Numbers below 1 are read as world 1. Integer division groups the worlds in tens: 10 gives 9
    // / 10 + 1 = 1 and counts, 11 gives 10 / 10 + 1 = 2 and does not.
    const int n = std::max(1, attemptedWorldNumber);
    if ((n - 1) / 10 + 1 != 1) return;
    HandleSpawnProgress(MilestoneType::KillBoss, 1);
}

// Adds no progress, unlike NotifySoulCardEquipped; it keeps the slot for the soul-card guide. The
// slot is stored before the pointer update so that a placement worked out from then on uses the
// new one.
void MilestoneManagerBody::NotifySoulCardEquippedSlot(int slotIndex) {
    if (!IsTrackingAllowed() || slotIndex < 0) return;
    RememberSoulGuideSlot(slotIndex);
    if (IsSoulEquipUpgradeIntroActive()) UpdateGuidePointer(false);
}

// The first card upgrade ends the soul-card intro: the flag turns IsSoulEquipUpgradeIntroActive
// false, and so it has to be set before the pointer is updated.
void MilestoneManagerBody::NotifySoulCardUpgradeApplied() {
    if (!IsTrackingAllowed() || soulEquipUpgradeGuideDone) return;
    MarkStepDone(soulEquipUpgradeGuideDone, "SoulEquipUpgradeGuideDone");
    UpdateGuidePointer(false);
}

// Level milestones are evaluated afresh rather than counted up, so the level passed in plays no
// part here. A change to an upgrade the current milestone does not ask for is ignored.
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
    // With keepSummonPanelToggleAlwaysUnlocked on, the summon toggle falls through with a null
    // table and counts as open, as does an index not named here.
    TypeTable table;
    if (toggleIndex == firstEquipSpellPanelToggleIndex) table = {std::begin(kSpellTypes), std::end(kSpellTypes)};
    else if (toggleIndex == armoryPanelToggleIndex) table = {std::begin(kArmoryTypes), std::end(kArmoryTypes)};
    else if (toggleIndex == soulArmoryPanelToggleIndex) table = {std::begin(kSoulTypes), std::end(kSoulTypes)};
    else if (toggleIndex == summonPanelToggleIndex && !keepSummonPanelToggleAlwaysUnlocked)
        table = {std::begin(kSummonTypes), std::end(kSummonTypes)};
    if (!table) return true;
    // One past claim of a fitting type is enough, and timesClaimed keeps the screen open even
    // while isClaimed reads false. Both sizes bound the loop, since definitions and states are
    // separate lists.
    for (size_t i = 0; i < allMilestones.size() && i < states.size(); ++i)
        if (table.Contains(allMilestones[i].type) && (states[i].isClaimed || states[i].timesClaimed > 0)) return true;
    const MilestoneDefinition* d = Current();
    const MilestoneState* s = currentMilestoneIndex >= 0 && currentMilestoneIndex < static_cast<int>(states.size())
                                  ? &states[static_cast<size_t>(currentMilestoneIndex)]
                                  : nullptr;
    // Failing that, the current milestone opens its own screen while unclaimed: a SpawnSpell
    // milestone unlocks the spell toggle before a single spell is drawn.
    return d && s && !s->isClaimed && table.Contains(d->type);
}

// Not const, because asking can write: the first time essence is above 0 the skill mastery flag is
// set, and the toggle then stays open once the essence is spent. The other toggles try their flags
// first and the milestone tables second.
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

// Returns true with a text while the toggle is locked, and false with an empty text when it is
// open. For skill mastery the essence test is repeated here so that asking for the text does not
// set the flag.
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
    // The cast is needed because IsMainPanelToggleUnlocked is not const. Its writing branch is the
    // skill mastery one, which has returned above, so no flag is set from here.
    if (!table || const_cast<MilestoneManagerBody*>(this)->IsMainPanelToggleUnlocked(toggleIndex)) return false;
    int pending = -1;
    if (const MilestoneDefinition* d = Current(); d && !states[static_cast<size_t>(currentMilestoneIndex)].isClaimed &&
                                                  table.Contains(d->type))
        pending = currentMilestoneIndex;
    // Takes the first unclaimed milestone of a fitting type in list order. With kill, spell, spell
    // and no claims, the spell toggle shows the title of index 1.
    for (size_t i = 0; pending < 0 && i < allMilestones.size() && i < states.size(); ++i)
        if (table.Contains(allMilestones[i].type) && !states[i].isClaimed) pending = static_cast<int>(i);
    if (pending >= 0) text = GetTitle(pending);
    // Covers a blank title as well as the case where no unclaimed milestone fits.
    if (MyGame::text::IsBlank(text)) text = fallback;
    return !MyGame::text::IsBlank(text);
}

// Derives the flags from progress already on record. HasProgress asks less than TableUnlocked
// does: one spell drawn out of five is enough, without a claim.
void MilestoneManagerBody::BackFillUnlockFlags() {
    if (!IsTrackingAllowed()) return;
    auto any = [&](MilestoneType type) {
        for (size_t i = 0; i < allMilestones.size() && i < states.size(); ++i)
            if (allMilestones[i].type == type && HasProgress(states[i])) return true;
        return false;
    };
    bool changed = false;
    // With |= each FillIf runs, where || would stop at the first change. A single save then covers
    // them all.
    changed |= unlocks.FillIf(Opened::SpellPanel, firstEquipSpellDone || any(MilestoneType::SpawnSpell));
    changed |= unlocks.FillIf(Opened::ArmoryByBow, firstEquipBowDone || any(MilestoneType::SpawnBow));
    changed |= unlocks.FillIf(Opened::ArmoryByArmor, firstEquipArmorDone || any(MilestoneType::SpawnArmor));
    changed |= unlocks.FillIf(Opened::SoulArmoryByRelease, any(MilestoneType::ReleaseSouls));
    changed |= unlocks.FillIf(Opened::SoulArmoryByEquip, any(MilestoneType::EquipSoulCard));
    if (changed) PPAdapter::Save();
}

// --- onboarding answers --------------------------------------------------------------------------------

bool MilestoneManagerBody::IsQuestPanelButtonUnlocked() const {
    // A run beyond world 1 opens the button even if the intro was not completed.
    return (introCompleted && currentLoopNumber > 0) || RunWorldNumber() > 1;
}

// A true answer also guarantees that Current() is not null, which IsIntroGuidedSummonFree relies
// on.
bool MilestoneManagerBody::MayGuideAFreeDraw() const {
    if (!enableCustomIntro || introMilestoneCount == 0 || introCompleted || currentLoopNumber != 1) return false;
    const MilestoneDefinition* d = Current();
    if (!d || !IsIntroIndex(currentMilestoneIndex) || states[static_cast<size_t>(currentMilestoneIndex)].isClaimed)
        return false;
    return d->type == MilestoneType::SpawnBow || d->type == MilestoneType::SpawnArmor || d->type == MilestoneType::SpawnSpell;
}

bool MilestoneManagerBody::IsIntroGuidedSummonFree(const engine::Transform* button, MilestoneType type) const {
    // The order matters: Current() is dereferenced after MayGuideAFreeDraw has vouched for it. The
    // draw is free on the button the pointer stands on, not on another button for the same type.
    if (!button || !MayGuideAFreeDraw() || Current()->type != type) return false;
    return pointer.StandsOn(button, currentMilestoneIndex);
}

int MilestoneManagerBody::GetIntroSpawnThreeCardsIndex() const {
    ThreeCardsAnswer& a = threeCards_;
    const int frame = engine::Time::frameCount();
    // The answer holds for one frame and one list. A list swapped within the frame is searched
    // again, while an entry edited in place keeps the old index until the next frame.
    if (a.frame == frame && a.list == allMilestones.data() && a.size == allMilestones.size() &&
        a.introCount == introMilestoneCount)
        return a.index;
    // Storing -1 before the search means that a miss is remembered too.
    a = {frame, allMilestones.data(), allMilestones.size(), introMilestoneCount, -1};
    for (int i = 0; i < introMilestoneCount && i < static_cast<int>(allMilestones.size()); ++i) {
        const MilestoneDefinition& d = allMilestones[static_cast<size_t>(i)];
        if (d.type != MilestoneType::ReleaseSouls) continue;
        // Searched in place rather than on a lowered copy.
        if (d.targetValue == 1 || MyGame::text::ContainsIgnoringCase(d.titleOverride, "spawn 3")) return a.index = i;
    }
    return -1;
}

// Lasts from the claim of the three-card milestone to the first card upgrade, in loop 1. The index
// comes from the definitions, hence the check against the size of states.
bool MilestoneManagerBody::IsSoulEquipUpgradeIntroActive() const {
    const int three = GetIntroSpawnThreeCardsIndex();
    return !soulEquipUpgradeGuideDone && currentLoopNumber == 1 && three >= 0 &&
           three < static_cast<int>(states.size()) && states[static_cast<size_t>(three)].isClaimed;
}

bool MilestoneManagerBody::IsFirstCompleteEventPortalMilestoneActiveForFreeEntry() const {
    const MilestoneDefinition* d = Current();
    if (!d || currentLoopNumber != 1 || IsIntroIndex(currentMilestoneIndex) || d->type != MilestoneType::CompleteEventPortal)
        return false;
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    // The free entry ends on completion, before the claim. The last comparison is the same round
    // test as in HandleSpawnProgress.
    return !s.isClaimed && !s.isCompleted && s.timesClaimed == s.activatedForTimesClaimed;
}

// --- first-equip steps -----------------------------------------------------------------------------------

void MilestoneManagerBody::MarkStepDone(bool& flag, std::string_view suffix) {
    // Without tracking the flag stays false as well, so memory does not run ahead of the save and
    // the step can be marked later.
    if (flag || !IsTrackingAllowed()) return;
    flag = true;
    PPAdapter::SetInt(TrackKey(suffix), 1);
    PPAdapter::Save();
}
