#pragma once
// The run's gold and the prices of everything that pays gold.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"

class GoldManager : public engine::Behaviour<GoldManager> {
public:
    static inline GoldManager* Instance = nullptr;

    engine::BigDouble currentGold = engine::BigDouble::Zero;
    engine::BigDouble baseGoldReward = engine::BigDouble::One;
    double goldGrowthFactor = 1.618;
    float goblinGoldMinutes = 5.0f;
    float goblinGoldMultiplier = 1.0f;
    int turboWorlds = 10;
    int turboFactor = 2;
    float goldBonusMultiplier = 1.0f;
    float estimatedBossFightSecondsForGpm = 18.0f;
    float fallbackWavesPerMinute = 3.5f;
    int fallbackBaseEnemiesForGpm = 5;
    float eventGoblinGoldMinutes = 90.0f;

    engine::Event<engine::BigDouble> OnGoldChanged;

    // Prices one kill, adds it and returns the amount paid.
    engine::BigDouble AddGold(bool isBoss, bool isGoblin, bool isEventEnemy, bool isEventGoblin, float enemyTypeMultiplier);
    // A floating "+amount" over the field; counted here until the gain texts exist.
    void ShowGoldGain(const engine::BigDouble& amount, engine::Vector3 worldPosition);
    int goldGainTextsShown = 0;

    engine::BigDouble GetWorldGoldBase(int world) const;
    engine::BigDouble GetGoldPerMinute() const;
    int GetExpectedWaveEnemyCount(int world, int wave) const;
    float GetExpectedWorldDurationSeconds(int killsPerWorld) const;

    void Awake() override;
    void OnDestroy() override;

private:
    int CurrentWorld() const;
};
