/*
 * Owns the player's bows or armor: one template does the inventory, draws, pity, upgrades and tile
 * lists, and a traits type links it to the neighbours of each kind. A draw runs from TryDraw,
 * which takes the shards, into DrawRoutine, which rolls with GetRandomResult and PickFrom, stores
 * with AddToInventory, reveals the tile, then rebuilds the list and saves. The methods share
 * playerInventory, which is sorted and grown in place, so a record pointer from FindRecord must
 * not be kept across a change to it or a co_await. Startup waits for the level data before it
 * loads the inventory and connects the buttons. Rarities are compared by their integer value, so
 * the order of the enumerators matters throughout.
 */
#include "app/save/SaveChange.h"
#include "armory/ItemCollection.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/save/PPAdapter.h"
#include "app/ui/TweenSafe.h"
#include "armory/ArmorManager.h"
#include "armory/ArmoryManager.h"
#include "armory/DrawReveal.h"
#include "armory/BowManager.h"
#include "armory/ItemButton.h"
#include "armory/LevelManager.h"
#include "armory/PlayerStats.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyQuests.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "fmt/format.h"

namespace {

// The hooks are static members, so a callback set earlier would stay in place until something
// clears it. Both kinds are emptied in the subsystem registration phase.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "ItemCollection.Reset", [] {
    BowManager::hooks = {};
    ArmorManager::hooks = {};
});

// Turns a loop index back into a rarity without a range check; the loops here stay between 0 and
// kLastRarity.
template <class R>
constexpr R Step(int i) {
    return static_cast<R>(i);
}
// Gives a rarity its rank as an integer. Every "at least Legendary" test relies on higher rarities
// having higher values.
template <class R>
constexpr int Index(R r) {
    return static_cast<int>(r);
}
// Bounds the pity loops of both kinds, so both rarity enums have to fit the same count.
constexpr int kLastRarity = ItemRarity::Count - 1;

// The result points into the pool passed in, so it is good only while that vector lives unchanged.
// Null means the rarity is not listed.
template <class R>
const RaritySpawnChance<R>* FirstOf(const std::vector<RaritySpawnChance<R>>& pool, R r) {
    for (const auto& c : pool)
        if (c.rarity == r) return &c;
    return nullptr;
}

}  // namespace

// --- traits: the neighbours each kind talks to ---------------------------------------

int BowTraits::DrawLevel(const LevelManager& l) { return l.currentBowLevel; }
int BowTraits::DrawPoints(const LevelManager& l) { return l.currentBowPoints; }
int BowTraits::LevelRowCount(const LevelManager& l) { return static_cast<int>(l.bowLevels.size()); }
// The row is zero-based and not range-checked. UpdateUI clamps it before calling.
int BowTraits::RequiredPoints(const LevelManager& l, int i) { return l.bowLevels[static_cast<size_t>(i)].requiredPoints; }
std::vector<BowRarity> BowTraits::UnlockedForLevel(const LevelManager& l, int level) {
    return l.GetUnlockedBowRaritiesForLevel(level);
}
void BowTraits::AddPoints(LevelManager& l, int points) { l.AddBowPoints(points); }
// Handed out by reference so that a subscription lands on the level manager's own event.
engine::Event<int>& BowTraits::LevelUpEvent(LevelManager& l) { return l.BowLevelUpEvent; }
void BowTraits::AdvanceSpawnQuests(CurrencyManager& book, int count) {
    // One progress check per item drawn. The claimed and completed flags are read again each time,
    // because a check in the middle of a batch may finish the quest.
    for (int i = 0; i < count; ++i) {
        if (book.spawnBowsQuest && !book.spawnBowsQuest->isClaimed) book.spawnBowsQuest->CheckProgress();
        if (book.dailySpawnBowsQuest && !book.dailySpawnBowsQuest->isCompleted) book.dailySpawnBowsQuest->CheckProgress();
    }
    // Saved once after the loop, so a ten-item draw writes each quest one time instead of ten.
    if (book.spawnBowsQuest) book.spawnBowsQuest->SaveProgress();
    if (book.dailySpawnBowsQuest) book.dailySpawnBowsQuest->SaveProgress();
}
std::shared_ptr<const Bow> BowTraits::Equipped(const PlayerStats& s) { return s.equippedBow; }
void BowTraits::Equip(PlayerStats& s, std::shared_ptr<const Bow> item) { s.EquipBow(std::move(item)); }
void BowTraits::Unequip(PlayerStats& s) { s.UnequipBow(); }
void BowTraits::ShowOnCard(ArmoryManager& a, std::shared_ptr<const Bow> item, int progress) {
    a.UpdateArmoryPanel(std::move(item), progress);
}
bool BowTraits::TryEquipSelected(ArmoryManager& a) { return a.TryEquipSelectedBow(); }
void BowTraits::SetPing(ArmoryManager& a, bool better, bool upgradable) { a.SetArmoryPing(better, upgradable); }
void BowTraits::ListRebuilt(ArmoryManager& a) { a.HandleBowListRebuilt(); }

int ArmorTraits::DrawLevel(const LevelManager& l) { return l.currentArmorLevel; }
int ArmorTraits::DrawPoints(const LevelManager& l) { return l.currentArmorPoints; }
int ArmorTraits::LevelRowCount(const LevelManager& l) { return static_cast<int>(l.armorLevels.size()); }
// Same contract as for bows: a zero-based row that the caller has already clamped.
int ArmorTraits::RequiredPoints(const LevelManager& l, int i) {
    return l.armorLevels[static_cast<size_t>(i)].requiredPoints;
}
std::vector<ArmorRarity> ArmorTraits::UnlockedForLevel(const LevelManager& l, int level) {
    return l.GetUnlockedArmorRaritiesForLevel(level);
}
void ArmorTraits::AddPoints(LevelManager& l, int points) { l.AddArmorPoints(points); }
engine::Event<int>& ArmorTraits::LevelUpEvent(LevelManager& l) { return l.ArmorLevelUpEvent; }
void ArmorTraits::AdvanceSpawnQuests(CurrencyManager& book, int count) {
    // Mirrors the bow version with the cape quests: a check per item, then a single save per quest
    // below.
    for (int i = 0; i < count; ++i) {
        if (book.spawnCapesQuest && !book.spawnCapesQuest->isClaimed) book.spawnCapesQuest->CheckProgress();
        if (book.dailySpawnCapesQuest && !book.dailySpawnCapesQuest->isCompleted)
            book.dailySpawnCapesQuest->CheckProgress();
    }
    if (book.spawnCapesQuest) book.spawnCapesQuest->SaveProgress();
    if (book.dailySpawnCapesQuest) book.dailySpawnCapesQuest->SaveProgress();
}
std::shared_ptr<const Armor> ArmorTraits::Equipped(const PlayerStats& s) { return s.equippedArmor; }
void ArmorTraits::Equip(PlayerStats& s, std::shared_ptr<const Armor> item) { s.EquipArmor(std::move(item)); }
void ArmorTraits::Unequip(PlayerStats& s) { s.UnequipArmor(); }
void ArmorTraits::ShowOnCard(ArmoryManager& a, std::shared_ptr<const Armor> item, int progress) {
    a.UpdateArmoryPanel(std::move(item), progress);
}
bool ArmorTraits::TryEquipSelected(ArmoryManager& a) { return a.TryEquipSelectedArmor(); }
void ArmorTraits::SetPing(ArmoryManager& a, bool better, bool upgradable) { a.SetArmorPing(better, upgradable); }
void ArmorTraits::ListRebuilt(ArmoryManager& a) { a.HandleArmorListRebuilt(); }

