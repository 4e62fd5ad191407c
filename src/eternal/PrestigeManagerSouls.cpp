// The eternal souls (spendable, collected, pending), the souls a boss pays, the best eternal
// world and what it unlocks.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalWaveMilestoneList.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeManager.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

namespace {

// The sum is taken in 64 bits because overflowing a signed int is undefined. INT_MAX plus 5
// therefore stays INT_MAX instead of turning into a negative balance.
int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// A positive amount of whole souls within the int range, rounded down; 0 when none.
long long WholeSouls(const engine::BigDouble& amount) {
    if (!(amount > engine::BigDouble::Zero) || amount > engine::BigDouble(INT_MAX)) return 0;
    return static_cast<long long>(std::floor(amount.ToDouble()));
}

}  // namespace

// --- totals -------------------------------------------------------------------------------

void PrestigeManager::LoadData() {
    // Folds souls still pending from the last save into the spendable total, then saves at once
    // with pending at 0 so that the next load can't bank them again.
    int total = EternalSaves::TotalEternalSouls.Get();
    int pending = EternalSaves::PendingEternalSouls.Get();
    const bool hadCollected = EternalSaves::TotalCollectedEternalSouls.Has();
    // A save without a collected count gets one from total plus pending. With 100 total and 20
    // pending it starts at 120, which already holds the pending souls, so they must not be added a
    // second time below.
    int collected = hadCollected ? EternalSaves::TotalCollectedEternalSouls.Get()
                                 : static_cast<int>(std::clamp(static_cast<long long>(total) + pending, 0LL,
                                                               static_cast<long long>(INT_MAX)));
    collected = std::max(0, collected);
    eternalBossPityBonus = std::clamp(EternalSaves::EternalBossPityBonus.Get(), 0.0f, 1.0f);
    totalEternalSouls = total;
    totalCollectedEternalSouls = collected;
    pendingEternalSouls = pending;
    if (pending > 0) {
        totalEternalSouls = SaturatingAdd(total, pending);
        // Only a stored count still lacks the pending souls: a stored 150 with 20 pending becomes
        // 170.
        if (hadCollected) totalCollectedEternalSouls = SaturatingAdd(collected, pending);
        pendingEternalSouls = 0;
        SaveData();
    }
    // Collected may not be lower than spendable, since every spendable soul was collected once.
    // This correction comes after the save above, so it stays in memory until the next SaveData.
    totalCollectedEternalSouls = std::max(totalCollectedEternalSouls, totalEternalSouls);
}

// Writes all four values together, then flushes. Callers change their fields first and call this
// once, so a spend or a payout is stored in one go.
void PrestigeManager::SaveData() {
    EternalSaves::TotalEternalSouls.Set(totalEternalSouls);
    EternalSaves::TotalCollectedEternalSouls.Set(totalCollectedEternalSouls);
    EternalSaves::PendingEternalSouls.Set(pendingEternalSouls);
    EternalSaves::EternalBossPityBonus.Set(std::clamp(eternalBossPityBonus, 0.0f, 1.0f));
    MyGame::PPAdapter::Save();
}

bool PrestigeManager::CanAfford(const engine::BigDouble& cost) const { return !(engine::BigDouble(totalEternalSouls) < cost); }

// Lowers only the spendable total; the collected total counts earnings and is left alone. A cost
// that is zero, negative or below one whole soul succeeds without a save, a UI update or an event.
bool PrestigeManager::SpendEternalSouls(const engine::BigDouble& cost) {
    if (!(cost > engine::BigDouble::Zero)) return true;
    // Must come before the cast, as a double too large for the integer type can't be converted
    // safely. No int balance could cover such a cost anyway.
    if (cost > engine::BigDouble(INT_MAX)) return false;
    const long long c = static_cast<long long>(std::floor(cost.ToDouble()));
    if (c <= 0) return true;
    if (totalEternalSouls < c) return false;
    totalEternalSouls -= static_cast<int>(c);
    SaveData();
    UpdateUI();
    // Raised last, so listeners see the lowered balance already stored and shown.
    OnSoulsChanged.Raise();
    return true;
}

// Gives back spendable souls only. They were counted as collected when first earned, and adding
// them there again would inflate that total.
void PrestigeManager::RefundEternalSouls(const engine::BigDouble& amount) {
    const long long a = WholeSouls(amount);
    if (a < 1) return;
    totalEternalSouls = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(totalEternalSouls) + a));
    SaveData();
    UpdateUI();
}

