#pragma once
// Spell upgrades: upgrade-all with its reward reveal, the charges a level grants, card unlocks
// and upgrade stones, the eternal spell pool and the armory's action pings. No state of its
// own (the copies are SpellInventory's, the upgrade-all button and the pings' refresh
// SpellScreenViews'): the spell manager is its Host, handed on each call, and runs its
// routines. Included only by the spells' own sources (and their tests).
//
//   SpellUpgrades::UpgradeAll(host);               // every full bar a level, the raised shown once
//   SpellUpgrades::UnlockFromCard(host, spell);    // level 1, or false when already owned
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "spells/Spell.h"
#include "spells/SpellDrawReveals.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManager.h"

class SpellDrawShow;
class SpellInventory;
class SpellScreenViews;
class SpellSlotHolders;

class SpellUpgrades {
public:
    // A spell the catalogue does not list.
    static constexpr int NoOrder = std::numeric_limits<int>::max();

    class Host {
    public:
        virtual const std::vector<SpellRef>& Catalogue() const = 0;
        virtual const std::vector<SpellInstanceRef>& Inventory() const = 0;
        virtual SpellInventory& InventoryPart() = 0;
        virtual const SpellManager::Slots& EquippedSlots() const = 0;
        virtual const SpellSlotHolders& SlotHolderPart() const = 0;
        virtual SpellScreenViews& Screen() = 0;
        virtual const SpellScreenViews& Screen() const = 0;
        virtual SpellDrawShow& Show() = 0;
        // The upgrade-all rewards are shown by the draw panel's reveals.
        virtual SpellDrawReveals::Host& Reveals() = 0;
        virtual SpellRef GetSpellByName(std::string_view name) const = 0;
        // The player's copy of that very spell; none when none.
        virtual SpellInstanceRef CopyOf(const Spell* spell) const = 0;
        // The spell's place in the catalogue; NoOrder when none.
        virtual int GetSpellDefinitionOrder(const Spell* spell) const = 0;
        virtual int GetEquippedSlotIndex(const Spell* spell) const = 0;
        virtual int GetFirstEmptyUnlockedSlotIndex() const = 0;
        virtual bool TryEquipSpellToFirstAvailableSlot(const Spell* spell) = 0;
        virtual void PopulateSpellList() = 0;
        virtual void SaveSpellInventory() = 0;
        virtual engine::RoutineHandle RunRoutine(engine::Routine routine) = 0;

    protected:
        ~Host() = default;
    };

    // The extra charges the spell's own level gives (Fire Trap, Froststrike, Bola Shot).
    static int LevelChargeBonus(const SpellInstance* instance, int level);
    static void ApplyLevelChargeBonusDelta(SpellInstance* instance, int oldBonus, int newBonus);

    static void UpgradeAll(Host& host);
    static void PlayUpgradeAllRewardReveal(Host& host, const std::vector<SpellRef>& raised);
    static void CheckUpgradeAllButtonInteractable(Host& host);
    static bool UnlockFromCard(Host& host, std::string_view name);
    static bool UnlockFromCard(Host& host, const SpellRef& spell);
    static bool UpgradeFromStone(Host& host, std::string_view name, bool toNextBreakpoint);

    static bool IsUnlocked(const Host& host, const Spell* spell);
    static bool IsUnlocked(const Host& host, std::string_view name);
    static int Level(const Host& host, std::string_view name);
    static bool AreAllUnlocked(const Host& host);

    // The eternal pool: its damage spells (all spells when none deals damage), the active
    // slots the pets leave, the spells in them, and the candidates a card draws from.
    static std::vector<SpellRef> EternalOfferSpells(const Host& host);
    static int EternalActiveSlotCount(const Host& host);
    static std::vector<SpellRef> EternalActiveSpells(const Host& host);
    static SpellRef RandomEternalUnlockCandidate(const Host& host, const std::vector<SpellRef>* preferred);
    static SpellRef RandomEternalUpgradeCandidate(const Host& host, const std::vector<SpellRef>* preferred);
    static SpellRef RandomSpellForEternalCard(const Host& host);
    static bool TryAutoEquipUnlocked(Host& host, const Spell* spell);
    static void AutoEquipUnlockedEternalSpells(Host& host);

    // The armory's pings: a spell to upgrade, or one to equip into an empty open slot.
    static bool HasUpgradableSpell(const Host& host);
    static bool HasUnequippedEquippableSpellForCurrentLoadout(const Host& host);
    static bool ShouldPingArmorySpellSlot(const Host& host, int slot);
    static void RefreshArmoryPings(Host& host);
    static engine::Routine RefreshArmoryPingsNextFrame(Host& host);
};