// --- records ----------------------------------------------------------------------------

template <class T, class S>
ItemCollection<T, S>::ItemCollection(const ItemCollection& other) : SingletonBehaviour<S>(other) {}

// Sums the levels over all records. Locked records sit at level 0 and add nothing, and a negative
// level counts as 0 instead of lowering the total.
template <class T, class S>
int ItemCollection<T, S>::GetTotalLevels() const {
    int total = 0;
    for (const Instance_& r : playerInventory) total += std::max(0, r.level);
    return total;
}

// Each level above the first adds a tenth of the base bonus. With a bonus of 20 at level 3 the
// factor is 1.2, giving 24 before StrengthScale. A null, unrecorded or locked item yields 0, which
// lets PopulateList use the result for "nothing equipped" too.
template <class T, class S>
float ItemCollection<T, S>::GetItemStrength(const Item* item) const {
    const Instance_* r = item ? FindRecord(item) : nullptr;
    if (!r || r->level <= 0) return 0;
    return (1.0f + 0.1f * static_cast<float>(r->level - 1)) * static_cast<float>(T::Bonus(*item)) * T::StrengthScale;
}

// Matches by object identity, not by name, so the item must be the same object the record holds.
// The pointer returned goes stale as soon as playerInventory is sorted or grows.
template <class T, class S>
typename ItemCollection<T, S>::Instance_* ItemCollection<T, S>::FindRecord(const Item* item) {
    for (Instance_& r : playerInventory)
        if (r.item.get() == item) return &r;
    return nullptr;
}

template <class T, class S>
const typename ItemCollection<T, S>::Instance_* ItemCollection<T, S>::FindRecord(const Item* item) const {
    for (const Instance_& r : playerInventory)
        if (r.item.get() == item) return &r;
    return nullptr;
}

// Compares names exactly and returns the first match. LoadInventory uses it to turn saved names
// back into catalogue objects.
template <class T, class S>
std::shared_ptr<const typename T::Item> ItemCollection<T, S>::FindByName(std::string_view name) const {
    for (const auto& i : allItems)
        if (i && T::Name(*i) == name) return i;
    return nullptr;
}

// Position in allItems, which also defines the upgrade order and which item comes "next" in
// UpgradeAll. An item outside the catalogue gives -1 and therefore sorts first there.
template <class T, class S>
int ItemCollection<T, S>::CatalogueIndex(const Item* item) const {
    for (size_t i = 0; i < allItems.size(); ++i)
        if (allItems[i].get() == item) return static_cast<int>(i);
    return -1;
}

// Leaves the saving to the caller: both fresh-start paths of LoadInventory save right after it.
template <class T, class S>
void ItemCollection<T, S>::InitializeInventory() {
    AppendMissingCatalogueItems(false);
}

// Gives every catalogue item a record, so items not yet owned still appear in the list as locked
// tiles. Existing records are left alone, and a save happens only when something was added and the
// caller asked for it.
template <class T, class S>
void ItemCollection<T, S>::AppendMissingCatalogueItems(bool saveWhenAppended) {
    bool appended = false;
    for (const auto& item : allItems) {
        if (!item || FindRecord(item.get())) continue;
        // The two zeros are progress and level, in that order. Level 0 is what marks an item as
        // not owned.
        playerInventory.emplace_back(item, 0, 0, baseMaxProgress);
        appended = true;
    }
    if (appended && saveWhenAppended) SaveInventory();
}

// Rebuilds playerInventory from the stored JSON. With no stored key, unparsable text or no list
// array, it starts from the catalogue and writes that back at once. Entries that cannot be matched
// are set aside as text, so the next save can put them back.
template <class T, class S>
void ItemCollection<T, S>::LoadInventory() {
    const auto& key = T::InventoryKey;
    // Emptied first, because a second load would otherwise add the same kept entries again and the
    // next save would write them twice.
    keptInventoryEntries.clear();
    if (!key.Has()) {
        playerInventory.clear();
        InitializeInventory();
        SaveInventory();
        return;
    }
    const std::string text = key.Get();
    // The last argument turns exceptions off, so bad text comes back as a discarded value that the
    // next test catches.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(text, nullptr, false);
    const nlohmann::ordered_json* list = nullptr;
    if (root.is_discarded()) {
        engine::Log::Warning(fmt::format("[{}] stored inventory \"{}\" is not JSON; starting a fresh one", T::KindName,
                                         key.name));
    } else if (root.is_object()) {
        auto it = root.find(std::string(T::ListField));
        if (it != root.end() && it->is_array()) list = &*it;
    }
    // Reached for text that failed to parse, for a root that is not an object and for a list field
    // that is missing or not an array.
    if (!list) {
        playerInventory.clear();
        InitializeInventory();
        SaveInventory();
        return;
    }
    playerInventory.clear();
    for (const nlohmann::ordered_json& e : *list) {
        // Keeps the raw entry for SaveInventory to append again. Without this, a record whose item
        // is not in the catalogue would vanish with the next save.
        auto keep = [&](std::string_view why) {
            keptInventoryEntries.push_back(e.dump());
            engine::Log::Warning(fmt::format("[{}] saved entry {} of \"{}\" {}; kept unchanged", T::KindName,
                                             e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                                             key.name, why));
        };
        if (!e.is_object()) {
            keep("is no item record");
            continue;
        }
        // A missing field or one of the wrong type reads as an empty string, so a damaged name
        // takes the same path as an unknown one.
        auto text = [&](std::string_view f) {
            auto it = e.find(std::string(f));
            return it != e.end() && it->is_string() ? it->template get<std::string>() : std::string();
        };
        // A missing or non-integer value takes the fallback instead of throwing; a value such as
        // 2.5 counts as non-integer.
        auto number = [&](const char* f, int fallback) {
            auto it = e.find(f);
            return it != e.end() && it->is_number_integer() ? it->template get<int>() : fallback;
        };
        std::shared_ptr<const Item> item = FindByName(text(T::NameField));
        if (!item) {
            keep("names no item of the catalogue");
            continue;
        }
        // A requirement below 1 is replaced by baseMaxProgress. With a stored 0, an owned item at
        // progress 0 would already pass the progress >= maxProgress test and look ready to
        // upgrade.
        const int storedMax = number("maxProgress", 0);
        Instance_ r(item, number("progress", 0), std::max(0, number("level", 0)),
                    storedMax >= 1 ? storedMax : baseMaxProgress);
        // A record without the flag, or with a non-boolean one, loads as not new.
        auto isNew = e.find("isNewlyAcquired");
        r.isNewlyAcquired = isNew != e.end() && isNew->is_boolean() && isNew->template get<bool>();
        playerInventory.push_back(std::move(r));
    }
    // Decided per kind at compile time: catalogue items without a saved record are added as locked
    // ones, and the result is saved if any were added.
    if constexpr (T::CompletesInventoryOnLoad) AppendMissingCatalogueItems(true);
}

