/*
 * Writes the armory to its saved records and rebuilds it from them, through the Host handed in.
 * Saving gathers each distinct card from the inventory and the loadouts, writes those once, and
 * reduces loadout slots to ids. Loading runs the other way: the artifact pool and the inventory
 * cards come first, then the loadouts, whose ids are looked up in a map of the cards already
 * registered. While loading, flags collect whatever differs from the current form, and one save at
 * the end writes it back. The eternal starter cards are filled in after the current loadout is
 * known to be valid.
 */
#include "cards/ArmorySave.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/StoredList.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/ArtifactStacks.h"
#include "cards/CardInventory.h"
#include "cards/CardLoadouts.h"
#include "cards/CardRecords.h"
#include "cards/CardSaveKeys.h"
#include "cards/EternalCards.h"
#include "cards/SoulArmoryManager.h"
#include "cards/SoulArmoryTuning.h"
#include "cards/SoulPowerBalance.h"
#include "cards/StatRollConfig.h"
#include "engine/core/Log.h"
#include "engine/data/JsonRecord.h"

using engine::BigDouble;
using ItemRef = ArmorySave::ItemRef;
using Loadout = CardLoadouts::Loadout;

namespace {

const MyGame::SaveTable<> saves("SoulArmory",
                                {CardSaveKeys::SoulArmoryInventory, CardSaveKeys::AllCardLoadouts,
                                 CardSaveKeys::CardBossLoadoutIndex, CardSaveKeys::EternalAutoActivateCards,
                                 CardSaveKeys::SoulArmorySharedArtifacts, CardSaveKeys::SoulArmoryFreeArtifactClamp,
                                 CardSaveKeys::SoulArmoryDeletedCards, CardSaveKeys::LoadoutLinkEnabled});

using MyGame::text::IsBlank;

// Saved text that is not JSON reads as absent (the program never writes such text).
template <class T>
std::optional<T> ReadRecord(const std::string& text, std::string_view key) {
    // Blank text counts as absent without a warning; only text that fails to read is logged.
    if (IsBlank(text)) return std::nullopt;
    auto read = engine::json::FromText<T>(text);
    if (!read) {
        engine::Log::Warning("SoulArmory: '" + std::string(key) + "' is unreadable, read as absent: " + read.error);
        return std::nullopt;
    }
    return std::move(read.value);
}

// The card inventory record, card by card: an entry that does not read is kept as stored
// (with its list's name) instead of making the whole record read as empty.
std::optional<ArmorySaveData> ReadInventoryRecord(const std::string& text, CardInventory& kept) {
    if (IsBlank(text)) return std::nullopt;
    // Exceptions are switched off for this parse, so bad text comes back as a discarded value and
    // is handled by the check below.
    engine::json::Json root = engine::json::Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        engine::Log::Warning("SoulArmory: 'SoulArmoryInventory' is unreadable, read as absent");
        return std::nullopt;
    }
    ArmorySaveData record;
    // A total that is missing or not a string stays empty, which Load takes as 0; the cards are
    // still read.
    if (auto it = root.find("totalSoulPower"); it != root.end() && it->is_string()) record.totalSoulPower = *it;
    for (const char* name : {"inventoryItems", "equippedItems"}) {
        auto it = root.find(name);
        if (it == root.end() || !it->is_array()) continue;
        std::vector<ItemData>& out = std::string_view(name) == "inventoryItems" ? record.inventoryItems : record.equippedItems;
        for (size_t i = 0; i < it->size(); ++i) {
            auto read = engine::json::FromJson<ItemData>((*it)[i]);
            if (read) {
                out.push_back(std::move(*read.value));
                continue;
            }
            // Stored under its list's name so that Save can append it to the same list again.
            kept.Keep(name, (*it)[i]);
            engine::Log::Warning("SoulArmory: saved card " + std::to_string(i + 1) + " of '" + name +
                                 "' does not read (" + read.error + "); kept unchanged in 'SoulArmoryInventory'");
        }
    }
    return record;
}

