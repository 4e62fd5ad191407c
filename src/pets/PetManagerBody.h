#pragma once
// The pet manager: the state and helpers behind the face in PetManager.h. Included only
// by the pets' own sources and scene parts (and their tests and benchmarks).
//
// It holds parts that own the state; each is handed what it needs per call, and the body
// reports their changes on the face's events:
//   passives/PetPassiveRunner.h  the passives switched on per slot, the assets by name
//   PetBond.h                    bond steps and awakened stat slots (no state of its own; the body
//                                is its host)
//   PetCopies.h                  copies, fusion, equipment, star unlocks (no state of its own; the
//                                body is its host)
//   PetDraws.h                   the running draw and the last one, the show's routine and skip
//   PetInventory.h               the owned copies, the equipment slots, what each runs and asks to
//                                open, the saved entries kept as stored, the save slot they came from
//   PetDrawReveals.h             the summon show's reveals: cards entering, the count-up, the skip,
//                                the auto-fuse show (no state of its own; the body is its host)
//   PetDrawShow.h                the summon panel's cards, their pool, focus and sounds
//   PetInventorySaves.h          the inventory's save and load, the older keys moved forward (no
//                                state of its own; the body is its host)
//   PetPassiveStacks.h           a copy's passive stacks and their saved form (no state of its own)
//   PetPity.h                    the summon pity counters
//   PetProgressRules.h           bond costs, slot stars and stones, fusion rewards (no state of its own)
//   PetSceneLinks.h              the level and spell managers and the Level Up button the scene hands
//   PetSharedStatSlots.h         the stat slot list each pet's copies share
//   PetSlotStateStore.h          the equipment states each save slot keeps (no state of its own)
//   PetSoulShardPurse.h          the soul shards summons are paid in, and their label
//   PetStatPush.h                what each equipped pet stated in the stat ledger
//   PetStatRules.h               the configuration's repairs, the stat slots' values and rolls (a
//                                view over the tuning, made per call)
//   PetStones.h                  the stone balances
//   PetSummoning.h               a summon draw from payment to report (no state of its own; the
//                                body is its host)
//   PetSummoningLock.h           the summoning panel's lock, the HUD pet button and its marker's count
//   PetTuningRecord.h            the designer record, replaced whole, and its repairs
//   PetSummonRoll.h              one summon's roll, the pity and the mythic stones (a view over the
//                                tuning, the pity counters and the level manager, made per call)
//   PetWallFigures.h             the equipped pets' figures on the wall and their idle motion
//
// The rest of the class is in PetManager.cpp: lifecycle, lookups, the slot lists, the
// summoning gate, the face's calls (the wall, the passives' cooldown and damage factors),
// the parts' host calls, a copy restated.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/InstanceClaim.h"
#include "app/save/SaveChange.h"
#include "armory/DrawReveal.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "pets/PetBond.h"
#include "pets/PetCopies.h"
#include "pets/PetDrawReveals.h"
#include "pets/PetDrawShow.h"
#include "pets/PetDraws.h"
#include "pets/PetInventory.h"
#include "pets/PetInventorySaves.h"
#include "pets/PetManager.h"
#include "pets/PetPity.h"
#include "pets/PetPassiveStacks.h"
#include "pets/PetProgressRules.h"
#include "pets/PetSceneLinks.h"
#include "pets/PetSharedStatSlots.h"
#include "pets/PetSoulShardPurse.h"
#include "pets/PetStatPush.h"
#include "pets/PetStatRules.h"
#include "pets/PetStones.h"
#include "pets/PetSummonRoll.h"
#include "pets/PetSummoning.h"
#include "pets/PetSummoningLock.h"
#include "pets/PetTuningRecord.h"
#include "pets/PetWallFigures.h"
#include "pets/passives/PetPassiveContext.h"
#include "pets/passives/PetPassiveRunner.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class Label;
class PanelGroup;
class RectTransform;
class Transform;
}  // namespace engine
class LevelManager;
class SpellManager;
class PetListItemView;

