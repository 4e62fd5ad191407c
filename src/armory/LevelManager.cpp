/*
 * Keeps the player's level and points for bows, armour, spells and pets, plus a pet paragon level
 * that takes over once pets reach their last level. Points come in through the Add methods, which
 * pay for level-ups from designer rows, raise the level-up event, redraw the labels and sliders,
 * then save. Startup waits for the cloud snapshot before the first load, and ordinary saves are
 * refused until that load is done. Loads and saves walk one table of key and field pairs, and an
 * ordinary save lets a higher stored value win over memory. Resets go through the same save with
 * both of those checks switched off.
 */
#include "armory/LevelManager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "app/save/GameResetter.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/ArmorySaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "fmt/format.h"
#include "services/CloudPrefsBridge.h"

namespace {

using MyGame::SaveKey;
namespace keys = ArmorySaveKeys;

// Ties two saved keys to the two fields they fill, through member pointers, so that loading and
// saving are loops over kPairs. A new level and points pair needs only a row there to be loaded,
// compared and saved.
struct Pair {
    const SaveKey<int>* level;
    const SaveKey<int>* points;
    int LevelManager::*levelField;
    int LevelManager::*pointsField;
};

// In the order of the saved key list: bow, armour, spell, pet, paragon.
const Pair kPairs[] = {
    {&keys::CurrentBowLevel, &keys::CurrentBowPoints, &LevelManager::currentBowLevel, &LevelManager::currentBowPoints},
    {&keys::CurrentArmorLevel, &keys::CurrentArmorPoints, &LevelManager::currentArmorLevel,
     &LevelManager::currentArmorPoints},
    {&keys::CurrentSpellLevel, &keys::CurrentSpellPoints, &LevelManager::currentSpellLevel,
     &LevelManager::currentSpellPoints},
    {&keys::CurrentPetLevel, &keys::CurrentPetPoints, &LevelManager::currentPetLevel, &LevelManager::currentPetPoints},
    {&keys::CurrentPetParagonLevel, &keys::CurrentPetParagonPoints, &LevelManager::currentPetParagonLevel,
     &LevelManager::currentPetParagonPoints},
};

// Higher by level first, points second.
bool Below(int level, int points, int otherLevel, int otherPoints) {
    // Level 3 with 0 points is not below level 2 with 500, since points count only between equal
    // levels.
    return level < otherLevel || (level == otherLevel && points < otherPoints);
}

// Level 1 is row 0; a level past the end takes the last row and one below 1 the first. The rows
// must not be empty: the upper bound would then be -1, which std::clamp does not allow, so callers
// test for that first.
template <class Row>
int RowIndex(const std::vector<Row>& rows, int level) {
    return std::clamp(level - 1, 0, static_cast<int>(rows.size()) - 1);
}

// The last level is final: points past it just accumulate.
template <class Row>
void RunLevelUps(const std::vector<Row>& rows, int& level, int& points, engine::Event<int>& levelUp) {
    // With rows asking 100, 150 and 200, level 1 with 270 points pays 100, then 150, and ends at
    // level 3 with 20 points. The 200 of the last row is never paid.
    while (level < static_cast<int>(rows.size())) {
        const int required = rows[static_cast<size_t>(std::max(0, level - 1))].requiredPoints;
        if (points < required) break;
        points -= required;
        ++level;
        // Raised once per level gained, after the points are taken, so a listener that reads the
        // manager finds the new level and the remaining points.
        levelUp.Raise(level);
    }
}

// The member pointer picks which list of the row to return, so one body serves bows, armours and
// spells. Only the row of that level counts; earlier rows are not merged in.
template <class R, class Row>
std::vector<R> RowRarities(const std::vector<Row>& rows, int level, std::vector<R> Row::*list) {
    if (rows.empty()) return {};
    return rows[static_cast<size_t>(RowIndex(rows, level))].*list;
}

// The label is set even without rows, but without a slider the progress text is left alone too.
// With clampValue false the bar gets the raw points, so a final level asking 100 can read "350 /
// 100".
void ShowRow(const engine::Ref<engine::Label>& levelText, const engine::Ref<engine::Slider>& slider,
             const engine::Ref<engine::Label>& progressText, std::string levelLabel, bool hasRows, int points,
             int required, bool clampValue) {
    if (levelText) levelText->SetText(std::move(levelLabel));
    if (!slider || !hasRows) return;
    slider->maxValue = static_cast<float>(required);
    slider->SetValueWithoutNotify(static_cast<float>(clampValue ? std::clamp(points, 0, required) : points));
    if (progressText) progressText->SetText(fmt::format("{} / {}", points, required));
}

// A bare (pre-slot) value: its text as a whole number, else the native integer, else the default.
int ReadBare(const MyGame::SaveKey<int>& key) {
    const MyGame::SaveKey<int> bare = key.Raw();
    if (!bare.Has()) return key.fallback;
    const std::string text = MyGame::SaveKey<std::string_view>{key.name, "", MyGame::SaveScope::Store}.Get();
    int v = 0;
    // The whole text must be a number: "12" gives 12, while "12a", an empty text or a value too
    // large for int falls through to the native read below.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return v;
    return bare.Get();  // the default unless the entry is a native integer
}

bool IsPetRarityInRange(PetRarity r) {
    return static_cast<int>(r) >= static_cast<int>(PetRarity::Common) &&
           static_cast<int>(r) <= static_cast<int>(PetRarity::Legendary);
}

bool Has(const std::vector<PetRarity>& list, PetRarity r) { return std::find(list.begin(), list.end(), r) != list.end(); }

// Common to the highest rarity without holes, ascending.
void FillGaps(std::vector<PetRarity>& list) {
    // The order from the top down matters, because each rarity added here makes the next line
    // fire. A list of only Legendary gains Epic, Rare, Uncommon and Common in one pass; tested
    // from the bottom up it would gain only some of them.
    if (Has(list, PetRarity::Legendary) && !Has(list, PetRarity::Epic)) list.push_back(PetRarity::Epic);
    if (Has(list, PetRarity::Epic) && !Has(list, PetRarity::Rare)) list.push_back(PetRarity::Rare);
    if (Has(list, PetRarity::Rare) && !Has(list, PetRarity::Uncommon)) list.push_back(PetRarity::Uncommon);
    if (!Has(list, PetRarity::Common)) list.push_back(PetRarity::Common);
    std::sort(list.begin(), list.end());
}

// The entries from Common to Legendary, each once, in their order.
std::vector<PetRarity> ValidOnce(const std::vector<PetRarity>& in) {
    std::vector<PetRarity> out;
    for (PetRarity r : in)
        if (IsPetRarityInRange(r) && !Has(out, r)) out.push_back(r);
    return out;
}

}  // namespace