// Either form of the amount is enough, the text or the number. Load uses this to tell a real
// embedded card from an empty placeholder in older loadouts.
bool CarriesSoulPower(const ItemData& d) { return !IsBlank(d.soulPowerStr) || d.soulPower != 0; }

// Reasons for Load to write the armory back. They are gathered during the whole load and checked
// once at its end, so several repairs cost a single save there.
struct LoadFlags {
    bool converted = false, capped = false, idsGenerated = false, moved = false, eternalRepair = false,
         needsSave = false;
    bool Any() const { return converted || capped || idsGenerated || moved || eternalRepair || needsSave; }
};

// Files one card under its owner: artifacts go to the shared pool, other cards into the inventory
// and the id map. The first object registered for an id stays the real one; a second object with
// that id only passes on its lock and its new mark, then is dropped. Callers that need the
// surviving object fetch it with TakeFromMap.
void RegisterOwnedItem(CardInventory& inventory, ItemRef card, std::map<std::string, ItemRef>& byId,
                       std::vector<ItemRef>& pool, LoadFlags& flags) {
    if (!card) return;
    if (ArtifactStacks::TryNormalizeArtifactForSharedStorage(card.get())) {
        ArtifactStacks::AddOrMergeArtifactItem(&pool, card);
        flags.moved = true;
        return;
    }
    // An id is needed before the map lookup, and a newly made one must be saved, or loadouts could
    // not name the card next time.
    if (CardRecords::EnsureItemIdAssigned(*card)) flags.idsGenerated = true;
    if (IsBlank(card->itemId)) return;
    auto it = byId.find(card->itemId);
    if (it == byId.end()) {
        byId.emplace(card->itemId, card);
        inventory.Add(card);
        return;
    }
    Item& kept = *it->second;
    // The same object registered again, as the final slot pass in Load does, has nothing to merge.
    if (&kept == card.get()) return;
    kept.isLocked = kept.isLocked || card->isLocked;
    const bool eitherNew = kept.isNewlyAcquired || card->isNewlyAcquired;
    // If either copy is new, the higher order wins: 4 and 7 give 7. If neither is, the order goes
    // back to 0.
    kept.newlyAcquiredOrder = eitherNew ? std::max(kept.newlyAcquiredOrder, card->newlyAcquiredOrder) : 0;
    kept.isNewlyAcquired = eitherNew;
}

// Swaps a card for the registered object with its id, so slots share one object. A card with no
// id, or one not in the map, comes back unchanged.
ItemRef TakeFromMap(const ItemRef& card, const std::map<std::string, ItemRef>& byId) {
    if (!card || IsBlank(card->itemId)) return card;
    auto it = byId.find(card->itemId);
    return it == byId.end() ? card : it->second;
}

}  // namespace

