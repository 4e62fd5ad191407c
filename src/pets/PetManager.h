#pragma once
// The pets, as the other rooms see them: the owned copies, the four equipment slots, the
// bonding and awakening stone balances and the summons, and what the field's passives
// ask of the manager that switched them on. The designer numbers are one record
// (PetTuning), assigned whole from pets.json before the manager wakes; the wall's part of
// it (PetWallTuning) follows once the field's scene part has built the wall.
//
// The component is PetManagerBody (pets/PetManagerBody.h), its state private to the pets'
// own sources; add a call here only when another room needs it. Rebuilt with every load of
// the game scene. Every pet key is global (both save slots share the collection); only the
// equipment slot states are kept per save slot.
//
//   PetManager::AddBondingStonesStatic(20);               // with or without a manager
//   if (auto* pets = PetManager::Instance) pets->TryDrawPets(1, 10);
//   sub = pets->PetsChanged().Subscribe([] { ... });
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "pets/PetRecords.h"
#include "pets/PetSaveRecords.h"
#include "pets/PetTuning.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
struct PetPassiveContext;

class PetManager : public engine::Component, public SingletonSlot<PetManager> {
public:
    // One result of a summon: a pet (with the copy it added) or a stack of stones.
    enum class DrawRewardKind : int32_t { Pet = 0, BondingStones = 1, AwakeningStones = 2 };
    struct DrawReward {
        DrawRewardKind Kind = DrawRewardKind::Pet;
        PetRef Pet;
        PetRarity Rarity = PetRarity::Common;
        int BondingStoneAmount = 0;
        int AwakeningStoneAmount = 0;
        std::optional<std::vector<PetRaritySpawnChance>> DropPool;
        bool ForceUpgradeReward = false;
        PetInstanceRef Instance;  // the copy a pet result added
    };

    // What the pets tell rooms above them, per manager. The pets' scene parts fill them in
    // for the manager they build (PetsScenePart.cpp: the credit at "Pets", the results view
    // at "PetScreen"); unset, nothing happens.
    // The milestone track's credit for summons.
    void SetSummonCredit(std::function<void(int)> credit) { hooks_.notifyPetSpawned = std::move(credit); }
    // The summon panel's view of a finished draw's results.
    void SetDrawResultsView(std::function<void(PetManager&, const std::vector<DrawReward>&)> view) {
        hooks_.showDrawResults = std::move(view);
    }

    // --- events ---
    engine::Event<int, PetInstanceRef>& PetEquipped() { return petEquipped_; }
    engine::Event<int, PetInstanceRef>& PetUnequipped() { return petUnequipped_; }
    engine::Event<int>& SlotUnlocked() { return slotUnlocked_; }
    engine::Event<PetInstanceRef>& PetAdded() { return petAdded_; }
    engine::Event<PetInstanceRef>& PetRemoved() { return petRemoved_; }
    engine::Event<>& PetsChanged() { return petsChanged_; }
    engine::Event<int>& BondingStonesChanged() { return bondingStonesChanged_; }
    engine::Event<int>& AwakeningStonesChanged() { return awakeningStonesChanged_; }
    engine::Event<PetInstanceRef>& PetStatsChanged() { return petStatsChanged_; }
    // A summon of the running draw was resolved, or the draw ended.
    engine::Event<>& DrawProgressed() { return drawProgressed_; }

    // --- balances: the statics write the store when no manager is up ---
    static void AddBondingStonesStatic(int amount);
    static void AddAwakeningStonesStatic(int amount);
    static void AddSummoningScrollsStatic(int amount);
    virtual void AddBondingStones(int amount) = 0;
    virtual void AddAwakeningStones(int amount) = 0;
    virtual int BondingStones() const = 0;
    virtual int AwakeningStones() const = 0;

