// Card loadouts, the boss loadout and the armory save. A card is written once, in the
// inventory record; loadouts name it by id, and the load rebuilds one object per card
// that every slot naming it shares.
#include <algorithm>
#include <cctype>
#include <set>

#include "app/save/PPAdapter.h"
#include "app/data/TextTrim.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/StoredList.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/ArtifactStacks.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManagerBody.h"
#include "cards/StatRollConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Toggle.h"
#include "engine/data/JsonRecord.h"

using engine::BigDouble;
using ItemRef = SoulArmoryManagerBody::ItemRef;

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
    engine::json::Json root = engine::json::Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        engine::Log::Warning("SoulArmory: 'SoulArmoryInventory' is unreadable, read as absent");
        return std::nullopt;
    }
    ArmorySaveData record;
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
            kept.Keep(name, (*it)[i]);
            engine::Log::Warning("SoulArmory: saved card " + std::to_string(i + 1) + " of '" + name +
                                 "' does not read (" + read.error + "); kept unchanged in 'SoulArmoryInventory'");
        }
    }
    return record;
}

bool CarriesSoulPower(const ItemData& d) { return !IsBlank(d.soulPowerStr) || d.soulPower != 0; }

}  // namespace

struct SoulArmoryManagerBody::LoadFlags {
    bool converted = false, capped = false, idsGenerated = false, moved = false, eternalRepair = false,
         needsSave = false;
    bool Any() const { return converted || capped || idsGenerated || moved || eternalRepair || needsSave; }
};

// ---- loadouts ----

int SoulArmoryManagerBody::GetAvailableCardLoadoutCountForAccess() const {
    if (loadouts_.Saved().empty()) return 1;
    return std::min(NumberOfCardLoadouts(), static_cast<int>(loadouts_.Saved().size()));
}

void SoulArmoryManagerBody::EnsureLoadoutCapacity(int count) {
    loadouts_.EnsureCapacity(count);
}

void SoulArmoryManagerBody::SwitchCardLoadout(int index) {
    if (IsLoadoutMutationBlockedBySlotTransition()) return;
    LeaveSelectionModes();
    EnsureLoadoutCapacity(NumberOfCardLoadouts());
    if (index < 0 || index >= GetAvailableCardLoadoutCountForAccess() || index == loadouts_.Current()) return;
    if (statPush_.Applied())
        for (const ItemRef& card : loadouts_.Worn()) RemoveStatsFromSystems(card);
    loadouts_.SetCurrent(index);
    loadouts_.Wear(loadouts_.Saved()[static_cast<size_t>(index)]);
    for (const ItemRef& card : loadouts_.Worn()) ApplyStatsToSystems(card);
    statPush_.SetApplied(true);
    RefreshEternalMythicDerivedBonuses();
    RebuildEquippedSlots(false);
    UpdateInventoryDisplay(true);
    SaveAllCardLoadouts();
    OnCardLoadoutChanged().Raise();
}

bool SoulArmoryManagerBody::IsCurrentCardLoadoutMarkedForBoss() const {
    if (IsEternalWaveActive()) return false;
    return loadouts_.Boss() >= 0 && loadouts_.Boss() == loadouts_.Current();
}

void SoulArmoryManagerBody::SetBossCardLoadoutIndex(int index) {
    if (IsLoadoutMutationBlockedBySlotTransition()) return;
    if (IsEternalWaveActive()) index = -1;
    if (index < -1 || index >= GetAvailableCardLoadoutCountForAccess()) return;
    loadouts_.SetBoss(index);
    CardSaveKeys::CardBossLoadoutIndex.Set(index);
    MyGame::PPAdapter::Save();
    OnBossCardLoadoutChanged().Raise();
}

void SoulArmoryManagerBody::LoadBossCardLoadoutPreference() {
    const int stored = CardSaveKeys::CardBossLoadoutIndex.Get();
    if (IsEternalWaveActive()) {
        loadouts_.SetBoss(-1);
        if (stored != -1 && !IsLoadoutMutationBlockedBySlotTransition()) {
            CardSaveKeys::CardBossLoadoutIndex.Set(-1);
            MyGame::PPAdapter::Save();
        }
        return;
    }
    loadouts_.SetBoss(stored < -1 || stored >= StoredCardLoadoutCount ? -1 : stored);
}

