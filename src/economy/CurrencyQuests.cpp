/*
 * Holds the counting, stacking and daily rules behind the quest book, with quest state stored as
 * one key per field. An event enters through CheckProgress, which asks the tracking gate and then
 * runs the kind's own step; a step that reaches its goal marks the quest and notifies the book.
 * SaveProgress uses a looser gate without the unlock check. Repeatable quests pile up stacks,
 * while daily ones complete once until ResetForNewDay clears them and carry a date taken from
 * trusted time.
 */
#include "economy/CurrencyQuests.h"

#include <algorithm>
#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "economy/EconomySaveKeys.h"

using MyGame::PPAdapter;

namespace {
bool SecureNow(engine::DateTime& now) { return TrustedTime::TryGetSecureUtc(now); }

std::string Key(std::string_view family, const char* name, const char* field) {
    // Key(family, "Kills", "CS") ends in "Kills_CS". Daily and repeatable quests share names such
    // as "Kills", so only the family can keep their keys apart.
    std::string key(family);
    key += name;
    key += '_';
    key += field;
    return key;
}
}  // namespace

bool CurrencyManager::Quest::ShouldTrackProgress() const {
    CurrencyManager* book = Instance;
    // The book's general gate applies to every kind. The unlock check below it concerns only daily
    // and stackable quests, and without a book everything counts.
    if (book && !book->ShouldTrackQuestProgressNow()) return false;
    if ((!isDaily && !isStackable) || !book) return true;
    return book->IsQuestProgressTrackingUnlocked();
}

void CurrencyManager::Quest::CheckProgress() {
    if (ShouldTrackProgress()) CheckProgressInternal();
}

void CurrencyManager::Quest::SaveProgress() {
    if (!Instance || Instance->ShouldTrackQuestProgressNow()) SaveProgressInternal();
}

void CurrencyManager::Quest::CompleteStackableQuest() {
    hasReward = true;
    ++completedStacks;
    // A stackable quest holds five stacks: the fifth sets isCompleted, and the step methods then
    // ignore events until that flag is cleared.
    if (completedStacks >= GetMaxStacks()) isCompleted = true;
    if (Instance) Instance->NotifyQuestProgressChanged();
}

void CurrencyManager::Quest::ResetForNewDay() {
    if (!isDaily) return;
    if (isCompleted && !isClaimed) return;  // an unclaimed reward outlives the boundary
    isCompleted = hasReward = isClaimed = false;
    engine::DateTime now;
    // Without trusted time the date falls back to the minimum, which GetDateString stores as empty
    // text and ParseDateString reads back as the minimum.
    lastCompletionOrResetDate = SecureNow(now) ? now : engine::DateTime::MinValue;
}

std::string CurrencyManager::Quest::GetDateString(engine::DateTime date) {
    if (date == engine::DateTime::MinValue) return {};
    return date.ToRoundTripString();
}

engine::DateTime CurrencyManager::Quest::ParseDateString(std::string_view text) {
    if (text.empty()) return engine::DateTime::MinValue;
    auto parsed = engine::DateTime::ParseRoundTrip(text);
    return parsed ? parsed->SpecifyKind(engine::DateTimeKind::Utc) : engine::DateTime::MinValue;
}

void CurrencyManager::Quest::RepeatableStep(int& current, int required) {
    if (isCompleted) return;
    if (++current < required) return;
    // With required = 3, two events only count; the third zeroes the counter and adds a stack, so
    // the next round starts from nothing.
    current = 0;
    CompleteStackableQuest();
}

void CurrencyManager::Quest::DailyStep(int& current, int required) {
    if (isCompleted) return;
    // The counter is not zeroed here, so a finished quest keeps showing a full count such as 10 of
    // 10; the isCompleted check stops it from climbing further.
    if (++current < required) return;
    isCompleted = hasReward = true;
    engine::DateTime now;
    // If trusted time is unavailable the quest still completes and the earlier date stays.
    if (SecureNow(now)) lastCompletionOrResetDate = now;
    if (Instance) Instance->NotifyQuestProgressChanged();
}

void CurrencyManager::Quest::SaveRepeatable(const char* name, int current) {
    PPAdapter::SetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, name, "C"), current);
    PPAdapter::SetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, name, "CS"), completedStacks);
    PPAdapter::SetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, name, "IC"), isCompleted ? 1 : 0);
}

void CurrencyManager::Quest::LoadRepeatable(const char* name, int& current) {
    current = PPAdapter::GetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, name, "C"), 0);
    completedStacks = PPAdapter::GetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, name, "CS"), 0);
    isCompleted = PPAdapter::GetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, name, "IC"), 0) == 1;
    // No key holds this flag for repeatable quests; it follows from the stack count, so the two
    // agree after loading.
    hasReward = completedStacks > 0;
}

void CurrencyManager::Quest::SaveDaily(const char* name, const int* current) {
    // DailyCompleteAllQuest has no counter and passes null, so its "C" key is neither written nor
    // read.
    if (current) PPAdapter::SetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "C"), *current);
    PPAdapter::SetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "IC"), isCompleted ? 1 : 0);
    // Daily flags are stored separately because none follows from the others: after Evaluate a
    // claimed quest can be incomplete yet still have hasReward set.
    PPAdapter::SetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "HR"), hasReward ? 1 : 0);
    PPAdapter::SetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "ICl"), isClaimed ? 1 : 0);
    PPAdapter::SetString(Key(EconomySaveKeys::DailyQuestPrefix, name, "LD"), GetDateString(lastCompletionOrResetDate));
}

