#pragma once
// The equip flows over the six active slots and the three stored loadouts: loading and saving
// them, switching (the cooldowns start over), the boss loadout, equipping and unequipping,
// which slots are open, and the spell screen's two ways of equipping with its focused slot.
// No state of its own (the slots and loadouts are SpellLoadouts', the screen's choices
// SpellEquipSelection's): the spell manager is its Host, handed on each call. Included only
// by the spells' own sources (and their tests).
//
//   SpellEquipping::Equip(host, copy, 2);     // placed, recharging from empty, saved, told
//   if (SpellEquipping::IsSlotOpen(host, 4)) ...
#include <string_view>

#include "spells/Spell.h"
#include "spells/SpellInstance.h"

class SpellEquipSelection;
class SpellLoadouts;
class SpellScreenViews;

class SpellEquipping {
public:
    class Host {
    public:
        virtual SpellLoadouts& LoadoutPart() = 0;
        virtual const SpellLoadouts& LoadoutPart() const = 0;
        virtual SpellEquipSelection& SelectionPart() = 0;
        virtual const SpellScreenViews& Screen() const = 0;
        virtual SpellScreenViews& Screen() = 0;
        virtual SpellInstanceRef FindInstanceByName(std::string_view name) const = 0;
        // The player's copy of that very spell; none when none.
        virtual SpellInstanceRef CopyOf(const Spell* spell) const = 0;
        // False when the save slot is changing or writes are held; reloads first after a switch.
        virtual bool EnsureActiveSaveSlotLoadedForWrite(std::string_view reason) = 0;
        // A pet passive holds the slot.
        virtual bool IsSlotExternallyLocked(int slot) const = 0;
        virtual float GetFinalCooldown(const SpellInstance& instance) const = 0;
        virtual void StartRecharge(const SpellInstanceRef& instance) = 0;
        virtual void RestartCooldownsAfterLoadoutSwitch() = 0;
        virtual void RefreshSpellArmoryActionPings() = 0;

    protected:
        ~Host() = default;
    };

    // --- the record ---
    static void LoadAll(Host& host);
    static void SaveAll(Host& host);
    // The armory's pings again, then the face's loadout event.
    static void NotifyLoadoutChanged(Host& host);

    // --- switching and the boss loadout ---
    static void Switch(Host& host, int newIndex);
    // -1 clears the mark; refused outside -1..2 and while the save slot is not the one loaded.
    static void SetBoss(Host& host, int newIndex);
    static void HandleBossSpawned(Host& host);
    static void HandleBossFightEnded(Host& host);

    // --- equipping ---
    static void Equip(Host& host, const SpellInstanceRef& instance, int slot);
    static void Unequip(Host& host, int slot);
    static bool TryEquipToFirstAvailableSlot(Host& host, const Spell* spell);
    static int FirstEmptyOpenSlot(const Host& host);

    // --- which slots are open ---
    static int WorldNumber();
    // Four in the eternal slot, else by the world the slot's view names.
    static bool IsBaseSlotUnlocked(const Host& host, int slot);
    // Open: the base unlock holds and no pet passive holds the slot.
    static bool IsSlotOpen(const Host& host, int slot);
    static int RequiredWorld(const Host& host, int slot);

    // --- the spell screen's selection modes ---
    static void StartSlotSelection(Host& host, const SpellRef& spell);
    static void EquipToSlot(Host& host, int slot);
    static void EndSlotSelection(Host& host);
    static void BeginSpellSelectionForSlot(Host& host, int slot);
    static bool TryEquipToSelectedSlot(Host& host, const Spell* spell);
    static void CancelSpellSelectionForSlot(Host& host);
    static void SetFocused(Host& host, int slot);
    static void ClearFocused(Host& host);
};
