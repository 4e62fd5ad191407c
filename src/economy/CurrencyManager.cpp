/*
 * Keeps the soul-shard balance and builds, advances, pays and resets the quest objects. Awake
 * claims the singleton, builds the book, subscribes to its events and loads; Start then waits for
 * network time before the first daily check, which Update repeats. Hooks step quests in memory and
 * end in NotifyQuestProgressChanged, which re-evaluates the complete-all quest and refreshes the
 * ping marks. Balance changes, claims and resets write through PPAdapter. The two quest lists hold
 * raw pointers into the unique_ptr fields, so lists and fields must be rebuilt together.
 */
#include "economy/CurrencyManager.h"

#include "economy/CurrencyQuests.h"

#include <algorithm>
#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/NetworkTimeHelper.h"
#include "app/time/TrustedTime.h"
#include "economy/CurrencyBalance.h"
#include "economy/EconomySaveKeys.h"
#include "state/RunView.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

using MyGame::PPAdapter;

namespace {
// Single keys are listed by name and groups of keys by prefix and value type. The table also
// covers keys this class does not read itself, such as the spin and sandglass ones.
const MyGame::SaveTable<> saves(
    "economy",
    {EconomySaveKeys::SoulShards, EconomySaveKeys::EssenceCount, EconomySaveKeys::DragonEssences,
     EconomySaveKeys::LastDailyResetTimeUTC, EconomySaveKeys::QuestUIShowDaily, EconomySaveKeys::SpinTicketBalance,
     EconomySaveKeys::SpinOpenPanelUnlocked, EconomySaveKeys::SpinLastRewardId, EconomySaveKeys::SpinLastRewardSummary,
     EconomySaveKeys::SpinSpinsUsed, EconomySaveKeys::SpinLastResetUtc, EconomySaveKeys::SpinLastTicketRewardResetUtc,
     EconomySaveKeys::DailyRewardClaimedToday, EconomySaveKeys::LastDailyRewardClaimDate,
     EconomySaveKeys::CurrentDailyDay, EconomySaveKeys::LastDailySyncDate, EconomySaveKeys::SandglassData,
     EconomySaveKeys::SandglassDailyAttempts, EconomySaveKeys::SandglassDailyArtifactDrops,
     EconomySaveKeys::SandglassLastResetUtc,
     MyGame::SaveKeyFamily{EconomySaveKeys::RankTargetClaimedPrefix, MyGame::SaveType::Int},
     EconomySaveKeys::GoblinChargesKey, EconomySaveKeys::GoblinLastResetKey, EconomySaveKeys::ChaosChargesKey,
     EconomySaveKeys::ChaosLastResetKey, EconomySaveKeys::SkullChargesKey, EconomySaveKeys::SkullLastResetKey,
     EconomySaveKeys::EldChargesKey, EconomySaveKeys::EldLastResetKey, EconomySaveKeys::TreasureChestChargesKey,
     EconomySaveKeys::TreasureChestLastResetKey, EconomySaveKeys::GoblinForcedUnlockByMilestoneKey,
     EconomySaveKeys::GoblinMilestoneFreeEntryGrantedKey, EconomySaveKeys::GoblinMilestoneFreeEntryAvailableKey,
     // A quest's fields: counters and flags as numbers, its date as text.
     MyGame::SaveKeyFamily{EconomySaveKeys::RepeatableQuestPrefix, MyGame::SaveType::Record},
     MyGame::SaveKeyFamily{EconomySaveKeys::DailyQuestPrefix, MyGame::SaveType::Record}});

// These are static and outlive any manager, so without clearing them a new start could call
// subscribers left from the previous one.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "CurrencyManager.Reset", [] {
    CurrencyManager::OnSoulShardsChanged().Clear();
    CurrencyManager::QuestPanelUnlocked = nullptr;
    CurrencyManager::MilestoneEnemyKilled = nullptr;
});

}  // namespace

CurrencyManager::CurrencyManager() = default;
CurrencyManager::~CurrencyManager() = default;

