// Summoning: soul shards buy summons; each summon rolls a pet of a rarity from the
// current pet draw level's table (with Legendary pity), or stones. Summoning opens at
// the eternal wave's world.
#include <algorithm>
#include <cmath>

#include "app/save/SaveChange.h"
#include "app/save/PPAdapter.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "pets/PetManagerBody.h"
#include "state/ProgressView.h"

// --- gate -------------------------------------------------------------------------------------

int PetManagerBody::GetPetSummoningUnlockWorldNumberStatic() {
    if (Instance) return Running()->ResolvePetSummoningUnlockWorldNumber();
    const int eternal = ProgressView::PrestigeUnlockWorld();
    return std::max(1, eternal >= 1 ? eternal : DefaultPetSummoningUnlockWorldNumber);
}

int PetManagerBody::GetPetSummoningUnlockDisplayWorldStatic() {
    return GetUnlockDisplayWorldForWorldNumber(GetPetSummoningUnlockWorldNumberStatic());
}

int PetManagerBody::GetCurrentWorldNumberForUnlockChecks() {
    return ProgressView::WorldNumber();
}

bool PetManagerBody::IsPetSummoningUnlockedForWorldNumber(int worldNumber) const {
    if (ProgressView::PrestigeUnlocked()) return true;
    return std::max(worldNumber, 1) >= ResolvePetSummoningUnlockWorldNumber();
}

bool PetManagerBody::IsPetSummoningUnlocked() const {
    return IsPetSummoningUnlockedForWorldNumber(GetCurrentWorldNumberForUnlockChecks());
}

bool PetManagerBody::IsPetSummoningUnlockedStatic() {
    if (Instance) return Running()->IsPetSummoningUnlocked();
    if (ProgressView::PrestigeUnlocked()) return true;
    return GetCurrentWorldNumberForUnlockChecks() >= GetPetSummoningUnlockWorldNumberStatic();
}

// --- the draw -----------------------------------------------------------------------------------

bool PetManagerBody::TryDrawPets(int count, int cost) {
    if (count < 1 || !IsPetSummoningUnlocked()) return false;
    // A draw still showing is granted in full, and committed, before the next one is paid:
    // summons tapped back to back must not keep one change open for as long as they last.
    if (IsDrawRunning()) {
        const bool affordable = cost < 1 || (CurrencyManager::Instance ? CurrencyManager::Instance->soulShards >= cost
                                                                       : EconomySaveKeys::SoulShards.Get() >= cost);
        if (!affordable) return false;
        CompleteRunningDraw();
    }
    // The scrolls, every summon and the saved inventory commit together, once the draw has
    // granted its last pet (its reveal runs over a few frames).
    MyGame::SaveChange change;
    if (cost >= 1 && !TrySpendSummoningScrolls(cost)) return false;
    drawChange_.Hold(std::move(change));
    DrawState draw;
    draw.total = count;
    draw.unlockedRarities = GetUnlockedRaritiesForDraw();
    activeDraw_ = std::move(draw);
    skipAnimation = false;
    ShowDrawPanel();
    if (drawRevealInterval > 0 && isActiveAndEnabled())
        drawCoroutine = StartRoutine(DrawRoutine(count));
    else
        CompleteRunningDraw();
    return true;
}

engine::Routine PetManagerBody::DrawRoutine(int count) {
    ClearDrawList();
    summarySoundPlayed_ = false;
    for (int i = 0; i < count && activeDraw_ && activeDraw_->resolved < activeDraw_->total; ++i) {
        const size_t before = activeDraw_->results.size();
        if (skipAnimation) {
            // The rest of the draw at once, closed by one summary sound.
            while (activeDraw_->resolved < activeDraw_->total) ResolveSummon(*activeDraw_);
            ShowResultsInstantly(before);
            PlaySummarySound(activeDraw_->legendaryFound, activeDraw_->upgradeFound, activeDraw_->newFound);
            summarySoundPlayed_ = true;
            DrawProgressed().Raise();
            break;
        }
        ResolveSummon(*activeDraw_);
        DrawProgressed().Raise();
        if (activeDraw_->results.size() == before) continue;
        if (!drawListContent) {
            // No result list in this scene: the summons still come one after another.
            co_await engine::WaitForSeconds(drawRevealInterval);
            continue;
        }
        DrawReward shown = activeDraw_->results.back();
        PetInstanceRef copy = shown.Instance;
        co_await DisplayDrawnReward(shown, copy);
        if (shown.Kind == DrawRewardKind::Pet && copy && shown.Rarity >= PetRarity::Legendary && !skipAnimation)
            co_await engine::WaitForSeconds(0.05f);
    }
    if (skipAnimation && !summarySoundPlayed_ && activeDraw_)
        PlaySummarySound(activeDraw_->legendaryFound, activeDraw_->upgradeFound, activeDraw_->newFound);
    drawCoroutine.reset();
    CompleteRunningDraw();
    skipAnimation = false;
}