LevelManager::LevelManager() { ListenForProgressReset(); }
LevelManager::LevelManager(const LevelManager& other) : SingletonBehaviour(other) {
    levelDataReady_ = {};
    ListenForProgressReset();
}

// The handler captures this, so every constructor, the copying one included, has to subscribe its
// own object.
void LevelManager::ListenForProgressReset() {
    progressResetSub_ = GameResetter::OnProgressReset().Subscribe([this] { ResetLevels(); });
}

// --- points ---------------------------------------------------------------------------

void LevelManager::AddBowPoints(int points) {
    // Levels are settled before the redraw and the save, so the stored pair is the one left after
    // paying for level-ups.
    currentBowPoints += points;
    RunLevelUps(bowLevels, currentBowLevel, currentBowPoints, BowLevelUpEvent);
    UpdateUI();
    SaveLevelData(false, false);
}

void LevelManager::AddArmorPoints(int points) {
    currentArmorPoints += points;
    RunLevelUps(armorLevels, currentArmorLevel, currentArmorPoints, ArmorLevelUpEvent);
    UpdateUI();
    SaveLevelData(false, false);
}

void LevelManager::AddSpellPoints(int points) {
    currentSpellPoints += points;
    RunLevelUps(spellLevels, currentSpellLevel, currentSpellPoints, SpellLevelUpEvent);
    UpdateUI();
    SaveLevelData(false, false);
}

