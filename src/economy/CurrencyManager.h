#pragma once
// Soul shards and the quest book, as far as kills reach them.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class CurrencyManager : public engine::Behaviour<CurrencyManager> {
public:
    static inline CurrencyManager* Instance = nullptr;
    static engine::Event<int>& OnSoulShardsChanged();

    int soulShards = 0;
    bool isTrackingQuestProgress = true;
    // Progress of the repeatable and the daily kill-enemies quests.
    int repeatableKillQuestProgress = 0;
    int dailyKillQuestProgress = 0;
    int repeatableKillQuestTarget = 100;
    int dailyKillQuestTarget = 500;
    int enemiesReportedToMilestones = 0;
    engine::Event<> OnQuestProgressChanged;

    void AddSoulShards(int amount);
    // One kill for the quests and milestones.
    void EnemyDefeated();

    void Awake() override;
    void OnDestroy() override;
};