void PetManagerBody::CompleteRunningDraw() {
    if (!activeDraw_) return;
    if (drawCoroutine) {
        engine::RoutineHandle running = drawCoroutine;
        drawCoroutine.reset();
        StopRoutine(running);
    }
    while (activeDraw_->resolved < activeDraw_->total) ResolveSummon(*activeDraw_);
    FinishDraw();
}

void PetManagerBody::FinishDraw() {
    DrawState done = std::move(*activeDraw_);
    activeDraw_.reset();
    SaveInventory();
    drawChange_.Release();
    NotifyInventoryChanged(&done.newlyAdded);
    lastDraw_ = std::move(done);
    if (GetHooks().showDrawResults) GetHooks().showDrawResults(*this, lastDraw_->results);
    DrawProgressed().Raise();
}

std::vector<PetRarity> PetManagerBody::GetUnlockedRaritiesForDraw() const {
    std::vector<PetRarity> raw;
    auto catalogueRarities = [this] {
        std::vector<PetRarity> out;
        for (const PetRef& p : allPets)
            if (p && std::find(out.begin(), out.end(), p->rarity) == out.end()) out.push_back(p->rarity);
        return out;
    };
    if (levelManager)
        raw = levelManager->GetUnlockedPetRarities();
    else
        raw = catalogueRarities();
    if (raw.empty()) raw = catalogueRarities();
    std::vector<PetRarity> out;
    for (PetRarity r : raw)
        if (IsSupportedDrawRarity(r) && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    if (out.empty()) out.push_back(PetRarity::Common);
    return out;
}

void PetManagerBody::ResolveSummon(DrawState& draw) {
    if (draw.resolved >= draw.total) return;
    ++draw.resolved;
    DrawReward reward = GetRandomReward(draw.unlockedRarities);
    bool dropped = false;
    reward = ResolveAwakeningMythicStoneReward(reward, dropped);
    UpdateAwakeningMythicPityAfterSummon(dropped);
    std::optional<DrawReward> shown;
    switch (reward.Kind) {
        case DrawRewardKind::AwakeningStones:
            AddAwakeningStones(std::max(reward.AwakeningStoneAmount, 1));
            GrantPetProgressForSummonReward();
            if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(1);
            shown = reward;
            break;
        case DrawRewardKind::BondingStones:
            AddBondingStones(std::max(reward.BondingStoneAmount, 1));
            GrantPetProgressForSummonReward();
            if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(1);
            shown = reward;
            break;
        case DrawRewardKind::Pet: {
            if (!reward.Pet) break;
            int stones = 0;
            if (TryConvertDuplicateDrawToBondingStones(reward.Pet, stones)) {
                shown = DrawReward{DrawRewardKind::BondingStones, nullptr, reward.Pet->rarity, stones, 0, reward.DropPool,
                                   false, nullptr};
                break;
            }
            bool isNew = false, upgradable = false;
            PetInstanceRef copy = AddPetToInventoryInternal(reward.Pet, isNew, upgradable, false);
            if (!copy) break;
            reward.Instance = copy;
            shown = reward;
            if (isNew) {
                draw.newFound = true;
                draw.newlyAdded.push_back(copy);
            }
            if (upgradable || IsInstanceUpgradable(copy.get())) draw.upgradeFound = true;
            break;
        }
    }
    if (!shown) return;
    if (shown->Kind == DrawRewardKind::AwakeningStones || shown->Rarity >= PetRarity::Legendary) draw.legendaryFound = true;
    draw.results.push_back(std::move(*shown));
}

// --- the roll -----------------------------------------------------------------------------------

PetManagerBody::DrawReward PetManagerBody::GetRandomReward(const std::vector<PetRarity>& unlockedRarities) {
    if (allPets.empty()) return {};
    std::vector<PetRef> candidates;
    for (const PetRef& p : allPets)
        if (p && IsSupportedDrawRarity(p->rarity)) candidates.push_back(p);
    if (candidates.empty())
        for (const PetRef& p : allPets)
            if (p) candidates.push_back(p);
    if (candidates.empty()) return {};

    const bool stoneDrops = allowBondingStoneDrops && bondingStoneDropWeight > 0;
    const float w = stoneDrops ? bondingStoneDropWeight : 0.0f;

    std::vector<PetRarity> source = unlockedRarities;
    if (source.empty())
        for (const PetRef& p : candidates) source.push_back(p->rarity);
    std::vector<PetRarity> U;
    for (PetRarity r : source)
        if (IsSupportedDrawRarity(r) && std::find(U.begin(), U.end(), r) == U.end()) U.push_back(r);
    if (U.empty()) U.push_back(PetRarity::Common);
    auto inU = [&](PetRarity r) { return std::find(U.begin(), U.end(), r) != U.end(); };

    if (!spawnConfigurations.empty() && levelManager) {
        const int last = static_cast<int>(spawnConfigurations.size()) - 1;
        const int i = std::clamp(levelManager->currentPetLevel - 1, 0, last);
        std::vector<PetRaritySpawnChance> P;
        for (const PetRaritySpawnChance& e : spawnConfigurations[static_cast<size_t>(i)].spawnChances) {
            if (e.chance <= 0 || !inU(e.rarity) || e.rarity > PetRarity::Legendary) continue;
            float chance = e.chance;
            if (i == last && e.rarity == PetRarity::Legendary && chance >= MaxLegendarySpawnChanceAtMaxTier)
                chance = MaxLegendarySpawnChanceAtMaxTier;
            P.push_back({e.rarity, chance});
        }
        if (!P.empty()) {
            float T = 0;
            for (const auto& e : P) T += e.chance;
            if (stoneDrops && engine::Random::Range(0.0f, T + w) > T)
                return CreateBondingStoneReward(GetRandomRarityFromPoolWeights(P, U), P);
            PetRarity drawn = P.front().rarity;
            std::optional<PetRarity> forced = pityEnabled ? GetForcedRarityByPity(P) : std::nullopt;
            if (forced) {
                drawn = *forced;
            } else {
                const float r = engine::Random::Range(0.0f, T);
                float sum = 0;
                for (const auto& e : P) {
                    sum += e.chance;
                    if (sum >= r) {
                        drawn = e.rarity;
                        break;
                    }
                }
            }
            auto hasRarity = [&](PetRarity r) {
                return std::any_of(candidates.begin(), candidates.end(), [r](const PetRef& p) { return p->rarity == r; });
            };
            while (!hasRarity(drawn) && drawn > PetRarity::Common) drawn = static_cast<PetRarity>(static_cast<int>(drawn) - 1);
            std::vector<PetRef> L;
            for (const PetRef& p : candidates)
                if (p->rarity == drawn) L.push_back(p);
            if (pityEnabled) UpdatePityAfterDrop(drawn, P);
            if (L.empty()) L = candidates;
            const PetRef pet = L[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(L.size())))];
            return DrawReward{DrawRewardKind::Pet, pet, drawn, 0, 0, P, false, nullptr};
        }
    }

    std::vector<PetRef> C;
    for (const PetRef& p : candidates)
        if (inU(p->rarity)) C.push_back(p);
    if (C.empty()) C = candidates;
    const int n = static_cast<int>(C.size());
    const float N = static_cast<float>(std::max(n, 1));
    if (stoneDrops && engine::Random::Range(0.0f, N + w) > N) {
        const PetRarity rarity = GetRandomRarityFromCandidateCounts(C, U);
        return DrawReward{DrawRewardKind::BondingStones, nullptr, rarity, GetBondingStoneAmountForRarity(rarity), 0,
                          std::nullopt, false, nullptr};
    }
    const PetRef pet = n > 0 ? C[static_cast<size_t>(engine::Random::Range(0, n))] : nullptr;
    return DrawReward{DrawRewardKind::Pet, pet, pet ? pet->rarity : PetRarity::Common, 0, 0, std::nullopt, false, nullptr};
}