// The event is built on first use, so code running during static initialisation can subscribe
// whatever order the source files start in.
engine::Event<int>& CurrencyManager::OnSoulShardsChanged() {
    static engine::Event<int> e;
    return e;
}

// --- the book --------------------------------------------------------------------------

void CurrencyManager::InitializeQuests() {
    // The lists go first because the assignments below destroy the quests they point to. Any Quest
    // pointer kept outside the book dangles after this call.
    repeatableQuests.clear();
    dailyQuests.clear();
    killEnemiesQuest = std::make_unique<KillEnemiesQuest>(3);
    // No quest is made for these three fields; they stay null and appear in neither list.
    reachWorldQuest.reset();
    worldMilestoneQuest.reset();
    spawnSigilsQuest.reset();
    findGoblinsQuest = std::make_unique<FindGoblinsQuest>(5, 5);
    extractCardsQuest = std::make_unique<ExtractCardsQuest>(5, 5);
    spawnBowsQuest = std::make_unique<SpawnBowsQuest>(50, 5);
    spawnCapesQuest = std::make_unique<SpawnCapesQuest>(50, 5);
    spawnSpellsQuest = std::make_unique<SpawnSpellsQuest>(30, 5);
    spawnPetsQuest = std::make_unique<SpawnPetsQuest>(30, 5);
    repeatableQuests = {killEnemiesQuest.get(), findGoblinsQuest.get(), extractCardsQuest.get(), spawnBowsQuest.get(),
                        spawnCapesQuest.get(),  spawnSpellsQuest.get(), spawnPetsQuest.get()};
    dailyKillEnemiesQuest = std::make_unique<DailyKillEnemiesQuest>(50, 10);
    dailySpawnBowsQuest = std::make_unique<DailySpawnBowsQuest>(1, 10);
    dailySpawnCapesQuest = std::make_unique<DailySpawnCapesQuest>(1, 10);
    dailySpawnSpellsQuest = std::make_unique<DailySpawnSpellsQuest>(1, 12);
    dailySpawnSigilsQuest = std::make_unique<DailySpawnSigilsQuest>(1, 12);
    dailyExtractCardsQuest = std::make_unique<DailyExtractCardsQuest>(1, 12);
    // A ticket setting of 0 or less is passed as 1. The quest also receives this manager, which
    // owns it and so outlives it.
    dailyCompleteAllQuest = std::make_unique<DailyCompleteAllQuest>(this, std::max(1, dailyCompletionTicketReward));
    dailyQuests = {dailyKillEnemiesQuest.get(),  dailySpawnBowsQuest.get(),    dailySpawnCapesQuest.get(),
                   dailySpawnSpellsQuest.get(),  dailySpawnSigilsQuest.get(),  dailyExtractCardsQuest.get(),
                   dailyCompleteAllQuest.get()};
    // Raised last, so a view that sees the new number finds both lists already filled with the new
    // quests.
    ++questBookVersion;
}

int CurrencyManager::CurrentWorldNumber() {
    RunView* run = RunView::Current();
    // A run that reports 0 or less counts as world 1, the same as having no run.
    return run ? std::max(1, run->WorldNumber()) : 1;
}

// Looks at the slot alone, unlike the tracking test below, so quests can still be read while a
// slot switch is under way or writes are refused.
bool CurrencyManager::ShouldLoadQuestStateNow() const { return SaveSlotManager::CurrentSlot() == SaveSlot::Normal; }

bool CurrencyManager::ShouldTrackQuestProgressNow() const {
    return SaveSlotManager::CurrentSlot() == SaveSlot::Normal && !SaveSlotManager::IsSlotTransitioning() &&
           !SaveSlotManager::AreWritesSuppressed();
}

bool CurrencyManager::IsQuestProgressTrackingUnlocked() const { return !QuestPanelUnlocked || QuestPanelUnlocked(); }

// --- soul shards -----------------------------------------------------------------------

void CurrencyManager::AddSoulShards(int amount) {
    soulShards += amount;
    // Listeners hear the new balance before it is written, so they must take it from the event and
    // not from the store.
    OnSoulShardsChanged().Raise(soulShards);
    SaveData();
}

