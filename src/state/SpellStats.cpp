/*
 * Turns what cards, pets, the skill tree and worn prefixes grant the spells into rows of the one
 * game ledger, and holds no totals itself. A call goes from plain numbers to a source id (kind
 * plus instance) and a stat key, then into Set, Add or ClearRows. Spell names become small numeric
 * sub-keys through a process-wide list, so a grant to one spell sits beside the grant to every
 * spell under the same stat.
 */
#include "state/SpellStats.h"

#include <algorithm>


using K = SourceKind;
using S = Stat;

namespace {
StatLedger& L() { return StatLedger::Game(); }

// Names in the order first seen; a key is the position plus one.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

// A linear search that registers nothing, so asking about an unknown name leaves the list as it
// was.
uint16_t SpellStats::FindSpellKey(std::string_view spellName) {
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == spellName) return static_cast<uint16_t>(i + 1);
    return 0;
}

// The first new name gets 1, the second 2. Keys are positions, so removing or reordering names
// would make existing rows point at other spells.
uint16_t SpellStats::SpellKey(std::string_view spellName) {
    if (spellName.empty()) return 0;
    if (const uint16_t key = FindSpellKey(spellName)) return key;
    Names().emplace_back(spellName);
    return static_cast<uint16_t>(Names().size());
}

// --- soul cards ------------------------------------------------------------------

void SpellStats::ApplySpellCardStats(uint64_t card, float damage, float haste, float penetration,
                                     std::string_view singleName, float singleDamage,
                                     const std::vector<std::pair<std::string, int>>& charges) {
    // The card number is the instance, so two cards granting the same stat keep separate rows.
    const SourceId id{K::SoulCards, card};
    StatLedger& l = L();
    // The card's share is stated whole: single-spell rows of an earlier statement go.
    l.ClearRows(S::SpellDamage, id);
    l.ClearRows(S::SpellExtraCharges, id);
    // Negative grants are raised to 0, and 0 is neutral for these sums, so such a row is simply
    // not kept.
    l.Set(S::SpellDamage, id, std::max(0.0f, damage));
    l.Set(S::AbilityHaste, id, std::max(0.0f, haste));
    l.Set(S::SpellArmorPen, id, std::max(0.0f, penetration));
    // An empty name must be stopped here: SpellKey would return 0 and the bonus would land on the
    // row for every spell. Add also sums repeats, so a charge list naming one spell with 1 and
    // then 2 ends at 3.
    if (!singleName.empty() && singleDamage > 0) l.Add({S::SpellDamage, SpellKey(singleName)}, id, singleDamage);
    for (const auto& [name, count] : charges)
        if (!name.empty() && count > 0) l.Add({S::SpellExtraCharges, SpellKey(name)}, id, static_cast<float>(count));
}

void SpellStats::RemoveSpellCardStats(uint64_t card) {
    const SourceId id{K::SoulCards, card};
    StatLedger& l = L();
    for (Stat s : {S::SpellDamage, S::AbilityHaste, S::SpellArmorPen, S::SpellExtraCharges}) l.ClearRows(s, id);
}

void SpellStats::ResetCardDerivedSpellStats() {
    StatLedger& l = L();
    // The bare kind selects the overload that clears every card; in Set a bare kind means instance
    // 0 instead.
    for (Stat s : {S::SpellDamage, S::AbilityHaste, S::SpellArmorPen, S::SpellExtraCharges}) l.ClearRows(s, K::SoulCards);
}

// --- pets ------------------------------------------------------------------------

void SpellStats::ApplyPetSpellStats(uint64_t pet, float damage, float haste, float flat) {
    const SourceId id{K::Pets, pet};
    StatLedger& l = L();
    l.Set(S::SpellDamage, id, damage);
    l.Set(S::AbilityHaste, id, haste);
    l.Set(S::SpellCooldownFlat, id, flat);
}

void SpellStats::RemovePetSpellStats(uint64_t pet) {
    const SourceId id{K::Pets, pet};
    StatLedger& l = L();
    // Setting 0 is enough because a pet writes only sub-key 0 rows; a sub-keyed row would survive
    // this.
    for (Stat s : {S::SpellDamage, S::AbilityHaste, S::SpellCooldownFlat}) l.Set(s, id, 0.0f);
}

// --- skill tree --------------------------------------------------------------------

void SpellStats::ApplySkillTreeHaste(float haste) { L().Set(S::AbilityHaste, K::SkillTree, haste); }

void SpellStats::ApplySkillTreeSpellBonuses(int fireTrapCharges, int boomerangBounces, int chainLightningChains) {
    StatLedger& l = L();
    l.Set(S::FireTrapCharges, K::SkillTree, static_cast<float>(fireTrapCharges));
    l.Set(S::BoomerangBounces, K::SkillTree, static_cast<float>(boomerangBounces));
    l.Set(S::ChainLightningChains, K::SkillTree, static_cast<float>(chainLightningChains));
}

// --- legendary prefixes --------------------------------------------------------------

void SpellStats::SetSpellPrefixValue(uint64_t wearer, int prefix, float value) {
    // Prefix 0 would collide with the sub-key of the stat as a whole, and a number above 65535
    // would wrap in the cast onto another prefix's row.
    if (prefix <= 0 || prefix > UINT16_MAX) return;
    L().Set({S::SpellAffix, static_cast<uint16_t>(prefix)}, {K::LegendaryAffixes, wearer}, value);
}