PetManagerBody::DrawReward PetManagerBody::CreateBondingStoneReward(
    PetRarity rarity, const std::optional<std::vector<PetRaritySpawnChance>>& dropPool) const {
    return DrawReward{DrawRewardKind::BondingStones, nullptr, rarity, GetBondingStoneAmountForRarity(rarity), 0, dropPool,
                      false, nullptr};
}

PetManagerBody::DrawReward PetManagerBody::CreateMythicAwakeningStoneReward(
    const std::optional<std::vector<PetRaritySpawnChance>>& dropPool) const {
    const int x = std::max(awakeningMythicStoneAmountRange.x, 1);
    const int y = std::max(awakeningMythicStoneAmountRange.y, x);
    return DrawReward{DrawRewardKind::AwakeningStones, nullptr, PetRarity::Mythic, 0, engine::Random::Range(x, y + 1),
                      dropPool, false, nullptr};
}

int PetManagerBody::GetBondingStoneAmountForRarity(PetRarity rarity) const {
    int base = std::max(bondingStoneDropAmountRange.x, 1);
    for (const PetRarityBondingStoneReward& e : bondingStoneAmountByRarity)
        if (e.rarity == rarity) {
            base = std::max(e.baseAmount, 1);
            break;
        }
    float m = levelManager ? levelManager->GetPetParagonStoneMultiplier() : 1.0f;
    m = std::max(m, 1.0f);
    const int a = std::max(1, static_cast<int>(std::nearbyint(m * static_cast<float>(base))));
    const float s = static_cast<float>(std::clamp(bondingStoneAmountSpreadPercent, 0, 100)) / 100.0f;
    const int low = std::max(static_cast<int>(std::floor(static_cast<float>(a) * (1 - s))), 1);
    const int high = std::max(static_cast<int>(std::ceil(static_cast<float>(a) * (1 + s))), low);
    return engine::Random::Range(low, high + 1);
}

