/*
 * Builds the player's copy of a spell and works out how many charges it holds. The short
 * constructor delegates to the long one, which starts the copy full at ChargesAtLevel. That count
 * is taken once, so code that later changes the level has to refresh maxCharges itself.
 */
#include "spells/SpellInstance.h"

#include <string>

#include "progression/SkillTreeManager.h"
#include "spells/SpellExtensions.h"

SpellInstance::SpellInstance(SpellRef s) : SpellInstance(std::move(s), 0, 0, 4) {}

SpellInstance::SpellInstance(SpellRef s, int progress_, int level_, int maxProgress_)
    : spell(std::move(s)), level(level_), progress(progress_), maxProgress(maxProgress_) {
    // Reads the member spell, because the parameter s has already been moved from.
    maxCharges = currentCharges = ChargesAtLevel(spell.get(), level);
}

const std::string& SpellInstance::Name() const {
    static const std::string none;
    return spell ? spell->spellName : none;
}

// Picks the rule by spell name; a null spell or any other name holds one charge.
int SpellInstance::ChargesAtLevel(const Spell* s, int level) {
    if (!s) return 1;
    const std::string& name = s->spellName;
    if (name == "Fire Trap") {
        // Without a skill tree the bonus is 0. With one charge from the level table and one from
        // the tree, Fire Trap holds 2 + 1 + 1 = 4.
        const int skill = SkillTreeManager::Instance ? SkillTreeManager::Instance->fireTrapAdditionalCharges : 0;
        return 2 + SpellExtensions::GetFireTrapExtraCharges(level) + skill;
    }
    if (name == "Froststrike") return 1 + SpellExtensions::GetFroststrikeExtraCharges(level);
    if (name == "Bola Shot") return 1 + SpellExtensions::GetBolaShotExtraCharges(level);
    return 1;
}
