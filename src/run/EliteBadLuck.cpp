/*
 * Raises an elite's chance with each wave it could have come in and did not, and spreads that
 * chance over the wave's checks. PrepareWave fixes the check chances from the miss counts,
 * MarkSpawn notes what came, and CompleteWave turns the notes into new counts, saves them and
 * clears the wave. For the yellow elite the day's drops first pull the base, increase and cap
 * toward their floors. The miss counts are stored per slot, the day under one pair of keys for
 * both.
 */
#include "run/EliteBadLuck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/data/WallClock.h"
#include "state/RunSaves.h"

float EliteBadLuck::WaveChance(float baseChance, float increasePerMiss, float maxChance, int missedWaves) {
    const float b = std::clamp(baseChance, 0.0f, 1.0f);
    const float chance = b + std::max(0.0f, increasePerMiss) * static_cast<float>(std::max(0, missedWaves));
    // A cap below the base gives way to the base. Base 0.1, increase 0.05 and cap 0.3 give 0.2
    // after two misses and 0.3 from the fourth on.
    const float cap = std::clamp(std::max(maxChance, b), 0.0f, 1.0f);
    return std::clamp(std::min(chance, cap), 0.0f, 1.0f);
}

float EliteBadLuck::CheckChance(float waveChance, int checks) {
    const double w = std::clamp(static_cast<double>(waveChance), 0.0, 1.0);
    // Solves 1 - (1 - c)^n = w for c: a wave chance of 0.36 over 2 checks gives 0.2 each, as 1 -
    // 0.8 * 0.8 = 0.36.
    const double c = 1.0 - std::pow(1.0 - w, 1.0 / static_cast<double>(std::max(1, checks)));
    return static_cast<float>(std::clamp(c, 0.0, 1.0));
}

// --- one wave -----------------------------------------------------------------------------

void EliteBadLuck::PrepareWave(const SpawnerTuning& tuning, int checks, bool blueRollable, bool yellowRollable) {
    checks_ = std::max(0, checks);
    tracking_ = checks > 0 && tuning.enableEliteBadLuckProtection;
    blueSpawned_ = yellowSpawned_ = false;
    // With tracking off, CompleteWave leaves the miss counts alone and saves nothing.
    if (!tracking_) {
        blueRollable_ = yellowRollable_ = false;
        blueCheckChance_ = yellowCheckChance_ = 0;
        return;
    }
    blueRollable_ = blueRollable;
    yellowRollable_ = yellowRollable;
    // Worked out even for a kind that is not rollable; the rollable flags only decide which counts
    // CompleteWave touches.
    blueCheckChance_ = CheckChance(WaveChance(tuning.blueEliteBaseWaveChance, tuning.blueEliteWaveChanceIncrease,
                                              tuning.blueEliteMaxWaveChance, blueMissed_),
                                   checks);
    float base = 0, increase = 0, max = 0;
    YellowWaveChanceConfig(tuning, base, increase, max);
    yellowCheckChance_ = CheckChance(WaveChance(base, increase, max, yellowMissed_), checks);
}

float EliteBadLuck::CheckChanceOr(Kind kind, float fallback) const {
    switch (kind) {
        case Kind::YellowGold: return yellowCheckChance_;
        case Kind::BlueLootBox: return blueCheckChance_;
        default: return fallback;
    }
}

void EliteBadLuck::MarkSpawn(Kind kind) {
    switch (kind) {
        case Kind::YellowGold: yellowSpawned_ = true; break;
        case Kind::BlueLootBox: blueSpawned_ = true; break;
        default: break;
    }
}

bool EliteBadLuck::SpawnedThisWave(Kind kind) const {
    return kind == Kind::YellowGold ? yellowSpawned_ : kind == Kind::BlueLootBox && blueSpawned_;
}

void EliteBadLuck::CompleteWave() {
    if (tracking_) {
        if (blueRollable_) blueMissed_ = blueSpawned_ ? 0 : blueMissed_ + 1;
        if (yellowRollable_) yellowMissed_ = yellowSpawned_ ? 0 : yellowMissed_ + 1;
        Save();
    }
    // Has to come after the counting, which reads the flags this wipes.
    ClearWave();
}

void EliteBadLuck::ClearWave() {
    checks_ = 0;
    blueCheckChance_ = yellowCheckChance_ = 0;
    tracking_ = blueRollable_ = yellowRollable_ = false;
    blueSpawned_ = yellowSpawned_ = false;
}

// --- the missed waves ------------------------------------------------------------------------

void EliteBadLuck::Load() {
    const bool eternal = SaveSlotManager::CurrentSlot() == SaveSlot::Eternal;
    blueMissed_ = std::max(0, (eternal ? RunSaves::BlueEliteMissedWavesEternal : RunSaves::BlueEliteMissedWavesNormal).Get());
    yellowMissed_ =
        std::max(0, (eternal ? RunSaves::YellowEliteMissedWavesEternal : RunSaves::YellowEliteMissedWavesNormal).Get());
    // A wave under way is dropped, because its chances came from the counts held before the load.
    ClearWave();
}

