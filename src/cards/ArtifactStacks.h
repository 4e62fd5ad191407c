#pragma once
// Artifact cards stack, and both save slots share one pool of them; no state of its own.
// Only artifact cards stack (same kind, rarity, premium mark, effect and value, and a
// compatible name); every other card is one inventory entry. The pool is stored under
// "SoulArmorySharedArtifacts", each entry read on its own so one that does not read is
// written back unchanged; free artifact cards were clamped once to a maximum, and older
// saves' artifacts are moved out of either slot's record into the pool. Included only by
// the soul cards' own sources (and their tests).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cards/Item.h"

namespace ArtifactStacks {

using ItemRef = std::shared_ptr<Item>;

// Free artifact cards the one-time clamp keeps.
inline constexpr int kFreeArtifactClampMaxCards = 30;

// --- stacks ---
bool CanStackTogether(const Item* a, const Item* b);
bool AreStackableItemNamesCompatible(const Item& a, const Item& b);
// A generated (or blank) name gives way to a specific one.
void PreferSpecificStackableItemName(Item& target, const Item& source);
bool IsLegacyGeneratedItemName(const Item* card);
// Target absorbs source: counts add, locks and new marks join.
void MergeStack(Item& target, const Item& source);
inline int GetItemStackCount(const Item* card) { return card ? std::max(1, card->stackCount) : 0; }
inline void NormalizeItemStackCount(Item* card) {
    if (card && card->stackCount < 1) card->stackCount = 1;
}

// --- the shared pool ---
// An artifact card in the pool's form (its kind, a default effect, a value in 0..100); false
// for any other card.
bool TryNormalizeArtifactForSharedStorage(Item* card);
// Into the first stack it joins, else at the end; other cards are left out.
void AddOrMergeArtifactItem(std::vector<ItemRef>* list, const ItemRef& card);
std::vector<ItemRef> LoadSharedArtifactInventory();
void SaveSharedArtifactInventory(const std::vector<ItemRef>& cards);
// True when the pool changed (and was saved); the clamp's key is set either way once it had
// free cards to count.
bool ApplyOneTimeFreeArtifactClamp(std::vector<ItemRef>& pool);
bool ClampFreeArtifactCards(std::vector<ItemRef>& list, int maximum, int* countBefore, int* countAfter);
// Not while a slot switch blocks writes: the other slot's record is rewritten at once.
void MigrateArtifactsFromKnownSlotKeys(std::vector<ItemRef>& pool, bool& moved);
void MigrateArtifactsFromRawSlotSave(const std::string& storedName, std::vector<ItemRef>& pool, bool& moved);

}  // namespace ArtifactStacks
