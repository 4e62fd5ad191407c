/*
 * Runs the soul flask: souls flow into the bank, capacity and slot count turn the total into draw
 * charges, and the gauge, glow, tooltip and tap button follow that total. Capacity comes from the
 * level's pacing minutes and the expected souls per minute, or from a fixed tuned value. The slot
 * count must be set before the capacity, since a changed capacity limits the total to capacity
 * times slots. The eternal slot shares the bank but plays at level 1, takes no souls from
 * particles or bosses, and refills by time. Awake loads the state, OnEnable subscribes, and Update
 * drives the timers.
 */
#include "flask/FlaskManagerBody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveChange.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "app/ui/TooltipSystem.h"
#include "armory/TotalStatsPanel.h"
#include "cards/CardHooks.h"
#include "cards/SoulArmoryManager.h"
#include "economy/DragonEssenceManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/anim/Ease.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/SoulBank.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellManager.h"
#include "state/RunSaves.h"
#include "state/CastleStats.h"
#include "state/ProgressView.h"
#include "state/RunView.h"
#include "state/StatLedger.h"

namespace {
// Hooks are static and outlive a single flask, so they are cleared at subsystem registration,
// before a new flask can use them.
engine::StartupHook resetHooks{engine::StartupPhase::SubsystemRegistration, "FlaskManager.Hooks",
                               [] { FlaskManagerBody::ResetHooks(); }};
// The cards price a deleted card's gold by the flask's table.
engine::StartupHook cardGold{engine::StartupPhase::SubsystemRegistration, "FlaskManager.CardHooks", [] {
    // The flask is looked up at each call instead of being captured, so the hook holds no pointer
    // to a flask that is gone. The answer is -1 when none is running.
    CardHooks::goldMinutesForRarity = [](int rarity) {
        FlaskManagerBody* flask = FlaskManagerBody::Running();
        return flask ? flask->GetGoldMinutesForRarity(static_cast<Rarity>(rarity)) : -1;
    };
}};

// The stats page shows the flask's soul chance as the flask works it out.
engine::StartupHook statsPage{engine::StartupPhase::SubsystemRegistration, "FlaskManager.StatsPage", [] {
    // A buff object that is no longer alive counts as absent, which leaves the neutral multiplier
    // 1.
    TotalStatsPanel::rooms.flaskSoulChanceMultiplier = [] {
        FlaskBuff* buff = FlaskBuff::Instance && FlaskBuff::Instance->IsAlive() ? FlaskBuff::Instance : nullptr;
        return buff ? buff->SoulChanceMultiplier() : 1.0f;
    };
    // With 1.0 as the limit before the flask and no override, the page gets the live multiplier,
    // temporary boosts included.
    TotalStatsPanel::rooms.effectiveSoulChance = [](float baseChance) {
        return FlaskManagerBody::CalculateEffectiveSoulParticleChance(baseChance, 1.0f, std::nullopt);
    };
}};

}  // namespace

// The event is created at first use, so a subscriber can reach it before a flask exists and
// independently of static initialisation order.
engine::Event<>& FlaskManager::ManualCardSpawnStarted() {
    static engine::Event<> e;
    return e;
}
engine::Event<>& FlaskManager::ManualCardSpawnResolved() {
    static engine::Event<> e;
    return e;
}

// --- queries --------------------------------------------------------------------------

bool FlaskManager::IsEternalWaveActive() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

bool FlaskManagerBody::HasAscendedOnce() { return FlaskSaveKeys::HasAscendedOnce.Get(); }

// The eternal slot uses fixed capacities whatever the tuning says, because its charges come back
// by time and not by kills.
bool FlaskManagerBody::ShouldUseDynamicSoulChargeCapacity() const {
    return Tuning().useDynamicSoulChargeCapacity && !IsEternalWaveActive();
}

// The price is at least one soul, so an empty bank cannot afford a draw even while its capacity
// still reads 0.
bool FlaskManagerBody::CanAffordCardSpawn(int total) const {
    if (!Bank()) return false;
    return total >= std::max(1, Bank()->CapacityPerSlider);
}

bool FlaskManagerBody::HasAvailableDrawCharge() const { return Bank() && CanAffordCardSpawn(Bank()->Total); }

// The card stays unlocked once any level up to the current one enables it. If level 2 sets the
// flag and level 3 does not, a level 3 flask still has it.
bool FlaskManagerBody::IsGambleCardUnlocked() const {
    const int upTo = std::min<int>(level.Current(), static_cast<int>(Tuning().levelConfigs.size()));
    for (int i = 0; i < upTo; ++i)
        if (Tuning().levelConfigs[i].enableGambleCard) return true;
    return false;
}

// The minimum of 1 also keeps the upper bound of the slot clamps from falling below their lower
// bound, which std::clamp does not allow.
int FlaskManagerBody::GetMaxVisibleSoulBankSlots() const { return std::max(1, gauge.SliderCount()); }

int FlaskManagerBody::GetPacingWorldNumber() const { return std::max(1, ProgressView::WorldNumber()); }

float FlaskManagerBody::GetCurrentMinutesPerCharge() const {
    if (Tuning().levelConfigs.empty()) return 60;
    int index = IsEternalWaveActive() ? 0 : level.Current() - 1;
    return GetMinutesPerChargeForLevelIndex(index);
}

// --- pacing ---------------------------------------------------------------------------

int FlaskManagerBody::GetExpectedWaveEnemyKillCount(int world, int wave) const {
    RunView* run = RunView::Current();
    const int base = run ? std::max(1, run->BaseEnemies()) : 3;
    const int n = std::max(1, base + std::max(1, world));
    const float factor = wave == 1 ? 0.25f : wave == 2 ? 0.5f : wave == 3 ? 0.75f : 1.0f;
    const int c = static_cast<int>(std::ceil(factor * static_cast<float>(n)));
    if (wave <= 3) return std::max(5, c);
    if (wave == 4) return std::max(0, c - 3 * std::max(0, world / 10));
    return c;
}

// Averages the four waves of a cycle and multiplies by the tuned waves per minute. World 1 without
// a run has 19 kills, so 4.75 a wave, or 9.5 a minute at 2 waves a minute. The floor of 0.1 waves
// keeps the rate from becoming zero or negative through tuning.
float FlaskManagerBody::GetExpectedEnemyKillsPerMinute(int world) const {
    int kills = 0;
    for (int wave = 1; wave <= 4; ++wave) kills += GetExpectedWaveEnemyKillCount(world, wave);
    return static_cast<float>(kills) * 0.25f * std::max(0.1f, Tuning().expectedWavesPerMinute);
}

