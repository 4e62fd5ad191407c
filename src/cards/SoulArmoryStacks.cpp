// Adding cards, artifact stacks, new-card marks and the artifact pool both save slots
// share. Only artifact cards stack; every other card is one inventory entry.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "app/save/PPAdapter.h"
#include "app/data/TextTrim.h"
#include "app/save/SaveSlotManager.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/Log.h"
#include "engine/data/JsonRecord.h"
#include "cards/LegendaryCodexManager.h"

using ItemRef = SoulArmoryManagerBody::ItemRef;

namespace {

using MyGame::text::IsBlank;

// Relative comparison: 100 and 100.00005 differ by about 0.00005, under the tolerance of 0.0001,
// and count as equal. The tiny floor matters for zero: the test is strict, so 0 against 0 would
// fail with a tolerance of 0.
bool Approximately(float a, float b) {
    return std::fabs(a - b) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * std::numeric_limits<float>::denorm_min());
}

}  // namespace

// ---- adding ----

void SoulArmoryManagerBody::AddItemToInventory(const ItemRef& card, bool allowAutoActivate) {
    // Brings the card into a complete state before it is compared or stored, then either merges it
    // into a stack or adds it as an entry. Null is ignored.
    if (!card) return;
    CardRecords::EnsureBaseSoulPowerInitialized(*card);
    NormalizeItemStackCount(card.get());
    CardRecords::EnsureItemEffectListsInitialized(*card);
    CardRecords::EnsureItemIdAssigned(*card);
    if (card->IsArtifact()) {
        card->cardType = CardType::Artifact;
        card->isArtifactCard = true;
        // Artifacts always enter locked, which also keeps them out of multi-select extraction.
        card->isLocked = true;
    }
    if (!IsEternalWaveActive() && card->rarity == Rarity::Legendary) {
        // The card's own prefix wins; without one, the first affix that has a prefix is reported
        // to the codex. With neither, nothing is discovered.
        LegendaryPrefix prefix = card->legendaryPrefix;
        if (prefix == LegendaryPrefix::None)
            for (const AppliedLegendaryAffix& a : card->legendaryAffixes)
                if (a.prefix != LegendaryPrefix::None) {
                    prefix = a.prefix;
                    break;
                }
        if (prefix != LegendaryPrefix::None) {
            if (LegendaryCodexManager* codex = LegendaryCodexManager::Instance) codex->DiscoverPrefix(prefix);
        }
    }
    // From here on, entry is what the inventory really holds: the stack that absorbed the card, or
    // the card itself. Marking the incoming card after a merge would mark an object that is not in
    // the inventory.
    ItemRef entry;
    if (!TryMergeIntoExistingStack(card, &entry)) {
        inventory_.Add(card);
        entry = card;
    }
    // A successful activation has already refreshed the display, so the new-card mark and the
    // second refresh are skipped.
    if (allowAutoActivate && TryAutoActivateEternalInventoryItem(entry)) return;
    MarkItemAsNewlyAcquired(entry);
    UpdateInventoryDisplay(false);
}

// Merges into the first matching stack and reports it through absorbedBy, if given. On false
// nothing has changed and the caller must add the card itself.
bool SoulArmoryManagerBody::TryMergeIntoExistingStack(const ItemRef& incoming, ItemRef* absorbedBy) {
    if (!incoming || !incoming->IsArtifact()) return false;
    for (const ItemRef& entry : inventory_.Items())
        if (entry != incoming && CanStackTogether(entry.get(), incoming.get())) {
            MergeStack(*entry, *incoming);
            if (absorbedBy) *absorbedBy = entry;
            return true;
        }
    return false;
}

// Folds source into target without touching source; the caller must drop source afterwards or its
// units exist twice. Counts below one are taken as one, so 0 and 3 give 4. A lock on either side
// locks the whole stack.
void SoulArmoryManagerBody::MergeStack(Item& target, const Item& source) {
    target.stackCount = std::max(1, target.stackCount) + std::max(1, source.stackCount);
    target.isLocked = target.isLocked || source.isLocked;
    if (target.isNewlyAcquired) {
        target.newlyAcquiredOrder = std::max(target.newlyAcquiredOrder, source.newlyAcquiredOrder);
    } else {
        // An old stack becomes new only if the incoming part is new; if neither is, the order goes
        // back to 0. When both are new, the later order wins.
        target.isNewlyAcquired = source.isNewlyAcquired;
        target.newlyAcquiredOrder =
            source.isNewlyAcquired ? std::max(target.newlyAcquiredOrder, source.newlyAcquiredOrder) : 0;
    }
    PreferSpecificStackableItemName(target, source);
}