// Writes the whole inventory each time, records first and then the entries LoadInventory could not
// match. Records go out in their current order, which is the list order when PopulateList has just
// run.
template <class T, class S>
void ItemCollection<T, S>::SaveInventory() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Instance_& r : playerInventory) {
        nlohmann::ordered_json e;
        // A record without an item is written with an empty name instead of dereferencing null.
        e[std::string(T::NameField)] = r.item ? T::Name(*r.item) : std::string();
        e["progress"] = r.progress;
        e["level"] = r.level;
        e["maxProgress"] = r.maxProgress;
        e["isNewlyAcquired"] = r.isNewlyAcquired;
        list.push_back(std::move(e));
    }
    for (const std::string& kept : keptInventoryEntries) {
        // Kept entries are stored as text and parsed again here, so they go back as JSON objects
        // or values and not as quoted strings.
        nlohmann::ordered_json e = nlohmann::ordered_json::parse(kept, nullptr, false);
        if (!e.is_discarded()) list.push_back(std::move(e));
    }
    nlohmann::ordered_json root;
    root[std::string(T::ListField)] = std::move(list);
    T::InventoryKey.Set(root.dump(4));
    // Setting the key and saving the preferences are separate steps; both are done here so callers
    // need only this method.
    MyGame::PPAdapter::Save();
}

// Locks everything again but keeps the records, so the list still shows each item. It also clears
// the pity counters, both in memory and, when they persist, in the saved preferences.
template <class T, class S>
void ItemCollection<T, S>::ResetForPrestige() {
    for (Instance_& r : playerInventory) {
        r.progress = 0;
        r.level = 0;
        r.isNewlyAcquired = false;
        r.maxProgress = baseMaxProgress;
    }
    // Done before PopulateList, which reads the equipped item to choose the equipped mark and the
    // strength to beat.
    if (armoryManager && armoryManager->playerStats) T::Unequip(*armoryManager->playerStats);
    SaveInventory();
    PopulateList();
    LevelsChanged.Raise();
    ResetPityCounters();
}

// --- pity -----------------------------------------------------------------------------

template <class T, class S>
void ItemCollection<T, S>::InitPityCounters() {
    // Reloads the counters for the rarities from pityFromRarity up to the highest. Lower rarities
    // get no counter, and GetPityCounter reports 0 for them.
    pity_.clear();
    for (int i = Index(pityFromRarity); i <= kLastRarity; ++i) {
        const Rarity r = Step<Rarity>(i);
        // Without persistence every counter starts at 0. A stored negative value is raised to 0
        // below.
        const int v = pityPersistBetweenSessions
                          ? MyGame::PPAdapter::GetInt(fmt::format("{}{}", T::PityPrefix, ItemRarity::Name(r)), 0)
                          : 0;
        pity_[r] = std::max(0, v);
    }
}

// Does nothing when pity is kept for the session only, so callers need not check the setting
// themselves.
template <class T, class S>
void ItemCollection<T, S>::SavePityCounters() {
    if (!pityPersistBetweenSessions) return;
    for (const auto& [r, v] : pity_) MyGame::PPAdapter::SetInt(fmt::format("{}{}", T::PityPrefix, ItemRarity::Name(r)), v);
    MyGame::PPAdapter::Save();
}

template <class T, class S>
void ItemCollection<T, S>::ResetPityCounters() {
    for (int i = Index(pityFromRarity); i <= kLastRarity; ++i) {
        const Rarity r = Step<Rarity>(i);
        pity_[r] = 0;
        // Deleting the key equals storing 0, because InitPityCounters reads a missing key as 0.
        if (pityPersistBetweenSessions)
            MyGame::PPAdapter::DeleteKey(fmt::format("{}{}", T::PityPrefix, ItemRarity::Name(r)));
    }
    if (pityPersistBetweenSessions) MyGame::PPAdapter::Save();
}

template <class T, class S>
int ItemCollection<T, S>::GetPityCounter(Rarity r) const {
    auto it = pity_.find(r);
    return it == pity_.end() ? 0 : it->second;
}

// Changes the value in memory only; it reaches the preferences with the next SavePityCounters.
template <class T, class S>
void ItemCollection<T, S>::SetPityCounter(Rarity r, int value) {
    pity_[r] = std::max(0, value);
}

// The cap is the number of draws within which a rarity is due: one divided by its share of the
// pool, rounded up. With chances 70 and 30 the second has a share of 0.3, so 3.33 becomes 4; with
// 99 and 1 the rarer one gets 100.
template <class T, class S>
int ItemCollection<T, S>::GetPityCapForRarity(Rarity r, const std::vector<Chance>& pool) const {
    double sum = 0;
    float last = 0;
    for (const Chance& c : pool) {
        if (c.chance > 0) sum += c.chance;
        if (c.rarity == r) last = c.chance;
    }
    // A rarity that cannot drop from this pool gets the largest int, a cap no realistic counter
    // reaches.
    if (sum <= 0 || last <= 0) return std::numeric_limits<int>::max();
    // The floor on the share keeps the division finite for tiny chances and limits the cap to
    // about a million.
    const double share = std::max(static_cast<double>(last) / sum, 0.000001);
    // The tiny slack keeps a share of exactly 1/n from rounding up to n + 1.
    const double cap = std::ceil(1.0 / share - 1e-9);
    return static_cast<int>(std::clamp(cap, 1.0, 1000000.0));
}

// Returns the rarity the next draw has to give, or nothing when none is due. It looks only at
// rarities the pool can really give.
template <class T, class S>
std::optional<typename T::Rarity> ItemCollection<T, S>::GetForcedRarityByPity(const std::vector<Chance>& pool) const {
    std::optional<Rarity> forced;
    for (int i = Index(pityFromRarity); i <= kLastRarity; ++i) {
        const Rarity r = Step<Rarity>(i);
        const Chance* first = FirstOf(pool, r);
        if (!first || first->chance <= 0) continue;
        // For kinds that ask for it, a rarity with no item in the catalogue cannot be forced.
        // PickFrom would only step down from it to a lower one.
        if constexpr (T::PityNeedsHeldRarity) {
            const bool held =
                std::any_of(allItems.begin(), allItems.end(), [r](const auto& it) { return it && it->rarity == r; });
            if (!held) continue;
        }
        // The counter holds the misses so far, so with a cap of 4 it is due at 3 and the fourth
        // draw is forced. The loop climbs and overwrites, so the highest due rarity wins.
        if (GetPityCounter(r) >= GetPityCapForRarity(r, pool) - 1) forced = r;
    }
    return forced;
}

// Counts one draw for each tracked rarity in the pool: the one that dropped goes to 0, the others
// go up by one. With counters at 12 and 40, a drop of the first leaves 0 and 41. Rarities outside
// the pool keep their count, so a draw that could not give them is not held as a miss.
template <class T, class S>
void ItemCollection<T, S>::UpdatePityAfterDrop(Rarity dropped, const std::vector<Chance>& pool) {
    for (int i = Index(pityFromRarity); i <= kLastRarity; ++i) {
        const Rarity r = Step<Rarity>(i);
        const Chance* first = FirstOf(pool, r);
        if (!first || first->chance <= 0) continue;
        pity_[r] = r == dropped ? 0 : GetPityCounter(r) + 1;
    }
    // Saved after each drop, ahead of the inventory save that ends the draw.
    SavePityCounters();
}

// --- draws ----------------------------------------------------------------------------

template <class T, class S>
bool ItemCollection<T, S>::IsLevelDataReadyForDraw() const {
    return levelManager && levelManager->levelDataLoaded;
}