void PrestigeManager::AddEternalSouls(int amount) {
    if (amount <= 0) return;
    totalEternalSouls = SaturatingAdd(totalEternalSouls, amount);
    totalCollectedEternalSouls = SaturatingAdd(totalCollectedEternalSouls, amount);
    SaveData();
    UpdateUI();
}

void PrestigeManager::ClaimPendingEternalSouls() {
    if (pendingEternalSouls <= 0) return;
    BankPendingSouls();
    UpdateUI();
}

// Moves pending souls into both totals and clears them before saving, so the stored data can't
// hold them as pending and banked at once.
void PrestigeManager::BankPendingSouls() {
    totalEternalSouls = SaturatingAdd(totalEternalSouls, std::max(0, pendingEternalSouls));
    if (pendingEternalSouls > 0) totalCollectedEternalSouls = SaturatingAdd(totalCollectedEternalSouls, pendingEternalSouls);
    pendingEternalSouls = 0;
    SaveData();
}

// --- boss souls -----------------------------------------------------------------------------

bool PrestigeRules::IsEternalWaveSoulFarmingActive() {
    const RunView* run = RunView::Current();
    return IsEternalWaveActive() && run && (run->IsPrestigeBoost() || run->IsPrestigeSuspended());
}

// Used both for the label at spawn and for the payout at defeat. If eternal bosses start at world
// 1, world 7 gives (7 - 1 + 5) / 5 = 2.2, which pays 3. While the first boss reward is pending, a
// fixed amount replaces this formula, but the multipliers still apply to it.
int PrestigeManager::CalculateBossSouls(int worldNumber) const {
    double base = EternalWaveSession::IsFirstBossRewardPending()
                      ? FirstEternalBossRewardAmount
                      : (std::max(1, worldNumber) - spawnEternalBossesAtWorld + 5) / 5.0;
    if (futureEternalSoulsMultiplier) {
        const float m = futureEternalSoulsMultiplier();
        if (m > 1.0f) base *= m;
    }
    // Rounds up and pays at least 1. A NaN or infinite value also becomes 1, because casting it to
    // int would be undefined.
    auto atLeastOne = [](double v) { return std::isfinite(v) ? std::max(1.0, std::ceil(v)) : 1.0; };
    double amount = atLeastOne(base);
    const double r = EternalRunModifierService::GetEternalSoulRewardMultiplier();
    // The run multiplier works on the already rounded amount: 3 souls at 1.5 give 4.5, so 5.
    // Values within about a millionth of 1 are skipped, since 3 times 1.0000001 would otherwise
    // round up to 4.
    if (std::fabs(r - 1.0) > 1e-6 * std::max(1.0, std::fabs(r))) amount = atLeastOne(r * amount);
    return static_cast<int>(std::min<double>(amount, INT_MAX));
}

// Marks the boss as eternal at spawn, and HandleBossDefeated pays only if that mark is set. A boss
// that appeared while farming was inactive thus pays nothing, even if farming has started by the
// time it falls.
void PrestigeManager::HandleBossSpawned(int worldNumber) {
    if (!IsEternalWaveSoulFarmingActive()) {
        isCurrentBossEternal = false;
        HideBossRewardText();
        return;
    }
    isCurrentBossEternal = true;
    if (engine::Label* label = guaranteedBossRewardText.get()) {
        label->SetText("+" + std::to_string(CalculateBossSouls(worldNumber)) + " <sprite name=EternalSoulSymbol_0> Reward!");
        label->gameObject()->SetActive(true);
    }
}

void PrestigeManager::HandleBossDefeated(int worldNumber) {
    if (!IsEternalWaveSoulFarmingActive()) {
        isCurrentBossEternal = false;
        HideBossRewardText();
        return;
    }
    HideBossRewardText();
    if (isCurrentBossEternal) {
        // Read together with the amount before MarkFirstBossRewardClaimed, because
        // CalculateBossSouls looks at the same pending state. Marking first would pay the ordinary
        // formula instead of the first reward.
        const bool first = EternalWaveSession::IsFirstBossRewardPending();
        const int amount = CalculateBossSouls(worldNumber);
        totalEternalSouls = SaturatingAdd(totalEternalSouls, amount);
        totalCollectedEternalSouls = SaturatingAdd(totalCollectedEternalSouls, amount);
        EternalWaveSession::AddSessionSouls(amount);
        if (first) EternalWaveSession::MarkFirstBossRewardClaimed();
        if (engine::GameObject* effect = soulGainEffect.get()) {
            // Switching off and on again gives a fresh activation even when the effect is still
            // active from an earlier boss.
            effect->SetActive(false);
            effect->SetActive(true);
        }
        SaveData();
    }
    UpdateUI();
}