void CurrencyManager::Quest::LoadDaily(const char* name, int* current) {
    if (current) *current = PPAdapter::GetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "C"), 0);
    isCompleted = PPAdapter::GetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "IC"), 0) == 1;
    hasReward = PPAdapter::GetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "HR"), 0) == 1;
    isClaimed = PPAdapter::GetInt(Key(EconomySaveKeys::DailyQuestPrefix, name, "ICl"), 0) == 1;
    lastCompletionOrResetDate = ParseDateString(PPAdapter::GetString(Key(EconomySaveKeys::DailyQuestPrefix, name, "LD"), ""));
}

CurrencyManager::KillEnemiesQuest::KillEnemiesQuest(int reward) : rewardValue(reward) {
    isStackable = true;
    RefreshName();
}

int CurrencyManager::KillEnemiesQuest::RequiredKills() const {
    // World 3 with 2 completions gives 17, raised to the floor of 20; world 6 with 4 completions
    // gives 34. Each completion adds one kill to the formula.
    return std::max(20, 5 * CurrentWorldNumber() + completionCount);
}

// The name is stored text containing the goal, so it must be rebuilt after completionCount
// changes.
void CurrencyManager::KillEnemiesQuest::RefreshName() { questName = fmt::format("Kill {} Enemies", RequiredKills()); }

void CurrencyManager::KillEnemiesQuest::CheckProgressInternal() {
    if (isCompleted) return;
    if (++currentKills < RequiredKills()) return;
    currentKills = 0;
    // The count and name are updated before CompleteStackableQuest notifies the book, so whatever
    // reacts to the notice sees the new goal. RepeatableStep leaves no room for this.
    ++completionCount;
    RefreshName();
    CompleteStackableQuest();
}

void CurrencyManager::KillEnemiesQuest::SaveProgressInternal() {
    SaveRepeatable("Kills", currentKills);
    PPAdapter::SetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, "Kills", "CC"), completionCount);
}

void CurrencyManager::KillEnemiesQuest::LoadProgress() {
    LoadRepeatable("Kills", currentKills);
    completionCount = PPAdapter::GetInt(Key(EconomySaveKeys::RepeatableQuestPrefix, "Kills", "CC"), 0);
    RefreshName();
}

// Only the completed flag is cleared, which lets counting resume; stacks, kills and
// completionCount stay as they are.
void CurrencyManager::KillEnemiesQuest::ResetQuest() { isCompleted = false; }

CurrencyManager::FindGoblinsQuest::FindGoblinsQuest(int required, int reward)
    : requiredGoblins(required), rewardValue(reward) {
    isStackable = true;
    questName = fmt::format("Find {} Goblins", required);
}

CurrencyManager::ExtractCardsQuest::ExtractCardsQuest(int required, int reward)
    : requiredExtractions(required), rewardValue(reward) {
    isStackable = true;
    questName = fmt::format("Extract {} Cards", required);
}

// The key name is kept as a pointer, not copied, so it must outlive the quest. The derived kinds
// pass string literals, which do.
CurrencyManager::SpawnQuest::SpawnQuest(const char* keyName, const char* nameFormat, int required, int reward)
    : requiredSpawns(required), rewardValue(reward), keyName_(keyName) {
    isStackable = true;
    // The format arrives as a parameter, so fmt can check it only at run time; it needs to accept
    // a single integer.
    questName = fmt::format(fmt::runtime(nameFormat), required);
}

CurrencyManager::DailyCountQuest::DailyCountQuest(const char* keyName, const char* nameFormat, int req, int reward)
    : required(req), rewardValue(reward), keyName_(keyName) {
    questName = fmt::format(fmt::runtime(nameFormat), req);
}

void CurrencyManager::DailyCountQuest::ResetForNewDay() {
    DailyQuest::ResetForNewDay();
    // Runs after the base reset, so this condition still holds only for a quest whose unclaimed
    // reward was kept. That one keeps its 10 of 10, while a claimed quest or one at 4 of 10
    // returns to 0.
    if (!(isCompleted && !isClaimed)) current = 0;
}

CurrencyManager::DailyCompleteAllQuest::DailyCompleteAllQuest(CurrencyManager* o, int tickets)
    : owner(o), ticketReward(tickets) {
    questName = "Daily: Complete All Quests";
}

void CurrencyManager::DailyCompleteAllQuest::CheckProgressInternal() {
    static const std::vector<Quest*> none;
    Evaluate(owner ? owner->dailyQuests : none);
}

bool CurrencyManager::DailyCompleteAllQuest::Evaluate(const std::vector<Quest*>& quests) {
    // An empty list must not count as "all completed", which the loop alone would conclude.
    if (quests.empty()) return false;
    for (Quest* q : quests) {
        // The quest skips itself, since waiting for its own completion would block it forever.
        if (!q || q == this || q->isCompleted) continue;
        bool was = isCompleted;
        isCompleted = false;
        // One unfinished quest is enough to decide. A claimed reward keeps its flags, so the only
        // possible change is the loss of isCompleted.
        if (isClaimed || !hasReward) return was;
        hasReward = false;  // an unclaimed reward is withdrawn
        return true;
    }
    bool was = isCompleted;
    isCompleted = true;
    // With a reward already waiting or paid, completing again grants nothing more; only a flip of
    // isCompleted is reported.
    if (hasReward || isClaimed) return !was;
    hasReward = true;
    engine::DateTime now;
    if (SecureNow(now)) lastCompletionOrResetDate = now;
    return true;
}