PetRarity PetManagerBody::GetRandomRarityFromPoolWeights(const std::vector<PetRaritySpawnChance>& pool,
                                                     const std::vector<PetRarity>& unlockedRarities) const {
    float total = 0;
    for (const auto& e : pool)
        if (e.chance > 0) total += e.chance;
    if (total > 0) {
        const float r = engine::Random::Range(0.0f, total);
        float sum = 0;
        for (const auto& e : pool) {
            if (e.chance <= 0) continue;
            sum += e.chance;
            if (sum >= r) return e.rarity;
        }
    }
    return GetFallbackStoneRarity(unlockedRarities);
}

PetRarity PetManagerBody::GetRandomRarityFromCandidateCounts(const std::vector<PetRef>& candidates,
                                                         const std::vector<PetRarity>& unlockedRarities) const {
    if (candidates.empty()) return GetFallbackStoneRarity(unlockedRarities);
    std::map<PetRarity, int> counts;
    int total = 0;
    for (const PetRef& p : candidates)
        if (p) {
            ++counts[p->rarity];
            ++total;
        }
    if (total == 0) return GetFallbackStoneRarity(unlockedRarities);
    const int r = engine::Random::Range(0, total);
    int sum = 0;
    for (const auto& [rarity, count] : counts) {
        sum += count;
        if (sum > r) return rarity;
    }
    return GetFallbackStoneRarity(unlockedRarities);
}

PetRarity PetManagerBody::GetFallbackStoneRarity(const std::vector<PetRarity>& unlockedRarities) {
    if (unlockedRarities.empty()) return PetRarity::Common;
    return unlockedRarities[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(unlockedRarities.size())))];
}

// --- pity ---------------------------------------------------------------------------------------

int PetManagerBody::GetPityCapForRarity(PetRarity rarity, const std::vector<PetRaritySpawnChance>& pool) {
    // In double, as W / c (the inverse of the share taken in one division) with a tiny slack:
    // 2 in 98 is exactly 49, where 1 / (2 / 98) lands a hair above and rounds up to 50.
    double W = 0, c = 0;
    for (const auto& e : pool) {
        if (e.chance > 0) W += static_cast<double>(e.chance);
        if (e.rarity == rarity) c = static_cast<double>(e.chance);
    }
    if (W <= 0 || c <= 0) return 2147483647;
    const double cap = std::ceil(std::min(W / c, 1000000.0) - 1e-9);
    return static_cast<int>(std::clamp(cap, 1.0, 1000000.0));
}

