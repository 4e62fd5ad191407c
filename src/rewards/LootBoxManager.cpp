/*
 * Keeps the chests lying on the field in step with their saved records, and counts how often a
 * chest opening may let a thief out. Two parallel lists carry the chests, live objects and saved
 * records, and they are paired by index. loadedSaveSlot names the slot that the memory belongs to;
 * chest and thief changes first make sure it is the current slot, reloading if needed. Awake loads
 * the records, Start places them once the template is there, and a slot change swaps everything.
 * The daily thief allowance waits for network time, then a looping routine refills it at the reset
 * time.
 */
#include "rewards/LootBoxManager.h"

#include <algorithm>
#include <cmath>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/StoredList.h"
#include "app/time/NetworkTimeHelper.h"
#include "app/time/TrustedTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/JsonRecord.h"
#include "state/RunView.h"

VELLISK_RECORD(LootBoxManager::LootBoxData, posX, posY, posZ, tier)
VELLISK_RECORD(LootBoxManager::LootBoxDataListWrapper, lootBoxes)

namespace {

const MyGame::SaveTable<> saves("LootBoxManager",
                                {LootBoxManager::SpecialEnemyOpenStreakKey, LootBoxManager::SpecialEnemyDailyCountKey,
                                 LootBoxManager::SpecialEnemyLastResetKey, LootBoxManager::LootBoxDataKey});

// The tolerance is relative, one millionth of the larger value: 1000 and 1000.0005 match
// (tolerance 0.001), 1 and 1.00001 do not. Near zero it shrinks as well, so 0 and 1e-7 differ; the
// 1e-30 floor only lets two zeros match without a zero scale.
bool NearlyEqual(float a, float b) {
    const float scale = std::max({std::fabs(a), std::fabs(b), 1e-30f});
    return std::fabs(a - b) <= std::max(scale * 1e-6f, 1e-30f);
}

// Saving writes 1 for gold and 0 for silver; on reading, any positive number counts as gold and a
// negative one as silver.
LootBox::LootBoxTier TierOf(int saved) { return saved > 0 ? LootBox::LootBoxTier::Gold : LootBox::LootBoxTier::Silver; }

}  // namespace

// --- slot guards ---------------------------------------------------------------------

bool LootBoxManager::CanWriteActiveSaveSlot(std::string_view) const {
    // Refuses without trying to reload, unlike the guard below. A save taken while memory still
    // holds another slot's chests would write them over the current slot's.
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return false;
    return loadedSaveSlot == SaveSlotManager::CurrentSlot();
}

bool LootBoxManager::EnsureActiveSaveSlotLoadedForWrite(std::string_view) {
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return false;
    if (loadedSaveSlot == SaveSlotManager::CurrentSlot()) return true;
    // Replaces both lists, the streak and the chest objects, so callers must pass this guard
    // before they read any of them.
    ReloadFromActiveSaveSlot();
    return loadedSaveSlot == SaveSlotManager::CurrentSlot();
}

// --- chests --------------------------------------------------------------------------

engine::GameObject* LootBoxManager::PlaceChest(engine::Vector3 position, LootBox::LootBoxTier tier) {
    engine::GameObject* chest = engine::Instantiate(lootBoxPrefab.get(), position, 0.0f, nullptr);
    if (!chest) return nullptr;
    // The tier is set before the chest is handed back, so placed and restored chests take the same
    // path.
    if (auto* box = chest->GetComponent<LootBox>()) box->Initialize(tier);
    if (RunView* run = RunView::Current())
        if (engine::GameObject* world = run->WorldRoot()) chest->transform().SetParent(&world->transform(), true);
    return chest;
}

