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
#include "spells/SpellDrawShow.h"
#include "spells/SpellDraws.h"
#include "spells/SpellInventory.h"
#include "spells/SpellManager.h"
#include "spells/SpellPity.h"
#include "spells/SpellSaveKeys.h"
#include "spells/SpellTuning.h"

using MyGame::PPAdapter;

// --- paying ------------------------------------------------------------------------------------

bool SpellDraws::TryDraw(Host& host, int count, int cost) {
    // Everything that can refuse the draw is checked before any shard is taken, so a false return
    // leaves the balance and the panel as they were.
    CurrencyManager* shards = CurrencyManager::Instance;
    if (!shards) return false;
    cost = std::max(0, cost);  // a negative price must not pay the player
    if (shards->soulShards < cost) return false;
    // The shards and the drawn spells commit together, once the reveal has saved them.
    MyGame::SaveChange change;
    shards->DeductSoulShards(cost);
    SpellDrawShow& show = host.Show();
    // Whole-number division, so refunds never exceed the price: 10 cards for 95 shards give a
    // share of 9, and 3 empty cards return 27. A count of zero or less gives no share and avoids
    // dividing by zero.
    show.SetCostShare(count > 0 ? cost / count : 0);
    show.ShowPanel();
    show.ClearSkip();
    show.Begin(host.RunRoutine(DrawRoutine(host, count, show.CostShare(), std::move(change))));
    // The routine received the share by value, so clearing it here leaves the running draw's
    // refund intact and keeps a later Draw from reusing it.
    show.SetCostShare(0);
    return true;
}

void SpellDraws::Draw(Host& host, int count) {
    SpellDrawShow& show = host.Show();
    show.ClearSkip();
    // Takes no shards itself; the share is whatever was set through SetCostShare beforehand, or 0,
    // which means no refund.
    show.Begin(host.RunRoutine(DrawRoutine(host, count, show.CostShare(), MyGame::SaveChange())));
    show.SetCostShare(0);
}

// --- the draw routine ----------------------------------------------------------------------

void SpellDraws::NoteShown(const Host& host, const SpellRef& spell, ShownFlags& flags) {
    // Flags gather over all cards of a skipped draw. The copy must already be in the inventory,
    // since upgradable and new are read from it; upgradable wins when one copy is both. A
    // legendary counts even if no copy is found.
    if (!spell) return;
    if (RarityValue(spell->rarity) >= RarityValue(SpellRarity::Legendary)) flags.legendary = true;
    SpellInstanceRef s = host.CopyOf(spell.get());
    if (!s) return;
    if (SpellInventory::IsUpgradable(s.get())) flags.upgradable = true;
    else if (s->isNewlyAcquired) flags.isNew = true;
}