std::optional<PetRarity> PetManagerBody::GetForcedRarityByPity(const std::vector<PetRaritySpawnChance>& pool) const {
    if (pityFromRarity > PetRarity::Legendary) return std::nullopt;
    std::optional<PetRarity> forced;
    for (int v = static_cast<int>(pityFromRarity); v <= static_cast<int>(PetRarity::Legendary); ++v) {
        const auto r = static_cast<PetRarity>(v);
        auto entry = std::find_if(pool.begin(), pool.end(), [r](const PetRaritySpawnChance& e) { return e.rarity == r; });
        if (entry == pool.end() || entry->chance <= 0) continue;
        if (std::none_of(allPets.begin(), allPets.end(), [r](const PetRef& p) { return p && p->rarity == r; })) continue;
        if (GetPityCounter(r) >= GetPityCapForRarity(r, pool) - 1) forced = r;
    }
    return forced;
}

void PetManagerBody::UpdatePityAfterDrop(PetRarity dropped, const std::vector<PetRaritySpawnChance>& pool) {
    for (int v = static_cast<int>(pityFromRarity); v <= static_cast<int>(PetRarity::Legendary); ++v) {
        const auto r = static_cast<PetRarity>(v);
        auto entry = std::find_if(pool.begin(), pool.end(), [r](const PetRaritySpawnChance& e) { return e.rarity == r; });
        if (entry == pool.end() || entry->chance <= 0) continue;
        SetPityCounter(r, dropped == r ? 0 : GetPityCounter(r) + 1);
    }
    pity.Save(Tuning());
}


// --- mythic awakening stones --------------------------------------------------------------------

bool PetManagerBody::IsAwakeningMythicEnabledForCurrentPetLevel() {
    if (!levelManager) levelManager = LevelManager::Instance;
    return levelManager && levelManager->IsAwakeningMythicEnabledForCurrentPetLevel();
}

bool PetManagerBody::ShouldForceAwakeningMythicByPity() {
    return IsAwakeningMythicEnabledForCurrentPetLevel() && awakeningMythicPityEnabled &&
           pity.AwakeningMythic() >= std::max(awakeningMythicPityCapSummons, 1) - 1;
}

bool PetManagerBody::RollAwakeningMythicFromStoneChance() const {
    const float p = std::clamp(awakeningMythicFromStoneChancePercent, 0.0f, 100.0f) / 100.0f;
    return p > 0 && engine::Random::value() < p;
}

PetManagerBody::DrawReward PetManagerBody::ResolveAwakeningMythicStoneReward(const DrawReward& reward, bool& dropped) {
    dropped = false;
    if (!IsAwakeningMythicEnabledForCurrentPetLevel()) return reward;
    if (ShouldForceAwakeningMythicByPity() ||
        (reward.Kind == DrawRewardKind::BondingStones && RollAwakeningMythicFromStoneChance())) {
        dropped = true;
        return CreateMythicAwakeningStoneReward(reward.DropPool);
    }
    return reward;
}

void PetManagerBody::UpdateAwakeningMythicPityAfterSummon(bool droppedAwakeningMythic) {
    if (!awakeningMythicPityEnabled || !IsAwakeningMythicEnabledForCurrentPetLevel()) return;
    pity.SetAwakeningMythic(droppedAwakeningMythic ? 0 : std::min(pity.AwakeningMythic() + 1, 2147483646));
    pity.SaveAwakeningMythic(Tuning());
}

// --- duplicates and progress --------------------------------------------------------------------

bool PetManagerBody::ShouldConvertDuplicateDrawToBondingStones(const PetRef& pet) const {
    return pet && GetHighestStarLevel(pet) >= DuplicateBondingStoneConversionStarThreshold && IsPetOwned(pet);
}

bool PetManagerBody::TryConvertDuplicateDrawToBondingStones(const PetRef& pet, int& stoneAmount) {
    stoneAmount = 0;
    if (!ShouldConvertDuplicateDrawToBondingStones(pet)) return false;
    stoneAmount = GetBondingStoneAmountForRarity(pet->rarity);
    AddBondingStones(stoneAmount);
    GrantPetProgressForSummonReward();
    if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(1);
    return true;
}

void PetManagerBody::GrantPetProgressForSummonReward() {
    if (levelManager) levelManager->AddPetPoints(PetProgressPointsPerSummon);
    if (CurrencyManager* currency = CurrencyManager::Instance) currency->PetSpawned();
}

bool PetManagerBody::IsInstanceUpgradable(const PetInstance* instance) {
    return instance && instance->level >= 1 && instance->progress >= instance->maxProgress;
}