void ArmorySave::Save(Host& host) {
    if (CardLoadouts::MutationBlockedBySlotTransition() || !host.EnsureActiveSaveSlotLoadedForWrite("save")) return;
    // Makes room for the current loadout even when the count is lower: with a count of 2 and
    // current index 2, the capacity asked for is 3.
    host.EnsureLoadoutCapacity(std::max(host.NumberOfCardLoadouts(), host.Loadouts().Current() + 1));

    // The vector keeps cards in the order they were met, inventory first, while the set below only
    // answers whether an id was already taken.
    std::vector<std::pair<std::string, ItemRef>> byId;  // insertion order
    std::set<std::string> seen;
    std::vector<ItemRef> artifacts;
    auto reg = [&](const ItemRef& card) {
        if (!card) return;
        if (card->IsArtifact()) {
            ArtifactStacks::TryNormalizeArtifactForSharedStorage(card.get());
            // The list gets a copy, so merging stacks for the save does not change the card
            // objects the armory is still using.
            ArtifactStacks::AddOrMergeArtifactItem(&artifacts, std::make_shared<Item>(*card));
            return;
        }
        CardRecords::EnsureItemIdAssigned(*card);
        // A card in the inventory and in several loadouts reaches this point several times; only
        // its first visit is written.
        if (IsBlank(card->itemId) || !seen.insert(card->itemId).second) return;
        byId.emplace_back(card->itemId, card);
    };
    for (const ItemRef& card : host.Inventory().Items()) reg(card);
    for (const Loadout& loadout : host.Loadouts().Saved())
        for (const ItemRef& card : loadout) reg(card);

    ArmorySaveData inventory;
    inventory.totalSoulPower = host.SoulPower().Total().ToString();
    inventory.inventoryItems.reserve(byId.size());
    // The -1 marks no slot, since the place of a card is recorded by the loadouts and not by the
    // card.
    for (auto& [id, card] : byId) inventory.inventoryItems.push_back(SoulArmoryManager::CreateItemData(*card, -1));
    engine::json::Json record = engine::json::ToJson(inventory);
    // Entries that could not be read at load go back into their own list, behind the readable
    // cards, so a save does not lose them.
    for (const auto& [list, entry] : host.Inventory().Kept()) record[list].push_back(entry);
    // With the replace handler, invalid UTF-8 in a string is substituted; the library's default
    // would throw and stop the save here.
    CardSaveKeys::SoulArmoryInventory.Set(record.dump(-1, ' ', false, engine::json::Json::error_handler_t::replace));

    AllCardLoadoutsWrapper wrapper;
    wrapper.schemaVersion = SchemaVersion;
    wrapper.lastActiveLoadoutIndex = host.Loadouts().Current();
    for (size_t l = 0; l < host.Loadouts().Saved().size(); ++l) {
        CardLoadoutData data;
        for (size_t s = 0; s < host.Loadouts().Saved()[l].size(); ++s) {
            const ItemRef& card = host.Loadouts().Saved()[l][s];
            std::string id;
            // Artifacts are not named in loadouts, so their slot is written as an empty id.
            if (card && !card->IsArtifact()) {
                CardRecords::EnsureItemIdAssigned(*card);
                id = card->itemId;
            }
            // The call is told whether the slot has a card to write. When it returns a stored
            // text, that id is written instead, which keeps the place of a card that could not be
            // rebuilt.
            if (const engine::json::Json* kept = host.Loadouts().KeptForSave(l, s, !id.empty()); kept && kept->is_string())
                id = kept->get<std::string>();
            data.equippedCardIds.push_back(std::move(id));
        }
        wrapper.allLoadouts.push_back(std::move(data));
    }
    ArtifactStacks::SaveSharedArtifactInventory(artifacts);
    CardSaveKeys::AllCardLoadouts.Set(engine::json::ToText(wrapper));
    // Runs after all three records are set, so they are stored together.
    MyGame::PPAdapter::Save();
}