// True means the shards were taken and the draw was started or queued; false means nothing was
// charged. The level data must be loaded, because the rolls depend on the level and its unlocked
// rarities.
template <class T, class S>
bool ItemCollection<T, S>::TryDraw(int count, int cost) {
    if (!IsLevelDataReadyForDraw()) return false;
    CurrencyManager* book = CurrencyManager::Instance;
    if (!book || book->soulShards < cost) return false;
    // The shards and the drawn items commit together, once the reveal has saved the
    // inventory (a queued draw joins the running one's change).
    MyGame::SaveChange change;
    book->DeductSoulShards(cost);
    ShowDrawPanel();
    if (IsDrawing()) {
        queued_.emplace_back(count, cost);
        return true;
    }
    // Cleared before the start, since a skip left over from an earlier reveal would show the whole
    // new draw at once.
    skipAnimation = false;
    // The change is moved into the routine so that it lives as long as the coroutine does, not
    // just until this call returns.
    drawCoroutine = this->StartRoutine(DrawRoutine(count, cost, std::move(change)));
    return true;
}

// Plays exactly one sound, in a fixed order of rank: high rarity, then upgradable, then new, then
// the plain card sound. The selection sound is the fallback when no card sound is set up.
template <class T, class S>
void ItemCollection<T, S>::PlayOneSoundFor(bool high, bool upgradable, bool fresh) {
    DualVolumeControl* sound = DualVolumeControl::Instance;
    if (!sound) return;
    if (high) {
        // Stops a legendary sound still running from an earlier tile, so that two do not overlap.
        sound->StopInterruptibleLegendaryRevealSound();
        sound->PlayCardLegendarySound();
    } else if (upgradable) {
        sound->PlayUpgradeRewardSound();
    } else if (fresh) {
        sound->PlayNewRewardSound();
    } else if (drawCardSound && drawSound) {
        drawCardSound->PlayOneShot(drawSound);
    } else {
        sound->PlayInventorySelectionSound();
    }
}

// Flags are only ever set here, so one ShownFlags can gather a whole batch and end in one sound.
// The item must not be null. The flags are noted even if no tile could be shown.
template <class T, class S>
void ItemCollection<T, S>::ShowInstantlyAndNote(const std::shared_ptr<const Item>& item, ShownFlags& flags) {
    DisplayInstantly(item);
    const Instance_* r = FindRecord(item.get());
    if (Index(item->rarity) >= Index(Rarity::Legendary)) flags.high = true;
    if (IsUpgradable(r)) flags.upgradable = true;
    else if (r && r->isNewlyAcquired) flags.fresh = true;
}

// One step per item: each drawn item is revealed in turn; once the player skips, this and
// every later item show at once with one sound for all of them. Draws asked for meanwhile
// run after it.
template <class T, class S>
engine::Routine ItemCollection<T, S>::DrawRoutine(int count, int cost, [[maybe_unused]] MyGame::SaveChange change) {
    // Each pass handles one requested draw; queued ones reuse the same coroutine with their own
    // count and cost.
    for (;;) {
        ClearDrawList();
        int drawn = 0;
        // The level manager is tested for each item because the reveal suspends the routine, and
        // the manager may be gone when it resumes.
        for (int i = 0; i < count && levelManager; ++i) {
            std::optional<Result> result = GetRandomResult();
            // A failed roll is passed over without raising drawn, which is what the refund below
            // is worked out from.
            if (!result || !result->item) continue;
            // Stored before the reveal, so the tile can read the new progress and flags from the
            // record. Skipping the animation cannot cost the player the item.
            AddToInventory(result->item);
            ++drawn;
            // Points are added item by item, and GetRandomResult reads the level afresh, so a
            // level gained early in a batch counts for the rolls after it.
            T::AddPoints(*levelManager, 1);
            if (!skipAnimation) {
                const bool high = Index(result->item->rarity) >= Index(Rarity::Legendary);
                co_await DisplayDrawn(*result);
                if (high) co_await engine::WaitForSeconds(0.0142f);
                continue;
            }
            ShownFlags flags;
            ShowInstantlyAndNote(result->item, flags);
            // Finishes the batch without suspending. The rolls, storing and points are the same as
            // above; only the presentation differs.
            for (int j = i + 1; j < count && levelManager; ++j) {
                std::optional<Result> next = GetRandomResult();
                if (!next || !next->item) continue;
                AddToInventory(next->item);
                ++drawn;
                T::AddPoints(*levelManager, 1);
                ShowInstantlyAndNote(next->item, flags);
            }
            PlayOneSoundFor(flags.high, flags.upgradable, flags.fresh);
            break;
        }
        CurrencyManager* book = CurrencyManager::Instance;
        // What a roll could not give is paid back: the cost shared over the items asked for.
        if (drawn < count && cost > 0 && count > 0 && book) {
            // Widened to 64 bits before multiplying, then rounded down. A draw of 10 for 100
            // shards that gave 7 items pays back 100 * 3 / 10 = 30.
            const int64_t refund = static_cast<int64_t>(cost) * (count - drawn) / count;
            if (refund > 0) book->AddSoulShards(static_cast<int>(refund));
        }
        if (book && drawn > 0) T::AdvanceSpawnQuests(*book, drawn);
        if (drawn > 0 && hooks.notifySpawned) hooks.notifySpawned(drawn);
        // Comes before the save because it sorts playerInventory, so the saved order matches the
        // list.
        PopulateList();
        SaveInventory();
        // Reset here so that a skip of this draw does not carry over to the next one in the queue.
        skipAnimation = false;
        if (queued_.empty()) break;
        std::tie(count, cost) = queued_.front();
        queued_.pop_front();
    }
    // Cleared only once the queue is empty, so the handle stays set through the whole chain of
    // draws.
    drawCoroutine.reset();
}

// Rolls one item without adding it to the inventory, though PickFrom may move the pity counters.
// Nothing is returned when there is no configuration, no unlocked rarity or no item to give.
template <class T, class S>
std::optional<typename ItemCollection<T, S>::Result> ItemCollection<T, S>::GetRandomResult() {
    if (!levelManager || spawnConfigurations.empty()) return std::nullopt;
    const int level = std::max(1, T::DrawLevel(*levelManager));
    const std::vector<Rarity> unlocked = T::UnlockedForLevel(*levelManager, level);
    if (unlocked.empty()) return std::nullopt;
    // Level 1 uses the first configuration, and levels past the end stay on the last. With 5
    // configurations, level 8 gives min(7, 4) = 4.
    const Config& config = spawnConfigurations[static_cast<size_t>(
        std::min(level - 1, static_cast<int>(spawnConfigurations.size()) - 1))];
    std::vector<Chance> pool;
    // Keeps only rarities that are unlocked and have a positive chance. The rest need no
    // rescaling, because the roll is scaled to their total.
    for (const Chance& c : config.spawnChances)
        if (c.chance > 0 && std::find(unlocked.begin(), unlocked.end(), c.rarity) != unlocked.end()) pool.push_back(c);
    if (pool.empty()) {
        // What an empty pool means is fixed per kind at compile time: no item at all, or a random
        // one of the highest unlocked rarity.
        if constexpr (!T::EmptyPoolTakesHighestUnlocked) {
            return std::nullopt;
        } else {
            const Rarity highest = *std::max_element(unlocked.begin(), unlocked.end());
            std::vector<std::shared_ptr<const Item>> candidates;
            for (const auto& it : allItems)
                if (it && it->rarity == highest) candidates.push_back(it);
            if (candidates.empty()) return std::nullopt;
            const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
            // The drop pool stays empty on this path, and the pity counters are not touched.
            return Result{candidates[static_cast<size_t>(pick)], {}};
        }
    }
    // Pity is asked first; the random roll happens only when no rarity is due.
    std::optional<Rarity> rarity = pityEnabled ? GetForcedRarityByPity(pool) : std::nullopt;
    if (!rarity) {
        float total = 0;
        for (const Chance& c : pool) total += c.chance;
        // Walks the running sum up to the roll. With chances 60, 30 and 10 and a random value of
        // 0.75, the roll is 75; the sums are 60, then 90, so the second rarity is taken.
        const float roll = engine::Random::value() * total;
        float running = 0;
        for (const Chance& c : pool) {
            running += c.chance;
            if (running >= roll) {
                rarity = c.rarity;
                break;
            }
        }
        // Covers a roll that no running sum reached, so a rarity is set before it is dereferenced.
        if (!rarity) rarity = pool.front().rarity;
    }
    return PickFrom(*rarity, pool);
}