void CurrencyManager::DeductSoulShards(int amount) {
    // Taking 50 from 30 leaves 0 and reports no failure, which is why the price has to be tested
    // beforehand.
    soulShards = std::max(0, soulShards - amount);
    OnSoulShardsChanged().Raise(soulShards);
    SaveData();
}

void CurrencyManager::SetStartingSoulShards() {
    soulShards = BASE_STARTING_SOUL_SHARDS;
    SaveData();
    OnSoulShardsChanged().Raise(soulShards);
}

void CurrencyManager::UpdateSoulShardsText(int balance) {
    std::string text = std::to_string(balance);
    // Each label is optional, as a scene may lack some of these panels.
    for (auto* label : {soulShardsText.get(), soulShardsSummoningPanelText.get(), soulShardsShopPanelText.get(),
                        soulShardsResetPanelText.get()})
        if (label) label->SetText(text);
}

// --- hooks -----------------------------------------------------------------------------

void CurrencyManager::Advance(Quest* quest) {
    // A stackable quest is marked completed only at full stacks, both on load and on claim, so it
    // goes on counting while stacks remain to be earned.
    if (quest && !quest->isCompleted && quest->ShouldTrackProgress()) quest->CheckProgressInternal();
}

void CurrencyManager::EnemyDefeated() {
    if (!ShouldTrackQuestProgressNow()) return;
    Advance(killEnemiesQuest.get());
    Advance(dailyKillEnemiesQuest.get());
    // Reached even when both kill quests are complete, because Advance skips a quest without
    // ending the hook.
    if (MilestoneEnemyKilled) MilestoneEnemyKilled(1);
    NotifyQuestProgressChanged();
}

void CurrencyManager::GoblinFound() {
    if (!ShouldTrackQuestProgressNow()) return;
    Advance(findGoblinsQuest.get());
    NotifyQuestProgressChanged();
}

void CurrencyManager::SpellSpawned() {
    if (!ShouldTrackQuestProgressNow()) return;
    Advance(spawnSpellsQuest.get());
    Advance(dailySpawnSpellsQuest.get());
    NotifyQuestProgressChanged();
}

void CurrencyManager::PetSpawned() {
    if (!ShouldTrackQuestProgressNow()) return;
    Advance(spawnPetsQuest.get());
    NotifyQuestProgressChanged();
}

void CurrencyManager::CardExtracted() {
    if (!ShouldTrackQuestProgressNow()) return;
    Advance(extractCardsQuest.get());
    Advance(dailyExtractCardsQuest.get());
    NotifyQuestProgressChanged();
}

void CurrencyManager::BowSpawned() {
    if (!ShouldTrackQuestProgressNow()) return;
    Advance(spawnBowsQuest.get());
    Advance(dailySpawnBowsQuest.get());
    NotifyQuestProgressChanged();
}

void CurrencyManager::CapeSpawned() {
    if (!ShouldTrackQuestProgressNow()) return;
    Advance(spawnCapesQuest.get());
    Advance(dailySpawnCapesQuest.get());
    NotifyQuestProgressChanged();
}

void CurrencyManager::SigilSpawned() {
    if (!ShouldTrackQuestProgressNow()) return;
    // Only the daily quest is stepped: the book's repeatable sigil field is left null.
    Advance(dailySpawnSigilsQuest.get());
    NotifyQuestProgressChanged();
}

// No quest in the book counts worlds, so the number is unused and the call only re-evaluates the
// dailies and tells the listeners.
void CurrencyManager::WorldReached(int) {
    if (!ShouldTrackQuestProgressNow()) return;
    NotifyQuestProgressChanged();
}

// --- claims and notices ----------------------------------------------------------------