// Each spell is added to the inventory before it is shown, so a skip changes only the display,
// never what the player receives. The change is a parameter so that it lives in the routine across
// its waits.
engine::Routine SpellDraws::DrawRoutine(Host& host, int count, int costShare, MyGame::SaveChange change) {
    host.Show().ClearList();
    // The draw level's rarities are only known once the level keeper has read its save; the
    // store is not held shut for a wait of unknown length.
    if (!SpellDrawLevel::Loaded()) change.End();
    while (!SpellDrawLevel::Loaded()) co_await engine::NextFrame{};
    const std::vector<SpellRarity> unlocked = SpellDrawLevel::GetUnlockedSpellRarities();

    SpellRef forced;
    // The first card is forced only while the player has no Boomerang of level 1 or more.
    if (count > 0 && !FirstBoomerangDone()) {
        SpellRef boomerang = host.GetSpellByName("Boomerang");
        SpellInstanceRef owned = boomerang ? host.CopyOf(boomerang.get()) : nullptr;
        if (boomerang && (!owned || owned->level < 1)) forced = boomerang;
    }
    // Marked done even when nothing was forced, so a player who already owned the spell is not
    // given a forced one later.
    if (count > 0) SetFirstBoomerangDone(host);

    int empty = 0;
    for (int i = 0; i < count; ++i) {
        std::optional<DrawResult> result;
        // The forced spell skips the roll, so it leaves the pity counters untouched.
        if (i == 0 && forced) result = DrawResult{forced, std::nullopt, false};
        else result = RandomResult(host, unlocked);
        if (!result || !result->spell) {
            ++empty;
            continue;
        }
        AddToInventory(host, result->spell);
        // Read once per card: a skip made during card 3's reveal takes effect at card 4, which
        // then shows the rest in one go.
        if (!host.Show().Skipped()) {
            const SpellRarity rarity = result->spell->rarity;
            co_await SpellDrawReveals::DisplayDrawnSpell(host, *result);
            if (RarityValue(rarity) >= RarityValue(SpellRarity::Legendary)) co_await engine::WaitForSeconds(0.0142f);
            continue;
        }
        // Skipped: this and every later spell show at once, with one sound for all of them.
        ShownFlags flags;
        SpellDrawReveals::DisplaySpellInstantly(host, result->spell);
        NoteShown(host, result->spell, flags);
        // Starts after the current card, so the forced spell at index 0 can never be rolled over
        // here.
        for (int j = i + 1; j < count; ++j) {
            SpellRef next = RandomSpell(host, unlocked);
            if (!next) {
                ++empty;
                continue;
            }
            AddToInventory(host, next);
            SpellDrawReveals::DisplaySpellInstantly(host, next);
            NoteShown(host, next, flags);
        }
        host.PlayOneSoundFor(flags.legendary, flags.upgradable, flags.isNew);
        break;
    }

    // A draw that yielded nothing gives its share of the price back.
    if (empty > 0 && costShare > 0)
        if (CurrencyManager* shards = CurrencyManager::Instance) shards->AddSoulShards(empty * costShare);
    // Reached by skipped and unskipped draws alike, after the refund. End comes last, so the draw
    // counts as running until the list is refreshed and the inventory save has been called.
    SaveSummonQuestProgress();
    host.PopulateSpellList();
    host.SaveSpellInventory();
    host.Show().End();
}

// Only the highest-ranking sound plays. A missing volume hub means silence for the first three
// cases, not a fall back to the draw sound.
void SpellDraws::PlayOneSoundFor(SpellDrawShow& show, bool legendary, bool upgradable, bool isNew) {
    DualVolumeControl* hub = DualVolumeControl::Instance;
    if (legendary) {
        if (hub) hub->PlayCardLegendarySound();
    } else if (upgradable) {
        if (hub) hub->PlayUpgradeRewardSound();
    } else if (isNew) {
        if (hub) hub->PlayNewRewardSound();
    } else {
        show.PlayDrawSound();
    }
}

void SpellDraws::SaveSummonQuestProgress() {
    CurrencyManager* book = CurrencyManager::Instance;
    if (!book) return;
    if (book->spawnSpellsQuest) book->spawnSpellsQuest->SaveProgress();
    if (book->dailySpawnSpellsQuest) book->dailySpawnSpellsQuest->SaveProgress();
}

// --- the roll ----------------------------------------------------------------------------------

