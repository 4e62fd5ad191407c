#pragma once
// The quest book's kinds: one quest counts one kind of event, completes, knows its
// reward and keeps its own keys (CurrencyQuests.cpp). The book itself is CurrencyManager.
#include <string>
#include <string_view>
#include <vector>

#include "economy/CurrencyManager.h"
#include "engine/data/DateTime.h"

// One quest of the book: counts one kind of event, completes, knows its reward and
// keeps its own keys.
class CurrencyManager::Quest {
public:
    virtual ~Quest() = default;
    std::string questName;
    bool isCompleted = false;  // repeatable: stacks full; daily: requirement met
    bool hasReward = false;    // repeatable: a stack waits; daily: reward waits or was paid today
    bool isClaimed = false;    // daily: paid today
    bool isDaily = false;
    engine::DateTime lastCompletionOrResetDate = engine::DateTime::MinValue;
    bool isStackable = false;
    int completedStacks = 0;

    virtual int Reward() const = 0;
    virtual QuestRewardType RewardType() const { return QuestRewardType::SoulShard; }
    virtual bool ShouldTrackProgress() const;
    virtual void CheckProgressInternal() = 0;
    virtual void SaveProgressInternal() = 0;
    virtual void LoadProgress() = 0;
    virtual void ResetQuest() = 0;
    virtual void ResetForNewDay();
    // A daily claim made at or after the boundary belongs to the day that boundary began:
    // the boundary's reset leaves it alone, so a claim made before the first check of a
    // session (trusted time still unknown) cannot be paid a second time that day.
    bool ClaimedSince(engine::DateTime boundary) const {
        return isDaily && isClaimed && lastCompletionOrResetDate >= boundary;
    }
    // The running counter and the requirement, for counting kinds.
    virtual bool TryGetProgress(int& current, int& required) const {
        (void)current, (void)required;
        return false;
    }

    void CheckProgress();
    // Writes the quest's keys (no flush) when quests may be written now.
    void SaveProgress();
    int GetMaxStacks() const { return isStackable ? 5 : 1; }
    void CompleteStackableQuest();

    // "o" text of a date, empty for the minimum date; an empty or bad text reads as the minimum.
    static std::string GetDateString(engine::DateTime date);
    static engine::DateTime ParseDateString(std::string_view text);

protected:
    // Shared steps of the counting kinds.
    void RepeatableStep(int& current, int required);
    void DailyStep(int& current, int required);
    void SaveRepeatable(const char* name, int current);
    void LoadRepeatable(const char* name, int& current);
    void SaveDaily(const char* name, const int* current);
    void LoadDaily(const char* name, int* current);
};

class CurrencyManager::DailyQuest : public CurrencyManager::Quest {
public:
    DailyQuest() { isDaily = true; }
    void ResetQuest() override {}
};

// Repeatable kinds.
class CurrencyManager::KillEnemiesQuest : public CurrencyManager::Quest {
public:
    explicit KillEnemiesQuest(int reward);
    int currentKills = 0, completionCount = 0, rewardValue = 0;
    int RequiredKills() const;
    int Reward() const override { return rewardValue; }
    void CheckProgressInternal() override;
    void SaveProgressInternal() override;
    void LoadProgress() override;
    void ResetQuest() override;
    bool TryGetProgress(int& c, int& r) const override { return c = currentKills, r = RequiredKills(), true; }
    void RefreshName();
};
class CurrencyManager::FindGoblinsQuest : public CurrencyManager::Quest {
public:
    FindGoblinsQuest(int required, int reward);
    int requiredGoblins = 0, currentGoblins = 0, rewardValue = 0;
    int Reward() const override { return rewardValue; }
    void CheckProgressInternal() override { RepeatableStep(currentGoblins, requiredGoblins); }
    void SaveProgressInternal() override { SaveRepeatable("Goblins", currentGoblins); }
    void LoadProgress() override { LoadRepeatable("Goblins", currentGoblins); }
    void ResetQuest() override { isCompleted = false; }
    bool TryGetProgress(int& c, int& r) const override { return c = currentGoblins, r = requiredGoblins, true; }
};
class CurrencyManager::ExtractCardsQuest : public CurrencyManager::Quest {
public:
    ExtractCardsQuest(int required, int reward);
    int requiredExtractions = 0, currentExtractions = 0, rewardValue = 0;
    int Reward() const override { return rewardValue; }
    void CheckProgressInternal() override { RepeatableStep(currentExtractions, requiredExtractions); }
    void SaveProgressInternal() override { SaveRepeatable("Extract", currentExtractions); }
    void LoadProgress() override { LoadRepeatable("Extract", currentExtractions); }
    void ResetQuest() override { isCompleted = false; }
    bool TryGetProgress(int& c, int& r) const override { return c = currentExtractions, r = requiredExtractions, true; }
};
// The four repeatable draw quests differ only in what they count and their keys.
class CurrencyManager::SpawnQuest : public CurrencyManager::Quest {
public:
    SpawnQuest(const char* keyName, const char* nameFormat, int required, int reward);
    int requiredSpawns = 0, currentSpawns = 0, rewardValue = 0;
    int Reward() const override { return rewardValue; }
    void CheckProgressInternal() override { RepeatableStep(currentSpawns, requiredSpawns); }
    void SaveProgressInternal() override { SaveRepeatable(keyName_, currentSpawns); }
    void LoadProgress() override { LoadRepeatable(keyName_, currentSpawns); }
    void ResetQuest() override { isCompleted = false; }
    bool TryGetProgress(int& c, int& r) const override { return c = currentSpawns, r = requiredSpawns, true; }

private:
    const char* keyName_;
};
class CurrencyManager::SpawnBowsQuest : public CurrencyManager::SpawnQuest {
public:
    SpawnBowsQuest(int required, int reward) : SpawnQuest("Bows", "Spawn {} Bows", required, reward) {}
};
class CurrencyManager::SpawnCapesQuest : public CurrencyManager::SpawnQuest {
public:
    SpawnCapesQuest(int required, int reward) : SpawnQuest("Capes", "Spawn {} Capes", required, reward) {}
};
class CurrencyManager::SpawnSpellsQuest : public CurrencyManager::SpawnQuest {
public:
    SpawnSpellsQuest(int required, int reward) : SpawnQuest("Spells", "Spawn {} Spells", required, reward) {}
};
class CurrencyManager::SpawnPetsQuest : public CurrencyManager::SpawnQuest {
public:
    SpawnPetsQuest(int required, int reward) : SpawnQuest("Pets", "Spawn {} Pets", required, reward) {}
};

