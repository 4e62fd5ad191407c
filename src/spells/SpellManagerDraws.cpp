// Spell draws: paying with soul shards, the draw routine, the rarity roll with its pity
// counters, the forced first Boomerang, and adding a drawn copy.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/save/SaveChange.h"
#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyQuests.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "spells/SpellDrawLevel.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellSaveKeys.h"

using MyGame::PPAdapter;

// --- paying ------------------------------------------------------------------------------------

bool SpellManagerBody::TryDrawSpells(int count, int cost) {
    // Each refusal comes before the first change, so false means that nothing was paid and no draw
    // began.
    CurrencyManager* shards = CurrencyManager::Instance;
    if (!shards) return false;
    cost = std::max(0, cost);  // a negative price must not pay the player
    if (shards->soulShards < cost) return false;
    // The shards and the drawn spells commit together, once the reveal has saved them.
    MyGame::SaveChange change;
    shards->DeductSoulShards(cost);
    // The price of one spell, kept for refunds. Integer division rounds down, so 100 for 11 spells
    // gives 9, and refunding all of them returns 99, not more than was paid. A count of 0 must not
    // reach the division.
    drawShow.SetCostShare(count > 0 ? cost / count : 0);
    ShowDrawPanel();
    drawShow.ClearSkip();
    // The share is passed by value when the routine is created, so resetting it on the next line
    // does not affect this draw's refund. The save change moves into the routine and stays open
    // past this call.
    drawShow.Begin(StartRoutine(DrawSpellsRoutine(count, drawShow.CostShare(), std::move(change))));
    drawShow.SetCostShare(0);
    return true;
}

void SpellManagerBody::ShowDrawPanel() { drawShow.ShowPanel(); }

// Charges nothing itself; the refund uses whatever share drawShow holds at this moment.
void SpellManagerBody::DrawSpells(int count) {
    drawShow.ClearSkip();
    drawShow.Begin(StartRoutine(DrawSpellsRoutine(count, drawShow.CostShare(), MyGame::SaveChange())));
    drawShow.SetCostShare(0);
}

// --- the draw routine ----------------------------------------------------------------------

void SpellManagerBody::NoteShown(const SpellRef& spell, ShownFlags& flags) const {
    // The flags gather over several spells and are not cleared here. For a single spell,
    // upgradable takes precedence over new, while legendary is noted independently of both.
    if (!spell) return;
    if (RarityValue(spell->rarity) >= RarityValue(SpellRarity::Legendary)) flags.legendary = true;
    SpellInstanceRef s = FindInstance(spell.get());
    if (!s) return;
    if (IsUpgradable(s.get())) flags.upgradable = true;
    else if (s->isNewlyAcquired) flags.isNew = true;
}