void SoulArmoryManagerBody::HandleBossSpawned(int) {
    if (IsEternalWaveActive() || loadouts_.Saved().empty()) return;
    const int b = loadouts_.Boss();
    if (b < 0 || b >= GetAvailableCardLoadoutCountForAccess()) return;
    if (const std::optional<int> to = bossReturn_.OnBossSpawned(b, loadouts_.Current())) SwitchCardLoadout(*to);
}

void SoulArmoryManagerBody::HandleBossFightEnded() { RestoreCardLoadoutAfterBoss(); }

void SoulArmoryManagerBody::RestoreCardLoadoutAfterBoss() {
    const std::optional<int> back = bossReturn_.OnBossFightEnded();
    if (!back) return;
    const int r = *back;
    if (r >= 0 && r < GetAvailableCardLoadoutCountForAccess() && r != loadouts_.Current()) SwitchCardLoadout(r);
}

std::vector<int> SoulArmoryManagerBody::GetLoadoutIndicesContainingItem(const ItemRef& card) const {
    std::vector<int> result;
    if (!card) return result;
    for (size_t i = 0; i < loadouts_.Saved().size(); ++i)
        for (const ItemRef& slot : loadouts_.Saved()[i])
            if (AreSameCard(slot, card)) {
                result.push_back(static_cast<int>(i));
                break;
            }
    return result;
}

int SoulArmoryManagerBody::GetInventoryLoadoutUsageRank(const ItemRef& card) const {
    if (!card) return 0;
    if (GetCurrentEquippedSlotIndex(card) >= 0) return 2;
    return IsItemEquippedInAnyLoadout(card) ? 1 : 0;
}

namespace {
std::string JoinTabs(const std::vector<int>& indices, const char* separator) {
    std::set<int> distinct;
    for (int i : indices)
        if (i >= 0) distinct.insert(i);
    std::string out;
    for (int i : distinct) {
        if (!out.empty()) out += separator;
        out += "T" + std::to_string(i + 1);
    }
    return out;
}
}  // namespace

std::string SoulArmoryManagerBody::FormatLoadoutTabList(const std::vector<int>& indices) { return JoinTabs(indices, ", "); }

std::string SoulArmoryManagerBody::FormatLoadoutTabBadgeList(const std::vector<int>& indices) {
    return JoinTabs(indices, "/");
}

std::string SoulArmoryManagerBody::GetInventoryLoadoutUsageLabel(const ItemRef& card) const {
    const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
    if (held.empty()) return "";
    if (std::find(held.begin(), held.end(), loadouts_.Current()) != held.end())
        return held.size() == 1 ? "Equipped" : "Equipped (" + FormatLoadoutTabList(held) + ")";
    return "Used in " + FormatLoadoutTabList(held);
}

std::string SoulArmoryManagerBody::GetInventoryLoadoutUsageBadgeLabel(const ItemRef& card) const {
    const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
    if (held.empty()) return "";
    if (std::find(held.begin(), held.end(), loadouts_.Current()) != held.end())
        return held.size() == 1 ? "EQUIPPED" : "EQUIP " + FormatLoadoutTabBadgeList(held);
    return "USED " + FormatLoadoutTabBadgeList(held);
}

std::string SoulArmoryManagerBody::BuildLoadoutImpactMessageForItem(const ItemRef& card) const {
    const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
    if (held.empty()) return "";
    return "\n\n<color=yellow>Also removes this card from " + FormatLoadoutTabList(held) + ".</color>";
}

std::string SoulArmoryManagerBody::BuildLoadoutImpactMessageForItems(const std::vector<ItemRef>& cards) const {
    int n = 0;
    std::vector<int> tabs;
    for (const ItemRef& card : cards) {
        const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
        if (held.empty()) continue;
        ++n;
        tabs.insert(tabs.end(), held.begin(), held.end());
    }
    if (tabs.empty()) return "";
    const std::string who = n > 1 ? std::to_string(n) + " cards are" : "One card is";
    return "\n\n<color=yellow>" + who + " equipped in " + FormatLoadoutTabList(tabs) +
           " and will be removed from those tabs.</color>";
}