// Falls through three sources: the level's own minutes, the default list, then 60. An index
// outside a list uses its nearest end, so with defaults of 30 and 45 and no value in the level,
// index 5 gives 45. Zero or less means "not set" in both lists.
float FlaskManagerBody::GetMinutesPerChargeForLevelIndex(int index) const {
    if (!Tuning().levelConfigs.empty()) {
        const auto& config = Tuning().levelConfigs[std::clamp(index, 0, static_cast<int>(Tuning().levelConfigs.size()) - 1)];
        if (config.minutesPerCharge > 0) return config.minutesPerCharge;
    }
    if (!Tuning().defaultMinutesPerChargeByLevel.empty()) {
        float m = Tuning().defaultMinutesPerChargeByLevel[std::clamp(
            index, 0, static_cast<int>(Tuning().defaultMinutesPerChargeByLevel.size()) - 1)];
        if (m > 0) return m;
    }
    return 60;
}

// Capacity is the number of souls expected within the level's minutes, so a charge takes about
// that long to fill in any world. The floors on minutes, chance and income keep the product
// positive.
int FlaskManagerBody::CalculateDynamicSoulChargeCapacity(int index) const {
    const int world = GetPacingWorldNumber();
    const double m = std::max(0.1f, GetMinutesPerChargeForLevelIndex(index));
    const double drop = std::clamp(Tuning().expectedSoulDropChance, 0.01f, 1.0f);
    double raw = m * std::max(0.01, static_cast<double>(GetExpectedEnemyKillsPerMinute(world)) * drop);
    // The share is the part of a charge that bosses supply: bosses met in those minutes times the
    // fraction each one gives. Dividing by what is left raises the capacity to make room for them:
    // 400 souls from kills with a share of 0.2 become 500, of which bosses bring 100. The divisor
    // stops at 0.05, so the rise is at most twentyfold even when bosses alone would fill the
    // charge.
    if (Tuning().includeBossSoulRewardsInChargePacing) {
        // Boss souls that arrive within the charge's minutes fill part of it.
        double share = m * GetBossSoulRewardPercent01ForWorld(world) *
                       (std::max(0.0f, Tuning().expectedWavesPerMinute) / std::max(1.0f, Tuning().expectedWavesPerBossCycle));
        raw /= std::max(0.05, 1.0 - share);
    }
    return RoundSoulChargeCapacity(raw);
}

// Rounds up to a readable number whose step grows with its size: 101 becomes 110, 1234.2 becomes
// 1250, and 10001 becomes 10100. Values below 100 only round up to a whole soul. An infinite or
// NaN input becomes 2.0e9, which still fits an int.
int FlaskManagerBody::RoundSoulChargeCapacity(double raw) const {
    const double ceiling = std::ceil(raw);
    const double a = std::max<double>(Tuning().minimumSoulChargeCapacity,
                                      std::isfinite(ceiling) ? std::min(ceiling, 2.0e9) : 2.0e9);
    const double step = a > 99999 ? 1000 : a > 9999 ? 100 : a > 999 ? 50 : a >= 100 ? 10 : 1;
    return engine::Mathf::SaturatingCast<int>(step * std::ceil(a / step));
}

// Picks between the two capacity rules. The fixed one rounds halves to the even number, so a
// sliderMaxValue of 2.5 gives 2 and 3.5 gives 4. Without levels, only the tuned minimum is left.
int FlaskManagerBody::GetSoulChargeCapacityForLevelIndex(int index) const {
    if (Tuning().levelConfigs.empty()) return std::max(1, Tuning().minimumSoulChargeCapacity);
    index = std::clamp(index, 0, static_cast<int>(Tuning().levelConfigs.size()) - 1);
    if (ShouldUseDynamicSoulChargeCapacity()) return CalculateDynamicSoulChargeCapacity(index);
    return std::max(1, engine::Mathf::SaturatingCast<int>(
                           engine::Mathf::RoundHalfToEven(static_cast<double>(Tuning().levelConfigs[index].sliderMaxValue))));
}

// This is where a new capacity enters the bank. An unchanged value still goes to the sliders
// again, but the total and the rest of the display are left alone. Callers that redraw later pass
// updateUi as false.
void FlaskManagerBody::SetSoulChargeCapacity(int capacity, bool updateUi) {
    if (!Bank()) return;
    capacity = std::max(1, capacity);
    if (capacity == Bank()->CapacityPerSlider) {
        ApplySliderMaxValues();
        return;
    }
    Bank()->CapacityPerSlider = capacity;
    // The souls stay: the same total reads as a larger or smaller part of a charge.
    const long long cap = static_cast<long long>(capacity) * std::max(1, Bank()->MaxSlots);
    if (Bank()->Total > cap) Bank()->SetTotal(static_cast<int>(cap));
    ApplySliderMaxValues();
    if (updateUi) {
        UpdateAllSliders(Bank()->Total);
        UpdateForceFieldState();
    }
}

void FlaskManagerBody::UpdateSliderMaxValueForLevel() {
    if (Tuning().levelConfigs.empty()) return;
    int index = IsEternalWaveActive() ? 0 : std::clamp(level.Current() - 1, 0, static_cast<int>(Tuning().levelConfigs.size()) - 1);
    SetSoulChargeCapacity(GetSoulChargeCapacityForLevelIndex(index), false);
    ApplySliderMaxValues();
}

// Called at intervals without force, and with force just before souls are granted or measured.
// Without force, it acts only when the world, the level or the minutes differ from those
// remembered; force recomputes regardless, which also picks up a change in the run's enemy
// numbers.
void FlaskManagerBody::RefreshDynamicSoulCapacityIfNeeded(bool force) {
    if (!ShouldUseDynamicSoulChargeCapacity() || !Bank() || Tuning().levelConfigs.empty()) return;
    const int index = std::clamp(level.Current() - 1, 0, static_cast<int>(Tuning().levelConfigs.size()) - 1);
    const int world = GetPacingWorldNumber();
    const float m = GetMinutesPerChargeForLevelIndex(index);
    if (!force && !capacityRefresh.Changed(world, level.Current(), m)) return;
    SetSoulChargeCapacity(GetSoulChargeCapacityForLevelIndex(index), true);
    capacityRefresh.Remember(world, level.Current(), m);
}

// One charge is there from the start and each level reached adds its extras: extras of 0, 1 and 1
// give 3 charges at level 3. The sum is taken anew each time, so the charges need no save of their
// own. The eternal slot uses its tuned number instead.
int FlaskManagerBody::GetTotalSlotsForLevel(int level) const {
    int slots = 0;
    if (IsEternalWaveActive()) {
        slots = Tuning().eternalMaxSoulBankCharges;
    } else {
        slots = 1;
        const int upTo = std::min<int>(level, static_cast<int>(Tuning().levelConfigs.size()));
        for (int i = 0; i < upTo; ++i) slots += Tuning().levelConfigs[i].extraCharges;
    }
    return std::clamp(slots, 1, GetMaxVisibleSoulBankSlots());
}