void LevelManager::AddPetPoints(int points) {
    if (points <= 0) return;
    currentPetPoints += points;
    RunPetLevelUps();
    UpdateUI();
    SaveLevelData(false, false);
}

// Works like RunLevelUps, but asks for the requirement through a method that repairs bad rows and
// returns at least 1, so each level costs something. Whatever is left at the last level moves on
// to paragon.
void LevelManager::RunPetLevelUps() {
    while (currentPetLevel < static_cast<int>(petLevels.size())) {
        const int required = GetRequiredPetPointsForCurrentLevel();
        if (currentPetPoints < required) break;
        currentPetPoints -= required;
        ++currentPetLevel;
        PetLevelUpEvent.Raise(currentPetLevel);
    }
    MovePetPointsIntoParagonAtCap();
}

void LevelManager::MovePetPointsIntoParagonAtCap() {
    // Without pet rows there is no cap, so the points stay where they are until rows exist.
    if (!IsPetLevelAtCap() || currentPetPoints <= 0) return;
    AddPetParagonPoints(currentPetPoints);
    // Cleared only after the points were handed over; left in place, they would be credited again
    // on the next call.
    currentPetPoints = 0;
}

// Grows by a fixed step per level: base 100 and growth 25 ask 100 + 25 × 4 = 200 at level 4. The
// sum is done in 64 bits and capped at the largest int. The base counts as at least 1, which lets
// the loop in AddPetParagonPoints end.
int LevelManager::ParagonRequirement(int paragonLevel) const {
    const int64_t r = static_cast<int64_t>(std::max(1, petParagonBasePoints)) +
                      static_cast<int64_t>(std::max(0, petParagonPointsGrowth)) * std::max(0, paragonLevel);
    return static_cast<int>(std::min<int64_t>(std::numeric_limits<int>::max(), r));
}

// With base 100 and growth 25, 250 points from level 0 pay 100, then 125, and leave level 2 with
// 25 points. Raises no event and saves nothing; that is up to the caller.
void LevelManager::AddPetParagonPoints(int points) {
    if (points < 1) return;
    int64_t total = std::max<int64_t>(0, static_cast<int64_t>(currentPetParagonPoints) + points);
    int level = std::max(0, currentPetParagonLevel);
    while (total >= ParagonRequirement(level)) {
        total -= ParagonRequirement(level);
        ++level;
    }
    currentPetParagonLevel = level;
    // Fits an int, since the loop leaves a total below a requirement that is itself capped at the
    // largest int.
    currentPetParagonPoints = static_cast<int>(total);
}

// --- rarities -------------------------------------------------------------------------

std::vector<BowRarity> LevelManager::GetUnlockedBowRaritiesForLevel(int level) const {
    return RowRarities(bowLevels, level, &BowLevelData::unlockedBowRarities);
}
std::vector<ArmorRarity> LevelManager::GetUnlockedArmorRaritiesForLevel(int level) const {
    return RowRarities(armorLevels, level, &ArmorLevelData::unlockedArmorRarities);
}
std::vector<SpellRarity> LevelManager::GetUnlockedSpellRaritiesForLevel(int level) const {
    return RowRarities(spellLevels, level, &SpellLevelData::unlockedSpellRarities);
}

// One more rarity per level: level 3 gives Common, Uncommon and Rare, level 5 and up all five, and
// anything below 2 just Common.
std::vector<PetRarity> LevelManager::DefaultPetUnlocks(int level) {
    std::vector<PetRarity> out{PetRarity::Common};
    if (level >= 2) out.push_back(PetRarity::Uncommon);
    if (level >= 3) out.push_back(PetRarity::Rare);
    if (level >= 4) out.push_back(PetRarity::Epic);
    if (level >= 5) out.push_back(PetRarity::Legendary);
    return out;
}

