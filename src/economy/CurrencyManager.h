#pragma once
// Soul shards (one balance shared by both save slots) and the quest book: seven repeatable
// quests whose completions stack up to five and are paid together, and seven daily quests
// that reset at the 08:00 UTC boundary on trusted time. Quests count, load, save, reset and
// pay only in the normal slot, never during a slot switch or while writes are refused.
//
// The game reports events through the hooks (EnemyDefeated, SpellSpawned, ...); the bow,
// armour and flask draws and the card extraction advance their quest objects directly:
//
//   if (auto* book = CurrencyManager::Instance; book && book->spawnBowsQuest) {
//       book->spawnBowsQuest->CheckProgress();
//       book->spawnBowsQuest->SaveProgress();
//   }
//
// Hooked events change quests in memory; they reach the store with the next SaveData (every
// soul-shard change), claim or daily reset. Survives scene loads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Image;
class Label;
}  // namespace engine

class CurrencyManager : public SingletonBehaviour<CurrencyManager> {
public:
    enum class QuestRewardType { SoulShard = 0, SpinTicket = 1 };

    // One quest of the book: counts one kind of event, completes, knows its reward and
    // keeps its own keys.
    class Quest {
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

    class DailyQuest : public Quest {
    public:
        DailyQuest() { isDaily = true; }
        void ResetQuest() override {}
    };

    // Repeatable kinds.
    class KillEnemiesQuest : public Quest {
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
    class FindGoblinsQuest : public Quest {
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
    class ExtractCardsQuest : public Quest {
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
    class SpawnQuest : public Quest {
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
    class SpawnBowsQuest : public SpawnQuest {
    public:
        SpawnBowsQuest(int required, int reward) : SpawnQuest("Bows", "Spawn {} Bows", required, reward) {}
    };
    class SpawnCapesQuest : public SpawnQuest {
    public:
        SpawnCapesQuest(int required, int reward) : SpawnQuest("Capes", "Spawn {} Capes", required, reward) {}
    };
    class SpawnSpellsQuest : public SpawnQuest {
    public:
        SpawnSpellsQuest(int required, int reward) : SpawnQuest("Spells", "Spawn {} Spells", required, reward) {}
    };
    class SpawnPetsQuest : public SpawnQuest {
    public:
        SpawnPetsQuest(int required, int reward) : SpawnQuest("Pets", "Spawn {} Pets", required, reward) {}
    };

    // Daily counting kinds: the counter survives completion and is cleared at the new day
    // unless the reward still waits.
    class DailyCountQuest : public DailyQuest {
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
    class DailyKillEnemiesQuest : public DailyCountQuest {
    public:
        DailyKillEnemiesQuest(int req, int reward) : DailyCountQuest("Kills", "Daily: Kill {} Enemies", req, reward) {}
    };
    class DailySpawnBowsQuest : public DailyCountQuest {
    public:
        DailySpawnBowsQuest(int req, int reward) : DailyCountQuest("Bows", "Daily: Spawn {} Bows", req, reward) {}
    };
    class DailySpawnCapesQuest : public DailyCountQuest {
    public:
        DailySpawnCapesQuest(int req, int reward) : DailyCountQuest("Capes", "Daily: Spawn {} Capes", req, reward) {}
    };
    class DailySpawnSpellsQuest : public DailyCountQuest {
    public:
        DailySpawnSpellsQuest(int req, int reward) : DailyCountQuest("Spells", "Daily: Spawn {} Spells", req, reward) {}
    };
    class DailySpawnSigilsQuest : public DailyCountQuest {
    public:
        DailySpawnSigilsQuest(int req, int reward)
            : DailyCountQuest("Sigils", "Daily: Spawn {} Spirit Sigils", req, reward) {}
    };
    class DailyExtractCardsQuest : public DailyCountQuest {
    public:
        DailyExtractCardsQuest(int req, int reward) : DailyCountQuest("Extract", "Daily: Extract {} Cards", req, reward) {}
    };
    // Pays spin tickets once every other daily quest is completed.
    class DailyCompleteAllQuest : public DailyQuest {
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

    static engine::Event<int>& OnSoulShardsChanged();
    static constexpr int BASE_STARTING_SOUL_SHARDS = 0;
    static constexpr std::string_view LastDailyResetKey = EconomySaveKeys::LastDailyResetTimeUTC;
    static constexpr float NetworkCheckInterval = 60.0f;

    // Hooks the milestone track fills. Empty: the quests are open and nobody is told.
    static inline std::function<bool()> QuestPanelUnlocked;
    // Told of every kill the quests count (the milestone track's kill count).
    static inline std::function<void(int)> MilestoneEnemyKilled;
    // A quest's spin tickets go to the wheel, which opens its panel button (the wheel fills this).
    static inline std::function<void(int tickets)> GrantSpinTickets;