// A missing card, a blank name or the rarity's default name all count as generic, meaning the name
// says nothing about which card it is.
bool SoulArmoryManagerBody::IsLegacyGeneratedItemName(const Item* card) {
    if (!card) return true;
    return IsBlank(card->name) || card->name == GetDefaultGeneratedItemName(card->rarity);
}

// Only a generic name is replaced, and only by a specific one, so a merge never loses a specific
// name.
void SoulArmoryManagerBody::PreferSpecificStackableItemName(Item& target, const Item& source) {
    if (IsLegacyGeneratedItemName(&target) && !IsLegacyGeneratedItemName(&source) && !IsBlank(source.name))
        target.name = source.name;
}

// A generic name fits any other, so this relation does not carry over: a blank name fits both "A"
// and "B", which do not fit each other. Once the blank stack has merged with "A" it takes that
// name and refuses "B".
bool SoulArmoryManagerBody::AreStackableItemNamesCompatible(const Item& a, const Item& b) {
    return IsLegacyGeneratedItemName(&a) || IsLegacyGeneratedItemName(&b) || a.name == b.name;
}

bool SoulArmoryManagerBody::CanStackTogether(const Item* a, const Item* b) {
    // Both must be artifacts that agree in type, rarity, premium flag and effect. The effect value
    // is compared with a tolerance, as it is a float.
    if (!a || !b || !a->IsArtifact() || !b->IsArtifact()) return false;
    return a->cardType == b->cardType && a->rarity == b->rarity && a->isPremiumArtifact == b->isPremiumArtifact &&
           a->artifactEffectType == b->artifactEffectType && AreStackableItemNamesCompatible(*a, *b) &&
           Approximately(a->artifactEffectValue, b->artifactEffectValue);
}

void SoulArmoryManagerBody::ConsolidateStackableInventory() {
    // Walks from the back so that removing entry i shifts only entries already visited. Each stack
    // merges into the earliest match, so with matching stacks at 0, 2 and 5, entry 5 goes into 0,
    // then 2 goes into 0.
    for (size_t i = inventory_.Count(); i-- > 0;) {
        const ItemRef& entry = inventory_.At(i);
        if (!entry) {
            inventory_.RemoveAt(i);
            continue;
        }
        NormalizeItemStackCount(entry.get());
        // The first entry has nothing before it to merge into, but its count has been normalized
        // all the same.
        if (!entry->IsArtifact() || i == 0) continue;
        for (size_t j = 0; j < i; ++j)
            if (CanStackTogether(inventory_.At(j).get(), entry.get())) {
                // The merge must come before the removal, because entry refers to the slot being
                // removed.
                MergeStack(*inventory_.At(j), *entry);
                inventory_.RemoveAt(i);
                break;
            }
    }
}

// True means the last unit was used and the entry is gone from the inventory; taking one unit off
// a larger stack gives false.
bool SoulArmoryManagerBody::ConsumeSingleStackUnit(const ItemRef& card) {
    if (!card) return false;
    if (card->stackCount > 1) {
        --card->stackCount;
        return false;
    }
    // The caller's reference may point into a list that is about to lose this card, so a copy
    // keeps it alive through both removals and the final check.
    const ItemRef keep = card;
    RemoveItemFromAllLoadouts(keep, true);
    RemoveItemFromInventoryByIdentity(keep);
    return !InventoryContainsItemByIdentity(keep);
}

// Uses the card as often as it can be applied, and returns true if at least one use worked, even
// when part of a stack is left.
bool SoulArmoryManagerBody::TryAutoActivateEternalInventoryItem(const ItemRef& card) {
    if (!IsEternalWaveActive() || !card || !autoActivate_.Enabled() || !InventoryContainsItemByIdentity(card))
        return false;
    if (!CanApplyEternalInventoryItem(card, false)) return false;
    int uses = 0;
    // Each use can take the card out of the inventory or make a further use impossible, so both
    // conditions are tested again every round. A refused use ends the loop.
    while (InventoryContainsItemByIdentity(card) && CanApplyEternalInventoryItem(card, false)) {
        if (!TryApplyEternalInventoryItem(card, false)) break;
        ++uses;
    }
    if (uses == 0) return false;
    UpdateInventoryDisplay(false);
    return true;
}

void SoulArmoryManagerBody::ClearNewCardState(const ItemRef& card) {
    if (!card || !card->isNewlyAcquired) return;
    // The glow is matched by order number, so this test must come before the order is reset to 0.
    if (card->newlyAcquiredOrder == newCards_.Glow()) newCards_.ClearGlow();
    card->isNewlyAcquired = false;
    card->newlyAcquiredOrder = 0;
    RefreshVisibleNewCardIndicators();
    SaveAllCardLoadouts();
}