// Unlike the other kinds, pets gather the rarities of all rows up to the level, so a later row
// that lists fewer takes nothing away. Not const, because it may repair the rows first.
std::vector<PetRarity> LevelManager::GetUnlockedPetRaritiesForLevel(int level) {
    if (petLevels.empty()) return DefaultPetUnlocks(level);
    EnsurePetLevelsIntegrity();
    std::vector<PetRarity> all;
    const int last = RowIndex(petLevels, level);
    for (int i = 0; i <= last; ++i)
        for (PetRarity r : petLevels[static_cast<size_t>(i)].unlockedPetRarities)
            if (IsPetRarityInRange(r) && !Has(all, r)) all.push_back(r);
    if (all.empty()) return DefaultPetUnlocks(level);
    FillGaps(all);
    return all;
}

// --- pets -----------------------------------------------------------------------------

bool LevelManager::IsPetLevelAtCap() const {
    return !petLevels.empty() && currentPetLevel >= static_cast<int>(petLevels.size());
}

// Usually a plain lookup; only a requirement of 0 or less triggers the repair of the whole table.
// Never returns less than 1.
int LevelManager::GetRequiredPetPointsForCurrentLevel() {
    if (petLevels.empty()) return 1;
    const size_t i = static_cast<size_t>(RowIndex(petLevels, currentPetLevel));
    if (petLevels[i].requiredPoints > 0) return petLevels[i].requiredPoints;
    EnsurePetLevelsIntegrity();
    return i < petLevels.size() ? std::max(1, petLevels[i].requiredPoints) : 1;
}

// Repairs designer rows in place, front to back, so that a row can borrow from earlier ones
// already repaired. Running it again changes nothing, which is why several methods can call it
// whenever they need sound rows.
void LevelManager::EnsurePetLevelsIntegrity() {
    const std::vector<PetRarity>* previous = nullptr;
    std::vector<PetRarity> previousCopy;
    for (size_t i = 0; i < petLevels.size(); ++i) {
        PetLevelData& row = petLevels[i];
        if (row.requiredPoints < 1) {
            if (i < 12) {
                row.requiredPoints = DefaultPetRequiredPointsCurve[i];
            } else {
                // Past the twelfth row the nearest earlier positive requirement is reused: if row
                // 13 asks 900 and row 14 asks 0, row 14 gets 900.
                int earlier = 0;
                for (size_t j = i; j-- > 0;)
                    if (petLevels[j].requiredPoints > 0) {
                        earlier = petLevels[j].requiredPoints;
                        break;
                    }
                row.requiredPoints = earlier > 0 ? earlier : 100 * std::max(1, static_cast<int>(i) + 1);
            }
        }
        // The row's own valid entries come first, then the previous row's, then the defaults for
        // its number. Gaps are filled afterwards, so a row listing only Rare becomes Common,
        // Uncommon, Rare.
        std::vector<PetRarity> rebuilt = ValidOnce(row.unlockedPetRarities);
        if (rebuilt.empty() && previous) rebuilt = ValidOnce(*previous);
        if (rebuilt.empty()) rebuilt = DefaultPetUnlocks(static_cast<int>(i) + 1);
        FillGaps(rebuilt);
        if (rebuilt != row.unlockedPetRarities) row.unlockedPetRarities = rebuilt;
        previousCopy = row.unlockedPetRarities;
        previous = &previousCopy;
    }
}

// With 0.02 per level and a cap of 0.5, level 10 gives 1.2 and level 40 gives 1.5, not 1.8.
// Negative settings count as 0, so the result is never below 1.
float LevelManager::GetPetParagonStoneMultiplier() const {
    return 1.0f + std::min(std::max(0.0f, petParagonStoneBonusCap),
                           std::max(0.0f, petParagonStoneBonusPerLevel) * static_cast<float>(std::max(0, currentPetParagonLevel)));
}

bool LevelManager::IsAwakeningMythicEnabledForCurrentPetLevel() const {
    return currentPetLevel >= std::max(1, awakeningMythicUnlockPetLevel);
}

// --- load and save --------------------------------------------------------------------