void LootBoxManager::SpawnLootBox(engine::Vector3 position, LootBox::LootBoxTier tier) {
    if (!EnsureActiveSaveSlotLoadedForWrite("SpawnLootBox")) return;
    // A full field gives up its oldest chest: with a limit of 3 and chests A, B, C, a new D leaves
    // B, C, D. The empty check protects front() when the limit is 0 or less; one chest can then
    // still be placed.
    if (static_cast<int>(activeLootBoxInstances.size()) >= maxActiveLootBoxes && !activeLootBoxInstances.empty()) {
        engine::Ref<engine::GameObject> oldest = activeLootBoxInstances.front();
        activeLootBoxInstances.erase(activeLootBoxInstances.begin());
        // Erasing the front of both lists keeps the remaining indexes paired.
        if (!lootBoxDataList.empty()) lootBoxDataList.erase(lootBoxDataList.begin());
        if (oldest) engine::Destroy(oldest.get());
    }
    if (!lootBoxPrefab) return;  // the eviction stays
    engine::GameObject* chest = PlaceChest(position, tier);
    if (!chest) return;
    activeLootBoxInstances.emplace_back(chest);
    lootBoxDataList.push_back({position.x, position.y, position.z, tier == LootBox::LootBoxTier::Gold ? 1 : 0});
    SaveLootBoxData();
}