void PrestigeManager::HideBossRewardText() {
    if (engine::Label* label = guaranteedBossRewardText.get()) label->gameObject()->SetActive(false);
}

// --- best world and unlocks --------------------------------------------------------------------

int PrestigeRules::ConvertDefeatedWorldToReachedWorld(int defeated) {
    // Beating world 30 means world 31 is reached. INT_MAX is returned unchanged because adding 1
    // would overflow.
    if (defeated < 1) return 1;
    return defeated == INT_MAX ? INT_MAX : defeated + 1;
}

// Acts only on a new best, so repeating or losing to lower worlds can't reduce the record. One key
// holds the defeated world and the other the reached one, which is one higher.
void PrestigeManager::UpdatePrestigeProgress(int defeatedWorldNumber) {
    if (defeatedWorldNumber <= BestEternalWorldDefeated()) return;
    EternalSaves::MaxPrestigeWorld.Set(defeatedWorldNumber);
    EternalSaves::EternalWaveWorld.Set(ConvertDefeatedWorldToReachedWorld(defeatedWorldNumber));
    SaveData();
    CheckFeatureUnlocks();
}

void PrestigeManager::CheckFeatureUnlocks() {
    ApplyFeatureUnlocks();
    if (!unlockablePetSlots.empty()) ApplyPetSlotUnlocks(MaxPrestigeReachedWorld());
    SyncMilestoneUI();
}

void PrestigeManager::SyncMilestoneUI() {
    if (EternalWaveMilestoneList* road = eternalWaveMilestoneList.get()) road->SyncFromPrestigeManager(this);
}

// Each level costs more than the last. With a first requirement of 100 and an increase of 50, 260
// XP pays 100 and then 150, leaving 10 of the next 200, so the level is 2.
int PrestigeManager::CalculateParagonLevel(int totalParagonXp) const {
    long long remaining = std::max(0, totalParagonXp);
    // A requirement of at least 1 makes every pass use up XP, which guarantees that the loop ends.
    long long need = std::max(1, paragonFirstLevelRequirement);
    int level = 0;
    while (remaining >= need) {
        ++level;
        remaining -= need;
        if (paragonRequirementIncreasePerLevel > 0) need = std::min<long long>(INT_MAX, need + paragonRequirementIncreasePerLevel);
    }
    return level;
}

// The stored flag wins over the world check, so once it is set a lower current world can't lock
// the feature again. Without a live run the saved world number is compared.
bool PrestigeManager::EvaluatePrestigeUnlocked(bool persistUnlockFlag) {
    if (RunSaves::PrestigeSystemUnlocked.Get()) return true;
    const int world = RunView::Current() ? RunView::Current()->WorldNumber() : RunSaves::SavedWorldNumber();
    const bool unlocked = std::max(1, world) >= std::max(1, prestigeButtonUnlockWorldNumber);
    if (unlocked && persistUnlockFlag) {
        RunSaves::PrestigeSystemUnlocked.Set(true);
        MyGame::PPAdapter::Save();
    }
    return unlocked;
}

void PrestigeManager::TestUnlockPrestige() {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    MyGame::PPAdapter::Save();
    CheckPrestigeButtonVisibility();
}

int PrestigeRules::ConvertWorldStageToWorldNumber(int world, int stage) {
    // Ten stages make a world: world 3, stage 1 is 2 * 10 + 1 = 21. The stage is clamped so that
    // it can't spill into a neighbouring world.
    return (std::max(1, world) - 1) * 10 + std::clamp(stage, 1, 10);
}

std::string PrestigeRules::FormatWorldStage(int worldNumber) {
    if (worldNumber < 1) return "Not Reached";
    // Subtracting 1 before dividing keeps stage 10 in its own world: 30 gives 29 / 10 + 1 = 3 and
    // 29 % 10 + 1 = 10.
    return "World " + std::to_string((worldNumber - 1) / 10 + 1) + ", Stage " + std::to_string((worldNumber - 1) % 10 + 1);
}