void SoulArmoryManagerBody::RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats) {
    if (!card) return;
    const ItemRef keep = card;
    bool statsRemoved = false, equippedEmptied = false;
    for (size_t l = 0; l < loadouts_.Saved().size(); ++l)
        for (size_t s = 0; s < loadouts_.Saved()[l].size(); ++s) {
            if (!AreSameCard(loadouts_.Saved()[l][s], keep)) continue;
            loadouts_.SetSlot(l, s, nullptr);
            if (static_cast<int>(l) != loadouts_.Current()) continue;
            if (removeActiveStats && statPush_.Applied() && loadouts_.Worn()[s]) {
                RemoveStatsFromSystems(loadouts_.Worn()[s]);
                statsRemoved = true;
            }
            loadouts_.SetWorn(s, nullptr);
            equippedEmptied = true;
        }
    if (statsRemoved) RefreshEternalMythicDerivedBonuses();
    if (equippedEmptied) RebuildEquippedSlots(false);
}

// ---- the save ----

void SoulArmoryManagerBody::SaveAllCardLoadouts() {
    if (IsLoadoutMutationBlockedBySlotTransition() || !EnsureActiveSaveSlotLoadedForWrite("save")) return;
    EnsureLoadoutCapacity(std::max(NumberOfCardLoadouts(), loadouts_.Current() + 1));

    std::vector<std::pair<std::string, ItemRef>> byId;  // insertion order
    std::set<std::string> seen;
    std::vector<ItemRef> artifacts;
    auto reg = [&](const ItemRef& card) {
        if (!card) return;
        if (card->IsArtifact()) {
            ArtifactStacks::TryNormalizeArtifactForSharedStorage(card.get());
            ArtifactStacks::AddOrMergeArtifactItem(&artifacts, std::make_shared<Item>(*card));
            return;
        }
        CardRecords::EnsureItemIdAssigned(*card);
        if (IsBlank(card->itemId) || !seen.insert(card->itemId).second) return;
        byId.emplace_back(card->itemId, card);
    };
    for (const ItemRef& card : inventory_.Items()) reg(card);
    for (const Loadout& loadout : loadouts_.Saved())
        for (const ItemRef& card : loadout) reg(card);

    ArmorySaveData inventory;
    inventory.totalSoulPower = soulPower_.Total().ToString();
    inventory.inventoryItems.reserve(byId.size());
    for (auto& [id, card] : byId) inventory.inventoryItems.push_back(CreateItemData(*card, -1));
    engine::json::Json record = engine::json::ToJson(inventory);
    for (const auto& [list, entry] : inventory_.Kept()) record[list].push_back(entry);
    CardSaveKeys::SoulArmoryInventory.Set(record.dump(-1, ' ', false, engine::json::Json::error_handler_t::replace));

    AllCardLoadoutsWrapper wrapper;
    wrapper.schemaVersion = CardLoadoutSchemaVersion;
    wrapper.lastActiveLoadoutIndex = loadouts_.Current();
    for (size_t l = 0; l < loadouts_.Saved().size(); ++l) {
        CardLoadoutData data;
        for (size_t s = 0; s < loadouts_.Saved()[l].size(); ++s) {
            const ItemRef& card = loadouts_.Saved()[l][s];
            std::string id;
            if (card && !card->IsArtifact()) {
                CardRecords::EnsureItemIdAssigned(*card);
                id = card->itemId;
            }
            if (const engine::json::Json* kept = loadouts_.KeptForSave(l, s, !id.empty()); kept && kept->is_string())
                id = kept->get<std::string>();
            data.equippedCardIds.push_back(std::move(id));
        }
        wrapper.allLoadouts.push_back(std::move(data));
    }
    ArtifactStacks::SaveSharedArtifactInventory(artifacts);
    CardSaveKeys::AllCardLoadouts.Set(engine::json::ToText(wrapper));
    MyGame::PPAdapter::Save();
}