engine::Routine SpellManagerBody::DrawSpellsRoutine(int count, int costShare, MyGame::SaveChange change) {
    ClearDrawList();
    // The draw level's rarities are only known once the level keeper has read its save; the
    // store is not held shut for a wait of unknown length.
    if (!SpellDrawLevel::Loaded()) change.End();
    while (!SpellDrawLevel::Loaded()) co_await engine::NextFrame{};
    // Read once, so points earned during this draw do not unlock rarities for its later spells.
    // The draw level's chances, by contrast, are looked up on each roll.
    const std::vector<SpellRarity> unlocked = SpellDrawLevel::GetUnlockedSpellRarities();

    SpellRef forced;
    if (count > 0 && !IsFirstSpellForcedBoomerangDone()) {
        SpellRef boomerang = GetSpellByName("Boomerang");
        // An entry below level 1 counts as not owned, so Boomerang is still forced then.
        SpellInstanceRef owned = boomerang ? FindInstance(boomerang.get()) : nullptr;
        if (boomerang && (!owned || owned->level < 1)) forced = boomerang;
    }
    // Must follow the decision above, which reads this flag. It is set even when Boomerang was
    // already owned, so the check is made for the first draw only.
    if (count > 0) SetFirstSpellForcedBoomerangDone();

    // Counts the spells that could not be drawn. With 1000 paid for 10, the share is 100, and two
    // empty results give 200 back.
    int empty = 0;
    for (int i = 0; i < count; ++i) {
        std::optional<SpellDrawResult> result;
        // The forced spell bypasses the roll, so it neither uses nor moves the pity counters and
        // carries no chance pool.
        if (i == 0 && forced) result = SpellDrawResult{forced, std::nullopt, false};
        else result = GetRandomSpellResult(unlocked);
        if (!result || !result->spell) {
            ++empty;
            continue;
        }
        // Added before the reveal, so the copy is in the inventory however the reveal goes, and
        // NoteShown finds its new state.
        AddSpellToInventory(result->spell);
        if (!drawShow.Skipped()) {
            const SpellRarity rarity = result->spell->rarity;
            co_await SpellDrawReveals::DisplayDrawnSpell(*this, *result);
            if (RarityValue(rarity) >= RarityValue(SpellRarity::Legendary)) co_await engine::WaitForSeconds(0.0142f);
            continue;
        }
        // Skipped: this and every later spell show at once, with one sound for all of them.
        ShownFlags flags;
        DisplaySpellInstantly(result->spell);
        NoteShown(result->spell, flags);
        // Takes over the rest of the draw from the next index, with no waits in between; the break
        // after the sound then leaves the outer loop so nothing is drawn twice.
        for (int j = i + 1; j < count; ++j) {
            SpellRef next = GetRandomSpell(unlocked);
            if (!next) {
                ++empty;
                continue;
            }
            AddSpellToInventory(next);
            DisplaySpellInstantly(next);
            NoteShown(next, flags);
        }
        PlayOneSoundFor(flags.legendary, flags.upgradable, flags.isNew);
        break;
    }

    // A draw that yielded nothing gives its share of the price back.
    if (empty > 0 && costShare > 0)
        if (CurrencyManager* shards = CurrencyManager::Instance) shards->AddSoulShards(empty * costShare);
    // The saves come after the last copy was added, so one write of the inventory covers the whole
    // draw.
    SaveSpellSummonQuestProgress();
    PopulateSpellList();
    SaveSpellInventory();
    drawShow.End();
}

// Plays one sound for the highest flag set: legendary, then upgradable, then new. The ordinary
// draw sound is left for draws with none of them.
void SpellManagerBody::PlayOneSoundFor(bool legendary, bool upgradable, bool isNew) {
    DualVolumeControl* hub = DualVolumeControl::Instance;
    if (legendary) {
        if (hub) hub->PlayCardLegendarySound();
    } else if (upgradable) {
        if (hub) hub->PlayUpgradeRewardSound();
    } else if (isNew) {
        if (hub) hub->PlayNewRewardSound();
    } else {
        drawShow.PlayDrawSound();
    }
}

void SpellManagerBody::SaveSpellSummonQuestProgress() {
    CurrencyManager* book = CurrencyManager::Instance;
    if (!book) return;
    if (book->spawnSpellsQuest) book->spawnSpellsQuest->SaveProgress();
    if (book->dailySpawnSpellsQuest) book->dailySpawnSpellsQuest->SaveProgress();
}

// --- the roll ----------------------------------------------------------------------------------