template <class T, class S>
std::optional<typename ItemCollection<T, S>::Result> ItemCollection<T, S>::PickFrom(Rarity rarity,
                                                                                    const std::vector<Chance>& pool) {
    // A rarity without items steps down to the next lower one that has some.
    for (int i = Index(rarity); i >= 0; --i) {
        // Starts at the rolled rarity and goes down. For a result at rank 4 with no items there,
        // rank 3 is tried next, and nothing is returned once rank 0 is empty too.
        const Rarity r = Step<Rarity>(i);
        std::vector<std::shared_ptr<const Item>> candidates;
        for (const auto& it : allItems)
            if (it && it->rarity == r) candidates.push_back(it);
        if (candidates.empty()) continue;
        // The counters follow the rarity actually given, not the one rolled. After a step down,
        // the rolled rarity still counts as missed.
        if (pityEnabled) UpdatePityAfterDrop(r, pool);
        const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
        return Result{candidates[static_cast<size_t>(pick)], pool};
    }
    return std::nullopt;
}

// Adds one copy. The first copy also raises the item to level 1 and marks it new, while still
// counting as 1 progress. Listeners hear of each copy, but saving and the list are left to the
// caller.
template <class T, class S>
void ItemCollection<T, S>::AddToInventory(const std::shared_ptr<const Item>& item) {
    if (!item) return;
    if (Instance_* r = FindRecord(item.get())) {
        ++r->progress;
        if (r->level <= 0) {
            r->level = 1;
            r->isNewlyAcquired = true;
        }
    } else {
        Instance_ fresh(item, 1, 1, baseMaxProgress);
        fresh.isNewlyAcquired = true;
        playerInventory.push_back(std::move(fresh));
    }
    LevelsChanged.Raise();
}

// Applies every upgrade that can be paid for, one level at a time, until none is left. Each
// upgrade also gives one copy of the next catalogue item, which can make that one upgradable in
// turn. Returns false, with nothing saved or redrawn, when no item qualified.
template <class T, class S>
bool ItemCollection<T, S>::UpgradeAll() {
    std::vector<std::shared_ptr<const Item>> unlocked;
    bool upgraded = false;
    for (;;) {
        // Sorted again on each pass because a gift may have appended a record. Working from the
        // start of the catalogue settles an item before the later ones it feeds.
        std::stable_sort(playerInventory.begin(), playerInventory.end(), [this](const Instance_& a, const Instance_& b) {
            return CatalogueIndex(a.item.get()) < CatalogueIndex(b.item.get());
        });
        auto it = std::find_if(playerInventory.begin(), playerInventory.end(),
                               [](const Instance_& r) { return r.progress >= r.maxProgress && r.level > 0; });
        if (it == playerInventory.end()) break;
        it->level += 1;
        // The surplus carries over and the requirement grows by one. Level 2 with progress 12 of 5
        // becomes level 3 with 7 of 6, then level 4 with 1 of 7, and stops there.
        it->progress = std::max(0, it->progress - it->maxProgress);
        it->maxProgress += 1;
        upgraded = true;
        // A copy of the pointer, because adding a record below can move the vector's storage and
        // leave the iterator dangling.
        const std::shared_ptr<const Item> item = it->item;
        if (armoryManager && armoryManager->playerStats) {
            PlayerStats& stats = *armoryManager->playerStats;
            // An equipped item is equipped again after its level rose, so Equip runs with the new
            // level already in the record.
            if (T::Equipped(stats).get() == item.get()) T::Equip(stats, item);
        }
        const int index = CatalogueIndex(item.get());
        // An item outside the catalogue, or the last one in it, has no next item to feed. It still
        // keeps its upgrade.
        if (index < 0 || index + 1 >= static_cast<int>(allItems.size())) continue;
        const std::shared_ptr<const Item>& next = allItems[static_cast<size_t>(index + 1)];
        bool unlocks = false;
        if (Instance_* r = FindRecord(next.get())) {
            ++r->progress;
            if (r->level <= 0) {
                r->level = 1;
                r->isNewlyAcquired = true;
                // Only a change from locked to owned counts as an unlock. Another copy of an owned
                // item adds progress but gets no reveal.
                unlocks = true;
            }
        } else {
            Instance_ fresh(next, 1, 1, baseMaxProgress);
            fresh.isNewlyAcquired = true;
            playerInventory.push_back(std::move(fresh));
            unlocks = true;
        }
        if (unlocks && std::find(unlocked.begin(), unlocked.end(), next) == unlocked.end()) unlocked.push_back(next);
    }
    if (!upgraded) return false;
    // After an upgrade-all, only the items it unlocked stay marked as new; older marks are
    // dropped.
    for (Instance_& r : playerInventory) r.isNewlyAcquired = false;
    for (const auto& item : unlocked)
        if (Instance_* r = FindRecord(item.get())) r->isNewlyAcquired = true;
    PopulateList();
    SaveInventory();
    UpdateUI();
    if (armoryManager) armoryManager->RefreshArmoryUI();
    LevelsChanged.Raise();
    // Runs last, when the list, the save and the listeners already have the final state. The
    // reveal is purely visual.
    PlayUpgradeAllRewardReveal(unlocked);
    return true;
}

// --- list -----------------------------------------------------------------------------

template <class T, class S>
void ItemCollection<T, S>::PopulateList() {
    // Rebuilds the inventory tiles from scratch and works out which hints to show. It sorts
    // playerInventory in place, so record pointers taken before this call are stale afterwards.
    if (listContent) {
        engine::Transform* content = &listContent->transform();
        // Walks backwards so that a removed child does not shift the ones still to visit. Each is
        // hidden first, because destruction waits until the end of the frame.
        for (int i = content->childCount() - 1; i >= 0; --i) {
            engine::GameObject* child = content->GetChild(i)->gameObject();
            child->SetActive(false);
            engine::Destroy(child);
        }
    }
    buttons_.clear();
    // Orders by rarity, then by base bonus; level plays no part. Records without an item rank as
    // -1 and come first.
    std::sort(playerInventory.begin(), playerInventory.end(), [](const Instance_& a, const Instance_& b) {
        const int ra = a.item ? Index(a.item->rarity) : -1, rb = b.item ? Index(b.item->rarity) : -1;
        if (ra != rb) return ra < rb;
        return (a.item ? T::Bonus(*a.item) : 0) < (b.item ? T::Bonus(*b.item) : 0);
    });
    std::shared_ptr<const Item> equipped;
    if (armoryManager && armoryManager->playerStats) equipped = T::Equipped(*armoryManager->playerStats);
    const Item* best = nullptr;
    // The equipped item sets the mark to beat, and with nothing equipped that is 0. The comparison
    // is strict, so an equally strong item is not offered as better.
    float bestStrength = GetItemStrength(equipped.get());
    bool anyUpgradable = false;
    for (const Instance_& r : playerInventory) {
        if (r.level > 0 && r.item) {
            const float s = GetItemStrength(r.item.get());
            if (s > bestStrength) {
                best = r.item.get();
                bestStrength = s;
            }
        }
        if (r.progress >= r.maxProgress && r.level > 0) anyUpgradable = true;
    }
    if (inventoryButtonPrefab && listContent) {
        for (const Instance_& r : playerInventory) {
            engine::GameObject* go = engine::Instantiate(inventoryButtonPrefab.get(), &listContent->transform());
            Button* tile = go->GetComponent<Button>();
            if (!tile) {
                engine::Destroy(go);
                continue;
            }
            tile->manager = static_cast<S*>(this);
            tile->armoryManager = armoryManager;
            tile->Initialize(r.item, r.progress, r.level, r.maxProgress, r.isNewlyAcquired);
            // At most one item gets the ping: the strongest owned one that beats the equipped
            // item. If none does, best stays null.
            tile->SetPingActive(r.item.get() == best && r.level > 0);
            tile->SetUpgradeFxActive(r.progress >= r.maxProgress && r.level > 0);
            // The first test matters for records without an item, which would otherwise equal an
            // empty equipped pointer and be marked.
            tile->SetEquipped(equipped && r.item == equipped);
            buttons_.emplace_back(tile);
        }
    }
    if (armoryManager) {
        // Sent even when no tiles could be built, so the armory hints do not depend on the list
        // being present.
        T::SetPing(*armoryManager, best != nullptr, anyUpgradable);
        T::ListRebuilt(*armoryManager);
    }
}