// Rebuilds everything in a fixed order: artifact pool, inventory cards, loadouts, then the worn
// set. Each step relies on the one before, because loadout ids only resolve against cards already
// registered, and artifacts found on the way must reach the pool before it is added to the
// inventory.
void ArmorySave::Load(Host& host) {
    host.Inventory().SetLoadedSlot(SaveSlotManager::CurrentSlot());
    const bool eternal = SoulArmoryManager::IsEternalWaveActive();
    // The eternal slot uses one loadout whatever the record holds; other slots use the full stored
    // count.
    const int loadoutCount = eternal ? 1 : CardLoadouts::StoredCount;
    LoadFlags flags;

    std::vector<ItemRef> pool = ArtifactStacks::LoadSharedArtifactInventory();
    ArtifactStacks::MigrateArtifactsFromKnownSlotKeys(pool, flags.moved);

    std::optional<ArmorySaveData> inventoryRecord;
    std::vector<ItemRef> savedCards;
    // Cleared before the read below, which adds the unreadable entries of this slot; leftovers
    // from an earlier load would otherwise be saved along with them.
    host.Inventory().ClearKept();
    host.Loadouts().ClearKeptPlaces();
    if (CardSaveKeys::SoulArmoryInventory.Has()) {
        inventoryRecord = ReadInventoryRecord(CardSaveKeys::SoulArmoryInventory.Get(), host.Inventory());
        // An unreadable record is replaced by an empty one, so the load goes on with no cards and
        // a total of 0.
        if (!inventoryRecord) inventoryRecord = ArmorySaveData{};
        const std::string& total = inventoryRecord->totalSoulPower;
        BigDouble parsed(0.0);
        if (!IsBlank(total)) {
            auto value = BigDouble::Parse(total);
            if (value) {
                parsed = *value;
            } else {
                engine::Log::Warning("SoulArmory: soul power '" + total + "' is not a number, read as 0");
            }
        }
        host.UpdateSoulPowerText(parsed);
        for (const ItemData& d : inventoryRecord->inventoryItems)
            savedCards.push_back(std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d)));
    } else {
        host.UpdateSoulPowerText(BigDouble(0.0));
    }

    host.LoadDeletedCardHistory();
    host.Inventory().Clear();
    std::map<std::string, ItemRef> byId;
    // Registered ahead of the loadouts so that their ids find these objects, and so that the
    // inventory copy wins over one embedded in an older loadout.
    for (const ItemRef& card : savedCards) RegisterOwnedItem(host.Inventory(), card, byId, pool, flags);

    host.Loadouts().Reset(loadoutCount);
    // Turns a card into the object a slot should hold. It is registered first, so a duplicate id
    // yields the object already owned; an artifact moves to the pool and leaves the slot empty.
    auto slotTake = [&](const ItemRef& card) -> ItemRef {
        if (!card) return nullptr;
        RegisterOwnedItem(host.Inventory(), card, byId, pool, flags);
        if (card->IsArtifact()) return nullptr;
        return TakeFromMap(card, byId);
    };

    std::optional<AllCardLoadoutsWrapper> wrapper;
    const bool hadLoadouts = CardSaveKeys::AllCardLoadouts.Has();
    if (hadLoadouts) wrapper = ReadRecord<AllCardLoadoutsWrapper>(CardSaveKeys::AllCardLoadouts.Get(), "allCardLoadouts");
    if (wrapper) {
        const auto& stored = wrapper->allLoadouts;
        // The single eternal loadout must be index 0, so a different index or extra loadouts means
        // the record has to be rewritten.
        if (eternal && (wrapper->lastActiveLoadoutIndex != 0 || static_cast<int>(stored.size()) > loadoutCount))
            flags.eternalRepair = true;
        // A record without a schema version reads as 1 by default and so is rewritten too.
        if (wrapper->schemaVersion < 2) flags.needsSave = true;
        // Extra stored loadouts are ignored and missing ones stay empty: 5 stored with 1 allowed
        // reads 1, and 2 stored with 5 allowed reads 2.
        const size_t n = std::min(stored.size(), static_cast<size_t>(loadoutCount));
        for (size_t l = 0; l < n; ++l) {
            const CardLoadoutData& entry = stored[l];
            const size_t slots = host.Loadouts().At(l).size();
            if (!entry.equippedCardIds.empty()) {
                for (size_t s = 0; s < slots; ++s) {
                    // The id list may be shorter than the loadout; places past its end count as
                    // empty.
                    const std::string id = s < entry.equippedCardIds.size() ? entry.equippedCardIds[s] : "";
                    if (IsBlank(id)) continue;
                    auto it = byId.find(id);
                    if (it != byId.end()) {
                        host.Loadouts().SetSlot(l, s, it->second);
                        continue;
                    }
                    flags.needsSave = true;
                    if (s >= entry.equippedCardsInLoadout.size()) {
                        // A card this save cannot rebuild (kept unread in the inventory, say)
                        // keeps its place in the loadout until the player fills it.
                        host.Loadouts().KeepPlace(l, s, id);
                        MyGame::WarnKeptEntry("SoulArmory:", s, "loadout " + std::to_string(l + 1), "allCardLoadouts",
                                              "names card '" + id + "', which is not in the inventory");
                        continue;
                    }
                    const ItemData& d = entry.equippedCardsInLoadout[s];
                    // An embedded copy only stands in for a missing card if it is a real,
                    // non-artifact card; otherwise the slot stays empty.
                    if (d.cardType == CardType::Artifact || d.cardType == CardType::None || d.isArtifactCard ||
                        !CarriesSoulPower(d))
                        continue;
                    auto card = std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d));
                    // The id from the list wins over the one inside the embedded card. Another
                    // slot naming the same id then finds this card in the map instead of building
                    // a second one.
                    if (card->itemId != id) {
                        card->itemId = id;
                        flags.idsGenerated = true;
                    }
                    host.Loadouts().SetSlot(l, s, slotTake(card));
                }
            } else if (!entry.equippedCardsInLoadout.empty()) {
                // Here the loadout has embedded cards but no ids at all. Each card is rebuilt from
                // its data, and the save that follows replaces them with ids.
                flags.needsSave = true;
                for (size_t s = 0; s < slots && s < entry.equippedCardsInLoadout.size(); ++s) {
                    const ItemData& d = entry.equippedCardsInLoadout[s];
                    if (CardRecords::IsArtifactItemData(d)) {
                        ArtifactStacks::AddOrMergeArtifactItem(&pool, std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d)));
                        flags.moved = true;
                        continue;
                    }
                    if (d.cardType == CardType::None || !CarriesSoulPower(d)) continue;
                    host.Loadouts().SetSlot(l, s, slotTake(std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d))));
                }
            }
        }
        host.Loadouts().SetCurrent(wrapper->lastActiveLoadoutIndex);
    } else {
        // The loadout record exists but did not read, so a fresh one is written at the end.
        if (hadLoadouts) flags.needsSave = true;
        // Without usable loadouts, the worn cards of the older inventory record become loadout 0.
        if (inventoryRecord && !inventoryRecord->equippedItems.empty()) {
            flags.converted = true;
            for (const ItemData& d : inventoryRecord->equippedItems) {
                auto card = std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(d));
                if (card->IsArtifact()) {
                    RegisterOwnedItem(host.Inventory(), card, byId, pool, flags);
                    continue;
                }
                // Slots 0 to 2 are taken directly; a stored 5, for instance, is replaced by the
                // slot derived from the card. A card with no slot is still owned and goes to the
                // inventory.
                int slot = d.slotIndex >= 0 && d.slotIndex < 3 ? d.slotIndex : CardRecords::GetSlotIndexFromItem(card.get());
                if (slot < 0) {
                    RegisterOwnedItem(host.Inventory(), card, byId, pool, flags);
                    continue;
                }
                host.Loadouts().SetSlot(0, static_cast<size_t>(slot), slotTake(card));
            }
            host.Loadouts().SetCurrent(0);
        }
    }

    // Every slot card is the inventory's object, with an id.
    for (size_t l = 0; l < host.Loadouts().Saved().size(); ++l)
        for (size_t s = 0; s < host.Loadouts().At(l).size(); ++s) {
            // Holds its own reference, because SetSlot below replaces the stored one while the
            // card is still in use.
            const ItemRef slot = host.Loadouts().At(l)[s];
            if (!slot) continue;
            if (CardRecords::EnsureItemIdAssigned(*slot)) flags.idsGenerated = true;
            // A card still without an id could not be named in the record, so its slot is emptied.
            if (IsBlank(slot->itemId)) {
                host.Loadouts().SetSlot(l, s, nullptr);
                flags.needsSave = true;
                continue;
            }
            host.Loadouts().SetSlot(l, s, slotTake(slot));
        }

    // Waits until every source has added its artifacts, since the clamp has to see the whole pool
    // before it enters the inventory.
    if (ArtifactStacks::ApplyOneTimeFreeArtifactClamp(pool)) flags.capped = true;
    host.Inventory().AddAll(pool);
    host.Inventory().ConsolidateStacks();
    host.RebuildNewlyAcquiredOrderCounter();

    // An index outside the loadouts falls back to 0. This must happen before the line that wears
    // the current loadout, which uses the index to reach into the saved list.
    if (host.Loadouts().Current() < 0 || host.Loadouts().Current() >= loadoutCount) {
        host.Loadouts().SetCurrent(0);
        if (eternal) flags.eternalRepair = true;
    }
    if (eternal && host.Loadouts().Current() != 0) {
        host.Loadouts().SetCurrent(0);
        flags.eternalRepair = true;
    }
    host.Loadouts().Wear(host.Loadouts().Saved()[static_cast<size_t>(host.Loadouts().Current())]);
    EnsureEternalStarterLoadout(host);

    // Marks the stats as not applied, and the rebuild after it is told not to apply them either.
    host.SetStatsApplied(false);
    host.RebuildEquippedSlots(false);
    host.UpdateInventoryDisplay(false);
    SoulArmoryManager::OnCardLoadoutChanged().Raise();
    // Saved last, when all cards have ids and the slots are settled; a record already in the
    // current form is not rewritten by this line.
    if (flags.Any()) host.SaveAllCardLoadouts();
}