void LevelManager::LoadLevelData() {
    const bool normal = SaveSlotManager::CurrentSlot() == SaveSlot::Normal;
    for (const Pair& p : kPairs) {
        int level = p.level->Get();
        int points = p.points->Get();
        // Either bare entry is enough to compare; the one that is absent reads as its key's
        // default.
        if (normal && (p.level->Raw().Has() || p.points->Raw().Has())) {
            const int bareLevel = ReadBare(*p.level);
            const int barePoints = ReadBare(*p.points);
            // Level and points move as a pair: a slot value of 3 with 40 points gives way to a
            // bare 3 with 75. A bare pair that is not higher is ignored and stays stored.
            if (Below(level, points, bareLevel, barePoints)) {
                level = bareLevel;
                points = barePoints;
                p.level->Set(level);
                p.points->Set(points);
                p.level->Raw().Delete();
                p.points->Raw().Delete();
                MyGame::PPAdapter::Save();
            }
        }
        this->*p.levelField = level;
        this->*p.pointsField = points;
    }
    currentPetParagonLevel = std::max(0, currentPetParagonLevel);
    currentPetParagonPoints = std::max(0, currentPetParagonPoints);
    // Covers a save made when the pet table was longer or the points had not been moved yet. With
    // no pet rows it does nothing, so InitializeLevels repeats it once a row is there.
    MovePetPointsIntoParagonAtCap();
}

// A kind without designer rows gets a single one, which is also its last level: bow, armour and
// spell points then pile up at level 1, and pet points go to paragon.
void LevelManager::InitializeLevels() {
    if (bowLevels.empty()) bowLevels.push_back({1, 100, {BowRarity::Common}});
    if (armorLevels.empty()) armorLevels.push_back({1, 100, {ArmorRarity::Common}});
    if (spellLevels.empty()) spellLevels.push_back({1, 100, {SpellRarity::Common}});
    if (petLevels.empty()) petLevels.push_back({1, 100, {PetRarity::Common}});
    EnsurePetLevelsIntegrity();
    MovePetPointsIntoParagonAtCap();
}

void LevelManager::CompleteLoad() {
    LoadLevelData();
    // The flag and the slot are set before the ready result completes, so code waiting on it can
    // already save. This method runs again after a later cloud snapshot, hence the Try form for
    // the result.
    levelDataLoaded = true;
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    levelDataReady_.TrySetResult(true);
    InitializeLevels();
    UpdateUI();
}

// Both flags are false for gains and true for resets. A reset may come before the first load and
// must be able to lower stored values; with allowRegression false its level 1 would be raised
// straight back to the stored level.
void LevelManager::SaveLevelData(bool allowBeforeInitialLoad, bool allowRegression) {
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return;
    if (!levelDataLoaded && !allowBeforeInitialLoad) return;
    bool restored = false;
    if (!allowRegression) {
        // Fields loaded from one slot must not be written into another, so nothing is saved until
        // a load or a reset has matched them to the current slot.
        if (loadedSaveSlot != SaveSlotManager::CurrentSlot()) return;
        for (const Pair& p : kPairs) {
            const int storedLevel = p.level->Get();
            const int storedPoints = p.points->Get();
            int& level = this->*p.levelField;
            int& points = this->*p.pointsField;
            // Each pair is judged alone: with bows at 4 in memory and 5 in the store, memory takes
            // the stored level and points, while armour may still save its own gain.
            if (Below(level, points, storedLevel, storedPoints)) {
                level = storedLevel;
                points = storedPoints;
                restored = true;
            }
        }
    }
    for (const Pair& p : kPairs) {
        p.level->Set(this->*p.levelField);
        p.points->Set(this->*p.pointsField);
    }
    MyGame::PPAdapter::Save();
    // Callers redraw before they save, so the values just taken from the store need a second
    // redraw.
    if (restored) UpdateUI();
}