void SoulArmoryManagerBody::DismissAllNewCardIndicators() {
    bool changed = false;
    for (const ItemRef& card : EnumerateOwnedItemsUnique())
        if (card->isNewlyAcquired || card->newlyAcquiredOrder != 0) {
            card->isNewlyAcquired = false;
            card->newlyAcquiredOrder = 0;
            changed = true;
        }
    // The glow is cleared even if no card was marked; the rebuild and the save happen only after a
    // real change.
    newCards_.ClearGlow();
    if (!changed) return;
    RebuildNewlyAcquiredOrderCounter();
    RefreshVisibleNewCardIndicators();
    SaveAllCardLoadoutsPreservingPendingLocks();
}

// ---- the shared artifact pool ----

bool SoulArmoryManagerBody::TryNormalizeArtifactForSharedStorage(Item* card) {
    // Returns false, changing nothing, for null or a card that is not an artifact; callers use
    // this as their artifact test.
    if (!card || !card->IsArtifact()) return false;
    card->cardType = CardType::Artifact;
    card->isArtifactCard = true;
    // An artifact without an effect becomes a soul refill, with 100 if its value is zero or
    // negative. One that has an effect is limited to 0 to 100, so 150 becomes 100.
    if (card->artifactEffectType == ArtifactEffectType::None) {
        card->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
        if (card->artifactEffectValue <= 0) card->artifactEffectValue = 100;
    } else {
        card->artifactEffectValue = std::clamp(card->artifactEffectValue, 0.0f, 100.0f);
    }
    NormalizeItemStackCount(card);
    return true;
}

void SoulArmoryManagerBody::AddOrMergeArtifactItem(std::vector<ItemRef>* list, const ItemRef& card) {
    // Normalizing comes before matching, so a card stored without an effect type can still join a
    // stack that has one. Cards that are not artifacts are dropped here.
    if (!list || !TryNormalizeArtifactForSharedStorage(card.get())) return;
    for (const ItemRef& entry : *list)
        if (entry != card && CanStackTogether(entry.get(), card.get())) {
            MergeStack(*entry, *card);
            return;
        }
    // The list shares the card object rather than copying it, so later merges change the caller's
    // card as well.
    list->push_back(card);
}

namespace {

// The stored pool's entries, each read on its own: one that does not read as a card never
// costs the others, and (never loaded) it is carried into every rewrite unchanged.
struct StoredPool {
    // Entries that parsed as cards, in stored order.
    std::vector<ItemData> cards;
    // Raw JSON of the entries that did not parse, for SaveSharedArtifactInventory to append again.
    std::vector<engine::json::Json> unreadable;
};
// A missing or blank pool is simply empty; malformed text or a missing item array is also read as
// empty, with a warning if asked for.
StoredPool ReadStoredPool(bool warn) {
    StoredPool out;
    if (!CardSaveKeys::SoulArmorySharedArtifacts.Has()) return out;
    const std::string text = CardSaveKeys::SoulArmorySharedArtifacts.Get();
    if (IsBlank(text)) return out;
    // Parsing is told not to throw; bad text yields a discarded value, which is tested below.
    const engine::json::Json root = engine::json::Json::parse(text, nullptr, false);
    const auto list = root.is_object() ? root.find("inventoryItems") : root.end();
    if (root.is_discarded() || !root.is_object() || list == root.end() || !list->is_array()) {
        if (warn) engine::Log::Warning("SoulArmory: the shared artifact pool is unreadable, read as empty");
        return out;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        auto read = engine::json::FromJson<ItemData>((*list)[i]);
        if (read) {
            out.cards.push_back(std::move(*read.value));
            continue;
        }
        out.unreadable.push_back((*list)[i]);
        if (warn)
            engine::Log::Warning("SoulArmory: shared artifact " + std::to_string(i + 1) + " does not read (" + read.error +
                                 "); kept unchanged in 'SoulArmorySharedArtifacts'");
    }
    return out;
}

}  // namespace

std::vector<ItemRef> SoulArmoryManagerBody::LoadSharedArtifactInventory() {
    std::vector<ItemRef> pool;
    // Stored entries that are not artifacts are skipped, and duplicates are merged on the way in.
    for (const ItemData& d : ReadStoredPool(true).cards)
        if (CardRecords::IsArtifactItemData(d)) AddOrMergeArtifactItem(&pool, std::make_shared<Item>(CreateItemFromData(d)));
    return pool;
}

void SoulArmoryManagerBody::SaveSharedArtifactInventory(const std::vector<ItemRef>& cards) {
    std::vector<ItemRef> merged;
    for (const ItemRef& card : cards) AddOrMergeArtifactItem(&merged, card);
    SharedArtifactInventoryData data;
    for (size_t i = 0; i < merged.size(); ++i) data.inventoryItems.push_back(CreateItemData(*merged[i], static_cast<int>(i)));
    engine::json::Json root = engine::json::ToJson(data);
    // The unreadable entries are read back from the store, so this must run before Set overwrites
    // it. Warnings are off, as loading already reports them.
    for (engine::json::Json& entry : ReadStoredPool(false).unreadable) root["inventoryItems"].push_back(std::move(entry));
    // The replace handler swaps invalid UTF-8 for a substitute character; the default one would
    // throw and the pool would not be saved.
    CardSaveKeys::SoulArmorySharedArtifacts.Set(root.dump(-1, ' ', false, engine::json::Json::error_handler_t::replace));
}