// Clears the whole selection before setting the new one, which keeps at most one tile selected. A
// null button just deselects.
template <class T, class S>
void ItemCollection<T, S>::OnButtonClicked(Button* button) {
    for (const auto& b : buttons_)
        if (b) b->SetSelected(false);
    if (button) button->SetSelected(true);
}

// --- draw panel -----------------------------------------------------------------------

template <class T, class S>
void ItemCollection<T, S>::ShowDrawPanel() {
    // Moved to the end of its siblings, so it is drawn over the other children of the same parent.
    if (drawPanel) {
        drawPanel->SetActive(true);
        drawPanel->transform().SetAsLastSibling();
    }
}

template <class T, class S>
void ItemCollection<T, S>::CloseDrawPanel() {
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StopInterruptibleLegendaryRevealSound();
    if (drawPanel) drawPanel->SetActive(false);
}

// The first press during a reveal skips it to the end; a press after the draw closes the panel.
template <class T, class S>
void ItemCollection<T, S>::HandlePanelClose() {
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StopInterruptibleLegendaryRevealSound();
    if (!IsDrawing()) {
        CloseDrawPanel();
        return;
    }
    // Two parts are needed: the flag lets the running routine cut its waits short, and the call
    // below settles the tiles already on screen at once.
    skipAnimation = true;
    ForceCurrentDrawPresentationToFinalState();
}

// Takes the pool settings from the prefab's PooledId where there is one, and from this component's
// own fields otherwise. The larger prewarm count wins: 10 on the prefab and 20 here make 20.
template <class T, class S>
void ItemCollection<T, S>::SetupDrawButtonPool() {
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* tpl = drawButtonPrefab.get();
    if (!pools || !tpl) return;
    auto* id = tpl->GetComponent<PooledId>();
    drawTag_ = id && !PoolManager::IsBlankTag(id->tag) ? id->tag : drawButtonPoolTag;
    const int size = id ? std::max(id->prewarm, drawButtonPoolPrewarm) : drawButtonPoolPrewarm;
    pools->EnsurePool(drawTag_, tpl, size, id ? id->expandable : drawButtonPoolExpandable);
}

// Borrows a tile from the pool, or creates one when there is no pool or it has none to give. The
// caller has to hand it back through ReleaseTile. Null means there is no list to put it in or no
// prefab.
template <class T, class S>
engine::GameObject* ItemCollection<T, S>::AcquireDrawButtonGO() {
    engine::RectTransform* content = drawListContent.get();
    engine::GameObject* tpl = drawButtonPrefab.get();
    if (!content) return nullptr;
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* go = nullptr;
    if (pools && !drawTag_.empty() && pools->HasPool(drawTag_)) go = pools->BorrowFromPool(drawTag_);
    if (!go) return tpl ? engine::Instantiate(tpl, &content->transform(), false) : nullptr;
    go->transform().SetParent(&content->transform(), false);
    go->transform().SetAsLastSibling();
    // A pooled tile still carries the state of its last use. Tweens, position, rotation, scale,
    // alpha and effect are all put back before it becomes visible.
    TweenSafe::Kill(go, true);
    if (auto* rect = engine::RectTransform::Of(go)) rect->anchoredPosition = {0, 0};
    go->transform().SetLocalRotationZ(0);
    go->transform().SetLocalScale({1, 1, 1});
    Button* tile = go->GetComponent<Button>();
    if (tile) {
        if (auto* g = tile->group.get()) {
            g->alpha = 1;
            g->interactable = g->blocksRaycasts = true;
        }
        tile->ResetRevealPresentation();
        if (auto* fx = tile->spawnEffect.get()) {
            fx->Stop();
            fx->Clear();
        }
    }
    go->SetActive(true);
    if (tile)
        if (auto* fx = tile->spawnEffect.get()) fx->Stop();
    return go;
}

// Undoes AcquireDrawButtonGO and accepts null. Tweens are ended first, since one left running
// would go on changing a tile that may be in use again.
template <class T, class S>
void ItemCollection<T, S>::ReleaseTile(engine::GameObject* go) {
    if (!go) return;
    TweenSafe::Kill(go, true);
    if (Button* tile = go->GetComponent<Button>()) {
        tile->ResetRevealPresentation();
        if (auto* fx = tile->spawnEffect.get()) fx->Stop();
    }
    PoolManager* pools = PoolManager::Instance;
    auto* id = go->GetComponent<PooledId>();
    // Goes back to a pool only if the tile names one that exists; tiles made without a pool are
    // destroyed instead.
    if (pools && id && pools->HasPool(id->tag)) {
        pools->ReturnToPool(go);
    } else {
        go->SetActive(false);  // off the list at once, though destroyed at the frame's end
        engine::Destroy(go);
    }
}

// Empties the reveal list before a new draw. Focus is reset while the tiles are still active
// children, because DrawTiles finds no others.
template <class T, class S>
void ItemCollection<T, S>::ClearDrawList() {
    engine::RectTransform* content = drawListContent.get();
    if (!content) return;
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StopInterruptibleLegendaryRevealSound();
    ResetDrawItemFocus();
    engine::Transform& t = content->transform();
    // Goes from the last child down, as releasing a tile can take it out of the list and shift
    // those behind it.
    for (int i = t.childCount() - 1; i >= 0; --i) ReleaseTile(t.GetChild(i)->gameObject());
}

// Lists the tiles now shown in the draw list. Inactive children are left out, which covers tiles
// hidden by ReleaseTile and waiting for destruction.
template <class T, class S>
std::vector<engine::Ref<typename ItemCollection<T, S>::Button>> ItemCollection<T, S>::DrawTiles() const {
    std::vector<engine::Ref<Button>> tiles;
    engine::RectTransform* content = drawListContent.get();
    if (!content) return tiles;
    engine::Transform& t = content->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject* go = t.GetChild(i)->gameObject();
        if (go->IsAlive() && go->activeSelf())
            if (Button* tile = go->GetComponent<Button>()) tiles.emplace_back(tile);
    }
    return tiles;
}