// Run modifiers change the count only in the eternal slot, multiplying before adding: 3 slots with
// a multiplier of 2 and a bonus of 1 give 7. The result is then cut to the sliders the gauge has.
int FlaskManagerBody::GetEffectiveSoulBankMaxSlots(int baseSlots) const {
    int slots = std::max(1, baseSlots);
    if (IsEternalWaveActive())
        slots = slots * EternalRunModifierService::GetSoulBankMaxSlotsMultiplier() +
                EternalRunModifierService::GetSoulBankMaxSlotsBonus();
    return std::clamp(slots, 1, GetMaxVisibleSoulBankSlots());
}

// Recomputes the unlocked charges from the level and passes the effective count to both the gauge
// and the bank. The level keeps the count before modifiers and the bank the one after, so calling
// this again does not apply a modifier twice.
void FlaskManagerBody::ApplyChargesForCurrentLevel(bool clampTotal, bool updateUi) {
    if (!Bank()) return;
    level.SetUnlockedCharges(GetTotalSlotsForLevel(level.Current()));
    const int effective = GetEffectiveSoulBankMaxSlots(level.UnlockedCharges());
    gauge.ShowSideHolders(effective, true);
    Bank()->MaxSlots = effective;
    // Lowering the slot count can leave more souls than fit, so the surplus is dropped here.
    // Awake's first call skips this, as the capacity is not set yet.
    if (clampTotal && Bank()->CapacityPerSlider >= 1 && Bank()->Total > Bank()->MaxTotal()) Bank()->SetTotal(Bank()->MaxTotal());
    if (updateUi) {
        UpdateAllSliders(Bank()->Total);
        UpdateForceFieldState();
    }
}

void FlaskManagerBody::UnlockNextCharge() {
    if (IsEternalWaveActive() || !Bank()) return;
    if (level.UnlockedCharges() >= GetMaxVisibleSoulBankSlots()) return;
    // Side holders are numbered from 0 for the second charge, so with 1 charge unlocked the next
    // one is side 0. It is emptied before it is shown.
    gauge.EmptySide(static_cast<size_t>(level.UnlockedCharges()) - 1);
    level.UnlockOneMoreCharge();
    // The level's sum of extra charges holds it from here; the count shown follows.
    Bank()->MaxSlots = GetEffectiveSoulBankMaxSlots(level.UnlockedCharges());
    gauge.ShowSideHolders(Bank()->MaxSlots, false);
    if (Bank()->CapacityPerSlider >= 1 && Bank()->Total > Bank()->MaxTotal()) Bank()->SetTotal(Bank()->MaxTotal());
    UpdateAllSliders(Bank()->Total);
    UpdateForceFieldState();
}

// The level goes first, because the charges and capacity below are worked out from it. The level's
// own reset only writes; the Save here stores it together with the ascended flag, and this happens
// even when there is no bank.
void FlaskManagerBody::ResetForPrestige() {
    level.ResetForPrestige();
    rarityRoll.ForgetForPrestige();
    eternalPlan.ForgetForPrestige();
    refill.ForgetForPrestige();
    FlaskSaveKeys::HasAscendedOnce.Set(true);
    MyGame::PPAdapter::Save();
    if (Bank()) {
        Bank()->ResetSouls();
        ApplyChargesForCurrentLevel(true, true);
        UpdateSliderMaxValueForLevel();
        UpdateAllSliders(Bank()->Total);
        UpdateForceFieldState();
    }
    RemovePointer();
}

// --- souls in -------------------------------------------------------------------------

int FlaskManagerBody::GetCollectedSoulParticleGrant() {
    const bool scaled = Tuning().scaleSoulEventParticlesByChargeCapacity && Bank() && Bank()->CapacityPerSlider > 0 &&
                        GetHooks().soulEventScalingActive && GetHooks().soulEventScalingActive();
    if (!scaled) return soulEventCarry.Plain();
    int drops = GetHooks().expectedSoulEventDrops ? GetHooks().expectedSoulEventDrops() : 0;
    // A missing hook or a count below 1 uses the tuned estimate, itself at least 1, so the
    // division below cannot be by zero.
    if (drops < 1) drops = std::max(1, Tuning().soulEventFallbackExpectedSoulDrops);
    const float raw = std::max(0.05f, Tuning().soulEventTargetChargeProgress) *
                      static_cast<float>(std::max(1, Bank()->CapacityPerSlider)) / static_cast<float>(drops);
    return soulEventCarry.Take(raw);
}

void FlaskManagerBody::AddSoul() {
    if (IsEternalWaveActive()) return;
    // The refresh comes before the full check and the grant, since both depend on the current
    // capacity.
    RefreshDynamicSoulCapacityIfNeeded(true);
    if (!Bank() || Bank()->IsFull()) return;
    const int grant = GetCollectedSoulParticleGrant();
    if (grant <= 0) return;
    Bank()->Add(grant);
    FlashSoulFeedback();
    UpdateForceFieldState();
}

void FlaskManagerBody::AddSoulsFromBoss() {
    if (IsEternalWaveActive() || !Bank()) return;
    const int amount = GetBossSoulRewardForCurrentWorld();
    if (amount <= 0) return;
    // The grant is cut to the free room. The inner max covers a total already above the limit,
    // which would otherwise turn the grant into a loss.
    Bank()->Add(std::min(amount, std::max(0, Bank()->MaxTotal() - Bank()->Total)));
    FlashSoulFeedback();
    UpdateAllSliders(Bank()->Total);
    UpdateForceFieldState();
}

// Pays a grant of souls and lets the gauge count up to it over 1.42 seconds. Progress eases out,
// so a count from 0 to 100 shows 75 at half time. The room is worked out in 64 bits, and a grant
// that does not fit is cut to it.
engine::Routine FlaskManagerBody::AnimateAddSouls(int amount) {
    if (IsEternalWaveActive() || amount < 1 || !Bank()) co_return;
    RefreshDynamicSoulCapacityIfNeeded(true);
    const long long room = static_cast<long long>(Bank()->CapacityPerSlider) * Bank()->MaxSlots - Bank()->Total;
    const int grant = static_cast<int>(std::min<long long>(amount, room));
    if (grant <= 0) co_return;
    // The gauge counts the souls up on its own; the bank holds the whole grant at once.
    UnsubscribeFromBank();
    const int from = Bank()->Total;
    Bank()->Add(grant);
    const int to = Bank()->Total;
    // The tap button stays off during the count; passing false for updateButton in the loop keeps
    // each step from turning it on again.
    links.SetTapInteractable(false);
    const float duration = 1.42f;
    float elapsed = 0;
    while (elapsed < duration) {
        co_await engine::NextFrame{};
        // The bank may have gone during the wait, so it is checked after every resume before being
        // used.
        if (!Bank()) co_return;
        elapsed += engine::Time::deltaTime();
        const float t = engine::Evaluate(engine::Ease::OutQuad, std::clamp(elapsed / duration, 0.0f, 1.0f));
        const int shown = static_cast<int>(engine::Mathf::RoundHalfToEven(from + static_cast<double>(to - from) * t));
        UpdateAllSliders(shown);
        UpdateSoulPresentationForTotal(shown, false);
    }
    // Ends on the bank's own total and not on the counted target, because souls may have come or
    // gone while the gauge was not listening.
    UpdateAllSliders(Bank()->Total);
    UpdateSoulPresentationForTotal(Bank()->Total, false);
    SetSliderButtonInteractable(true);
    SubscribeToBank();
    FlashSoulFeedback();
    UpdateForceFieldState();
}