void LevelManager::UpdateUI() {
    auto req = [](const auto& rows, int level) {
        // The 0 for an empty table is never shown, because ShowRow stops before the slider when
        // there are no rows.
        return rows.empty() ? 0 : rows[static_cast<size_t>(RowIndex(rows, level))].requiredPoints;
    };
    ShowRow(bowLevelText, bowLevelSlider, bowProgressText, fmt::format("Bow Level {}", currentBowLevel),
            !bowLevels.empty(), currentBowPoints, req(bowLevels, currentBowLevel), false);
    ShowRow(armorLevelText, armorLevelSlider, armorProgressText, fmt::format("Cape Level {}", currentArmorLevel),
            !armorLevels.empty(), currentArmorPoints, req(armorLevels, currentArmorLevel), false);
    ShowRow(spellLevelText, spellLevelSlider, spellProgressText, fmt::format("Spell Level {}", currentSpellLevel),
            !spellLevels.empty(), currentSpellPoints, req(spellLevels, currentSpellLevel), false);
    if (!petLevelText && !petLevelSlider) return;
    // At the cap the pet points are always moved on, so the same label and bar show paragon
    // progress instead.
    if (IsPetLevelAtCap()) {
        ShowRow(petLevelText, petLevelSlider, petProgressText,
                fmt::format("Pet Level MAX (Paragon {})", currentPetParagonLevel), true, currentPetParagonPoints,
                GetRequiredPetParagonPointsForCurrentLevel(), true);
    } else {
        ShowRow(petLevelText, petLevelSlider, petProgressText, fmt::format("Pet Level {}", currentPetLevel),
                !petLevels.empty(), currentPetPoints, GetRequiredPetPointsForCurrentLevel(), true);
    }
}

// The current slot is recorded first because the fields now belong to it, even if no load has run
// there; later ordinary saves depend on that match.
void LevelManager::ResetLevels() {
    currentPetParagonLevel = currentPetParagonPoints = 0;
    currentBowLevel = currentArmorLevel = currentSpellLevel = currentPetLevel = 1;
    currentBowPoints = currentArmorPoints = currentSpellPoints = currentPetPoints = 0;
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    SaveLevelData(true, true);
    UpdateUI();
}

// The same reset, but limited to the Eternal slot; called in any other slot it leaves fields and
// store untouched.
void LevelManager::ResetForPrestige() {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return;
    loadedSaveSlot = SaveSlot::Eternal;
    currentBowLevel = currentArmorLevel = currentSpellLevel = currentPetLevel = 1;
    currentBowPoints = currentArmorPoints = currentSpellPoints = currentPetPoints = 0;
    currentPetParagonLevel = currentPetParagonPoints = 0;
    SaveLevelData(true, true);
    UpdateUI();
}

// --- lifecycle ------------------------------------------------------------------------

void LevelManager::Awake() {
    if (!ClaimInstance()) return;
}

// A new cloud snapshot can change the stored values under the fields, so each one triggers a fresh
// load. Dropping the old subscription first keeps repeated enabling from reloading twice.
void LevelManager::OnEnable() {
    cloudSub_.Reset();
    if (CloudPrefsBridge* bridge = CloudPrefsBridge::Instance)
        cloudSub_ = bridge->CloudSnapshotApplied().Subscribe([this] { StartRoutine(ReloadAfterCloudSnapshot()); });
}

void LevelManager::Start() {
    // Only the claimed instance loads; a duplicate never opens its saves, as its levelDataLoaded
    // is not set here.
    if (Instance != this) return;
    StartRoutine(StartupRoutine());
}

// The bridge has to exist before its snapshot is asked for, so it is created first when cloud
// saving is opted in. A snapshot that is already applied skips the wait, and the load runs at
// once.
engine::Routine LevelManager::StartupRoutine() {
    if (!CloudPrefsBridge::Instance && CloudPrefsBridge::IsCloudSaveOptedIn()) CloudPrefsBridge::EnsureInstance();
    engine::Task<bool> snapshot = CloudPrefsBridge::WhenSnapshotApplied();
    if (!snapshot.IsCompleted()) co_await snapshot;
    CompleteLoad();
}

engine::Routine LevelManager::ReloadAfterCloudSnapshot() {
    // The load runs a frame later, not inside the bridge's event, and then overwrites the fields
    // with what the store holds.
    co_await engine::NextFrame{};
    CompleteLoad();
}

void LevelManager::OnDisable() { cloudSub_.Reset(); }

void LevelManager::OnDestroy() {
    cloudSub_.Reset();
    ReleaseInstance();
}
