#pragma once
// The rules of one soul card's record, with no state: its price and base soul power, its id,
// the older saves' fields it is read from and cleaned of, its spell extra charges, its slot
// and its stat lines. Included only by the soul cards' own sources (and their tests).
#include <string>
#include <vector>

#include "cards/Item.h"
#include "cards/ItemData.h"
#include "engine/data/BigDouble.h"

namespace CardRecords {

// The soul power the card's next level costs.
engine::BigDouble CalculateUpgradeCost(const Item* item);
engine::BigDouble EstimateBaseSoulPowerFromCurrent(const engine::BigDouble& current, int upgradeCount);
void EnsureBaseSoulPowerInitialized(Item& item);
// True when the card had a blank id and got a fresh one.
bool EnsureItemIdAssigned(Item& item);
void EnsureItemEffectListsInitialized(Item& item);
engine::BigDouble ResolveStoredBaseSoulPower(const ItemData& data, const engine::BigDouble& current, int startLevel);
bool IsArtifactItemData(const ItemData& data);
bool LooksLikeLegacyPremiumArtifactData(const ItemData& data);
engine::BigDouble ParseBigDoubleOrZero(const std::string& text);
void SanitizeLegacyEternalMythicData(Item& item);

// Extra charges per spell, merged by exact name in order of first appearance.
using ExtraChargeMap = std::vector<SingleSpellExtraChargeEntry>;
void AddSingleSpellExtraChargeEntry(ExtraChargeMap* map, const std::string& spellName, int count);
std::vector<SingleSpellExtraChargeEntry> CreateSingleSpellExtraChargeEntryList(const Item* item);
std::vector<SingleSpellExtraChargeEntry> CreateSingleSpellExtraChargeEntryList(const ItemData* data);
void SyncLegacySingleSpellExtraChargeFields(Item& item);

// Bow 0, armour 1, spell 2; -1 for a card without a slot.
int GetSlotIndexFromItem(const Item* card);
int CountActiveStatLines(const Item* card);
// The colour an equipped eternal card shows: it grows with what was poured into it.
Rarity GetEquippedViewRarity(const Item* card);

}  // namespace CardRecords
