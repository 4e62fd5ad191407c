#pragma once
#include <cstdint>
// Legendary prefixes worn as orbs, without a soul card: three slots in each of three
// loadouts, the active one following the armory's card loadout. A worn orb's value grows
// with its prefix's codex level. Each save slot keeps its own loadouts; the manager
// outlives scene loads.
#include <map>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "app/save/StoredList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/JsonRecord.h"
#include "cards/LegendaryPrefix.h"

struct OrbLoadoutData {
    std::vector<int> equippedOrbsList;
};
VELLISK_RECORD(OrbLoadoutData, equippedOrbsList)

struct OrbSaveData {
    int schemaVersion = 2;
    int activeLoadoutIndex = 0;
    std::vector<OrbLoadoutData> allLoadouts;
    std::vector<int> equippedOrbsList;  // the older single-loadout form: read only
};
VELLISK_RECORD(OrbSaveData, schemaVersion, activeLoadoutIndex, allLoadouts, equippedOrbsList)

class LegendaryOrbManager : public SingletonBehaviour<LegendaryOrbManager> {
public:
    // The worn orbs' wearer among the prefix sources (cards are wearers by address).
    static constexpr uint64_t OrbWearer = 1;
    using Loadout = std::vector<LegendaryPrefix>;
    static constexpr int NumberOfOrbLoadouts = 3;
    static constexpr int OrbLoadoutSchemaVersion = 2;

    int numberOfOrbSlots = 3;
    std::vector<Loadout> orbLoadouts;
    // Stored places (loadout, slot) that named no orb of the game, as stored, until the
    // player fills them.
    MyGame::KeptPlaces keptOrbPlaces;
    int currentOrbLoadoutIndex = 0;
    bool hasLoadedOrbs = false;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;
    int orbsResetVersion = 0;  // a raise unequips every orb once per slot
    engine::Event<> OnOrbsChanged;

    int SlotCount() const { return numberOfOrbSlots; }
    // The active loadout (empty before the first load).
    const Loadout& EquippedOrbs() const;
    LegendaryPrefix GetEquippedOrbInSlot(int slotIndex) const;
    // min + (codex level - 1), or the fixed value of a whole-numbered prefix whose range is
    // one number; 0 without data.
    float CalculateOrbValue(LegendaryPrefix prefix) const;
    bool TryEquipOrb(LegendaryPrefix prefixToEquip, int targetSlotIndex);
    void EquipOrb(LegendaryPrefix prefixToEquip, int targetSlotIndex) { TryEquipOrb(prefixToEquip, targetSlotIndex); }
    void UnequipOrb(int slotIndex);
    bool IsOrbEquippedAnywhere(LegendaryPrefix prefix) const;
    bool IsPrefixUnlockedForOrb(LegendaryPrefix prefix) const;
    bool CanChoosePrefixForSlot(LegendaryPrefix prefix, int targetSlotIndex) const;
    bool HasSelectablePrefixForSlot(int targetSlotIndex) const;
    void SwitchOrbLoadout(int newIndex, bool saveAfterSwitch);
    void SyncWithCardLoadout(bool saveAfterSync);
    void ReloadFromActiveSaveSlot(bool syncWithCardLoadout);
    void ForceUnequipAll();
    void LoadOrbs();
    void SaveOrbs();
    void ApplyOneTimeResetIfNeeded();

    static bool IsValidPrefix(int value);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void EnsureLoadoutCapacity(int targetCount, bool cloneFromCurrent);
    void EnsureActiveCapacity();
    void ApplyLoadoutEffects(bool apply);
    void ApplyOrb(LegendaryPrefix prefix);
    void RemoveOrb(LegendaryPrefix prefix);
    bool CanWrite(const char* reason);
    bool CanSave();
    void HandleCardLoadoutChanged();
    Loadout& Active();

    // The value each worn prefix went in with: it comes out with the same one, whatever
    // the codex says by then.
    std::map<LegendaryPrefix, float> appliedValues_;
    engine::Subscription cardLoadoutSub_, slotSub_;
};