// Gives one charge in either kind of slot. In the eternal slot the timer is synced afterwards, as
// this charge may have filled the bank and left nothing to wait for.
void FlaskManagerBody::GrantFullDrawChargeReward() {
    if (!Bank()) return;
    if (IsEternalWaveActive()) {
        GrantEternalCharges(1);
        SyncEternalRefillTimerWithChargeState();
        return;
    }
    RefreshDynamicSoulCapacityIfNeeded(true);
    if (Bank()->IsFull()) return;
    Bank()->Add(std::max(1, Bank()->CapacityPerSlider));
    FlashSoulFeedback();
    UpdateAllSliders(Bank()->Total);
    UpdateForceFieldState();
}

// --- chance, boss souls, time away ----------------------------------------------------

float FlaskManager::CalculateEffectiveSoulParticleChance(float baseChance, float maxBeforeFlask,
                                                         std::optional<float> flaskMultiplierOverride) {
    const float maxPre = std::clamp(maxBeforeFlask, 0.0f, 1.0f);
    float chance = std::clamp(baseChance, 0.0f, maxPre);
    if (SkillTreeManager* tree = SkillTreeManager::Instance) {
        chance += FlaskManagerBody::SoulParticleChancePerHauntingVelliskPoint * static_cast<float>(tree->GetSkillPoints("Haunting Vellisk"));
        chance = std::clamp(chance, 0.0f, maxPre);
    }
    if (FlaskBuff* buffs = FlaskBuff::Instance) {
        const float multiplier = flaskMultiplierOverride.value_or(buffs->SoulChanceMultiplier());
        chance = std::clamp(chance * std::max(0.0f, multiplier), 0.0f, 1.0f);
    } else if (flaskMultiplierOverride) {
        chance = std::clamp(chance * std::max(0.0f, *flaskMultiplierOverride), 0.0f, 1.0f);
    }
    float armourCards = 0;
    if (SoulArmoryManager* armory = SoulArmoryManager::Instance) {
        chance += std::max(0.0f, armory->GetEquippedSoulPowerChanceSum());
        armourCards = std::max(0.0f, armory->GetEquippedArmorSoulPowerChanceSum());
    }
    // The armour term holds the armour cards and the pets: count the cards once.
    chance += std::max(0.0f, CastleStats::ArmorSoulPowerChance() - armourCards);
    chance += std::max(0.0f, StatLedger::Game().Sum(Stat::SoulParticleChance, SourceKind::EternalStats));
    return std::clamp(chance, 0.0f, 1.0f);
}

// The reward falls in a straight line from world 1 and stops at the minimum: a start of 20, a
// decay of 2 and world 4 give 14 percent, returned as 0.14. The minimum is held at or below the
// start, so a high one cannot raise the reward.
float FlaskManagerBody::GetBossSoulRewardPercent01ForWorld(int world) const {
    const float start = std::clamp(Tuning().bossSoulRewardStartPercent, 0.0f, 100.0f);
    const float minimum = std::clamp(Tuning().bossSoulRewardMinimumPercent, 0.0f, start);
    const float percent = std::max(minimum, start - std::max(0.0f, Tuning().bossSoulRewardDecayPercentPerWorldNumber) *
                                                        static_cast<float>(std::max(0, world - 1)));
    return percent / 100.0f;
}

float FlaskManagerBody::GetBossSoulRewardPercentForCurrentWorld() const {
    return GetBossSoulRewardPercent01ForWorld(GetPacingWorldNumber()) * 100.0f;
}

// Refreshes the capacity first, because the reward is a part of it: 0.14 of 250 souls is 35. A
// small capacity still yields one soul, while the eternal slot yields none.
int FlaskManagerBody::GetBossSoulRewardForCurrentWorld() {
    if (IsEternalWaveActive() || !Bank()) return 0;
    RefreshDynamicSoulCapacityIfNeeded(true);
    const double souls = static_cast<double>(GetBossSoulRewardPercent01ForWorld(GetPacingWorldNumber())) *
                         static_cast<double>(Bank()->CapacityPerSlider);
    return std::max(1, engine::Mathf::SaturatingCast<int>(engine::Mathf::RoundHalfToEven(souls)));
}

float FlaskManagerBody::GetExpectedSoulIncomePerMinute(int world) const {
    return GetExpectedEnemyKillsPerMinute(world) * std::clamp(Tuning().expectedSoulDropChance, 0.01f, 1.0f);
}

// Estimates souls per minute for time away and for the time-to-full display. The chance passes
// through the same calculation as live drops, and soul bloom then adds up to as much again.
// Without a run, the tuned wave pace supplies the kill rate.
double FlaskManagerBody::GetExpectedOfflineSoulIncomePerMinute(bool includeTemporarySoulChance) const {
    if (!Bank()) return 0;
    double rate = GetExpectedEnemyKillsPerMinute(GetPacingWorldNumber());
    if (RunView* run = RunView::Current()) {
        const int world = GetPacingWorldNumber();
        double kills = 0, seconds = 0;
        for (int wave = 1; wave <= 4; ++wave) {
            const int k = GetExpectedWaveEnemyKillCount(world, wave);
            kills += k;
            seconds += std::max(0.0f, run->WaveInterval()) + std::max(0.01f, run->BetweenEnemies()) * std::max(0, k);
        }
        // The run's own timing replaces the tuned pace: 19 kills in four waves with 10 seconds
        // between waves and 1 between enemies take 59 seconds, about 19.3 a minute. Zero kills or
        // zero time gives no income and avoids the division.
        rate = kills > 0 && seconds > 0 ? kills / seconds * 60.0 : 0.0;
    }
    std::optional<float> multiplier;
    // The override leaves temporary boosts out. When they are to count, it stays empty and the
    // live multiplier is used.
    if (!includeTemporarySoulChance && FlaskBuff::Instance)
        multiplier = FlaskBuff::Instance->SoulChanceMultiplierWithoutTemporary();
    const double chance =
        CalculateEffectiveSoulParticleChance(std::clamp(Tuning().expectedSoulDropChance, 0.01f, 1.0f), 1.0f, multiplier);
    const double bloom =
        1.0 + std::clamp(StatLedger::Game().Sum(Stat::SoulBloom, SourceKind::EternalStats), 0.0f, 1.0f);
    return std::max(0.0, rate * chance * bloom);
}