int CurrencyManager::ClaimQuestReward(Quest* quest) {
    if (!quest || !ShouldTrackQuestProgressNow()) return 0;
    int amount = 0;
    if (quest->isStackable) {
        // The count is bounded before it is multiplied, so a stored value above the limit cannot
        // overpay: with a limit of 5, a count of 9 pays for 5.
        quest->completedStacks = std::clamp(quest->completedStacks, 0, quest->GetMaxStacks());
        quest->isCompleted = quest->completedStacks >= quest->GetMaxStacks();
        // Nothing to pay, yet the corrected count is still saved and shown.
        if (quest->completedStacks == 0) {
            quest->SaveProgress();
            NotifyQuestProgressChanged();
            return 0;
        }
        // All stacks are paid at once: 3 stacks at a reward of 5 give 15.
        amount = quest->completedStacks * quest->Reward();
        GrantQuestReward(quest, amount);
        bool wasFull = quest->isCompleted;
        quest->completedStacks = 0;
        // Only a full quest is reset. A claim at fewer stacks leaves the progress towards the next
        // stack alone.
        if (wasFull) quest->ResetQuest();
        quest->hasReward = false;
    } else {
        // A quest without stacks pays once: isClaimed blocks a second claim until something clears
        // it, while hasReward stays set.
        if (!quest->hasReward || quest->isClaimed) {
            quest->SaveProgress();
            NotifyQuestProgressChanged();
            return 0;
        }
        amount = quest->Reward();
        GrantQuestReward(quest, amount);
        quest->isClaimed = true;
        // The claim records its day, by the device clock while trusted time is not known yet.
        quest->lastCompletionOrResetDate = TrustedTime::UtcNow();
    }
    if (questRewardSound && audioSource) audioSource->PlayOneShot(questRewardSound);
    // A shard grant has already saved every quest through SaveData while this one still held its
    // unpaid reward. This later save is the one that records the claim.
    quest->SaveProgress();
    NotifyQuestProgressChanged();
    return amount;
}

void CurrencyManager::GrantQuestReward(Quest* quest, int amount) {
    if (!quest || amount <= 0) return;
    // Tickets go to the wheel's hook and leave the shard balance alone, so this path does not run
    // SaveData.
    if (quest->RewardType() == QuestRewardType::SpinTicket) {
        if (GrantSpinTickets) GrantSpinTickets(amount);
        return;
    }
    AddSoulShards(amount);
}

std::string CurrencyManager::BuildRewardSummary(const Quest* quest, int amount) {
    // Without a quest or a positive amount the text is the bare number. Otherwise 1 gives "1 Daily
    // Spin Ticket" and 3 gives "3 Daily Spin Tickets".
    if (!quest || amount < 1) return std::to_string(amount);
    if (quest->RewardType() == QuestRewardType::SpinTicket)
        return fmt::format("{} Daily Spin {}", amount, amount == 1 ? "Ticket" : "Tickets");
    return fmt::format("{} Soul Shards", amount);
}

// Callers take true as the sign that the complete-all quest should be saved. An unbuilt book gives
// false.
bool CurrencyManager::EvaluateAllDailyCompletionQuest() {
    if (!dailyCompleteAllQuest || dailyQuests.empty()) return false;
    return dailyCompleteAllQuest->Evaluate(dailyQuests);
}

void CurrencyManager::NotifyQuestProgressChanged() {
    // The order of the tests matters: in the normal slot the evaluation runs even while writes are
    // refused, and only the save depends on the tracking test. In the other slot neither happens,
    // but listeners are still told.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Normal && EvaluateAllDailyCompletionQuest() &&
        ShouldTrackQuestProgressNow())
        dailyCompleteAllQuest->SaveProgress();
    OnQuestProgressChanged.Raise();
}

void CurrencyManager::UpdatePingSignal() {
    bool repeatableReady = std::any_of(repeatableQuests.begin(), repeatableQuests.end(),
                                       [](const Quest* q) { return q && q->hasReward; });
    // Dailies need the isClaimed test because their claim leaves hasReward set; a stackable claim
    // clears it.
    bool dailyReady = std::any_of(dailyQuests.begin(), dailyQuests.end(),
                                  [](const Quest* q) { return q && q->hasReward && !q->isClaimed; });
    if (pingSignalRepeatable) pingSignalRepeatable->SetActive(repeatableReady);
    if (pingSignalDaily) pingSignalDaily->SetActive(dailyReady);
    if (pingSignal) pingSignal->SetActive(repeatableReady || dailyReady);
    if (panelButtonImage) panelButtonImage->color = repeatableReady || dailyReady ? colorQuestReady : colorNoQuest;
}