// Fills only the empty slots of the current loadout, so cards the player already has there stay.
// It does nothing outside the eternal slot.
void ArmorySave::EnsureEternalStarterLoadout(Host& host) {
    if (!SoulArmoryManager::IsEternalWaveActive()) return;
    host.EnsureLoadoutCapacity(std::max(host.Loadouts().Current() + 1, 1));
    if (host.Loadouts().Current() < 0 || host.Loadouts().Current() >= static_cast<int>(host.Loadouts().Saved().size()))
        host.Loadouts().SetCurrent(0);
    const size_t current = static_cast<size_t>(host.Loadouts().Current());
    // Indexed by slot: 0 is the bow, 1 the armor and 2 the spell.
    static constexpr CardType kTypes[] = {CardType::Bow, CardType::Armor, CardType::Spell};
    std::vector<ItemRef> created;
    for (size_t s = 0; s < host.Loadouts().At(current).size(); ++s)
        if (!host.Loadouts().At(current)[s]) {
            host.Loadouts().SetSlot(current, s, CreateEternalStarterItem(host, kTypes[s]));
            created.push_back(host.Loadouts().At(current)[s]);
        }
    // The worn set is taken again from the loadout, so it includes the cards just created before
    // they are prepared below.
    host.Loadouts().WearCurrent();
    for (const ItemRef& card : host.Loadouts().Worn())
        if (card) {
            CardRecords::EnsureItemEffectListsInitialized(*card);
            CardRecords::SanitizeLegacyEternalMythicData(*card);
        }
    // With no new card there is nothing to apply or save, so a full loadout costs no write.
    if (created.empty()) return;
    // Only the new cards are applied, because stats already in effect include the others.
    if (host.StatsApplied())
        for (const ItemRef& card : created) host.ApplyStatsToSystems(card, true);
    host.SaveAllCardLoadouts();
}