std::optional<SpellDraws::DrawResult> SpellDraws::RandomResult(Host& host,
                                                               const std::vector<SpellRarity>& unlockedRarities) {
    // Picks the draw level's chances, then a rarity, then a spell of it. Returns nothing when a
    // step has nothing to choose from, and the caller counts that card as empty.
    const SpellTuning& tuning = host.RevealTuning();
    if (unlockedRarities.empty() || tuning.spawnConfigurations.empty() || !SpellDrawLevel::Available()) return std::nullopt;
    const int last = static_cast<int>(tuning.spawnConfigurations.size()) - 1;
    // Levels count from 1 and the index from 0, clamped at both ends: with 10 configurations level
    // 1 uses index 0, and level 12 stays on index 9.
    const int index = std::max(0, std::min(SpellDrawLevel::CurrentLevel() - 1, last));
    const SpellSpawnConfiguration& config = tuning.spawnConfigurations[static_cast<size_t>(index)];

    std::vector<SpellRaritySpawnChance> pool;
    for (const SpellRaritySpawnChance& c : config.spawnChances)
        if (c.chance > 0 &&
            std::find(unlockedRarities.begin(), unlockedRarities.end(), c.rarity) != unlockedRarities.end())
            pool.push_back(c);
    if (pool.empty()) return std::nullopt;

    // A rarity forced by pity replaces the weighted roll entirely.
    std::optional<SpellRarity> rarity = tuning.pityEnabled ? host.Pity().Forced(tuning, pool) : std::nullopt;
    if (!rarity) {
        // The chances need not add up to 100, because the roll spans their actual sum. With 70 and
        // 25 left after a locked rarity is dropped, the range is 0 to 95; a roll of 80 passes 70
        // and lands on the second entry.
        float sum = 0;
        for (const auto& c : pool) sum += c.chance;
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
    // When no spell has the rolled rarity, the search steps down one rarity at a time, never up.
    // The rarity is updated to the one found, so the pity counters record what really dropped.
    for (int v = RarityValue(*rarity); v >= 0 && candidates.empty(); --v) {
        for (const SpellRef& s : tuning.spells)
            if (s && RarityValue(s->rarity) == v) candidates.push_back(s);
        if (!candidates.empty()) rarity = static_cast<SpellRarity>(v);
    }
    if (candidates.empty()) return std::nullopt;
    // Counted only once a spell is certain, so an empty result does not move the counters. This
    // must also come before the pool is moved into the result.
    if (tuning.pityEnabled) {
        host.Pity().AfterDrop(tuning, *rarity, pool);
        SavePity(host);
    }
    SpellRef picked = candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    return DrawResult{std::move(picked), std::move(pool), false};
}

// For cards shown at once, which need no drop pool; the roll and its pity counting are the same as
// for a revealed card.
SpellRef SpellDraws::RandomSpell(Host& host, const std::vector<SpellRarity>& unlockedRarities) {
    auto result = RandomResult(host, unlockedRarities);
    return result ? result->spell : nullptr;
}

// --- pity ----------------------------------------------------------------------------------------

void SpellDraws::SavePity(Host& host) {
    // The tuning is asked first, so the save slot is not touched when counters are not kept
    // between sessions. If the slot is not ready, the counters stay in memory and a later drop
    // tries again.
    if (!host.RevealTuning().pityPersistBetweenSessions || !host.EnsureActiveSaveSlotLoadedForWrite("pity")) return;
    host.Pity().Save(host.RevealTuning());
}

// --- first draw ----------------------------------------------------------------------------

bool SpellDraws::FirstBoomerangDone() {
    return SpellSaveKeys::FirstSpellForcedBoomerangDone.Get() == 1;
}

void SpellDraws::SetFirstBoomerangDone(Host& host) {
    // When the slot cannot be written the mark stays unset, so the next draw checks for the forced
    // spell again.
    if (FirstBoomerangDone() || !host.EnsureActiveSaveSlotLoadedForWrite("first draw")) return;
    SpellSaveKeys::FirstSpellForcedBoomerangDone.Set(1);
    PPAdapter::Save();
}

// --- adding a copy -------------------------------------------------------------------------

void SpellDraws::AddToInventory(Host& host, const SpellRef& spell) {
    if (!spell) return;
    int points = 1;
    if (SpellInstanceRef s = host.CopyOf(spell.get())) {
        // Progress grows with every further copy. An entry still below level 1 is also raised to 1
        // and flagged as new, yet earns 1 point, not the 5 of a spell that had no entry.
        ++s->progress;
        if (s->level < 1) {
            s->level = 1;
            s->isNewlyAcquired = true;
        }
    } else {
        auto added = std::make_shared<SpellInstance>(spell, 1, 1, 4);
        added->isNewlyAcquired = true;
        host.InventoryPart().Add(std::move(added));
        points = 5;
    }
    // The draw level, the summon count and the hook are told once per copy, whichever branch ran
    // above.
    SpellDrawLevel::AddSpellPoints(points);
    if (CurrencyManager* book = CurrencyManager::Instance) book->SpellSpawned();
    if (const auto& notify = SpellManager::GetHooks().notifySpellSpawned) notify(1);
}
