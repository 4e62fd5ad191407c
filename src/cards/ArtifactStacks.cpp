/*
 * Keeps artifact cards in stacks and stores the pool that both save slots draw on. Cards loaded,
 * saved or migrated all enter a list through AddOrMergeArtifactItem, which normalizes a card first
 * and then compares it with the stacks already there, so the comparison can rely on one common
 * form. The caller owns the pool vector; migration and clamping change it in place and report that
 * through a flag. Migration leaves saving the pool to the caller, while the one-time clamp saves
 * it itself.
 */
#include "cards/ArtifactStacks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/CardLoadouts.h"
#include "cards/CardRecords.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/Log.h"
#include "engine/data/JsonRecord.h"

namespace {

using MyGame::text::IsBlank;

// The tolerance is a millionth of the larger magnitude, about 0.0001 at a value of 100. The tiny
// second term matters for two zeros: their difference of 0 must be strictly below something for
// them to count as equal.
bool Approximately(float a, float b) {
    return std::fabs(a - b) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * std::numeric_limits<float>::denorm_min());
}

}  // namespace

namespace ArtifactStacks {

using ItemRef = std::shared_ptr<Item>;


// A count below 1 stands for a single card, so merging 0 with 3 gives 4. The source is left as it
// was, and the caller has to drop it or its cards count twice.
void MergeStack(Item& target, const Item& source) {
    target.stackCount = std::max(1, target.stackCount) + std::max(1, source.stackCount);
    target.isLocked = target.isLocked || source.isLocked;
    // The later order wins while the target is new. Otherwise the target takes over the source's
    // mark, and the order falls back to 0 when neither is new.
    if (target.isNewlyAcquired) {
        target.newlyAcquiredOrder = std::max(target.newlyAcquiredOrder, source.newlyAcquiredOrder);
    } else {
        target.isNewlyAcquired = source.isNewlyAcquired;
        target.newlyAcquiredOrder =
            source.isNewlyAcquired ? std::max(target.newlyAcquiredOrder, source.newlyAcquiredOrder) : 0;
    }
    PreferSpecificStackableItemName(target, source);
}

// A null card counts as generated. The name is compared with the one generated for the card's
// present rarity, so changing a rarity without its name can make a generated name look specific.
bool IsLegacyGeneratedItemName(const Item* card) {
    if (!card) return true;
    return IsBlank(card->name) || card->name == Item::GenerateName(card->rarity);
}

void PreferSpecificStackableItemName(Item& target, const Item& source) {
    if (IsLegacyGeneratedItemName(&target) && !IsLegacyGeneratedItemName(&source) && !IsBlank(source.name))
        target.name = source.name;
}

// This relation does not carry over: a generated name fits both "A" and "B", which do not fit each
// other. Which stack such a card joins therefore depends on the order of the list.
bool AreStackableItemNamesCompatible(const Item& a, const Item& b) {
    return IsLegacyGeneratedItemName(&a) || IsLegacyGeneratedItemName(&b) || a.name == b.name;
}

// Lock, new mark and count are not compared, because MergeStack combines them.
bool CanStackTogether(const Item* a, const Item* b) {
    if (!a || !b || !a->IsArtifact() || !b->IsArtifact()) return false;
    return a->cardType == b->cardType && a->rarity == b->rarity && a->isPremiumArtifact == b->isPremiumArtifact &&
           a->artifactEffectType == b->artifactEffectType && AreStackableItemNamesCompatible(*a, *b) &&
           Approximately(a->artifactEffectValue, b->artifactEffectValue);
}

// ---- the shared artifact pool ----

bool TryNormalizeArtifactForSharedStorage(Item* card) {
    if (!card || !card->IsArtifact()) return false;
    // CanStackTogether compares cardType, so the type and the artifact flag are brought in line
    // before any comparison.
    card->cardType = CardType::Artifact;
    card->isArtifactCard = true;
    // A card without an effect gets the default one, and 100 when its value is zero or negative. A
    // card that has an effect may keep a value of 0.
    if (card->artifactEffectType == ArtifactEffectType::None) {
        card->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
        if (card->artifactEffectValue <= 0) card->artifactEffectValue = 100;
    } else {
        card->artifactEffectValue = std::clamp(card->artifactEffectValue, 0.0f, 100.0f);
    }
    NormalizeItemStackCount(card);
    return true;
}

// The card is normalized in place even if it then merges. After a merge only its count and marks
// live on in the other stack; without a match the list shares ownership of the caller's object.
void AddOrMergeArtifactItem(std::vector<ItemRef>* list, const ItemRef& card) {
    if (!list || !TryNormalizeArtifactForSharedStorage(card.get())) return;
    for (const ItemRef& entry : *list)
        if (entry != card && CanStackTogether(entry.get(), card.get())) {
            MergeStack(*entry, *card);
            return;
        }
    list->push_back(card);
}

namespace {

// The stored pool's entries, each read on its own: one that does not read as a card never
// costs the others, and (never loaded) it is carried into every rewrite unchanged.
struct StoredPool {
    std::vector<ItemData> cards;
    std::vector<engine::json::Json> unreadable;
};
StoredPool ReadStoredPool(bool warn) {
    StoredPool out;
    if (!CardSaveKeys::SoulArmorySharedArtifacts.Has()) return out;
    const std::string text = CardSaveKeys::SoulArmorySharedArtifacts.Get();
    if (IsBlank(text)) return out;
    // Parsing runs with exceptions off, so malformed text comes back as a discarded value, which
    // is tested below before the list is used.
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

// Entries that stack are joined while loading, so stored stacks of 2 and 3 matching cards come
// back as one of 5.
std::vector<ItemRef> LoadSharedArtifactInventory() {
    std::vector<ItemRef> pool;
    for (const ItemData& d : ReadStoredPool(true).cards)
        if (CardRecords::IsArtifactItemData(d)) AddOrMergeArtifactItem(&pool, std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d)));
    return pool;
}

void SaveSharedArtifactInventory(const std::vector<ItemRef>& cards) {
    std::vector<ItemRef> merged;
    // The merged list shares the caller's Item objects, so a merge here raises the count on a card
    // the caller still holds.
    for (const ItemRef& card : cards) AddOrMergeArtifactItem(&merged, card);
    SharedArtifactInventoryData data;
    for (size_t i = 0; i < merged.size(); ++i) data.inventoryItems.push_back(SoulArmoryManager::CreateItemData(*merged[i], static_cast<int>(i)));
    engine::json::Json root = engine::json::ToJson(data);
    // The unreadable entries are fetched from the stored text, so this has to happen before Set
    // overwrites it. Warnings are off, as loading reports them.
    for (engine::json::Json& entry : ReadStoredPool(false).unreadable) root["inventoryItems"].push_back(std::move(entry));
    // The replace handler swaps invalid UTF-8 for a replacement character; the default one would
    // throw and stop the save.
    CardSaveKeys::SoulArmorySharedArtifacts.Set(root.dump(-1, ' ', false, engine::json::Json::error_handler_t::replace));
}

// The budget is spent from the front of the list. With a maximum of 30, free stacks of 20, 15 and
// 5 become 20 and 10, the third is erased, and the counts are 40 before and 30 after. Premium
// artifacts and other cards are neither counted nor cut.
bool ClampFreeArtifactCards(std::vector<ItemRef>& list, int maximum, int* countBefore,
                                               int* countAfter) {
    int before = 0, after = 0;
    bool changed = false;
    int budget = std::max(0, maximum);
    for (size_t i = 0; i < list.size();) {
        Item* card = list[i].get();
        if (!TryNormalizeArtifactForSharedStorage(card) || card->isPremiumArtifact) {
            ++i;
            continue;
        }
        const int n = std::max(1, card->stackCount);
        before += n;
        if (budget <= 0) {
            // The index stays put, since the next entry slides into this place.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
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

bool ApplyOneTimeFreeArtifactClamp(std::vector<ItemRef>& pool) {
    if (CardSaveKeys::SoulArmoryFreeArtifactClamp.Get() == 1) return false;
    int before = 0, after = 0;
    const bool changed = ClampFreeArtifactCards(pool, kFreeArtifactClampMaxCards, &before, &after);
    // With no free cards the key stays unset, so a later call can still clamp.
    if (before == 0) return false;
    if (changed) SaveSharedArtifactInventory(pool);
    CardSaveKeys::SoulArmoryFreeArtifactClamp.Set(1);
    MyGame::PPAdapter::Save();
    return changed;
}

void MigrateArtifactsFromKnownSlotKeys(std::vector<ItemRef>& pool, bool& moved) {
    // The move rewrites the other save at once but the pool only with the next armory
    // save, which a slot switch refuses: moving then would lose the artifacts.
    if (CardLoadouts::MutationBlockedBySlotTransition()) return;
    // A local flag lets the caller's flag only be raised, not cleared, and limits the commit to
    // calls that moved something.
    bool any = false;
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) {
        // The unscoped key is read only while the normal slot has no record under its own key.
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

void MigrateArtifactsFromRawSlotSave(const std::string& storedName, std::vector<ItemRef>& pool,
                                                        bool& moved) {
    const MyGame::SaveKey<std::string_view> stored{storedName, "", MyGame::SaveScope::Store};
    if (IsBlank(storedName) || !stored.Has()) return;
    const std::string text = stored.Get();
    if (IsBlank(text)) return;
    auto read = engine::json::FromText<ArmorySaveData>(text);
    if (!read) return;  // left untouched
    ArmorySaveData& record = *read.value;
    bool removed = false;
    // Worn artifacts move as well as stored ones. Each list is walked from its end so that erasing
    // does not shift entries still to be visited.
    for (std::vector<ItemData>* list : {&record.inventoryItems, &record.equippedItems})
        for (size_t i = list->size(); i-- > 0;)
            if (CardRecords::IsArtifactItemData((*list)[i])) {
                AddOrMergeArtifactItem(&pool, std::make_shared<Item>(SoulArmoryManager::CreateItemFromData((*list)[i])));
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
    // A record without artifacts is not rewritten, so its stored text stays exactly as it was.
    if (!removed) return;
    stored.Set(engine::json::ToText(record));
    moved = true;
}

}  // namespace ArtifactStacks