// Puts a tile into its final look with no animation, sound or wait; used once the player has
// skipped. Returns null if there is no list or no usable tile.
template <class T, class S>
typename ItemCollection<T, S>::Button* ItemCollection<T, S>::DisplayInstantly(const std::shared_ptr<const Item>& item) {
    if (!drawListContent) return nullptr;
    engine::GameObject* go = AcquireDrawButtonGO();
    Button* tile = go ? go->GetComponent<Button>() : nullptr;
    if (!tile) {
        // Releases an object that lacks the tile component, and copes with a null one when none
        // could be acquired.
        ReleaseTile(go);
        return nullptr;
    }
    TweenSafe::Kill(go, true);
    go->transform().SetLocalScale({1, 1, 1});
    if (auto* g = tile->group.get()) g->alpha = 1;
    tile->manager = static_cast<S*>(this);
    const Instance_* r = FindRecord(item.get());
    if (r)
        tile->Initialize(item, r->progress, r->level, r->maxProgress, r->isNewlyAcquired);
    else
        tile->Initialize(item, 0, 0, baseMaxProgress, false);
    if (auto* fx = tile->spawnEffect.get()) fx->Stop();
    tile->SetUpgradeFxActive(IsUpgradable(r));
    tile->ResetRevealPresentation();
    return tile;
}

// --- the reveal of one drawn item ------------------------------------------------------

template <class T, class S>
engine::Routine ItemCollection<T, S>::DisplayDrawn(Result result) {
    // Reveals one item that is already in the inventory. High rarities may run through a count-up;
    // the others grow in with a single sound. Without a list or tile it ends at once, and the item
    // stays owned.
    if (!drawListContent || !result.item) co_return;
    engine::GameObject* go = AcquireDrawButtonGO();
    Button* raw = go ? go->GetComponent<Button>() : nullptr;
    if (!raw) {
        ReleaseTile(go);
        co_return;
    }
    // The raw pointer is used only up to the first co_await. After that the reference is used,
    // because the tile may be gone by then.
    engine::Ref<Button> tile = raw;
    const std::shared_ptr<const Item> item = result.item;
    const Instance_* r = FindRecord(item.get());
    // Copied now because the record pointer may dangle after a suspension, for instance when an
    // upgrade adds or sorts records.
    const bool fresh = r && r->isNewlyAcquired;
    const bool upgradable = IsUpgradable(r);
    const bool high = Index(item->rarity) >= Index(Rarity::Legendary);
    const DrawReveal::Decision<Rarity> decision =
        high ? BuildHighRarityRevealDecision(item.get(), &result.dropPool) : DrawReveal::Decision<Rarity>{false, false, item->rarity};
    raw->manager = static_cast<S*>(this);
    if (r)
        raw->Initialize(item, r->progress, r->level, r->maxProgress, fresh);
    else
        raw->Initialize(item, 0, 0, baseMaxProgress, false);
    if (auto* fx = raw->spawnEffect.get()) fx->Stop();
    raw->SetUpgradeFxActive(upgradable);

    // Rarities above Legendary always count up. Legendary itself does so only when the decision
    // asks for a fakeout, and lower ones never do.
    const bool countUp = Index(item->rarity) > Index(Rarity::Legendary) || (high && decision.playFakeout);
    // Entrance: grow in with a slight overshoot and fade in.
    TweenSafe::Kill(go);
    go->transform().SetLocalScale({0, 0, 1});
    engine::Tweens::Scale(go->transform(), 1.0f, countUp ? 0.24f : 0.30f).SetEase(engine::Ease::OutBack);
    if (auto* g = raw->group.get()) {
        // The fade runs on the group and not on the game object, so its tween is ended separately
        // from the scale tween.
        TweenSafe::Kill(static_cast<const engine::Object*>(g));
        g->alpha = 0;
        engine::Tweens::Fade(*g, 1.0f, countUp ? 0.22f : 0.30f).SetEase(engine::Ease::Linear);
    }

    if (countUp) {
        co_await WaitForSecondsSkippable(0.06f, tile, item);
        co_await DrawReveal::CountUp(engine::Ref<S>(static_cast<S*>(this)), tile, item, decision,
                                     GetHighRarityRevealProfile(item->rarity));
    } else {
        if (tile && PlaysSpawnEffect(tile.get(), item.get()))
            if (auto* fx = tile->spawnEffect.get()) fx->Play();
        if (high) {
            if (DualVolumeControl* sound = DualVolumeControl::Instance) {
                sound->StopInterruptibleLegendaryRevealSound();
                sound->PlayCardLegendarySound();
            }
            co_await WaitForSecondsSkippable(GetHighRarityRevealProfile(item->rarity).postRevealHold, tile, item);
        } else {
            // A new item that is also upgradable gets the new-item sound. PlayOneSoundFor ranks
            // upgradable first, so that flag is masked here.
            PlayOneSoundFor(false, !fresh && upgradable, fresh);
        }
    }
    // A short gap between tiles that a skip does not shorten.
    co_await engine::WaitForSeconds(0.035f);
}

// The profile depends on how many steps the rarity lies above Legendary, which itself counts as 0
// steps.
template <class T, class S>
DrawReveal::Profile ItemCollection<T, S>::GetHighRarityRevealProfile(Rarity r) {
    return DrawReveal::ForTier(
        DrawReveal::TierOfStepsAboveLegendary(static_cast<int>(r) - static_cast<int>(Rarity::Legendary)));
}

template <class T, class S>
DrawReveal::Decision<typename ItemCollection<T, S>::Rarity> ItemCollection<T, S>::BuildHighRarityRevealDecision(
    const Item* item, const std::vector<Chance>* pool) const {
    if (!item) return {};
    // The game's random source, so tests can script the tease.
    return DrawReveal::BuildDecision(item->rarity, pool, std::function<float()>([] { return engine::Random::value(); }));
}