// Daily counting kinds: the counter survives completion and is cleared at the new day
// unless the reward still waits.
class CurrencyManager::DailyCountQuest : public CurrencyManager::DailyQuest {
public:
    DailyCountQuest(const char* keyName, const char* nameFormat, int required, int reward);
    int required = 0, current = 0, rewardValue = 0;
    int Reward() const override { return rewardValue; }
    void CheckProgressInternal() override { DailyStep(current, required); }
    void SaveProgressInternal() override { SaveDaily(keyName_, &current); }
    void LoadProgress() override { LoadDaily(keyName_, &current); }
    void ResetForNewDay() override;
    bool TryGetProgress(int& c, int& r) const override { return c = current, r = required, true; }

private:
    const char* keyName_;
};
class CurrencyManager::DailyKillEnemiesQuest : public CurrencyManager::DailyCountQuest {
public:
    DailyKillEnemiesQuest(int req, int reward) : DailyCountQuest("Kills", "Daily: Kill {} Enemies", req, reward) {}
};
class CurrencyManager::DailySpawnBowsQuest : public CurrencyManager::DailyCountQuest {
public:
    DailySpawnBowsQuest(int req, int reward) : DailyCountQuest("Bows", "Daily: Spawn {} Bows", req, reward) {}
};
class CurrencyManager::DailySpawnCapesQuest : public CurrencyManager::DailyCountQuest {
public:
    DailySpawnCapesQuest(int req, int reward) : DailyCountQuest("Capes", "Daily: Spawn {} Capes", req, reward) {}
};
class CurrencyManager::DailySpawnSpellsQuest : public CurrencyManager::DailyCountQuest {
public:
    DailySpawnSpellsQuest(int req, int reward) : DailyCountQuest("Spells", "Daily: Spawn {} Spells", req, reward) {}
};
class CurrencyManager::DailySpawnSigilsQuest : public CurrencyManager::DailyCountQuest {
public:
    DailySpawnSigilsQuest(int req, int reward)
        : DailyCountQuest("Sigils", "Daily: Spawn {} Spirit Sigils", req, reward) {}
};
class CurrencyManager::DailyExtractCardsQuest : public CurrencyManager::DailyCountQuest {
public:
    DailyExtractCardsQuest(int req, int reward) : DailyCountQuest("Extract", "Daily: Extract {} Cards", req, reward) {}
};
// Pays spin tickets once every other daily quest is completed.
class CurrencyManager::DailyCompleteAllQuest : public CurrencyManager::DailyQuest {
public:
    DailyCompleteAllQuest(CurrencyManager* owner, int tickets);
    CurrencyManager* owner = nullptr;
    int ticketReward = 1;
    int Reward() const override { return ticketReward; }
    QuestRewardType RewardType() const override { return QuestRewardType::SpinTicket; }
    void CheckProgressInternal() override;
    void SaveProgressInternal() override { SaveDaily("All", nullptr); }
    void LoadProgress() override { LoadDaily("All", nullptr); }
    // Returns whether its state changed.
    bool Evaluate(const std::vector<Quest*>& quests);
};