// Splits the absence into a part still under the temporary boost and a plain rest, each at its own
// rate. For 60 minutes away with 20 boosted, rates of 2 and 3 and an efficiency of 0.5, that is
// (40 x 2 + 20 x 3) x 0.5 = 70 souls. The result is not limited to the bank's free room.
int FlaskManagerBody::CalculateOfflineSoulsForMinutes(double minutesAway, float efficiency,
                                                  double temporarySoulChanceMinutes) {
    // Written as a negated comparison so that a NaN duration is turned away along with zero and
    // negative ones.
    if (IsEternalWaveActive() || !Bank() || !(minutesAway > 0)) return 0;
    RefreshDynamicSoulCapacityIfNeeded(true);
    const double away = std::max(0.0, minutesAway);
    const double buffed = std::min(away, std::max(0.0, temporarySoulChanceMinutes));
    const double plain = std::max(0.0, away - buffed);
    const double plainRate = std::max(0.0, GetExpectedOfflineSoulIncomePerMinute(false));
    const double buffedRate = buffed > 0 ? std::max(0.0, GetExpectedOfflineSoulIncomePerMinute(true)) : 0.0;
    const double souls = (plain * plainRate + buffed * buffedRate) * std::max(0.0f, efficiency);
    if (!(souls > 0)) return 0;
    if (souls >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(std::floor(static_cast<float>(souls)));
}

// Returns false with a zero time when the bank is full or nothing is coming in, so callers must
// test the result before showing the time. In a normal slot it divides the missing souls by the
// income: 90 souls at 3 a minute take 30 minutes. The eternal slot asks its refill timer instead.
bool FlaskManagerBody::TryGetTimeUntilDrawChargesFull(engine::TimeSpan& time) {
    time = engine::TimeSpan::Zero;
    if (!Bank() || Bank()->CapacityPerSlider <= 0 || Bank()->MaxSlots <= 0) return false;
    if (!IsEternalWaveActive()) RefreshDynamicSoulCapacityIfNeeded(true);
    const int missing = Bank()->MaxTotal() - Bank()->Total;
    if (missing <= 0) return false;
    if (IsEternalWaveActive()) return TryGetTimeUntilEternalDrawChargesFull(missing, time, EternalNow());
    const double rate = std::max(0.0, GetExpectedOfflineSoulIncomePerMinute(true));
    if (rate <= 0) return false;
    const double minutes = missing / rate;
    if (!std::isfinite(minutes) || minutes <= 0) return false;
    time = engine::TimeSpan::FromMinutes(minutes);
    return true;
}

// --- the eternal slot -------------------------------------------------------------------
// Fixed charges that refill one every tuned minutes of trusted time (FlaskEternalRefill),
// the world eternal cards roll at, and the batch plans (FlaskEternalPlan).

int FlaskManagerBody::GetEternalStatWorldNumber(int fallbackWorld) const {
    if (IsEternalWaveActive() && Tuning().eternalUseFixedWorldNumber) return std::max(1, Tuning().eternalFixedWorldNumber);
    return std::max(1, fallbackWorld);
}

int FlaskManagerBody::GetEternalMaxSoulTotal() const { return Bank() ? std::max(0, Bank()->MaxTotal()) : 0; }

int FlaskManagerBody::GetEternalOpeningSoulTotal() const {
    if (!Bank()) return 0;
    // The eternal opening counts unlocked charges, not the slots that run modifiers add: with 3
    // unlocked, 7 effective slots and a capacity of 2, it is 6 souls out of 14.
    const int charges = IsEternalWaveActive() ? std::max(1, level.UnlockedCharges()) : std::max(1, Bank()->MaxSlots);
    return charges * Bank()->CapacityPerSlider;
}

// A missing bank or a zero limit counts as full, so no refill timer is started for a bank that
// cannot take charges.
bool FlaskManagerBody::IsEternalSoulBankFull() const {
    const int max = GetEternalMaxSoulTotal();
    return !Bank() || max <= 0 || Bank()->Total >= max;
}

void FlaskManagerBody::GrantEternalCharges(int charges) {
    if (charges < 1 || !Bank()) return;
    const int missing = GetEternalMaxSoulTotal() - Bank()->Total;
    if (missing < 1) return;
    const int per = std::max(1, Bank()->CapacityPerSlider);
    // Rounds up to the charges that still fit, which keeps the product below small even for a huge
    // request. With 3 souls missing at 2 a charge, 2 are needed; their 4 souls are then cut to the
    // missing 3.
    const int needed = std::max(1, (missing + per - 1) / per);
    const long long add = std::min<long long>(missing, static_cast<long long>(per) * std::min(charges, needed));
    if (add <= 0) return;
    Bank()->Add(static_cast<int>(add));
    UpdateAllSliders(Bank()->Total);
    UpdateForceFieldState();
}

void FlaskManagerBody::GrantEternalFullRefill() {
    if (!Bank()) return;
    const int opening = GetEternalOpeningSoulTotal();
    if (opening <= 0) return;
    // Sets the total instead of adding to it, so repeating the refill does not pile up souls.
    Bank()->SetTotal(opening);
    UpdateAllSliders(Bank()->Total);
    UpdateForceFieldState();
    refill.Clear();
}

engine::DateTime FlaskManagerBody::EternalNow() {
    // The trusted clock's fallback: the refill never waits for the network.
    return TrustedTime::UtcNow();
}

void FlaskManagerBody::SyncEternalRefillTimerWithChargeState() {
    if (!IsEternalWaveActive() || !Tuning().eternalHourlyRefillEnabled || !Bank()) return;
    // A full bank has nothing to wait for, so its timer is dropped; otherwise one is made sure of.
    // Code that changes the total or the slot count calls this afterwards.
    if (IsEternalSoulBankFull()) refill.Clear();
    else refill.Ensure(Tuning(), EternalNow());
}

void FlaskManagerBody::TickEternalHourlyRefill() { TickEternalHourlyRefill(EternalNow()); }

// Takes the time as a parameter so that Update can use one reading for both the payment and the
// countdown.
void FlaskManagerBody::TickEternalHourlyRefill(engine::DateTime now) {
    if (!IsEternalWaveActive() || !Tuning().eternalHourlyRefillEnabled || !Bank()) return;
    refill.Tick(*this, Tuning(), now);
}

bool FlaskManagerBody::TryGetTimeUntilEternalDrawChargesFull(int missingSouls, engine::TimeSpan& time,
                                                             engine::DateTime now) const {
    if (!Bank()) {
        time = engine::TimeSpan::Zero;
        return false;
    }
    return refill.TryGetTimeUntilFull(Tuning(), missingSouls, Bank()->CapacityPerSlider, time, now);
}

void FlaskManagerBody::UpdateEternalRefillOverlay(engine::DateTime now) {
    // The countdown is wanted only while not even one draw can be paid for; a partly filled bank
    // refills without it.
    refill.UpdateOverlay(Tuning(), now, IsEternalWaveActive() && Bank() && !CanAffordCardSpawn(Bank()->Total));
}

void FlaskManagerBody::InitEternalFlaskOnCreate() {
    if (!IsEternalWaveActive() || !Bank()) return;
    // A new eternal run's flask starts full, once.
    const bool pending = FlaskSaveKeys::EternalInitialChargeRefillPending.Get() == 1;
    // With neither key stored, the run counts as already seen and gets no opening refill. A
    // pending refill with no seen key counts as unseen, so the mark is written below.
    int seen = FlaskSaveKeys::EternalInitialFlaskInitSeen.Has() ? FlaskSaveKeys::EternalInitialFlaskInitSeen.Get()
                                                                : (pending ? 0 : 1);
    if (pending) {
        // The pending key is deleted and saved before the refill, so a stop in between cannot lead
        // to a second refill on the next start.
        FlaskSaveKeys::EternalInitialChargeRefillPending.Delete();
        MyGame::PPAdapter::Save();
        GrantEternalFullRefill();
        if (seen != 1) {
            FlaskSaveKeys::EternalInitialFlaskInitSeen.Set(1);
            MyGame::PPAdapter::Save();
        }
    } else if (seen != 1) {
        // Only a run that is still before its practice phase starts full here; a session
        // resumed later keeps the charges it had.
        if (EternalWaveSession::HasActiveSession() && RunSaves::EternalWaveDummyIntroPending.Get() == 1 &&
            level.DrawsThisLevel() == 0 && Bank()->Total < GetEternalMaxSoulTotal())
            GrantEternalFullRefill();
        FlaskSaveKeys::EternalInitialFlaskInitSeen.Set(1);
        MyGame::PPAdapter::Save();
    }
    eternalPlan.LoadCounters(IsEternalWaveActive());
    refill.Load();
    // Comes last, because it acts on the loaded timer and on the total left by the opening refill.
    SyncEternalRefillTimerWithChargeState();
}

float FlaskManagerBody::GetEternalMythicChanceForLevel(int levelIndex) const {
    const float chance = Tuning().levelConfigs.empty() ? Tuning().eternalLegendaryMythicChancePercent
                                              : GetRarityChancesForLevel(levelIndex).mythicChance;
    return std::clamp(chance, 0.0f, 100.0f);
}

FlaskManagerBody::EternalDrawPlan FlaskManagerBody::BuildEternalDrawPlan() {
    return eternalPlan.Build(Tuning(), GetRarityChancesForLevel(CurrentLevelIndex()), SpellManager::Instance,
                             IsEternalWaveActive());
}

// --- the gauge ------------------------------------------------------------------------

void FlaskManagerBody::ApplySliderMaxValues() { gauge.ApplyMaxValues(Bank() ? Bank()->CapacityPerSlider : 0); }

// Shows the total it is given, not the bank's, so that a counting animation can display values in
// between. The moth lock counts as ready even when the souls would not pay for a draw.
void FlaskManagerBody::UpdateAllSliders(int total) {
    if (!gauge.HasSoulSlider() || !Bank()) return;
    gauge.ShowTotal(total, Bank()->CapacityPerSlider, openDraw.HeldByMoth() || CanAffordCardSpawn(total),
                    Tuning());
}

void FlaskManagerBody::UpdateSoulPresentationForTotal(int total, bool updateButton) {
    UpdateGlobeSpawnEffect(total);
    if (updateButton) SetSliderButtonInteractable(true);
    RefreshTooltip();
    // The onboarding pointer is asked for only at level 1, before the first ascension and with a
    // full charge in hand. Any other state passes false, which withdraws the request.
    pointer.Want(Bank() && total >= Bank()->CapacityPerSlider && Tuning().enableLegacyFlaskOnboardingPointer &&
                     !HasAscendedOnce() && level.Current() == 1,
                 Tuning().enableLegacyFlaskOnboardingPointer);
}

void FlaskManagerBody::UpdateGlobeSpawnEffect(int total) {
    gauge.ShowGlow(openDraw.HeldByMoth() || CanAffordCardSpawn(total));
}

std::string FlaskManagerBody::GetSoulsTooltipText() const {
    if (!Bank()) return "0%";
    if (CanAffordCardSpawn(Bank()->Total)) return "100%";
    const double ratio = static_cast<double>(Bank()->Total) / std::max(1, Bank()->CapacityPerSlider);
    // Rounds down and stops at 99, so 199 of 200 souls reads 99%. Only a total that pays for a
    // draw reads 100%.
    const int percent = std::clamp(static_cast<int>(std::floor(ratio * 100.0)), 0, 99);
    return fmt::format("{}%", percent);
}

engine::Transform* FlaskManagerBody::TooltipAnchor() {
    return links.TooltipAnchor(transform());
}

void FlaskManagerBody::RefreshTooltip() {
    TooltipSystem* tooltip = TooltipSystem::Instance;
    if (!tooltip || !Bank() || !tooltip->IsVisible()) return;
    tooltip->TryUpdate(GetSoulsTooltipText(), TooltipAnchor(), Tuning().notEnoughSoulsTooltipOffset);
}

// With a charge ready, a registered hook takes over the draw. Without a hook, or without enough
// souls, the tap goes to SpawnCards.
void FlaskManagerBody::OnFlaskTapped() {
    if (!Bank() || IsBusy()) return;
    if (HasAvailableDrawCharge() && GetHooks().drawRequested) {
        GetHooks().drawRequested();
        return;
    }
    SpawnCards();
}

void FlaskManagerBody::UpdateForceFieldState() {
    if (Bank()) gauge.UpdateForceField(Bank()->Total, Bank()->CapacityPerSlider, Bank()->MaxSlots);
}

void FlaskManagerBody::FlashSoulFeedback() { gauge.Flash(Tuning()); }

// A request to enable is refused while cards are being dealt or the moth holds the flask, so
// callers can pass true without checking either.
void FlaskManagerBody::SetSliderButtonInteractable(bool interactable) {
    links.SetTapInteractable(interactable && !openDraw.Dealing() && !openDraw.HeldByMoth());
}

// Also runs on release, where the glow and the button are worked out again from the current total
// instead of from remembered values.
void FlaskManagerBody::ApplySpiritMothLockVisuals() {
    if (openDraw.HeldByMoth()) {
        gauge.HoldGlowOn();
        links.SetTapInteractable(false);
        return;
    }
    UpdateGlobeSpawnEffect(Bank() ? Bank()->Total : 0);
    SetSliderButtonInteractable(true);
}

void FlaskManagerBody::BeginSpiritMothAnimationLock() {
    openDraw.HoldForMoth();
    ApplySpiritMothLockVisuals();
}

void FlaskManagerBody::EndSpiritMothAnimationLock() {
    // When the release reports false, the visuals are left as they are.
    if (!openDraw.ReleaseForMoth()) return;
    ApplySpiritMothLockVisuals();
}

engine::Routine FlaskManagerBody::DelayedUpdateSliders(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (Bank()) UpdateAllSliders(Bank()->Total);
    UpdateForceFieldState();
}

bool FlaskManagerBody::IsPointerActive() const { return pointer.IsActive(); }

void FlaskManagerBody::RemovePointer() { pointer.Remove(); }

// --- life -----------------------------------------------------------------------------

void FlaskManagerBody::SubscribeToBank() {
    if (!Bank()) return;
    sliderSub_ = Bank()->OnChanged.Subscribe([this](int total) { UpdateAllSliders(total); });
    presentationSub_ = Bank()->OnChanged.Subscribe([this](int total) { HandleSliderChanged(total); });
}

void FlaskManagerBody::UnsubscribeFromBank() {
    sliderSub_.Reset();
    presentationSub_.Reset();
}

void FlaskManagerBody::Awake() {
    // A flask that fails to claim the instance stops here, and the later callbacks check the same
    // claim.
    if (!claim_.Record(ClaimInstance())) return;
    if (engine::Button* tap = links.TapTarget()) clickSub_ = tap->onClick.Subscribe([this] { OnFlaskTapped(); });
    links.SetBank(SoulBank::Instance);
    if (!Bank()) return;
    level.Load(static_cast<int>(Tuning().levelConfigs.size()), IsEternalWaveActive());
    // The order matters: the slot count is needed to set the capacity, and both are needed before
    // the second call can limit and draw the total. All of this precedes the bank's load.
    ApplyChargesForCurrentLevel(false, false);
    UpdateSliderMaxValueForLevel();
    ApplyChargesForCurrentLevel(true, true);
    sliderSub_ = Bank()->OnChanged.Subscribe([this](int total) { UpdateAllSliders(total); });
    Bank()->Load();
    // Follows the load so that the refund is added to the stored total.
    RefundUnkeptDraw();
    // The draw count must be in place before the eternal set-up below, which reads it to tell
    // whether the run has drawn yet.
    level.LoadDrawCount(IsEternalWaveActive());
    tuning_.RepairMythicEffects();
    InitEternalFlaskOnCreate();
    gauge.ResetFeedback(Tuning());
    rarityRoll.Load();
    presentationSub_ = Bank()->OnChanged.Subscribe([this](int total) { HandleSliderChanged(total); });
    // The draw screen starts closed, its toggles wired and its controls transparent.
    if (DrawViews().spawnPanel) DrawViews().spawnPanel->SetActive(false);
    drawPanel.InitViewToggles(*this);
    drawPanel.PrepareFadeTargets(*this);
    drawPanel.UpdateToggleVisibility(*this, HasAscendedOnce());
}

void FlaskManagerBody::Start() {
    if (claim_.Lost()) return;
    drawPanel.ShowLevel(level.Current());
    if (DrawViews().legendPanel) DrawViews().legendPanel->SetActive(false);
    refill.HideOverlay();
    drawPanel.InitLoadoutTabToggles(*this);
    drawPanel.SubscribeDrawScreen(*this);
    drawPanel.UpdateRerollButtonState(*this, CurrentDragonEssences());
}

void FlaskManagerBody::OnEnable() {
    if (claim_.Lost()) return;
    // A chosen modifier can add slots and so make a full bank not full, which is why the timer is
    // synced after the charges.
    modifierSub_ = EternalRunModifierService::ModifierSelected().Subscribe([this](EternalRunModifierId) {
        ApplyChargesForCurrentLevel(true, true);
        SyncEternalRefillTimerWithChargeState();
    });
    // Tries again to find the bank, in case it did not exist yet when Awake ran.
    if (!Bank()) links.SetBank(SoulBank::Instance);
    if (!Bank()) return;
    SubscribeToBank();
    ApplyChargesForCurrentLevel(true, true);
    UpdateAllSliders(Bank()->Total);
    UpdateSoulPresentationForTotal(Bank()->Total, true);
}

void FlaskManagerBody::OnDisable() {
    modifierSub_.Reset();
    UnsubscribeFromBank();
    RemovePointer();
}

void FlaskManagerBody::Update() {
    // The periodic check is not forced, so it touches the bank only after a change in world, level
    // or minutes.
    if (ShouldUseDynamicSoulChargeCapacity()) {
        if (capacityRefresh.TickDue(engine::Time::deltaTime(), Tuning().dynamicSoulCapacityRefreshInterval))
            RefreshDynamicSoulCapacityIfNeeded(false);
    }
    pointer.Sync(Tuning().enableLegacyFlaskOnboardingPointer);
    if (IsEternalWaveActive()) {
        // A step that fell due is paid before the countdown is drawn.
        const engine::DateTime now = EternalNow();
        TickEternalHourlyRefill(now);
        UpdateEternalRefillOverlay(now);
    } else {
        refill.HideOverlayIfShown();
    }
    if (IsSpawnPanelOpen()) drawPanel.RefreshCardSelectionResponsiveLayoutIfNeeded(*this);
}

void FlaskManagerBody::OnDestroy() {
    // A flask that lost the claim must not go on to ReleaseInstance, because the instance belongs
    // to another one.
    if (claim_.Lost()) return;
    UnsubscribeFromBank();
    drawPanel.UnsubscribeDrawScreen();
    modifierSub_.Reset();
    clickSub_.Reset();
    RemovePointer();
    ReleaseInstance();
}

void FlaskManagerBody::OnApplicationQuit() {
    if (claim_.Lost()) return;
    // The timer is brought in line with the charges before the bank is saved.
    if (IsEternalWaveActive() && Tuning().eternalHourlyRefillEnabled) SyncEternalRefillTimerWithChargeState();
    if (Bank()) Bank()->Save();
}

// --- the draw's rates, its screen and its level ---------------------------------------

const RaritySpawnChances& FlaskManagerBody::DefaultChances() {
    static const RaritySpawnChances none{};
    return none;
}

int FlaskManagerBody::GetGoldMinutesForRarity(Rarity rarity) const {
    switch (rarity) {
        case Rarity::Uncommon: return Tuning().eternalGoldMinutesUncommon;
        case Rarity::Rare: return Tuning().eternalGoldMinutesRare;
        case Rarity::Epic: return Tuning().eternalGoldMinutesEpic;
        case Rarity::Legendary: return Tuning().eternalGoldMinutesLegendary;
        // Common and any value without a case of its own share this price, including an unexpected
        // number cast by the card hook.
        default: return Tuning().eternalGoldMinutesCommon;
    }
}

// Turns the level into an index within the list; a level beyond the last entry uses the last one.
// It also returns 0 for an empty list, so callers check for that before indexing.
int FlaskManagerBody::CurrentLevelIndex() const {
    if (Tuning().levelConfigs.empty()) return 0;
    const int current = IsEternalWaveActive() ? 1 : level.Current();
    return std::clamp(current - 1, 0, static_cast<int>(Tuning().levelConfigs.size()) - 1);
}

// A tuned eternal entry is returned as it stands. Otherwise the weights go through
// EffectiveChances with the level's minutes, and with a null pointer when there are no levels.
RaritySpawnChances FlaskManagerBody::GetRarityChancesForLevel(int levelIndex) const {
    if (IsEternalWaveActive() && !Tuning().eternalRarityChances.empty()) return Tuning().eternalRarityChances.front();
    const bool eternal = IsEternalWaveActive();
    if (Tuning().levelConfigs.empty())
        return FlaskRarityRoll::EffectiveChances(Tuning(), nullptr, GetMinutesPerChargeForLevelIndex(levelIndex), eternal);
    levelIndex = std::clamp(levelIndex, 0, static_cast<int>(Tuning().levelConfigs.size()) - 1);
    return FlaskRarityRoll::EffectiveChances(Tuning(), &Tuning().levelConfigs[levelIndex].chances,
                                             GetMinutesPerChargeForLevelIndex(levelIndex), eternal);
}

float FlaskManagerBody::GetLegendaryBaseChanceForCurrentDraw() const {
    return std::clamp(GetRarityChancesForLevel(CurrentLevelIndex()).legendaryChance, 0.0f, 100.0f);
}

Rarity FlaskManagerBody::GetRandomRarityWithPityAndLevel() {
    const int index = CurrentLevelIndex();
    const RaritySpawnChances chances = GetRarityChancesForLevel(index);
    const FlaskLevelConfig* config = Tuning().levelConfigs.empty() ? nullptr : &Tuning().levelConfigs[index];
    return rarityRoll.Roll(chances, config, GetLegendaryBaseChanceForCurrentDraw());
}

void FlaskManagerBody::ApplyLegendaryPityBonusIfNeeded(bool legendaryDrawn, float baseLegendaryForLevel) {
    rarityRoll.GrowPity(legendaryDrawn, baseLegendaryForLevel, !Tuning().levelConfigs.empty());
}

void FlaskManagerBody::ShowNotEnoughSoulsTooltip() {
    if (IsEternalWaveActive() || !Bank()) return;
    if (TooltipSystem* tooltip = TooltipSystem::Instance)
        tooltip->Show(GetSoulsTooltipText(), TooltipAnchor(), Tuning().notEnoughSoulsTooltipOffset, true);
}

void FlaskManagerBody::ShowSpawnPanel() {
    drawPanel.Open(*this, level.Current(), level.DrawsThisLevel(),
                   Tuning().levelConfigs.empty() ? nullptr : &Tuning().levelConfigs[CurrentLevelIndex()]);
}

// Raises the level by at most one per call and starts the count again at 0, so 12 draws against a
// need of 10 carry nothing over. The toggles are updated at the end whether or not a level was
// gained.
void FlaskManagerBody::CheckForLevelUp() {
    if (!IsEternalWaveActive() && !Tuning().levelConfigs.empty()) {
        const auto& config = Tuning().levelConfigs[CurrentLevelIndex()];
        if (level.DrawsThisLevel() >= config.spawnsToNextLevel) {
            level.LevelUp(static_cast<int>(Tuning().levelConfigs.size()));
            drawPanel.ResetViewToggles(*this, true);
            drawPanel.OpenXPPanel();
            drawPanel.ShowLevel(level.Current());
            // The index is read again because the level has just changed: the panel needs the new
            // level's draw goal, while config still refers to the old one.
            drawPanel.ShowLevelReached(Tuning().levelConfigs[CurrentLevelIndex()].spawnsToNextLevel);
            // LevelUp only writes the level and the count; this stores both.
            MyGame::PPAdapter::Save();
            RemovePointer();
            // Slots come before capacity here too, and the display waits until both are set.
            ApplyChargesForCurrentLevel(true, false);
            UpdateSliderMaxValueForLevel();
            RefreshDynamicSoulCapacityIfNeeded(true);
            if (Bank()) UpdateAllSliders(Bank()->Total);
            UpdateForceFieldState();
            drawPanel.ShowLevelUpText(*this);
        }
    }
    drawPanel.UpdateToggleVisibility(*this, HasAscendedOnce());
}

// Unlike the full sync, this only starts a timer and does not clear one.
void FlaskManagerBody::KeepRefillRunning() {
    if (IsEternalWaveActive() && Tuning().eternalHourlyRefillEnabled && !IsEternalSoulBankFull()) refill.Ensure(Tuning(), EternalNow());
}

void FlaskManagerBody::GrowPityAfterBatch(bool legendaryDealt) {
    // One call covers the whole batch, so pity moves a single step however many cards were dealt.
    ApplyLegendaryPityBonusIfNeeded(legendaryDealt, GetRarityChancesForLevel(CurrentLevelIndex()).legendaryChance);
}

void FlaskManagerBody::RefundUnkeptDraw() {
    int owed = 0;
    if (!Bank() || !FlaskOpenDraw::Owed(owed)) return;
    MyGame::SaveChange change;
    // A refused write (a slot switch running) keeps the note for the next start.
    if (owed > 0 && !Bank()->Add(owed)) return;
    // The note goes only after the souls are back; the other order could lose them if the add were
    // refused. An owed amount of zero or less adds nothing and just clears the note.
    FlaskOpenDraw::DropOwed();
    engine::Log::Info("[FlaskManager] A draw dealt but never kept gave back its " + std::to_string(owed) + " souls.");
}

int FlaskManagerBody::CurrentDragonEssences() const {
    return DragonEssenceManager::Instance ? DragonEssenceManager::Instance->Essences : 0;
}

