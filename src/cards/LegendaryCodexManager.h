#pragma once
// The legendary codex: which prefixes the player has found and how far each is levelled.
// Every codex level adds final damage to the archer and base health to the castle. Kept
// once for both save slots and loaded when the manager wakes.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "engine/data/JsonRecord.h"
#include "cards/LegendaryPrefix.h"

struct LegendaryPrefixProgress {
    LegendaryPrefix prefix = LegendaryPrefix::None;
    int level = 0;  // 0: not discovered
    int currentXp = 0;

    // XP from level L to L + 1 is XP_STEPS[L - 1]; level 7 and above need the last step.
    static constexpr std::array<int, 7> XP_STEPS = {1, 2, 4, 8, 12, 16, 20};
    int GetXpToNextLevel() const;
    bool CanLevelUp() const { return level != 0 && currentXp >= GetXpToNextLevel(); }
};
VELLISK_RECORD(LegendaryPrefixProgress, prefix, level, currentXp)

struct LegendaryCodexSaveData {
    std::vector<LegendaryPrefixProgress> progressList;
};
VELLISK_RECORD(LegendaryCodexSaveData, progressList)

class LegendaryCodexManager : public SingletonBehaviour<LegendaryCodexManager> {
public:
    static constexpr float FinalDamageBonusPerLevel = 0.05f;
    static constexpr int FlatHpBonusPerLevel = 25;

    std::map<LegendaryPrefix, LegendaryPrefixProgress> progressData;
    // Stored entries that do not read or repeat a prefix, as stored: every save
    // writes them back after the live ones.
    std::vector<engine::json::Json> keptProgressEntries;
    engine::Event<LegendaryPrefix> OnPrefixProgressChanged;
    engine::Event<bool> OnLevelUpAvailabilityChanged;
    bool CanAnyAffixBeLeveledUp() const { return canAnyAffixBeLeveledUp_; }
    // Moves with every discovery, XP gain, level-up and load: screens that ask about
    // many prefixes every frame keep their answer while it stands.
    uint64_t ProgressVersion() const { return progressVersion_; }

    // The prefix's record; a never-seen prefix gets a level-0 record the next save writes.
    const LegendaryPrefixProgress& GetProgress(LegendaryPrefix prefix);
    void DiscoverPrefix(LegendaryPrefix prefix);
    // An undiscovered prefix is discovered instead: the XP given is lost.
    void AddXp(LegendaryPrefix prefix, int amount);
    void AttemptLevelUp(LegendaryPrefix prefix);

    int GetTotalCodexLevels() const;  // negative levels count 0
    float GetTotalFinalDamageBonusPercent() const;
    engine::BigDouble GetTotalFlatHpBonus() const;

    void LoadProgress();
    void SaveProgress() const;

    void Awake() override;
    void OnDestroy() override;

private:
    LegendaryPrefixProgress& Record(LegendaryPrefix prefix);
    void EvaluateLevelUpAvailability();
    bool canAnyAffixBeLeveledUp_ = false;
    uint64_t progressVersion_ = 0;
    // The codex's stat rows: the archer's final damage from the summed levels.
    void PublishStats() const;
    engine::Subscription progressSub_;
};