// Builds a common card with no soul power and one starting stat taken from the tuning. It assigns
// no id itself; saving does that through EnsureItemIdAssigned.
ItemRef ArmorySave::CreateEternalStarterItem(const Host& host, CardType type) {
    auto card = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Common, BigDouble(0.0), type, 1);
    card->name = "Eternal " + std::string(type == CardType::Bow     ? "Bow"
                                          : type == CardType::Armor ? "Armor"
                                                                    : "Spell");
    // The rating is graded against this world, from the same value the card receives, so rating
    // and stat agree.
    const int world = EternalCards::GetEternalGradingWorld();
    switch (type) {
        case CardType::Bow:
            card->attack = host.ArmoryTuning().eternalStarterBowAttack;
            card->ratingAttack = StatRollConfig::Grade(static_cast<float>(card->attack), StatType::Attack, world);
            break;
        case CardType::Armor:
            card->flatHP = BigDouble(static_cast<double>(host.ArmoryTuning().eternalStarterArmorFlatHp));
            card->ratingFlatHP = StatRollConfig::Grade(static_cast<float>(host.ArmoryTuning().eternalStarterArmorFlatHp), StatType::FlatHP, world);
            break;
        case CardType::Spell:
            // The total and its primary part get the same value, as the card has no other source
            // of spell damage.
            card->spellDamageGlobal = card->spellDamageGlobalPrimary = host.ArmoryTuning().eternalStarterSpellDamagePercent;
            card->ratingSpellDamageGlobal =
                StatRollConfig::Grade(host.ArmoryTuning().eternalStarterSpellDamagePercent, StatType::SpellDamageGlobal, world);
            break;
        default: break;
    }
    return card;
}