std::optional<SpellManagerBody::SpellDrawResult> SpellManagerBody::GetRandomSpellResult(
    const std::vector<SpellRarity>& unlockedRarities) {
    if (unlockedRarities.empty() || Tuning().spawnConfigurations.empty() || !SpellDrawLevel::Available()) return std::nullopt;
    const int last = static_cast<int>(Tuning().spawnConfigurations.size()) - 1;
    // Level 1 uses the first configuration, and levels past the end keep using the last: with 5
    // configurations, level 9 gives index 4.
    const int index = std::max(0, std::min(SpellDrawLevel::CurrentLevel() - 1, last));
    const SpellSpawnConfiguration& config = Tuning().spawnConfigurations[static_cast<size_t>(index)];

    // Locked rarities are dropped here and their chance is not handed to a particular one; the
    // roll runs over the sum of what remains.
    std::vector<SpellRaritySpawnChance> pool;
    for (const SpellRaritySpawnChance& c : config.spawnChances)
        if (c.chance > 0 &&
            std::find(unlockedRarities.begin(), unlockedRarities.end(), c.rarity) != unlockedRarities.end())
            pool.push_back(c);
    if (pool.empty()) return std::nullopt;

    // Pity is asked first, and the weighted roll runs only if it forces nothing.
    std::optional<SpellRarity> rarity = Tuning().pityEnabled ? pity.Forced(Tuning(), pool) : std::nullopt;
    if (!rarity) {
        float sum = 0;
        for (const auto& c : pool) sum += c.chance;
        // With chances 70 and 25 left in the pool the sum is 95; a roll of 80 passes 70 and stops
        // at 95, which picks the second. The chances therefore need not add up to 100.
        const float r = engine::Random::Range(0.0f, sum);
        float running = 0;
        rarity = pool.front().rarity;
        for (const auto& c : pool) {
            running += c.chance;
            if (running >= r) {
                rarity = c.rarity;
                break;
            }
        }
    }

    std::vector<SpellRef> candidates;
    // If no spell has the rolled rarity, the search steps down one rarity at a time until it finds
    // some: a roll of value 3 without spells tries 2, then 1, then 0.
    for (int v = RarityValue(*rarity); v >= 0 && candidates.empty(); --v) {
        for (const SpellRef& s : Tuning().spells)
            if (s && RarityValue(s->rarity) == v) candidates.push_back(s);
        // Takes over the rarity actually found, so that pity below counts what dropped and not
        // what was rolled.
        if (!candidates.empty()) rarity = static_cast<SpellRarity>(v);
    }
    if (candidates.empty()) return std::nullopt;
    if (Tuning().pityEnabled) {
        pity.AfterDrop(Tuning(), *rarity, pool);
        SavePityCounters();
    }
    // Within the rarity every spell is equally likely. The pool is moved out on the next line, so
    // nothing may use it after that.
    SpellRef picked = candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    return SpellDrawResult{std::move(picked), std::move(pool), false};
}

SpellRef SpellManagerBody::GetRandomSpell(const std::vector<SpellRarity>& unlockedRarities) {
    auto result = GetRandomSpellResult(unlockedRarities);
    return result ? result->spell : nullptr;
}

// --- pity ----------------------------------------------------------------------------------------

void SpellManagerBody::SavePityCounters() {
    // With persistence off the counters are not written and live in memory only. The slot check
    // comes last, so it is not made when there is nothing to save.
    if (!Tuning().pityPersistBetweenSessions || !EnsureActiveSaveSlotLoadedForWrite("pity")) return;
    pity.Save(Tuning());
}

// --- first draw ----------------------------------------------------------------------------

bool SpellManagerBody::IsFirstSpellForcedBoomerangDone() const {
    return SpellSaveKeys::FirstSpellForcedBoomerangDone.Get() == 1;
}

void SpellManagerBody::SetFirstSpellForcedBoomerangDone() {
    // Returns early once the flag is set, so later draws cause no further write.
    if (IsFirstSpellForcedBoomerangDone() || !EnsureActiveSaveSlotLoadedForWrite("first draw")) return;
    SpellSaveKeys::FirstSpellForcedBoomerangDone.Set(1);
    PPAdapter::Save();
}

// --- adding a copy -------------------------------------------------------------------------

void SpellManagerBody::AddSpellToInventory(const SpellRef& spell) {
    if (!spell) return;
    int points = 1;
    if (SpellInstanceRef s = FindInstance(spell.get())) {
        // An owned spell gains progress instead of a second entry. One that was listed below level
        // 1 is raised to 1 and shown as new.
        ++s->progress;
        if (s->level < 1) {
            s->level = 1;
            s->isNewlyAcquired = true;
        }
    } else {
        auto added = std::make_shared<SpellInstance>(spell, 1, 1, 4);
        added->isNewlyAcquired = true;
        inventory.Add(std::move(added));
        // A spell with no entry yet earns 5 draw level points; a further copy earns 1, and so does
        // an entry just raised from below level 1.
        points = 5;
    }
    SpellDrawLevel::AddSpellPoints(points);
    // Both reports go out for new and repeated spells alike, one per copy added, and each is
    // skipped if its receiver is not set.
    if (CurrencyManager* book = CurrencyManager::Instance) book->SpellSpawned();
    if (hooks_.notifySpellSpawned) hooks_.notifySpellSpawned(1);
}