void SoulArmoryManagerBody::RegisterOwnedItem(ItemRef card, std::map<std::string, ItemRef>& byId,
                                          std::vector<ItemRef>& pool, LoadFlags& flags) {
    if (!card) return;
    if (ArtifactStacks::TryNormalizeArtifactForSharedStorage(card.get())) {
        ArtifactStacks::AddOrMergeArtifactItem(&pool, card);
        flags.moved = true;
        return;
    }
    if (CardRecords::EnsureItemIdAssigned(*card)) flags.idsGenerated = true;
    if (IsBlank(card->itemId)) return;
    auto it = byId.find(card->itemId);
    if (it == byId.end()) {
        byId.emplace(card->itemId, card);
        inventory_.Add(card);
        return;
    }
    Item& kept = *it->second;
    if (&kept == card.get()) return;
    kept.isLocked = kept.isLocked || card->isLocked;
    const bool eitherNew = kept.isNewlyAcquired || card->isNewlyAcquired;
    kept.newlyAcquiredOrder = eitherNew ? std::max(kept.newlyAcquiredOrder, card->newlyAcquiredOrder) : 0;
    kept.isNewlyAcquired = eitherNew;
}

ItemRef SoulArmoryManagerBody::TakeFromMap(const ItemRef& card, const std::map<std::string, ItemRef>& byId) const {
    if (!card || IsBlank(card->itemId)) return card;
    auto it = byId.find(card->itemId);
    return it == byId.end() ? card : it->second;
}

