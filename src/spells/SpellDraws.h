#pragma once
// Spell draws: paying with soul shards, the draw routine, the rarity roll with its pity
// counters, the forced first Boomerang, and adding a drawn copy. No state of its own (the
// running draw is SpellDrawShow's, the counters SpellPity's, the copies SpellInventory's):
// the spell manager is its Host, handed on each call, and runs its routine. Included only by
// the spells' own sources (and their tests).
//
//   if (SpellDraws::TryDraw(host, 10, price)) ...   // paid, the draw runs on the panel
//   SpellDraws::AddToInventory(host, spell);        // one more copy, the draw level's points
#include <optional>
#include <string_view>
#include <vector>

#include "app/save/SaveChange.h"
#include "engine/core/Routine.h"
#include "spells/Spell.h"
#include "spells/SpellDrawReveals.h"
#include "spells/SpellInstance.h"
#include "spells/SpellRecords.h"

class SpellDrawShow;
class SpellInventory;
class SpellPity;

class SpellDraws {
public:
    using DrawResult = SpellDrawReveals::DrawResult;

    // The reveals' host (the tuning, the panel, the copies, the sounds) and what a draw adds.
    class Host : public SpellDrawReveals::Host {
    public:
        virtual SpellInventory& InventoryPart() = 0;
        virtual SpellPity& Pity() = 0;
        virtual SpellRef GetSpellByName(std::string_view name) const = 0;
        // False when the save slot is changing or writes are held; reloads first after a switch.
        virtual bool EnsureActiveSaveSlotLoadedForWrite(std::string_view reason) = 0;
        virtual void PopulateSpellList() = 0;
        virtual void SaveSpellInventory() = 0;
        virtual engine::RoutineHandle RunRoutine(engine::Routine routine) = 0;

    protected:
        ~Host() = default;
    };

    // Pays and starts a draw; true when it drew (false: no shard holder or too few shards).
    static bool TryDraw(Host& host, int count, int cost);
    // A draw paid for elsewhere: an empty card gives back the share set before, which is then cleared.
    static void Draw(Host& host, int count);
    static std::optional<DrawResult> RandomResult(Host& host, const std::vector<SpellRarity>& unlockedRarities);
    static SpellRef RandomSpell(Host& host, const std::vector<SpellRarity>& unlockedRarities);
    static void AddToInventory(Host& host, const SpellRef& spell);
    // The pity counters saved, when the tuning keeps them and the save slot is the one loaded.
    static void SavePity(Host& host);
    static bool FirstBoomerangDone();
    static void SetFirstBoomerangDone(Host& host);
    static void SaveSummonQuestProgress();
    // One sound for a card or for a skipped draw's cards, by priority; the panel's own last.
    static void PlayOneSoundFor(SpellDrawShow& show, bool legendary, bool upgradable, bool isNew);

private:
    struct ShownFlags {
        bool legendary = false, upgradable = false, isNew = false;
    };
    static engine::Routine DrawRoutine(Host& host, int count, int costShare, MyGame::SaveChange change);
    static void NoteShown(const Host& host, const SpellRef& spell, ShownFlags& flags);
};
