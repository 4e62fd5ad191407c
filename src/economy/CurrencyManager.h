#pragma once
// Soul shards (one balance shared by both save slots) and the quest book: seven repeatable
// quests whose completions stack up to five and are paid together, and seven daily quests
// that reset at the 08:00 UTC boundary on trusted time. Quests count, load, save, reset and
// pay only in the normal slot, never during a slot switch or while writes are refused.
//
// The game reports events through the hooks (EnemyDefeated, SpellSpawned, ...); the bow,
// armour and flask draws and the card extraction advance their quest objects directly
// (economy/CurrencyQuests.h):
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

    // The quest kinds (economy/CurrencyQuests.h).
    class Quest;
    class DailyQuest;
    class KillEnemiesQuest;
    class FindGoblinsQuest;
    class ExtractCardsQuest;
    class SpawnQuest;
    class SpawnBowsQuest;
    class SpawnCapesQuest;
    class SpawnSpellsQuest;
    class SpawnPetsQuest;
    class DailyCountQuest;
    class DailyKillEnemiesQuest;
    class DailySpawnBowsQuest;
    class DailySpawnCapesQuest;
    class DailySpawnSpellsQuest;
    class DailySpawnSigilsQuest;
    class DailyExtractCardsQuest;
    class DailyCompleteAllQuest;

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

    // Out of line: the book holds quest kinds this header only names.
    CurrencyManager();
    ~CurrencyManager() override;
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