// --- daily boundary --------------------------------------------------------------------

void CurrencyManager::CheckDailyQuestResets() {
    if (!ShouldTrackQuestProgressNow()) return;
    engine::DateTime now;
    // Without trusted time nothing is reset and nothing is stored, so a later check can still do
    // the work.
    if (!TrustedTime::TryGetSecureUtc(now, warnedMissingSecureDailyResetTime, "CurrencyManager", true)) return;
    PPAdapter::GetStringInto(LastDailyResetKey, "", lastDailyResetText_);
    engine::DateTime stored = Quest::ParseDateString(lastDailyResetText_);
    engine::TimeSpan resetAt =
        engine::TimeSpan::FromHours(resetHourUtc) + engine::TimeSpan::FromMinutes(resetMinuteUtc);
    engine::DateTime boundary = now.Date() + resetAt;
    // Before the reset hour the current period began yesterday. With a reset at 08:00, Tuesday
    // 07:30 gives Monday 08:00, while Tuesday 08:00 gives Tuesday 08:00.
    if (now.TimeOfDay() < resetAt) boundary -= engine::TimeSpan::FromDays(1);
    boundary = boundary.SpecifyKind(engine::DateTimeKind::Utc);
    // An equal boundary means this period was already handled. After several days away there is
    // still just one reset, to the latest boundary.
    if (!(boundary > stored)) return;
    for (Quest* q : dailyQuests) {
        // A quest claimed after the boundary but before this check ran already belongs to the new
        // period. Resetting it would let it be earned twice.
        if (!q || q->ClaimedSince(boundary)) continue;
        q->ResetForNewDay();
        q->SaveProgress();
    }
    // Stores the boundary and not the present time, so each later check in the same period
    // compares equal and stops. It comes after the quests have been reset and saved.
    PPAdapter::SetString(LastDailyResetKey, boundary.ToRoundTripString());
    PPAdapter::Save();
    NotifyQuestProgressChanged();
}

// --- load and save ---------------------------------------------------------------------

void CurrencyManager::LoadData() {
    // The balance is loaded in either slot; only the quests depend on the slot test below.
    soulShards = CurrencyBalance::Loaded(EconomySaveKeys::SoulShards, PPAdapter::GetInt(EconomySaveKeys::SoulShards, 0));
    if (!ShouldLoadQuestStateNow()) {
        // Outside the normal slot the quests stay as InitializeQuests built them, but the labels
        // still need the balance.
        OnSoulShardsChanged().Raise(soulShards);
        return;
    }
    for (Quest* q : repeatableQuests) {
        if (!q) continue;
        q->LoadProgress();
        if (!q->isStackable) continue;
        // The flags are worked out again from the bounded count, replacing what was loaded: with a
        // limit of 5, 2 stacks give a reward that is not yet complete, and 5 give both.
        q->completedStacks = std::clamp(q->completedStacks, 0, q->GetMaxStacks());
        q->isCompleted = q->completedStacks >= q->GetMaxStacks();
        q->hasReward = q->completedStacks > 0;
    }
    for (Quest* q : dailyQuests)
        if (q) q->LoadProgress();
    // Runs after the loop because the complete-all quest is judged from the other dailies, which
    // must hold their loaded progress first.
    if (EvaluateAllDailyCompletionQuest() && ShouldTrackQuestProgressNow()) dailyCompleteAllQuest->SaveProgress();
    OnSoulShardsChanged().Raise(soulShards);
}

void CurrencyManager::SaveQuestsIfAllowed() {
    // When this stops, SaveData has already set the shard balance and still flushes it, so shards
    // are kept in cases where quests are not.
    if (!ShouldTrackQuestProgressNow()) return;
    for (Quest* q : repeatableQuests)
        if (q) q->SaveProgress();
    for (Quest* q : dailyQuests)
        if (q) q->SaveProgress();
}