bool SoulArmoryManagerBody::ClampFreeArtifactCards(std::vector<ItemRef>& list, int maximum, int* countBefore,
                                               int* countAfter) {
    int before = 0, after = 0;
    bool changed = false;
    // Units are kept in list order until the budget runs out. With a maximum of 5 and stacks of 3,
    // 4 and 2, the first stays at 3, the second is cut to 2 and the third is erased: 9 before, 5
    // after.
    int budget = std::max(0, maximum);
    for (size_t i = 0; i < list.size();) {
        Item* card = list[i].get();
        // Premium artifacts and anything that is not an artifact, null included, stay and use no
        // budget.
        if (!TryNormalizeArtifactForSharedStorage(card) || card->isPremiumArtifact) {
            ++i;
            continue;
        }
        const int n = std::max(1, card->stackCount);
        before += n;
        if (budget <= 0) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            // After an erase the next entry sits at the same index, so i must not advance.
            continue;
        }
        int kept = n;
        if (n > budget) {
            kept = budget;
            card->stackCount = kept;
            changed = true;
        }
        after += kept;
        budget -= kept;
        ++i;
    }
    if (countBefore) *countBefore = before;
    if (countAfter) *countAfter = after;
    return changed;
}

bool SoulArmoryManagerBody::ApplyOneTimeFreeArtifactClamp(std::vector<ItemRef>& pool) {
    if (CardSaveKeys::SoulArmoryFreeArtifactClamp.Get() == 1) return false;
    int before = 0, after = 0;
    const bool changed = ClampFreeArtifactCards(pool, FreeArtifactClampMaxCards, &before, &after);
    // With no free artifacts in the pool the marker stays unset, so the clamp is still waiting
    // when some turn up.
    if (before == 0) return false;
    // The trimmed pool is written before the marker that says the clamp is done.
    if (changed) SaveSharedArtifactInventory(pool);
    CardSaveKeys::SoulArmoryFreeArtifactClamp.Set(1);
    MyGame::PPAdapter::Save();
    return changed;
}

void SoulArmoryManagerBody::MigrateArtifactsFromKnownSlotKeys(std::vector<ItemRef>& pool, bool& moved) {
    // The move rewrites the other save at once but the pool only with the next armory
    // save, which a slot switch refuses: moving then would lose the artifacts.
    if (IsLoadoutMutationBlockedBySlotTransition()) return;
    // A local flag, so the caller's moved is only ever raised, never reset, and the store is
    // committed once.
    bool any = false;
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) {
        // The unscoped name is consulted only while the normal slot has no inventory stored under
        // its own name.
        if (!CardSaveKeys::NormalSlotStoredInventory.Has())
            MigrateArtifactsFromRawSlotSave(std::string(CardSaveKeys::UnscopedStoredInventory.name), pool, any);
        MigrateArtifactsFromRawSlotSave(std::string(CardSaveKeys::NormalSlotStoredInventory.name), pool, any);
    } else {
        MigrateArtifactsFromRawSlotSave(std::string(CardSaveKeys::EternalSlotStoredInventory.name), pool, any);
    }
    if (any) {
        moved = true;
        MyGame::CommitStoreSoon();
    }
}

void SoulArmoryManagerBody::MigrateArtifactsFromRawSlotSave(const std::string& storedName, std::vector<ItemRef>& pool,
                                                        bool& moved) {
    const MyGame::SaveKey<std::string_view> stored{storedName, "", MyGame::SaveScope::Store};
    if (IsBlank(storedName) || !stored.Has()) return;
    const std::string text = stored.Get();
    if (IsBlank(text)) return;
    // The whole record must parse before anything is moved, since it is written back as a whole.
    auto read = engine::json::FromText<ArmorySaveData>(text);
    if (!read) return;  // left untouched
    ArmorySaveData& record = *read.value;
    bool removed = false;
    for (std::vector<ItemData>* list : {&record.inventoryItems, &record.equippedItems})
        for (size_t i = list->size(); i-- > 0;)
            if (CardRecords::IsArtifactItemData((*list)[i])) {
                AddOrMergeArtifactItem(&pool, std::make_shared<Item>(CreateItemFromData((*list)[i])));
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
    if (!removed) return;
    // Writing the record without its artifacts keeps the next run from adding them to the pool
    // again.
    stored.Set(engine::json::ToText(record));
    moved = true;
}