    // --- the collection ---
    virtual const std::vector<PetEquipmentSlot>& Slots() const = 0;
    virtual const std::vector<PetInstanceRef>& OwnedPets() const = 0;
    // By name, blanks around it and case aside: the catalogue's, else an owned copy's.
    virtual PetRef GetPetDefinitionByName(std::string_view petName) const = 0;
    virtual bool HasAnyEquippedPet() const = 0;
    // True when a draw started (paid, or free for a cost below 1).
    virtual bool TryDrawPets(int count, int cost) = 0;
    // While summoning is locked, the world it opens at as the player reads it (World 4);
    // 0 once it is open. With or without a manager.
    static int SummoningLockedDisplayWorld();
    // What a locked summon says: "Unlocks at\nWorld {0}".
    static std::string LockedSummoningText(int displayWorld);

    // --- the save slots (the eternal wave's start keeps the normal slot's equipment) ---
    virtual void SaveInventory() = 0;
    virtual std::vector<PetSlotStateData> CaptureSlotStateSnapshot() = 0;
    virtual bool TryLoadSlotStateSnapshotForSlot(SaveSlot slot, std::vector<PetSlotStateData>& states) const = 0;
    static void SaveSlotStateSnapshotForActiveSlot(const std::vector<PetSlotStateData>& states);

    // --- what the field's passives ask ---
    virtual engine::GameObject* GetWorldInstanceForSlot(int slotIndex) = 0;
    // A suppressed figure is left out of the wall's idle motion (its passive moves it).
    virtual void SetWorldInstanceIdleSuppressed(int slotIndex, bool suppressed) = 0;
    virtual engine::Transform* GetWorldSpawnContainer() = 0;
    // True from the start of OnDestroy: the scene is going, so passives switched off then
    // leave the figures alone (showing one again would revive it mid-teardown).
    virtual bool IsTearingDown() const = 0;
    // The passive-cooldown factor of a context: its copy's stat slots, else the pet's pushed stats.
    virtual float GetPassiveCooldownMultiplier(const PetPassiveContext& context) = 0;
    // Passive damage: the archer's expected hit (passed in, the field's) x the effective
    // percent x (1 + the spells' armour penetration).
    virtual engine::BigDouble CalculatePetPassiveDamage(const PetPassiveContext& context, float baseDamagePercent,
                                                        const engine::BigDouble& archerFinalDamage) const = 0;
    virtual float GetEffectivePetPassiveDamagePercent(const PetPassiveContext& context, float baseDamagePercent) const = 0;
    virtual float GetPetDamageMultiplier(const PetPassiveContext& context) const = 0;

    // --- the wall, wired by the field's scene part ---
    virtual void SetWallAnchors(engine::GameObject* left, engine::GameObject* right) = 0;
    // A figure template by the name a pet's worldSpawn "prefab" gives.
    virtual void SetFigureTemplate(std::string_view name, engine::GameObject* figure) = 0;
    // Whether a figure is busy with its own flight (an orbiting wisp): it leaves the circle.
    virtual void SetFigureOrbitingTest(std::function<bool(const engine::GameObject&)> isOrbiting) = 0;
    // Every passive asset the pets know, by its lower-case name.
    virtual const std::map<std::string, PetPassiveRef>& PassivesByName() const = 0;
    // Every equipped slot again: figures and passives (the field's anchors arrived).
    virtual void ResyncAllSlotRuntimeStates() = 0;

    // --- the designer record as a whole ---
    virtual const PetTuning& Tuning() const = 0;
    virtual void SetTuning(const PetTuning& tuning) = 0;
    virtual void SetWallTuning(const PetWallTuning& wall) = 0;

protected:
    PetManager() = default;
    PetManager(const PetManager&) = default;

    struct Hooks {
        std::function<void(int)> notifyPetSpawned;
        std::function<void(PetManager&, const std::vector<DrawReward>&)> showDrawResults;
    };
    const Hooks& GetHooks() const { return hooks_; }

private:
    Hooks hooks_;
    engine::Event<int, PetInstanceRef> petEquipped_, petUnequipped_;
    engine::Event<int> slotUnlocked_, bondingStonesChanged_, awakeningStonesChanged_;
    engine::Event<PetInstanceRef> petAdded_, petRemoved_, petStatsChanged_;
    engine::Event<> petsChanged_, drawProgressed_;
};