void SoulArmoryManagerBody::LoadAllCardLoadouts() {
    inventory_.SetLoadedSlot(SaveSlotManager::CurrentSlot());
    const bool eternal = IsEternalWaveActive();
    const int loadoutCount = eternal ? 1 : StoredCardLoadoutCount;
    LoadFlags flags;

    std::vector<ItemRef> pool = ArtifactStacks::LoadSharedArtifactInventory();
    ArtifactStacks::MigrateArtifactsFromKnownSlotKeys(pool, flags.moved);

    std::optional<ArmorySaveData> inventoryRecord;
    std::vector<ItemRef> savedCards;
    inventory_.ClearKept();
    loadouts_.ClearKeptPlaces();
    if (CardSaveKeys::SoulArmoryInventory.Has()) {
        inventoryRecord = ReadInventoryRecord(CardSaveKeys::SoulArmoryInventory.Get(), inventory_);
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
        UpdateSoulPowerText(parsed);
        for (const ItemData& d : inventoryRecord->inventoryItems)
            savedCards.push_back(std::make_shared<Item>(CreateItemFromData(d)));
    } else {
        UpdateSoulPowerText(BigDouble(0.0));
    }

    LoadDeletedCardHistory();
    inventory_.Clear();
    std::map<std::string, ItemRef> byId;
    for (const ItemRef& card : savedCards) RegisterOwnedItem(card, byId, pool, flags);

    loadouts_.Reset(loadoutCount);
    auto slotTake = [&](const ItemRef& card) -> ItemRef {
        if (!card) return nullptr;
        RegisterOwnedItem(card, byId, pool, flags);
        if (card->IsArtifact()) return nullptr;
        return TakeFromMap(card, byId);
    };

    std::optional<AllCardLoadoutsWrapper> wrapper;
    const bool hadLoadouts = CardSaveKeys::AllCardLoadouts.Has();
    if (hadLoadouts) wrapper = ReadRecord<AllCardLoadoutsWrapper>(CardSaveKeys::AllCardLoadouts.Get(), "allCardLoadouts");
    if (wrapper) {
        const auto& stored = wrapper->allLoadouts;
        if (eternal && (wrapper->lastActiveLoadoutIndex != 0 || static_cast<int>(stored.size()) > loadoutCount))
            flags.eternalRepair = true;
        if (wrapper->schemaVersion < 2) flags.needsSave = true;
        const size_t n = std::min(stored.size(), static_cast<size_t>(loadoutCount));
        for (size_t l = 0; l < n; ++l) {
            const CardLoadoutData& entry = stored[l];
            const size_t slots = loadouts_.At(l).size();
            if (!entry.equippedCardIds.empty()) {
                for (size_t s = 0; s < slots; ++s) {
                    const std::string id = s < entry.equippedCardIds.size() ? entry.equippedCardIds[s] : "";
                    if (IsBlank(id)) continue;
                    auto it = byId.find(id);
                    if (it != byId.end()) {
                        loadouts_.SetSlot(l, s, it->second);
                        continue;
                    }
                    flags.needsSave = true;
                    if (s >= entry.equippedCardsInLoadout.size()) {
                        // A card this save cannot rebuild (kept unread in the inventory, say)
                        // keeps its place in the loadout until the player fills it.
                        loadouts_.KeepPlace(l, s, id);
                        MyGame::WarnKeptEntry("SoulArmory:", s, "loadout " + std::to_string(l + 1), "allCardLoadouts",
                                              "names card '" + id + "', which is not in the inventory");
                        continue;
                    }
                    const ItemData& d = entry.equippedCardsInLoadout[s];
                    if (d.cardType == CardType::Artifact || d.cardType == CardType::None || d.isArtifactCard ||
                        !CarriesSoulPower(d))
                        continue;
                    auto card = std::make_shared<Item>(CreateItemFromData(d));
                    if (card->itemId != id) {
                        card->itemId = id;
                        flags.idsGenerated = true;
                    }
                    loadouts_.SetSlot(l, s, slotTake(card));
                }
            } else if (!entry.equippedCardsInLoadout.empty()) {
                flags.needsSave = true;
                for (size_t s = 0; s < slots && s < entry.equippedCardsInLoadout.size(); ++s) {
                    const ItemData& d = entry.equippedCardsInLoadout[s];
                    if (CardRecords::IsArtifactItemData(d)) {
                        ArtifactStacks::AddOrMergeArtifactItem(&pool, std::make_shared<Item>(CreateItemFromData(d)));
                        flags.moved = true;
                        continue;
                    }
                    if (d.cardType == CardType::None || !CarriesSoulPower(d)) continue;
                    loadouts_.SetSlot(l, s, slotTake(std::make_shared<Item>(CreateItemFromData(d))));
                }
            }
        }
        loadouts_.SetCurrent(wrapper->lastActiveLoadoutIndex);
    } else {
        if (hadLoadouts) flags.needsSave = true;
        if (inventoryRecord && !inventoryRecord->equippedItems.empty()) {
            flags.converted = true;
            for (const ItemData& d : inventoryRecord->equippedItems) {
                auto card = std::make_shared<Item>(CreateItemFromData(d));
                if (card->IsArtifact()) {
                    RegisterOwnedItem(card, byId, pool, flags);
                    continue;
                }
                int slot = d.slotIndex >= 0 && d.slotIndex < 3 ? d.slotIndex : GetSlotIndexFromItem(card.get());
                if (slot < 0) {
                    RegisterOwnedItem(card, byId, pool, flags);
                    continue;
                }
                loadouts_.SetSlot(0, static_cast<size_t>(slot), slotTake(card));
            }
            loadouts_.SetCurrent(0);
        }
    }

    // Every slot card is the inventory's object, with an id.
    for (size_t l = 0; l < loadouts_.Saved().size(); ++l)
        for (size_t s = 0; s < loadouts_.At(l).size(); ++s) {
            const ItemRef slot = loadouts_.At(l)[s];
            if (!slot) continue;
            if (CardRecords::EnsureItemIdAssigned(*slot)) flags.idsGenerated = true;
            if (IsBlank(slot->itemId)) {
                loadouts_.SetSlot(l, s, nullptr);
                flags.needsSave = true;
                continue;
            }
            loadouts_.SetSlot(l, s, slotTake(slot));
        }

    if (ArtifactStacks::ApplyOneTimeFreeArtifactClamp(pool)) flags.capped = true;
    inventory_.AddAll(pool);
    inventory_.ConsolidateStacks();
    RebuildNewlyAcquiredOrderCounter();

    if (loadouts_.Current() < 0 || loadouts_.Current() >= loadoutCount) {
        loadouts_.SetCurrent(0);
        if (eternal) flags.eternalRepair = true;
    }
    if (eternal && loadouts_.Current() != 0) {
        loadouts_.SetCurrent(0);
        flags.eternalRepair = true;
    }
    loadouts_.Wear(loadouts_.Saved()[static_cast<size_t>(loadouts_.Current())]);
    EnsureEternalStarterLoadout();

    statPush_.SetApplied(false);
    RebuildEquippedSlots(false);
    UpdateInventoryDisplay(false);
    OnCardLoadoutChanged().Raise();
    if (flags.Any()) SaveAllCardLoadouts();
}