void LootBoxManager::RemoveLootBox(engine::GameObject* boxInstance) {
    if (!boxInstance || !EnsureActiveSaveSlotLoadedForWrite("RemoveLootBox")) return;
    // The record paired with this chest (by place in the list) goes; a search by position
    // alone could drop another chest lying at the same spot.
    auto live = std::find_if(activeLootBoxInstances.begin(), activeLootBoxInstances.end(),
                             [boxInstance](const engine::Ref<engine::GameObject>& r) { return r.get() == boxInstance; });
    // If the chest is not in the list, this equals the list's size; the test against end() then
    // sends it to the search by position.
    const size_t index = static_cast<size_t>(live - activeLootBoxInstances.begin());
    if (live != activeLootBoxInstances.end() && index < lootBoxDataList.size() &&
        activeLootBoxInstances.size() == lootBoxDataList.size()) {
        lootBoxDataList.erase(lootBoxDataList.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        const engine::Vector3 at = boxInstance->transform().position();
        auto record = std::find_if(lootBoxDataList.begin(), lootBoxDataList.end(), [at](const LootBoxData& d) {
            return NearlyEqual(d.posX, at.x) && NearlyEqual(d.posY, at.y);
        });
        // At most one record goes, the first whose x and y match; z is not compared.
        if (record != lootBoxDataList.end()) lootBoxDataList.erase(record);
    }
    if (live != activeLootBoxInstances.end()) activeLootBoxInstances.erase(live);
    SaveLootBoxData();
}

void LootBoxManager::SaveLootBoxData() {
    if (!CanWriteActiveSaveSlot("SaveLootBoxData")) return;
    engine::json::Json root = engine::json::ToJson(LootBoxDataListWrapper{lootBoxDataList});
    // Entries that could not be read at load go back into the same array, so saving the readable
    // chests does not drop them. The name must match the wrapper's field and the one used when
    // loading.
    MyGame::AppendKept(root, "lootBoxes", keptLootBoxEntries);
    LootBoxDataKey.Set(MyGame::RecordText(root));
    MyGame::PPAdapter::Save();
}

void LootBoxManager::LoadLootBoxData() {
    lootBoxDataList.clear();
    keptLootBoxEntries.clear();
    if (!LootBoxDataKey.Has()) return;
    const std::string text = LootBoxDataKey.Get();
    // Entry by entry: one that does not read stays stored and costs no other.
    // A reload of the same text (a new chest template, the same slot) was told about once.
    const bool warn = text != warnedLootBoxText_;
    warnedLootBoxText_ = text;
    // Empty text is read as an empty object, giving no chests.
    auto read = MyGame::ReadStoredList<LootBoxData>(text.empty() ? "{}" : text, "lootBoxes", "[LootBoxManager]",
                                                    LootBoxDataKey.name, {}, warn);
    if (!read.readable) {
        // A damaged list loses only the chests; the rest of the save stays.
        engine::Log::Warning("[LootBoxManager] saved chests unreadable, starting with none");
        // Both lists were cleared at the top, so memory is empty here while the stored text stays
        // until the next save or delete.
        return;
    }
    lootBoxDataList = std::move(read.entries);
    keptLootBoxEntries = std::move(read.kept);
}

void LootBoxManager::SpawnAllSavedLootBoxes() {
    if (!lootBoxPrefab) return;
    // Only forgets the old objects, it does not destroy them. Callers must despawn first or know
    // the list is empty, or earlier chests would stay on the field untracked.
    activeLootBoxInstances.clear();
    // A chest that could not be placed still takes an entry, a null one, so index n in one list
    // keeps meaning index n in the other.
    for (const LootBoxData& d : lootBoxDataList)
        activeLootBoxInstances.emplace_back(PlaceChest({d.posX, d.posY, d.posZ}, TierOf(d.tier)));
}

// The records stay untouched, so the same chests can be placed again; a caller that wants them
// gone for good clears the records too.
void LootBoxManager::DespawnActiveLootBoxes() {
    for (auto& chest : activeLootBoxInstances)
        if (chest) engine::Destroy(chest.get());
    activeLootBoxInstances.clear();
}

void LootBoxManager::ReloadFromActiveSaveSlot() {
    // Set first, so that the write guards see memory as belonging to the slot being read. The old
    // objects must go before the new records are placed.
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    opensSinceLastSpecial = SpecialEnemyOpenStreakKey.Get();
    DespawnActiveLootBoxes();
    LoadLootBoxData();
    SpawnAllSavedLootBoxes();
}

// --- the thief's counters -----------------------------------------------------------------

bool LootBoxManager::ShouldSpawnSpecialEnemy(int& streakSnapshot) {
    const bool writable = EnsureActiveSaveSlotLoadedForWrite("ShouldSpawnSpecialEnemy");
    // Taken after the guard, which may have reloaded the streak, and before the roll changes it; a
    // refund needs this earlier value.
    streakSnapshot = opensSinceLastSpecial;
    if (!writable || specialsLeftToday < 1) return false;
    // The chance grows with each miss: at a base of 0.02 and a streak of 4 it is 0.02 × 5 = 0.1. A
    // hit returns the streak to 0 and uses up one of today's spawns.
    const float p = std::clamp(specialEnemyBaseChance * static_cast<float>(opensSinceLastSpecial + 1), 0.0f, 1.0f);
    const float r = engine::Random::value();
    if (p > r) {
        opensSinceLastSpecial = 0;
        --specialsLeftToday;
        SaveDailyState(nullptr, true);
    } else {
        ++opensSinceLastSpecial;
    }
    SpecialEnemyOpenStreakKey.Set(opensSinceLastSpecial);
    MyGame::PPAdapter::Save();
    return r < p;
}

// Undoes a hit whose thief could not be placed. If the streak was 4 with 1 spawn left, the hit
// made them 0 and 0, and this restores 4 and 1. The upper clamp matters when a daily refill came
// in between: the count cannot pass the maximum.
void LootBoxManager::RefundSpecialEnemySpawn(int previousOpenStreak) {
    if (!EnsureActiveSaveSlotLoadedForWrite("RefundSpecialEnemySpawn")) return;
    opensSinceLastSpecial = std::max(0, previousOpenStreak);
    specialsLeftToday = std::clamp(specialsLeftToday + 1, 0, std::max(0, maxDailySpecialSpawns));
    SpecialEnemyOpenStreakKey.Set(opensSinceLastSpecial);
    SaveDailyState(nullptr, true);
    MyGame::PPAdapter::Save();
}

engine::DateTime LootBoxManager::NextReset(engine::DateTime t) const {
    // Integer division cuts the time to midnight. With a reset at 08:00, 07:59 gives 08:00 the
    // same day, while exactly 08:00 gives the next day, so the result is always later than t.
    const int64_t day = t.Ticks() / engine::TimeSpan::TicksPerDay * engine::TimeSpan::TicksPerDay;
    engine::DateTime boundary(day + resetHourUtc * engine::TimeSpan::TicksPerHour +
                                  resetMinuteUtc * engine::TimeSpan::TicksPerMinute,
                              engine::DateTimeKind::Utc);
    if (t >= boundary) boundary = boundary + engine::TimeSpan::FromDays(1);
    return boundary;
}

void LootBoxManager::SaveDailyState(const engine::DateTime* stampUtc, bool logWarning) {
    SpecialEnemyDailyCountKey.Set(specialsLeftToday);
    engine::DateTime stamp;
    // A caller that already holds a secure time passes it in; otherwise one is fetched. Without
    // one, the count is still stored but the previous stamp stays.
    if (stampUtc) {
        warnedMissingSecureTime = false;
        stamp = *stampUtc;
    } else if (!TrustedTime::TryGetSecureUtc(stamp, warnedMissingSecureTime, "LootBoxManager", logWarning)) {
        MyGame::PPAdapter::Save();
        return;
    }
    SpecialEnemyLastResetKey.Set(stamp.ToRoundTripString());
    MyGame::PPAdapter::Save();
}

void LootBoxManager::LoadDailyState() {
    specialsLeftToday = MyGame::PPAdapter::GetInt(SpecialEnemyDailyCountKey, maxDailySpecialSpawns);
    // A missing or unreadable stamp leaves the earliest date, whose next reset is long past, so
    // the count is refilled once a secure time is known.
    engine::DateTime last = engine::DateTime::MinValue;
    if (auto parsed = engine::DateTime::ParseRoundTrip(SpecialEnemyLastResetKey.Get()))
        last = parsed->Kind() == engine::DateTimeKind::Local ? parsed->ToUniversalTime()
                                                             : parsed->SpecifyKind(engine::DateTimeKind::Utc);
    engine::DateTime now;
    bool quiet = false;
    if (!TrustedTime::TryGetSecureUtc(now, quiet, "LootBoxManager", false)) return;
    // Stamped Monday 09:00 with a reset at 08:00, the count survives a load on Tuesday at 07:00
    // and is refilled from 08:00 on. The new stamp then keeps a second load that day from
    // refilling again.
    if (now >= NextReset(last)) specialsLeftToday = maxDailySpecialSpawns;
    SaveDailyState(&now, false);
}

engine::Routine LootBoxManager::InitDailyCounter() {
    while (!NetworkTimeHelper::Instance || !NetworkTimeHelper::Instance->HasNetworkSync)
        co_await engine::NextFrame{};
    LoadDailyState();
    // Started once, after the count is loaded; slot changes reload the count but start no second
    // watcher.
    StartRoutine(DailyResetWatcher());
}

engine::Routine LootBoxManager::DailyResetWatcher() {
    for (;;) {
        engine::DateTime now;
        if (!TrustedTime::TryGetSecureUtc(now, warnedMissingSecureTime, "LootBoxManager", true)) {
            co_await engine::WaitForSecondsRealtime(5.0f);
            continue;
        }
        // The lower bound of one second keeps the loop from spinning right at the boundary.
        const double wait = std::clamp((NextReset(now) - now).TotalSeconds(), 1.0, 86400.0);
        co_await engine::WaitForSecondsRealtime(static_cast<float>(wait));
        if (TrustedTime::TryGetSecureUtc(now, warnedMissingSecureTime, "LootBoxManager", true)) {
            opensSinceLastSpecial = 0;
            specialsLeftToday = maxDailySpecialSpawns;
            SaveDailyState(&now, false);
        }
    }
}

void LootBoxManager::ResetForPrestige() {
    // Other slots keep their chests and counters.
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return;
    loadedSaveSlot = SaveSlot::Eternal;
    opensSinceLastSpecial = 0;
    specialsLeftToday = maxDailySpecialSpawns;
    SpecialEnemyOpenStreakKey.Set(0);
    SaveDailyState(nullptr, true);
    DespawnActiveLootBoxes();
    lootBoxDataList.clear();
    keptLootBoxEntries.clear();
    LootBoxDataKey.Delete();
    MyGame::PPAdapter::Save();
}

// --- lifecycle ----------------------------------------------------------------------------

void LootBoxManager::HandleSaveSlotChanged(SaveSlot) {
    ReloadFromActiveSaveSlot();
    LoadDailyState();
}

void LootBoxManager::Awake() {
    // A duplicate stops here without subscribing or loading; Start and OnDestroy make the matching
    // check on Instance.
    if (!ClaimInstance()) return;
    slotChanged_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot slot) { HandleSaveSlotChanged(slot); });
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    opensSinceLastSpecial = SpecialEnemyOpenStreakKey.Get();
    LoadLootBoxData();
    StartRoutine(InitDailyCounter());
}

// The chest template is set by the run's scene part after this manager wakes: the saved
// chests come back before the first frame.
void LootBoxManager::Start() {
    if (Instance != this) return;
    // A slot change before Start may already have placed the chests; placing them again would
    // double them.
    if (activeLootBoxInstances.empty()) SpawnAllSavedLootBoxes();
}

void LootBoxManager::OnDestroy() {
    if (Instance != this) return;
    // The handler captures this, so the subscription must end before the object does.
    slotChanged_.Reset();
    ReleaseInstance();
}
