#pragma once
// The build of a boss fight: how long each soul card was worn while the boss stood and,
// when it fell, the cards worn for most of the fight with the orbs, spells and pets, kept
// per save slot. A score takes the slot's snapshot of its world as metadata. Owned by the
// board client, which forwards the fight's events; included only by the leaderboards'
// own sources.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "app/save/SaveSlot.h"
#include "leaderboards/LeaderboardBossCardMetadata.h"
#include "leaderboards/LeaderboardMetadataCodec.h"

class Item;

class LeaderboardBossBuildRecorder {
public:
    static constexpr std::string_view LastBossCardMetadataKey = "lb.lastBossCardMetadata";
    // Where the recorder reports how a score's metadata came out (the diagnostics' line).
    using Note = std::function<void(std::string_view status)>;

    // ---- the fight ----
    void StartBossCardTracking(int worldNumber);
    // A fight won with saveSnapshot keeps its snapshot for the slot.
    void StopBossCardTracking(bool saveSnapshot, int completedWorldNumber, float majorityThreshold);
    // One frame of the fight: every equipped card is credited with dt seconds.
    void AccumulateEquippedCards(float dt);
    // The slot changed: the fight ends unsaved and the new slot's snapshot is read.
    void ReloadForCurrentSlot();
    bool bossCardTrackingActive() const { return bossCardTrackingActive_; }
    float bossCardTrackedSeconds() const { return bossCardTrackedSeconds_; }
    // The equipped soul cards as tracking reads them; unset, the armory's.
    std::function<std::span<const std::shared_ptr<Item>>()> equippedCardsSource;

    // Cards worn for more than majorityThreshold of the fight, with the build around them.
    std::optional<LeaderboardBossCardMetadata> BuildBossCardMetadataSnapshot(int worldNumber,
                                                                             float majorityThreshold) const;
    static int BossCardSnapshotWeight(const Item& item);

    // ---- kept per slot ----
    static std::string GetLastBossCardMetadataKey(SaveSlot slot);
    void SaveLastBossCardMetadata(LeaderboardBossCardMetadata snapshot);
    std::optional<LeaderboardBossCardMetadata> LoadLastBossCardMetadata();
    // Read at start-up (the slot's snapshot before any fight).
    void LoadForCurrentSlot() { lastBossCardMetadata_ = LoadLastBossCardMetadata(); }
    const std::optional<LeaderboardBossCardMetadata>& lastBossCardMetadata() const { return lastBossCardMetadata_; }
    static bool IsBossCardMetadataForSaveSlot(const LeaderboardBossCardMetadata& snapshot, SaveSlot slot,
                                              bool acceptMissingSaveSlot);
    bool IsBossCardMetadataForCurrentSaveSlot(const LeaderboardBossCardMetadata& snapshot,
                                              bool acceptMissingSaveSlot) const;
    std::optional<LeaderboardBossCardMetadata> ResolveBossCardMetadataForSubmit(int linearWorldNumber, const Note& note);
    std::optional<LeaderboardBossCardMetadata> GetSavedBossCardMetadataForWorld(int linearWorldNumber);
    // The own entry's build goes again at most once a slot visit for the key (board, player, world).
    bool FirstBackfillAttempt(const std::string& key) { return bossCardMetadataBackfillAttempts_.insert(key).second; }

    // ---- as metadata ----
    // The build of the slot's snapshot for the world, added to the map (which may hold window keys).
    void AddBossCardMetadata(LeaderboardMetadataMap& metadata, int linearWorldNumber, const Note& note);
    // The metadata for a score of that world, empty when there is none.
    std::string BuildScoreMetadataForWorld(int linearWorldNumber, const Note& note);

private:
    struct BossCardTrackingEntry {
        std::string id, type, name, rarity;
        int level = 1;
        int order = 99;
        float seconds = 0;
        int snapshotWeight = 0;
        std::optional<LeaderboardBossCardMetadataEntry> cardSnapshot;
    };
    // The orbs, spells and pets worn now.
    static void CaptureBuild(LeaderboardBossCardMetadata& snapshot);

    bool bossCardTrackingActive_ = false;
    int trackedBossWorldNumber_ = 1;
    float bossCardTrackedSeconds_ = 0;
    std::map<std::string, BossCardTrackingEntry, std::less<>> bossCardDurations_;
    std::optional<LeaderboardBossCardMetadata> lastBossCardMetadata_;
    std::set<std::string> bossCardMetadataBackfillAttempts_;
};