void SoulArmoryManagerBody::EnsureEternalStarterLoadout() {
    if (!IsEternalWaveActive()) return;
    EnsureLoadoutCapacity(std::max(loadouts_.Current() + 1, 1));
    if (loadouts_.Current() < 0 || loadouts_.Current() >= static_cast<int>(loadouts_.Saved().size()))
        loadouts_.SetCurrent(0);
    const size_t current = static_cast<size_t>(loadouts_.Current());
    static constexpr CardType kTypes[] = {CardType::Bow, CardType::Armor, CardType::Spell};
    std::vector<ItemRef> created;
    for (size_t s = 0; s < loadouts_.At(current).size(); ++s)
        if (!loadouts_.At(current)[s]) {
            loadouts_.SetSlot(current, s, CreateEternalStarterItem(kTypes[s]));
            created.push_back(loadouts_.At(current)[s]);
        }
    loadouts_.WearCurrent();
    for (const ItemRef& card : loadouts_.Worn())
        if (card) {
            CardRecords::EnsureItemEffectListsInitialized(*card);
            CardRecords::SanitizeLegacyEternalMythicData(*card);
        }
    if (created.empty()) return;
    if (statPush_.Applied())
        for (const ItemRef& card : created) ApplyStatsToSystems(card);
    SaveAllCardLoadouts();
}

SoulArmoryManagerBody::ItemRef SoulArmoryManagerBody::CreateEternalStarterItem(CardType type) const {
    auto card = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Common, BigDouble(0.0), type, 1);
    card->name = "Eternal " + std::string(type == CardType::Bow     ? "Bow"
                                          : type == CardType::Armor ? "Armor"
                                                                    : "Spell");
    const int world = EternalCards::GetEternalGradingWorld();
    switch (type) {
        case CardType::Bow:
            card->attack = Tuning().eternalStarterBowAttack;
            card->ratingAttack = StatRollConfig::Grade(static_cast<float>(card->attack), StatType::Attack, world);
            break;
        case CardType::Armor:
            card->flatHP = BigDouble(static_cast<double>(Tuning().eternalStarterArmorFlatHp));
            card->ratingFlatHP = StatRollConfig::Grade(static_cast<float>(Tuning().eternalStarterArmorFlatHp), StatType::FlatHP, world);
            break;
        case CardType::Spell:
            card->spellDamageGlobal = card->spellDamageGlobalPrimary = Tuning().eternalStarterSpellDamagePercent;
            card->ratingSpellDamageGlobal =
                StatRollConfig::Grade(Tuning().eternalStarterSpellDamagePercent, StatType::SpellDamageGlobal, world);
            break;
        default: break;
    }
    return card;
}

void SoulArmoryManagerBody::LoadEternalAutoActivatePreference() {
    autoActivate_.Load();
    if (engine::Toggle* toggle = eternalAutoActivateToggle.get()) {
        toggle->SetIsOnWithoutNotify(autoActivate_.Enabled());
        // Only the eternal slot takes cards; its switch shows there alone.
        engine::GameObject* shown = eternalAutoActivateRow ? eternalAutoActivateRow.get() : toggle->gameObject();
        shown->SetActive(IsEternalWaveActive());
    }
}

void SoulArmoryManagerBody::OnEternalAutoActivateChanged(bool enabled) {
    autoActivate_.Set(enabled);
    if (enabled && IsEternalWaveActive()) TryAutoActivateAllEligibleInventoryItems();
}

void SoulArmoryManagerBody::TryAutoActivateAllEligibleInventoryItems() {
    if (!IsEternalWaveActive() || !autoActivate_.Enabled()) return;
    int used = 0;
    bool usedInPass = true;
    while (usedInPass && used < 4096) {
        usedInPass = false;
        const std::vector<ItemRef> pass = inventory_.Items();
        for (const ItemRef& card : pass) {
            if (!InventoryContainsItemByIdentity(card) || !CanApplyEternalInventoryItem(card, false)) continue;
            if (TryApplyEternalInventoryItem(card, false)) {
                ++used;
                usedInPass = true;
                break;
            }
        }
    }
    if (used > 0) UpdateInventoryDisplay(false);
}