    int soulShards = 0;
    engine::Ref<engine::Label> soulShardsText, soulShardsSummoningPanelText, soulShardsShopPanelText,
        soulShardsResetPanelText;
    engine::Event<> OnQuestProgressChanged;

    // The book. Empty fields stay empty: callers test them.
    std::unique_ptr<KillEnemiesQuest> killEnemiesQuest;
    std::unique_ptr<Quest> reachWorldQuest;
    std::unique_ptr<FindGoblinsQuest> findGoblinsQuest;
    std::unique_ptr<Quest> spawnSigilsQuest;
    std::unique_ptr<Quest> worldMilestoneQuest;
    std::unique_ptr<ExtractCardsQuest> extractCardsQuest;
    std::unique_ptr<SpawnBowsQuest> spawnBowsQuest;
    std::unique_ptr<SpawnCapesQuest> spawnCapesQuest;
    std::unique_ptr<SpawnSpellsQuest> spawnSpellsQuest;
    std::unique_ptr<SpawnPetsQuest> spawnPetsQuest;
    std::vector<Quest*> repeatableQuests;  // panel order
    std::unique_ptr<DailyKillEnemiesQuest> dailyKillEnemiesQuest;
    std::unique_ptr<DailySpawnBowsQuest> dailySpawnBowsQuest;
    std::unique_ptr<DailySpawnCapesQuest> dailySpawnCapesQuest;
    std::unique_ptr<DailySpawnSpellsQuest> dailySpawnSpellsQuest;
    std::unique_ptr<DailySpawnSigilsQuest> dailySpawnSigilsQuest;
    std::unique_ptr<DailyExtractCardsQuest> dailyExtractCardsQuest;
    std::unique_ptr<DailyCompleteAllQuest> dailyCompleteAllQuest;
    std::vector<Quest*> dailyQuests;  // panel order
    // Grows every time the book is rebuilt (slot change, prestige reset): views holding
    // quests rebuild their lines when it moves.
    int questBookVersion = 0;

    int resetHourUtc = 8, resetMinuteUtc = 0;
    int dailyCompletionTicketReward = 1;
    engine::Ref<engine::GameObject> pingSignal, pingSignalRepeatable, pingSignalDaily;
    std::shared_ptr<engine::AudioClip> questRewardSound;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Image> panelButtonImage;
    engine::Color colorQuestReady = engine::Color::White();
    engine::Color colorNoQuest{0.5f, 0.5f, 0.5f, 1};
    float lastCheckGameTime = -1;
    bool warnedMissingSecureDailyResetTime = false;

    void AddSoulShards(int amount);
    // Never below 0; callers test affordability first.
    void DeductSoulShards(int amount);
    void SetStartingSoulShards();

    // Hooks: one step for their quests, when quests may count now.
    void EnemyDefeated();
    void GoblinFound();
    void SpellSpawned();
    void PetSpawned();
    void CardExtracted();
    void BowSpawned();
    void CapeSpawned();
    void SigilSpawned();
    void WorldReached(int world);

    // Pays a quest; the amount paid, 0 when nothing was.
    int ClaimQuestReward(Quest* quest);
    void GrantQuestReward(Quest* quest, int amount);
    static std::string BuildRewardSummary(const Quest* quest, int amount);
    void NotifyQuestProgressChanged();
    bool EvaluateAllDailyCompletionQuest();

    bool ShouldTrackQuestProgressNow() const;
    bool ShouldLoadQuestStateNow() const;
    bool ShouldWriteQuestStateNow() const { return ShouldTrackQuestProgressNow(); }
    bool IsQuestProgressTrackingUnlocked() const;
    // The run's linear world, which the kill quest scales with; 1 without a run.
    static int CurrentWorldNumber();

    void CheckNetworkTimeAndResetDailies() { CheckDailyQuestResets(); }
    void CheckDailyQuestResets();
    void InitializeQuests();
    void LoadData();
    void SaveData();
    void ResetForPrestige();
    void UpdateSoulShardsText(int balance);
    void UpdatePingSignal();

    CurrencyManager() = default;
    // A copy takes the settings and scene bindings; it builds its own book when it wakes.
    CurrencyManager(const CurrencyManager& other);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Advance(Quest* quest);
    void SaveQuestsIfAllowed();
    engine::Routine RunDailyCheckOnceTimeIsKnown();
    engine::Subscription slotSub_, shardsSub_, progressSub_;
    bool duplicate_ = false;
    std::string lastDailyResetText_;  // read every minute into the same buffer
};
