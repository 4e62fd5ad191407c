/*
 * Keeps a level and XP record for each legendary prefix and turns the sum of the levels into
 * archer and castle bonuses. Discovering, gaining XP and levelling up take the same path: change
 * the record, move the version, raise OnPrefixProgressChanged, save. Awake subscribes PublishStats
 * to that event, so the bonuses follow each change without the mutators calling it. Loading raises
 * no such event and publishes the stats itself.
 */
#include "cards/LegendaryCodexManager.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/save/PPAdapter.h"
#include "app/save/StoredList.h"
#include "cards/CardSaveKeys.h"
#include "engine/core/GameObject.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"

namespace {
// Every codex key is shared by both save slots, also one a later build names.
const MyGame::SaveTable<> saves("LegendaryCodex",
                                {CardSaveKeys::LegendaryCodexProgress,
                                 MyGame::SaveKeyFamily{"LegendaryCodex", MyGame::SaveType::Record, MyGame::SaveScope::Global}});
}  // namespace

// The clamp keeps the index inside the table at both ends: level 1 gives 1 XP, level 7 gives 20,
// and level 12 also gives 20. Level 0 would give 1, but CanLevelUp and AttemptLevelUp turn an
// undiscovered prefix away.
int LegendaryPrefixProgress::GetXpToNextLevel() const {
    const int index = std::clamp(level - 1, 0, static_cast<int>(XP_STEPS.size()) - 1);
    return XP_STEPS[static_cast<size_t>(index)];
}

LegendaryPrefixProgress& LegendaryCodexManager::Record(LegendaryPrefix prefix) {
    auto [it, fresh] = progressData.try_emplace(prefix);
    // SaveProgress writes the records without their map keys, so the record must carry its own
    // prefix.
    if (fresh) it->second.prefix = prefix;
    return it->second;
}

// Asking can insert a level-0 record, but it neither moves the version nor saves.
const LegendaryPrefixProgress& LegendaryCodexManager::GetProgress(LegendaryPrefix prefix) { return Record(prefix); }

void LegendaryCodexManager::DiscoverPrefix(LegendaryPrefix prefix) {
    if (prefix == LegendaryPrefix::None) return;
    LegendaryPrefixProgress& p = Record(prefix);
    // A prefix already found is left alone, with no event and no save. The availability check
    // isn't needed below either: a new level 1 with 0 XP is still short of the first step of 1.
    if (p.level != 0) return;
    p.level = 1;
    p.currentXp = 0;
    ++progressVersion_;
    OnPrefixProgressChanged.Raise(prefix);
    SaveProgress();
}

void LegendaryCodexManager::AddXp(LegendaryPrefix prefix, int amount) {
    if (prefix == LegendaryPrefix::None || amount <= 0) return;
    LegendaryPrefixProgress& p = Record(prefix);
    if (p.level != 0) {
        // XP only piles up here, even past the next step; AttemptLevelUp is what spends it.
        p.currentXp += amount;
    } else {
        p.level = 1;
        p.currentXp = 0;
    }
    // The version moves before the event, so a listener that compares versions already sees the
    // new one.
    ++progressVersion_;
    OnPrefixProgressChanged.Raise(prefix);
    SaveProgress();
    EvaluateLevelUpAvailability();
}

void LegendaryCodexManager::AttemptLevelUp(LegendaryPrefix prefix) {
    if (prefix == LegendaryPrefix::None) return;
    LegendaryPrefixProgress& p = Record(prefix);
    const int needed = p.GetXpToNextLevel();
    // One call gains at most one level. At level 3 with 10 XP the step is 4, which leaves level 4
    // with 6 XP, and the next step of 8 is then not met.
    if (p.level == 0 || p.currentXp < needed) return;
    p.level += 1;
    p.currentXp -= needed;  // the rest carries over
    ++progressVersion_;
    OnPrefixProgressChanged.Raise(prefix);
    SaveProgress();
    EvaluateLevelUpAvailability();
}

int LegendaryCodexManager::GetTotalCodexLevels() const {
    int total = 0;
    for (const auto& [prefix, p] : progressData)
        if (p.level > 0) total += p.level;
    return total;
}