// Waits in frames instead of one long delay, so a skip takes effect on the next frame. The skip
// test comes before each wait, and when it succeeds it has already put the tile in its final look.
template <class T, class S>
engine::Routine ItemCollection<T, S>::WaitForSecondsSkippable(float duration, engine::Ref<Button> tile,
                                                              std::shared_ptr<const Item> item) {
    float elapsed = 0;
    while (elapsed < duration && !TryForceCompleteHighRarityReveal(tile.get(), item.get())) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

// Returns false and changes nothing unless the player has skipped and both tile and item exist.
// Otherwise it completes the reveal and returns true, and it can be called again without harm.
template <class T, class S>
bool ItemCollection<T, S>::TryForceCompleteHighRarityReveal(Button* tile, const Item* item) {
    if (!skipAnimation || !tile || !item) return false;
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->StopInterruptibleLegendaryRevealSound();
    if (auto* fx = tile->spawnEffect.get(); fx && fx->isPlaying()) {
        fx->Stop();
        fx->Clear();
    }
    // Whatever rarity the tile shows at this moment, it ends on the item's own.
    tile->ApplyRarityStepVisual(item->rarity, false);
    tile->ResetRevealPresentation();
    ResetDrawItemFocus();
    return true;
}

// Scales and fades all shown tiles so that one stands out; the others shrink to 0.94. Running
// tweens are ended first so that two do not fight over the same value. A null focus dims them all.
template <class T, class S>
void ItemCollection<T, S>::ApplyDrawItemFocus(Button* focused, float dimmedAlpha, float focusScale) {
    for (const engine::Ref<Button>& tile : DrawTiles()) {
        const bool on = tile.get() == focused;
        TweenSafe::Kill(tile->gameObject());
        engine::Tweens::Scale(tile->transform(), on ? focusScale : 0.94f, 0.12f).SetEase(engine::Ease::OutQuad);
        if (auto* g = tile->group.get()) {
            TweenSafe::Kill(static_cast<const engine::Object*>(g));
            engine::Tweens::Fade(*g, on ? 1.0f : dimmedAlpha, 0.12f).SetEase(engine::Ease::OutQuad);
        }
    }
}

// Sets the values directly instead of tweening back, so nothing is left running that could act on
// a tile about to be released.
template <class T, class S>
void ItemCollection<T, S>::ResetDrawItemFocus() {
    for (const engine::Ref<Button>& tile : DrawTiles()) {
        TweenSafe::Kill(tile->gameObject());
        tile->transform().SetLocalScale({1, 1, 1});
        if (auto* g = tile->group.get()) {
            TweenSafe::Kill(static_cast<const engine::Object*>(g));
            g->alpha = 1;
        }
    }
}

// Settles the tiles already in the list; items not yet rolled are handled by DrawRoutine when it
// sees the skip flag.
template <class T, class S>
void ItemCollection<T, S>::ForceCurrentDrawPresentationToFinalState() {
    ResetDrawItemFocus();
    for (const engine::Ref<Button>& tile : DrawTiles()) {
        TweenSafe::Kill(tile->gameObject());
        tile->transform().SetLocalRotationZ(0);
        tile->transform().SetLocalScale({1, 1, 1});
        if (auto* g = tile->group.get()) g->alpha = 1;
        tile->ResetRevealPresentation();
    }
}

// A clip set on the manager overrides the item's own sound. Null means there is neither.
template <class T, class S>
std::shared_ptr<engine::AudioClip> ItemCollection<T, S>::RevealClip(const Item* item) const {
    if (drawSound) return drawSound;
    return item && !item->spawnSound.empty() ? engine::AudioClips::Get(item->spawnSound) : nullptr;
}

template <class T, class S>
bool ItemCollection<T, S>::PlaysSpawnEffect(const Button* tile, const Item* item) const {
    return tile && tile->spawnEffect && item && Index(item->rarity) >= Index(minRarityForDrawSpawnEffect);
}

// --- the items upgrade-all unlocked, revealed like a draw --------------------------------

template <class T, class S>
void ItemCollection<T, S>::PlayUpgradeAllRewardReveal(std::vector<std::shared_ptr<const Item>> unlocked) {
    // Does nothing while another reveal is running. The unlocked items are already stored, so only
    // the show is lost.
    if (unlocked.empty() || IsDrawing()) return;
    std::erase(unlocked, nullptr);
    if (unlocked.empty()) return;
    ShowDrawPanel();
    skipAnimation = false;
    drawCoroutine = this->StartRoutine(UpgradeAllRewardRoutine(std::move(unlocked)));
}

// Shows items that are already owned, so unlike DrawRoutine it rolls, charges and saves nothing. A
// skip can come before a reveal or during it, hence the two tests.
template <class T, class S>
engine::Routine ItemCollection<T, S>::UpgradeAllRewardRoutine(std::vector<std::shared_ptr<const Item>> unlocked) {
    ClearDrawList();
    for (size_t i = 0; i < unlocked.size(); ++i) {
        if (skipAnimation) {
            for (size_t j = i; j < unlocked.size(); ++j) DisplayInstantly(unlocked[j]);
            break;
        }
        // A named result: g++ 12 destroys a temporary inside a co_await expression twice.
        Result shown{unlocked[i], {}};
        co_await DisplayDrawn(shown);
        if (skipAnimation) {
            // Starts at i + 1 because the tile of item i is already in the list.
            for (size_t j = i + 1; j < unlocked.size(); ++j) DisplayInstantly(unlocked[j]);
            break;
        }
    }
    skipAnimation = false;
    drawCoroutine.reset();
}

// Refreshes the draw level label and its progress bar. Without a level manager the texts stay as
// they are.
template <class T, class S>
void ItemCollection<T, S>::UpdateUI() {
    if (!levelManager) return;
    const int level = T::DrawLevel(*levelManager);
    if (levelText) levelText->SetText(fmt::format(fmt::runtime(T::LevelLabelFormat), level));
    const int rows = T::LevelRowCount(*levelManager);
    if (levelProgressSlider && rows > 0) {
        // Keeps the row inside the table. With 5 rows, level 7 gives row 4, and level 0 gives row
        // 0 instead of -1.
        const int row = std::clamp(std::min(level, rows) - 1, 0, rows - 1);
        // The maximum is set before the value, so the points are placed in the new range and not
        // in the previous level's.
        levelProgressSlider->maxValue = static_cast<float>(T::RequiredPoints(*levelManager, row));
        // Set without notifying, so listeners of the slider do not take the refresh for player
        // input.
        levelProgressSlider->SetValueWithoutNotify(static_cast<float>(T::DrawPoints(*levelManager)));
    }
}

// --- lifecycle ------------------------------------------------------------------------

template <class T, class S>
void ItemCollection<T, S>::Awake() {
    if (!this->ClaimInstance()) return;
}

// Only the registered instance goes on, so a duplicate neither sets up the pool nor loads the
// inventory.
template <class T, class S>
void ItemCollection<T, S>::Start() {
    if (S::Instance != this) return;
    SetupDrawButtonPool();
    this->StartRoutine(StartupRoutine());
}

// Holds back loading until the level data is there. Without a level manager it goes straight on,
// and the inventory still loads although TryDraw will refuse.
template <class T, class S>
engine::Routine ItemCollection<T, S>::StartupRoutine() {
    if (levelManager) {
        engine::Task<bool> ready = levelManager->WhenLevelDataReady();
        if (!ready.IsCompleted()) co_await ready;
        // Tested again because the manager may have been destroyed during the wait. Startup then
        // ends with nothing loaded.
        if (!levelManager) co_return;
        // The handler captures this, so the subscription is kept in a member that OnDestroy
        // resets.
        levelUpSub_ = T::LevelUpEvent(*levelManager).Subscribe([this](int level) { OnLevelUp(level); });
    }
    FinishStart();
}

// Loads before building the list, and tells listeners about the levels only once both are done.
template <class T, class S>
void ItemCollection<T, S>::FinishStart() {
    LoadInventory();
    PopulateList();
    LevelsChanged.Raise();
    if (closeDrawPanelButton)
        buttonSubs_.push_back(closeDrawPanelButton->onClick.Subscribe([this] { HandlePanelClose(); }));
    // When the panel itself is a button, pressing it does the same as the close button: skip
    // during a reveal, close after it.
    if (drawPanel)
        if (auto* own = drawPanel->GetComponent<engine::Button>())
            buttonSubs_.push_back(own->onClick.Subscribe([this] { HandlePanelClose(); }));
    if (upgradeButton) buttonSubs_.push_back(upgradeButton->onClick.Subscribe([this] { UpgradeAll(); }));
    UpdateUI();
    InitPityCounters();
}

// Drops the subscriptions first, because their handlers hold a plain this pointer that must not be
// called after destruction.
template <class T, class S>
void ItemCollection<T, S>::OnDestroy() {
    levelUpSub_.Reset();
    buttonSubs_.clear();
    this->ReleaseInstance();
}

// The template bodies are defined in this source file, so both kinds are instantiated here for the
// linker. A further kind needs its own line.
template class ItemCollection<BowTraits, BowManager>;
template class ItemCollection<ArmorTraits, ArmorManager>;
