#pragma once
// The run's gold and the prices of everything that pays gold.
#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine
class RunView;

class GoldManager : public SingletonBehaviour<GoldManager> {
public:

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

    // Balance after a prestige reset.
    static constexpr int BASE_STARTING_GOLD = 50;
    engine::Ref<engine::Label> goldText;
    engine::Ref<RunView> enemySpawner;
    engine::Ref<engine::GameObject> mainCanvas;

    engine::Event<engine::BigDouble> OnGoldChanged;

    // Filled in by the rooms above as the game scene is built; empty, each is 1: the skill
    // tree's goblin gold factor before its cap (the "SkillTree" scene part,
    // src/progression/SkillTreeScenePart.cpp), and the eternal run modifiers' share of every
    // gold reward (the "EternalGoldShare" scene part, src/eternal/EternalScenePart.cpp).
    static inline float (*goblinGoldFactor)() = nullptr;
    static inline float (*goldRewardMultiplier)() = nullptr;

    // Rewards paid at once; amounts of 0 or less are ignored.
    void AddImmediateGold(const engine::BigDouble& amount);
    // Gold coins and earnings for time away; the caller vouches for the amount.
    void AddCoinGold(const engine::BigDouble& amount);
    void AddOfflineGold(const engine::BigDouble& amount);
    // False (and nothing changed) when the balance is short.
    bool SpendGold(const engine::BigDouble& amount);
    void SetGold(const engine::BigDouble& amount);
    engine::BigDouble GetCurrentGold() const { return currentGold; }
    void SetStartingGold();
    void ResetForPrestige() { SetStartingGold(); }
    engine::BigDouble GetCurrentGoldReward() const;
    int GetExpectedEnemyKillsPerWorld(int world) const;
    float GetGoblinGoldMinutes() const { return goblinGoldMinutes < 0 ? 0.0f : goblinGoldMinutes; }
    float GetGoblinEffectiveGoldMinutes() const { return GetGoblinGoldMinutes() * goblinGoldMultiplier; }
    float GetGoblinGoldMultiplier() const { return goblinGoldMultiplier; }
    engine::BigDouble GetEventGoblinGoldRewardEstimate() const;
    void SetGoldBonusMultiplier(float value) { goldBonusMultiplier = value; }
    float GetGoldBonusMultiplier() const { return goldBonusMultiplier; }
    void UpdateGoblinGoldMultiplier();
    void UpdateGoldText();
    void LoadData();
    void SaveData();

    // Prices one kill, adds it and returns the amount paid.
    engine::BigDouble AddGold(bool isBoss, bool isGoblin, bool isEventEnemy, bool isEventGoblin, float enemyTypeMultiplier);
    // A floating "+amount" from the "GoldGainText" pool over a field position; nothing
    // without a main canvas or a free text.
    void ShowGoldGain(const engine::BigDouble& amount, engine::Vector3 worldPosition);
    // What one plain kill of the current world pays (the field's gold coins are worth one).
    engine::BigDouble GetPlainKillGold() const;

    engine::BigDouble GetWorldGoldBase(int world) const;
    engine::BigDouble GetGoldPerMinute() const;
    int GetExpectedWaveEnemyCount(int world, int wave) const;
    float GetExpectedWorldDurationSeconds(int killsPerWorld) const;

    void Awake() override;
    void OnDestroy() override;

private:
    int CurrentWorld() const;
    // The run state: the one found on waking, else the live spawner, else none.
    const RunView* Run() const;
    // Label, event and save after every change of the balance.
    void BalanceChanged(bool raiseEvent);
    // The world's base times the growth to the world: every kill of a world prices from
    // it, and the power is most of a kill's pricing. Kept with the settings it came from.
    const engine::BigDouble& WorldKillBase(int world) const;
    struct KillBase {
        bool valid = false;
        int world = 0, turboWorlds = 0, turboFactor = 0;
        double growth = 0;
        engine::BigDouble value;
    };
    mutable KillBase killBase_;
    std::string saveText_;  // the balance as saved, written in place on every kill
};