float LegendaryCodexManager::GetTotalFinalDamageBonusPercent() const {
    // The result is in percent: 5 levels in total give 25.
    return static_cast<float>(GetTotalCodexLevels()) * FinalDamageBonusPerLevel * 100.0f;
}

engine::BigDouble LegendaryCodexManager::GetTotalFlatHpBonus() const {
    // The product is taken in double, so it can't overflow an int: 5 levels give 125 health.
    return engine::BigDouble(static_cast<double>(GetTotalCodexLevels()) * FlatHpBonusPerLevel);
}

void LegendaryCodexManager::EvaluateLevelUpAvailability() {
    const bool any = std::any_of(progressData.begin(), progressData.end(),
                                 [](const auto& entry) { return entry.second.CanLevelUp(); });
    // Listeners hear only a change of the answer. The flag starts false, so a first load with
    // nothing ready to level raises no event.
    if (any == canAnyAffixBeLeveledUp_) return;
    canAnyAffixBeLeveledUp_ = any;
    OnLevelUpAvailabilityChanged.Raise(any);
}

void LegendaryCodexManager::PublishStats() const {
    // This is a multiplier, not a percentage: 5 levels give 1.25. The 0.05 must stay equal to
    // FinalDamageBonusPerLevel, which the percent getter uses.
    ArcherStats::SetCodexFinalDamage(1.0f + 0.05f * static_cast<float>(GetTotalCodexLevels()));
    CastleStats::SetLegendaryCodexFlatHpBonus(GetTotalFlatHpBonus());
}

void LegendaryCodexManager::LoadProgress() {
    ++progressVersion_;
    // Both containers are emptied first, so a repeated load doesn't mix earlier records with the
    // stored ones.
    progressData.clear();
    keptProgressEntries.clear();
    if (CardSaveKeys::LegendaryCodexProgress.Has()) {
        // An unreadable text leaves the codex empty; the next save replaces it. Entry by
        // entry otherwise: one that does not read or repeats a prefix (the first counts) is
        // kept as stored and costs no other; a prefix this build does not know is kept as it is.
        std::map<LegendaryPrefix, bool> seen;
        // An empty text accepts the entry; any other text is the reason for refusing it.
        const MyGame::RefuseEntry<LegendaryPrefixProgress> refuse = [&](const LegendaryPrefixProgress& p) -> std::string {
            if (!seen.emplace(p.prefix, true).second) return "repeats prefix " + std::to_string(static_cast<int>(p.prefix));
            return {};
        };
        auto read = MyGame::ReadStoredList<LegendaryPrefixProgress>(
            CardSaveKeys::LegendaryCodexProgress.Get(), "progressList", "[LegendaryCodex]",
            CardSaveKeys::LegendaryCodexProgress.name, refuse);
        for (const LegendaryPrefixProgress& p : read.entries) progressData.try_emplace(p.prefix, p);
        keptProgressEntries = std::move(read.kept);
    }
    // Runs even when nothing is stored, which sets the bonuses to a multiplier of 1 and 0 health.
    PublishStats();
    EvaluateLevelUpAvailability();
}

void LegendaryCodexManager::SaveProgress() const {
    LegendaryCodexSaveData data;
    data.progressList.reserve(progressData.size());
    // The map is ordered by prefix number, so the live records are written in that order, whatever
    // order they were found in.
    for (const auto& [prefix, p] : progressData) data.progressList.push_back(p);
    engine::json::Json root = engine::json::ToJson(data);
    MyGame::AppendKept(root, "progressList", keptProgressEntries);
    CardSaveKeys::LegendaryCodexProgress.Set(MyGame::RecordText(root));
    MyGame::PPAdapter::Save();
}

void LegendaryCodexManager::Awake() {
    // An instance that can't claim the singleton stops here, before it subscribes or loads
    // anything.
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());  // loaded once per run of the game
    progressSub_ = OnPrefixProgressChanged.Subscribe([this](LegendaryPrefix) { PublishStats(); });
    LoadProgress();
}

void LegendaryCodexManager::OnDestroy() { ReleaseInstance(); }