class PetManagerBody final : public engine::Cloneable<PetManagerBody, PetManager>, public PetBond::Host,
                             public PetSummoning::Host, public PetDrawReveals::Host,
                             public PetInventorySaves::Host, public PetCopies::Host {
public:
    // Every pet manager is a PetManagerBody: the face has no other implementation.
    static PetManagerBody* Of(PetManager* pets) { return static_cast<PetManagerBody*>(pets); }
    static const PetManagerBody* Of(const PetManager* pets) { return static_cast<const PetManagerBody*>(pets); }
    static PetManagerBody* Running() { return Of(Instance); }

    // --- constants -------------------------------------------------------------------
    static constexpr int PetProgressPointsPerSummon = PetCopies::ProgressPointsPerSummon;

    // --- records of this class -------------------------------------------------------
    using PetSlotRuntimeState = PetInventory::SlotRuntime;

    // --- copies and slots ------------------------------------------------------------
    // The owned copies, the equipment slots and what each runs, the saved entries kept
    // as stored, the loading flag and the save slot they came from.
    PetInventory inventory;

    // --- screen references (any may be none) -----------------------------------------
    // The level manager, the spell manager and the pet screen's Level Up button.
    PetSceneLinks links;
    // The soul shards summons are paid in, and the label that shows them.
    PetSoulShardPurse shards;
    // The summoning panel's lock and the HUD pet button with its marker, handed by the
    // pets' scene parts.
    PetSummoningLock summoningLock;

    // --- balances ---
    PetStones stones;

    // --- the pets on the wall ---
    PetWallFigures figures;

    // --- runtime state ---
    PetPity pity;
    // What each equipped pet stated in the stat ledger.
    PetStatPush push;
    // The stat slot list each pet's copies share.
    PetSharedStatSlots statSlotLists;
    // The equipped pets' passives, slot by slot, and every passive asset by name.
    PetPassiveRunner passives;

    // --- lifecycle ---
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool IsTearingDown() const override { return claim_.TearingDown(); }

    // --- the designer record ---
    // Read-only once the manager wakes: the live slot count and requirements are the
    // inventory's, the marker's slot count the summoning lock's.
    const PetTuning& Tuning() const override { return tuning_.Get(); }
    void SetTuning(const PetTuning& tuning) override;
    void SetWallTuning(const PetWallTuning& wall) override { tuning_.ReplaceWall(wall); }

    // --- what the field's passives ask (PetManager.cpp) ---
    void ResyncAllSlotRuntimeStates() override;
    float GetPassiveCooldownMultiplier(const PetPassiveContext& context) override;
    engine::BigDouble CalculatePetPassiveDamage(const PetPassiveContext& context, float baseDamagePercent,
                                                const engine::BigDouble& archerFinalDamage) const override;
    float GetEffectivePetPassiveDamagePercent(const PetPassiveContext& context, float baseDamagePercent) const override;
    float GetSpellDamageMultiplierForPetPassives() const;
    int GetPetDamagePercent(const PetInstance* instance) const;
    int GetPetDamagePercent(const PetRef& pet) const;
    int GetPetDamagePercent(const PetPassiveContext& context) const;
    float GetPetDamageMultiplier(const PetPassiveContext& context) const override;
    SpellManager* GetSpellManagerTarget() const;

    // --- the pets on the wall (the figures' part; the face's calls in PetManager.cpp) ---
    engine::GameObject* GetWorldInstanceForSlot(int slotIndex) override;
    void SetWorldInstanceIdleSuppressed(int slotIndex, bool suppressed) override;
    engine::Transform* GetWorldSpawnContainer() override;
    void SetWallAnchors(engine::GameObject* left, engine::GameObject* right) override;
    void SetFigureTemplate(std::string_view name, engine::GameObject* figure) override;
    void SetFigureOrbitingTest(std::function<bool(const engine::GameObject&)> isOrbiting) override;
    const std::map<std::string, PetPassiveRef>& PassivesByName() const override { return passives.ByName(); }

    // --- properties and lookups (PetManager.cpp) ---
    const std::vector<PetEquipmentSlot>& Slots() const override { return inventory.Slots(); }
    const std::vector<PetInstanceRef>& OwnedPets() const override { return inventory.Owned(); }
    int MaxStarLevel() const { return Tuning().maxStarLevel; }
    int SummoningScrolls() const { return PetSoulShardPurse::Balance(); }
    int BondingStones() const override { return stones.Balance(PetStones::Kind::Bonding); }
    int AwakeningStones() const override { return stones.Balance(PetStones::Kind::Awakening); }
    int ResolvePetSummoningUnlockWorldNumber() const;
    int PetSummoningUnlockWorldNumber() const { return ResolvePetSummoningUnlockWorldNumber(); }
    int PetSummoningUnlockDisplayWorld() const {
        return GetUnlockDisplayWorldForWorldNumber(ResolvePetSummoningUnlockWorldNumber());
    }
    static int GetUnlockDisplayWorldForWorldNumber(int worldNumber);
    bool IsPetOwned(const PetRef& pet) const override;
    PetRef GetPetDefinitionByName(std::string_view petName) const override;
    bool HasAnyEquippedPet() const override;
    bool HasUnlockedEmptySlot(int maxSlotCountToCheck) const;
    int GetSlotIndex(const PetRef& pet) const;
    static int GetInitialStarLevelForNewPet(const PetRef&) { return 1; }
    int AddSlot(const PetSlotUnlockRequirement* requirement);
    void NotifyPetsChanged() override;
    void UpdatePetButtonContainerUnlockState() override;
    void UpdatePetButtonPingSignal() override;
    void UpdatePetSummoningPanelState();
    // The scene's hook-ups that live as long as this manager (the HUD button's tap).
    engine::SubscriptionSet sceneBindings;
    std::string BuildLockedSummoningTooltipText() const;
    void ReapplyAllEquippedPetStats();
    // Points the push at new receivers: what the old ones hold is taken back first.
    void DeactivateSlotRuntime(int slotIndex) override;
    void EnsureSlotListSize(int desiredCount);
    void EnsureRequirementListSize(int desiredCount);
    void InitializeSlots() override;
    void EnsureSlotRuntimeCapacity() override;
    void BuildPassiveLookup();
    void SubscribeToSoulShardChanges();
    void UnsubscribeFromSoulShardChanges();
    void ReloadFromActiveSaveSlot();

    // The stat rules over this manager's tuning, made per call.
    PetStatRules StatRules() override { return tuning_.StatRules(); }

    // --- saves (the inventory saves part, with this manager as its host) ---
    void SaveInventory() override { PetInventorySaves::Save(*this); }
    void LoadInventory() { PetInventorySaves::Load(*this); }
    std::vector<PetSlotStateData> CaptureSlotStateSnapshot() override { return PetInventorySaves::CaptureSlotStates(*this); }
    void InitializePetStats(const PetInstanceRef& instance, const std::vector<PetStatSlotData>* sourceData) override {
        PetInventorySaves::InitializePetStats(*this, instance, sourceData);
    }
    PetInventory& Inventory() override { return inventory; }
    PetSharedStatSlots& StatSlotLists() override { return statSlotLists; }
    // The eternal-wave run's start: snapshot of the normal slot, then the eternal slot's own.
    bool TryLoadSlotStateSnapshotForSlot(SaveSlot slot, std::vector<PetSlotStateData>& states) const override;

    // --- balances (PetManager.cpp) ---
    void AddBondingStones(int amount) override;
    void AddAwakeningStones(int amount) override;
    bool TrySpendBondingStones(int amount) override;
    bool TrySpendAwakeningStones(int amount) override;

    // --- inventory, fusion and equipment (the copies part, with this manager as its host) ---
    PetInstanceRef GetOwnedPetInstance(const PetRef& pet) const { return inventory.FirstOf(pet); }
    PetInstanceRef AddPetToInventoryInternal(const PetRef& pet, bool& isNew, bool& becameUpgradable,
                                             bool stackDuplicates) override {
        return PetCopies::AddInternal(*this, pet, isNew, becameUpgradable, stackDuplicates);
    }
    void AddOwnedPet(const PetRef& pet) { PetCopies::AddOwned(*this, pet); }
    void RemovePetInstance(const PetInstanceRef& instance) { PetCopies::RemoveInstance(*this, instance); }
    void RemoveOwnedPet(const PetRef& pet) { PetCopies::RemoveOwned(*this, pet); }
    bool TryFusePets(const std::vector<PetInstanceRef>& instances, PetInstanceRef& upgradedInstance) {
        return PetCopies::TryFuse(*this, instances, upgradedInstance);
    }
    int AutoFuseAll(PetInstanceRef& lastUpgradedInstance) { return PetCopies::AutoFuseAll(*this, lastUpgradedInstance); }
    bool HasAutoFuseCandidates() const { return PetCopies::HasAutoFuseCandidates(*this); }
    void PlayAutoFuseRewardReveal(const std::vector<PetInstanceRef>& upgradedInstances) {
        PetCopies::PlayAutoFuseRewardReveal(*this, upgradedInstances);
    }
    int CollapseDuplicateInstancesForPet(const PetRef& pet, const PetInstanceRef& preferredKeeper, bool notify,
                                         bool syncEquippedSlots) override {
        return PetCopies::CollapseDuplicates(*this, pet, preferredKeeper, notify, syncEquippedSlots);
    }
    PetInstanceRef GetBestOwnedInstanceForPet(const PetRef& pet) const { return inventory.BestOf(pet); }
    PetInstanceRef GetProgressAnchorForPet(const PetRef& pet) const override { return inventory.AnchorOf(pet); }
    void SyncSharedProgressForPet(const PetRef& pet, const PetInstance* source) override {
        PetCopies::SyncSharedProgress(*this, pet, source);
    }
    int GetHighestStarLevel(const PetRef& pet) const override { return inventory.HighestStar(pet); }
    bool IsValidSlotIndex(int slotIndex) const { return inventory.IsValidSlot(slotIndex); }
    PetSlotRuntimeState* GetRuntimeState(int slotIndex) { return PetCopies::RuntimeState(*this, slotIndex); }
    PetInstanceRef GetEquippedInstance(int slotIndex) { return PetCopies::EquippedInstance(*this, slotIndex); }
    bool TryGetEquippedSlotIndex(const PetInstanceRef& instance, int& slotIndex) {
        return PetCopies::TryGetEquippedSlotIndex(*this, instance, slotIndex);
    }
    bool TryEquipPet(int slotIndex, const PetRef& pet) {
        return pet && PetCopies::TryEquip(*this, slotIndex, GetOwnedPetInstance(pet));
    }
    bool TryEquipPet(int slotIndex, const PetInstanceRef& instance) { return PetCopies::TryEquip(*this, slotIndex, instance); }
    bool TryUnequipPet(int slotIndex) { return PetCopies::TryUnequip(*this, slotIndex); }
    void HandleUnequip(int slotIndex) { PetCopies::HandleUnequip(*this, slotIndex); }
    void SyncSlotRuntimeState(int slotIndex, const PetInstanceRef& instance) {
        PetCopies::SyncSlotRuntimeState(*this, slotIndex, instance);
    }
    bool UnlockSlot(int slotIndex) { return PetCopies::UnlockSlot(*this, slotIndex); }
    std::string GetRequirementText(int slotIndex) const { return PetCopies::RequirementText(*this, slotIndex); }
    static bool TryGetPrestigeRequirementText(int slotIndex, std::string& requirementText) {
        return PetCopies::TryGetPrestigeRequirementText(slotIndex, requirementText);
    }
    int GetUnlockedSlotCount() const { return inventory.UnlockedCount(); }
    int GetNextLockedSlotIndex() const { return inventory.NextLocked(); }
    void EnsurePetInstanceStatsInitialized(const PetInstanceRef& instance) override {
        PetCopies::EnsureStatsInitialized(*this, instance);
    }
    void ApplyStarUnlocks(const PetInstanceRef& instance) override { PetCopies::ApplyStarUnlocks(*this, instance); }
    void ApplySharedStarUnlocks(const PetRef& pet) override { PetCopies::ApplySharedStarUnlocks(*this, pet); }
    void NotifyInventoryChanged(const std::vector<PetInstanceRef>* newlyAdded) override {
        PetCopies::NotifyInventoryChanged(*this, newlyAdded);
    }
    void UpgradePets() { PetCopies::UpgradeAll(*this); }
    // The copies part's host calls (PetManager.cpp).
    const PetInventory& Inventory() const override { return inventory; }
    PetStatPush& Push() override { return push; }
    LevelManager* Levels() override { return links.Levels(); }
    PetManager& Face() override { return *this; }
    void ShowFigure(int slotIndex, const PetRef& pet) override;
    void SyncPassives(int slotIndex, const PetRef& pet, const PetInstanceRef& instance) override;
    engine::Routine AutoFuseRewardsShow(std::vector<PetInstanceRef> upgraded) override {
        return PetDrawReveals::DisplayAutoFuseRewards(*this, std::move(upgraded));
    }

    // --- bond and awakening (the bond part, with this manager as its host) ---
    int GetRollCost(const PetInstanceRef& instance) { return PetBond::RollCost(*this, instance); }
    bool CanUpgradePet(const PetInstanceRef& instance, int& cost, std::string& failureReason) {
        return PetBond::CanUpgrade(*this, instance, cost, failureReason);
    }
    bool CanRollStats(const PetInstanceRef& instance, int& cost, std::string& failureReason) {
        return CanUpgradePet(instance, cost, failureReason);
    }
    bool TryUpgradePet(const PetInstanceRef& instance) { return PetBond::TryUpgrade(*this, instance); }
    bool TryRollPetStats(const PetInstanceRef& instance) { return TryUpgradePet(instance); }
    bool CanUnlockAwakenedSlot(const PetInstanceRef& instance, int slotIndex, int& requiredStar, int& awakeningCost) {
        return PetBond::CanUnlockAwakenedSlot(*this, instance, slotIndex, requiredStar, awakeningCost);
    }
    bool TryUnlockAwakenedSlot(const PetInstanceRef& instance, int slotIndex) {
        return PetBond::TryUnlockAwakenedSlot(*this, instance, slotIndex);
    }
    int GetEffectiveStarLevel(const PetInstanceRef& instance) const { return PetBond::EffectiveStarLevel(*this, instance); }
    const std::vector<PetStatSlot>& GetStatSlots(const PetInstanceRef& instance) {
        return PetBond::StatSlots(*this, instance);
    }
    // A copy's stats changed: its event, the HUD marker, then the pets' event.
    void ReportStatsChanged(const PetInstanceRef& instance) override;

    // --- an equipped copy's stats and passives again (PetManager.cpp) ---
    void RefreshEquippedPetStats(const PetInstanceRef& instance) override;
    bool IsPetEquipped(const PetRef& pet) const;

    // --- the summoning gate (PetManager.cpp) ---
    static int GetPetSummoningUnlockWorldNumberStatic();
    static int GetPetSummoningUnlockDisplayWorldStatic();
    static int GetCurrentWorldNumberForUnlockChecks();
    bool IsPetSummoningUnlockedForWorldNumber(int worldNumber) const;
    bool IsPetSummoningUnlocked() const override;
    static bool IsPetSummoningUnlockedStatic();

    // --- the draw (the summoning part, with this manager as its host) ---
    // True when a draw started (paid, or free for a cost below 1).
    bool TryDrawPets(int count, int cost) override { return PetSummoning::TryDraw(*this, count, cost); }
    // One summon's roll over this manager's tuning, pity counters and level manager, made per call.
    PetSummonRoll SummonRoll() override { return PetSummonRoll(Tuning(), pity, links.LevelsRef()); }
    void GrantPetProgressForSummonReward() override;
    // The running draw and the last one, the show's routine and the skip.
    PetDraws draws;
    using DrawState = PetDraws::State;
    // Resolves what is left of the running draw, saves and reports it.
    void CompleteRunningDraw() { PetSummoning::CompleteRunningDraw(*this); }
    // The summoning part's host calls (PetManager.cpp).
    PetDraws& Draws() override { return draws; }
    PetDrawShow& Show() override { return show; }
    PetSoulShardPurse& Shards() override { return shards; }
    bool CanRunRoutines() const override;
    engine::RoutineHandle StartHostRoutine(engine::Routine routine) override;
    void StopHostRoutine(engine::RoutineHandle routine) override;
    void CreditSummons(int count) override;
    void ShowDrawResults(const std::vector<DrawReward>& results) override;
    void ReportDrawProgressed() override;

    // --- the summon show (the reveals part, with this manager as its host) ---
    using HighRarityRevealDecision = DrawReveal::Decision<PetRarity>;
    using HighRarityRevealProfile = DrawReveal::Profile;
    // The summon panel's cards and sounds.
    PetDrawShow show;

    // The close button's and the panel's tap: skips a running show, else closes.
    void HandlePanelClose() { PetDrawReveals::HandlePanelClose(*this); }
    engine::Routine DisplayDrawnReward(DrawReward reward, PetInstanceRef instance) override {
        return PetDrawReveals::DisplayDrawnReward(*this, std::move(reward), std::move(instance));
    }
    // Shows the summons the running draw resolved from `from` on, at once.
    void ShowResultsInstantly(size_t from) override { PetDrawReveals::ShowResultsInstantly(*this, from); }
    static HighRarityRevealDecision BuildHighRarityRevealDecision(PetRarity rarity,
                                                                  const std::vector<PetRaritySpawnChance>* pool) {
        return PetDrawReveals::BuildDecision(rarity, pool);
    }
    // The count-up's host calls (armory/DrawReveal.h).
    engine::Routine CountUpReveal(engine::Ref<PetListItemView> card, std::shared_ptr<DrawReward> reward,
                                  HighRarityRevealDecision decision, HighRarityRevealProfile profile) override;
    std::shared_ptr<engine::AudioClip> RevealClip(const DrawReward*) const { return show.Sound(); }
    bool PlaysSpawnEffect(const PetListItemView* card, const DrawReward* reward) const {
        return PetDrawReveals::PlaysSpawnEffect(*this, card, reward);
    }
    void ApplyDrawItemFocus(PetListItemView* focused, float dimmedAlpha, float focusScale) {
        show.ApplyFocus(focused, dimmedAlpha, focusScale);
    }
    void ResetDrawItemFocus() { show.ResetFocus(); }
    bool TryForceCompleteHighRarityReveal(PetListItemView* card, const DrawReward* reward) {
        return PetDrawReveals::TryForceComplete(*this, card, reward);
    }
    engine::Routine WaitForSecondsSkippable(float duration, engine::Ref<PetListItemView> card,
                                            std::shared_ptr<DrawReward> reward) {
        return PetDrawReveals::WaitForSecondsSkippable(*this, duration, std::move(card), std::move(reward));
    }

private:
    // The designer record as assigned, its catalogue and stat configuration repaired once
    // when the manager wakes.
    PetTuningRecord tuning_;
    engine::Subscription slotChangedSub_, soulShardSub_, worldChangedSub_;
    std::vector<engine::Subscription> buttonSubs_;
    // Won as the manager wakes (a second manager does nothing), and its teardown begun.
    InstanceClaim claim_;
};