void CurrencyManager::SaveData() {
    PPAdapter::SetInt(EconomySaveKeys::SoulShards, soulShards);
    SaveQuestsIfAllowed();
    PPAdapter::Save();
}

void CurrencyManager::ResetForPrestige() {
    // Repeatable and daily quests both start afresh, while the shard balance is carried over.
    // SaveData then writes the new book over the old progress if quests may be written.
    InitializeQuests();
    SaveData();
    OnSoulShardsChanged().Raise(soulShards);
    NotifyQuestProgressChanged();
}

// --- life cycle ------------------------------------------------------------------------

CurrencyManager::CurrencyManager(const CurrencyManager& o)
    : SingletonBehaviour(o),
      soulShards(o.soulShards),
      soulShardsText(o.soulShardsText),
      soulShardsSummoningPanelText(o.soulShardsSummoningPanelText),
      soulShardsShopPanelText(o.soulShardsShopPanelText),
      soulShardsResetPanelText(o.soulShardsResetPanelText),
      resetHourUtc(o.resetHourUtc),
      resetMinuteUtc(o.resetMinuteUtc),
      dailyCompletionTicketReward(o.dailyCompletionTicketReward),
      pingSignal(o.pingSignal),
      pingSignalRepeatable(o.pingSignalRepeatable),
      pingSignalDaily(o.pingSignalDaily),
      questRewardSound(o.questRewardSound),
      panelButtonImage(o.panelButtonImage),
      colorQuestReady(o.colorQuestReady),
      colorNoQuest(o.colorNoQuest) {}

void CurrencyManager::Awake() {
    if (!ClaimInstance()) {
        // Marks this copy so that Start and OnDestroy leave the shared instance and its state
        // alone.
        duplicate_ = true;
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
    lastDailyResetText_.reserve(40);  // a round-trip date: the minute's check then reads in place
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource) {
        audioSource = gameObject()->AddComponent<engine::AudioSource>();
        audioSource->playOnAwake = false;
    }
    // Must come before LoadData, which walks the quest lists and would find them empty.
    InitializeQuests();
    slotSub_.Reset();
    // Rebuilding before loading keeps one slot's progress out of the other: LoadData stops early
    // outside the normal slot, so the old quests would otherwise remain in memory.
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) {
        InitializeQuests();
        LoadData();
        NotifyQuestProgressChanged();
    });
    // Subscribed before LoadData, so the balance it raises reaches the labels at once.
    shardsSub_ = OnSoulShardsChanged().Subscribe([this](int balance) { UpdateSoulShardsText(balance); });
    progressSub_ = OnQuestProgressChanged.Subscribe([this] { UpdatePingSignal(); });
    LoadData();
}

void CurrencyManager::Start() {
    if (duplicate_) return;
    // Covers the time before Update's first check is due, as soon as the network clock has synced.
    StartRoutine(RunDailyCheckOnceTimeIsKnown());
    UpdateSoulShardsText(soulShards);
    UpdatePingSignal();
}

engine::Routine CurrencyManager::RunDailyCheckOnceTimeIsKnown() {
    co_await engine::WaitUntil([] { return NetworkTimeHelper::Instance && NetworkTimeHelper::Instance->HasNetworkSync; });
    CheckDailyQuestResets();
}

void CurrencyManager::Update() {
    // Unscaled time keeps the check running while the game is paused or slowed.
    float now = engine::Time::unscaledTime();
    // The last check starts at -1, so the first pass comes at 59 s and the next ones at least 60 s
    // apart. A missing time helper returns before the stamp, so the test is repeated on the next
    // frame instead of a minute later.
    if (now - lastCheckGameTime < NetworkCheckInterval || !NetworkTimeHelper::Instance) return;
    lastCheckGameTime = now;
    CheckDailyQuestResets();
}

void CurrencyManager::OnDestroy() {
    if (duplicate_) return;
    // The callbacks capture this, and the slot and shard events are not owned by this object, so
    // they must be dropped before it goes.
    slotSub_.Reset();
    shardsSub_.Reset();
    progressSub_.Reset();
    ReleaseInstance();
}
