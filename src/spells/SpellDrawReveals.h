#pragma once
// The draw panel's reveals: each drawn card entering with its sound, the count-up of a
// high-rarity spell (armory/DrawReveal.h), the skip that completes it at once, spells shown
// at once, and the upgrade-all rewards. No state of its own (the cards, the running draw and
// its skip are SpellDrawShow's): the spell manager is its Host, handed on each call, and runs
// its routines. Included only by the spells' own sources (and their tests).
//
//   co_await SpellDrawReveals::DisplayDrawnSpell(host, result);
//   SpellDrawReveals::DisplaySpellInstantly(host, spell);
#include <memory>
#include <optional>
#include <vector>

#include "armory/DrawReveal.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "spells/Spell.h"
#include "spells/SpellInstance.h"
#include "spells/SpellRecords.h"

namespace engine {
class GameObject;
}
class SpellButton;
class SpellDrawShow;
struct SpellTuning;

class SpellDrawReveals {
public:
    using Decision = DrawReveal::Decision<SpellRarity>;
    using Profile = DrawReveal::Profile;
    struct DrawResult {
        SpellRef spell;
        std::optional<std::vector<SpellRaritySpawnChance>> dropPool;  // none for the forced first spell
        bool forceUpgradeReward = false;
    };

    class Host {
    public:
        virtual const SpellTuning& RevealTuning() const = 0;
        virtual SpellDrawShow& Show() = 0;
        // The player's copy of that very spell; none when none.
        virtual SpellInstanceRef CopyOf(const Spell* spell) const = 0;
        // The card's links to the manager and the detail panel.
        virtual void BindCard(SpellButton& card) = 0;
        // The sound of a card (or of a skipped draw's cards), by priority.
        virtual void PlayOneSoundFor(bool legendary, bool upgradable, bool isNew) = 0;
        // The count-up over one card, run with the host as its reveal host.
        virtual engine::Routine CountUpReveal(engine::Ref<SpellButton> card, SpellRef spell, Decision decision,
                                              Profile profile) = 0;

    protected:
        ~Host() = default;
    };

    static bool IsHighRarity(SpellRarity r) { return RarityValue(r) > RarityValue(SpellRarity::Epic); }
    static Decision BuildDecision(const Spell* spell, const std::vector<SpellRaritySpawnChance>* pool);
    static Profile ProfileFor(SpellRarity rarity);
    static bool PlaysSpawnEffect(const SpellTuning& tuning, const SpellButton* card, const Spell* spell);

    // A drawn card filled for the spell; none (and the object released) without a card view.
    static SpellButton* FillCard(Host& host, engine::GameObject* card, const SpellRef& spell,
                                 std::optional<bool> forceUpgradeFx);
    static void DisplaySpellInstantly(Host& host, const SpellRef& spell);
    static engine::Routine DisplayDrawnSpell(Host& host, DrawResult result);
    // While skipping, a high-rarity card jumps to its final look (true when it did).
    static bool TryForceComplete(Host& host, SpellButton* card, const Spell* spell);
    static engine::Routine WaitForSecondsSkippable(Host& host, float duration, engine::Ref<SpellButton> card,
                                                   SpellRef spell);
    static engine::Routine DisplayUpgradeAllRewards(Host& host, std::vector<SpellRef> rewards);
    static void DisplayRemainingRewardsInstantly(Host& host, const std::vector<SpellRef>& rewards, int start);

private:
    static engine::Routine PlayRarityCountUpReveal(Host& host, engine::Ref<SpellButton> card, SpellRef spell,
                                                   Decision decision);
};