void EliteBadLuck::Save() const {
    const bool eternal = SaveSlotManager::CurrentSlot() == SaveSlot::Eternal;
    (eternal ? RunSaves::BlueEliteMissedWavesEternal : RunSaves::BlueEliteMissedWavesNormal).Set(std::max(0, blueMissed_));
    (eternal ? RunSaves::YellowEliteMissedWavesEternal : RunSaves::YellowEliteMissedWavesNormal).Set(std::max(0, yellowMissed_));
    MyGame::PPAdapter::Save();
}

// --- the yellow elite's day --------------------------------------------------------------------

engine::DateTime EliteBadLuck::UtcNow() {
    engine::DateTime now;
    // Tries the secure time first, then the plainer TrustedTime reading, and last the wall clock,
    // so the day has a time to go by even when both fail.
    if (TrustedTime::TryGetSecureUtc(now, warnedMissingTime_, "EnemySpawner", true)) return now;
    if (TrustedTime::TryGetUtcNow(now, false)) return now;
    return engine::WallClock::UtcNow();
}

engine::DateTime EliteBadLuck::NextReset(const SpawnerTuning& tuning, engine::DateTime utc) {
    const engine::DateTime boundary = utc.Date() +
                                      engine::TimeSpan::FromHours(std::clamp(tuning.sandglassEliteResetHourUtc, 0, 23)) +
                                      engine::TimeSpan::FromMinutes(std::clamp(tuning.sandglassEliteResetMinuteUtc, 0, 59));
    // The boundary itself belongs to the new day: with a reset at 05:00, 04:59 gives 05:00 the
    // same day, and 05:00 gives 05:00 the day after.
    return utc >= boundary ? boundary + engine::TimeSpan::FromDays(1) : boundary;
}

void EliteBadLuck::RefreshDay(const SpawnerTuning& tuning) {
    const engine::DateTime now = UtcNow();
    // Measured from the last reset, not from today: one made on Monday at 10:00 holds until
    // Tuesday 05:00, and several days away still bring a single reset.
    if (!lastReset_ || now >= NextReset(tuning, *lastReset_)) {
        yellowDropsToday_ = 0;
        lastReset_ = now;
        SaveDay();
    }
}

void EliteBadLuck::LoadDay() {
    yellowDropsToday_ = std::max(0, RunSaves::YellowEliteDailyRewardCount.Get());
    lastReset_.reset();
    const std::string text = RunSaves::YellowEliteLastResetUtc.Get();
    // Blank or unparsable text leaves lastReset_ empty, which the next RefreshDay takes as a new
    // day.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    if (auto parsed = engine::DateTime::ParseRoundTrip(text))
        lastReset_ = parsed->Kind() == engine::DateTimeKind::Local ? parsed->ToUniversalTime() : *parsed;
}

void EliteBadLuck::SaveDay() const {
    RunSaves::YellowEliteDailyRewardCount.Set(std::max(0, yellowDropsToday_));
    if (lastReset_)
        RunSaves::YellowEliteLastResetUtc.Set(lastReset_->SpecifyKind(engine::DateTimeKind::Utc).ToRoundTripString());
    MyGame::PPAdapter::Save();
}

void EliteBadLuck::RegisterYellowDrop(const SpawnerTuning& tuning) {
    // The day turns over before the count goes up; the other way round, the first drop after the
    // boundary would be wiped with the old ones.
    RefreshDay(tuning);
    ++yellowDropsToday_;
    SaveDay();
}

float EliteBadLuck::DayDecayProgress(const SpawnerTuning& tuning) const {
    return std::clamp(static_cast<float>(std::max(0, yellowDropsToday_)) /
                          static_cast<float>(std::max(1, tuning.yellowEliteDailyDecayRewardDrops)),
                      0.0f, 1.0f);
}

void EliteBadLuck::YellowWaveChanceConfig(const SpawnerTuning& tuning, float& baseChance, float& increasePerMiss,
                                          float& maxChance) {
    // May start a new day and write the save, so preparing a wave can do so too.
    RefreshDay(tuning);
    const float t = DayDecayProgress(tuning);
    auto lerp = [t](float a, float b) {
        a = std::clamp(a, 0.0f, 1.0f);
        b = std::clamp(b, 0.0f, 1.0f);
        return a + (b - a) * t;
    };
    // With 4 drops to reach the floor, one drop gives t = 0.25, and a base of 0.2 with a floor of
    // 0.1 becomes 0.175.
    baseChance = lerp(tuning.yellowEliteBaseWaveChance, tuning.yellowEliteFloorWaveChance);
    increasePerMiss = lerp(tuning.yellowEliteWaveChanceIncrease, tuning.yellowEliteFloorWaveChanceIncrease);
    maxChance = std::max(lerp(tuning.yellowEliteMaxWaveChance, tuning.yellowEliteFloorMaxWaveChance), baseChance);
}

void EliteBadLuck::LoadAll(const SpawnerTuning& tuning) {
    LoadDay();
    // Needs the loaded reset time: run before LoadDay, it could take the day for a new one and
    // save a count of 0 over the stored drops.
    RefreshDay(tuning);
    Load();
}
