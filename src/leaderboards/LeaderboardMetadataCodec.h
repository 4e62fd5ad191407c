#pragma once
// A boss fight's build as board metadata and back again: the writer
// (LeaderboardMetadataWriter.cpp) and the reader (LeaderboardMetadataReader.cpp). Plain
// functions over the records of LeaderboardBossCardMetadata.h: no component, no state,
// no log. The reader names spells and pets by the catalogues when an entry carries only
// their index. Included only by the leaderboards' own sources.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/SoulCardTypes.h"
#include "engine/data/BigDouble.h"
#include "leaderboards/LeaderboardBossCardMetadata.h"

class Item;
struct AppliedLegendaryAffix;
struct AppliedMythicEffect;
struct SingleSpellExtraChargeEntry;

// A score's metadata object keeps its keys in the order written: the window keys first,
// then the build keys, as other clients expect to see them (readers take any order).
using LeaderboardMetadataMap = nlohmann::ordered_json;

namespace LeaderboardMetadataCodec {

inline constexpr int BossCardMetadataVersion = 1;
inline constexpr int LeaderboardMetadataMaxBytes = 1024;
inline constexpr std::string_view LeaderboardCompactBossCardsPrefix = "c2:";
inline constexpr int LeaderboardOrbSlotCount = 3;
inline constexpr int LeaderboardSpellSlotCount = 6;
inline constexpr int LeaderboardPetSlotCount = 3;
inline constexpr std::array<std::string_view, 12> LeaderboardBuildMetadataPayloadKeys = {
    "cmv", "bw", "bc", "lo", "osc", "osm", "es", "ssc", "ssm", "psc", "psm", "ep"};
inline constexpr std::array<std::string_view, 10> LeaderboardOptionalBuildMetadataPruneOrder = {
    "bc", "ep", "es", "lo", "psm", "psc", "ssm", "ssc", "osm", "osc"};
inline constexpr std::array<std::string_view, 9> LeaderboardOptionalNonCardMetadataPruneOrder = {
    "ep", "es", "lo", "psm", "psc", "ssm", "ssc", "osm", "osc"};

enum class LeaderboardBossCardPayloadMode { FullJson = 0, Compact = 1, Minimal = 2, None = 3 };

// ---- what a build holds ----
// Carries a stat and shows a line for its type once rebuilt.
bool IsRenderableBossCardEntry(const LeaderboardBossCardMetadataEntry& entry);
bool HasAnyBossCardStatSnapshot(const LeaderboardBossCardMetadata& snapshot);
bool HasLeaderboardLegendaryOrbMetadata(const LeaderboardBossCardMetadata& snapshot);
bool HasLeaderboardEquippedSpellMetadata(const LeaderboardBossCardMetadata& snapshot);
bool HasLeaderboardEquippedPetMetadata(const LeaderboardBossCardMetadata& snapshot);
bool HasAnyLeaderboardBuildSnapshot(const LeaderboardBossCardMetadata& snapshot);
// The board's entry lacks a piece of the build the snapshot has.
bool ShouldBackfillOwnBuildMetadata(const std::optional<LeaderboardBossCardMetadata>& existing,
                                    const LeaderboardBossCardMetadata& snapshot);

// ---- writing ----
// The build keys of the snapshot in the given form, replacing any there (window keys stay).
void AddBossCardMetadataPayload(LeaderboardMetadataMap& metadata, const LeaderboardBossCardMetadata& snapshot,
                                LeaderboardBossCardPayloadMode mode);
void RemoveLeaderboardBuildMetadataPayload(LeaderboardMetadataMap& metadata);
// Drops optional keys in their order until the map fits; the bytes it came to.
int PruneOptionalLeaderboardBuildMetadata(LeaderboardMetadataMap& metadata, bool preserveCards);
int GetLeaderboardMetadataByteCount(const LeaderboardMetadataMap& metadata);
inline bool IsLeaderboardMetadataWithinLimit(int metadataBytes) {
    return metadataBytes >= 0 && metadataBytes <= LeaderboardMetadataMaxBytes;
}
// The map as sent (invalid UTF-8 replaced, so the bytes counted are the bytes sent).
std::string DumpLeaderboardMetadata(const LeaderboardMetadataMap& metadata);
std::optional<std::string> EncodeLeaderboardBossCardsCompact(const LeaderboardBossCardMetadata& snapshot,
                                                             LeaderboardBossCardPayloadMode mode);
std::string EncodeLeaderboardBossCardCompact(const LeaderboardBossCardMetadataEntry& entry,
                                             LeaderboardBossCardPayloadMode mode);
std::string EncodeLeaderboardLegendaryOrbs(const LeaderboardBossCardMetadata& snapshot);
std::string EncodeLeaderboardEquippedSpells(const LeaderboardBossCardMetadata& snapshot);
std::string EncodeLeaderboardEquippedPets(const LeaderboardBossCardMetadata& snapshot);
std::string EncodeLeaderboardRarityCode(std::string_view rarity);
std::string DecodeLeaderboardRarityCode(std::string_view code);
std::string SanitizeLeaderboardCompactText(std::string_view text);
std::optional<LeaderboardBossCardMetadataEntry> CreateBossCardMetadataEntry(const Item* item, float equippedPercent);
LeaderboardBossCardMetadataEntry CloneBossCardMetadataEntry(const LeaderboardBossCardMetadataEntry& source,
                                                            float equippedPercent);
std::string SerializeBossCardEntries(const std::vector<LeaderboardBossCardMetadataEntry>& entries);
std::string FormatCardType(CardType type);
std::string GetCardDisplayName(const Item* item);
// The snapshot as it is kept in the save store (every field, absent as null).
std::string SerializeBossCardMetadataSnapshot(const LeaderboardBossCardMetadata& snapshot);
// Half to even, to the given number of decimals (as the board texts round).
float RoundHalfEven(float value, int decimals);

// ---- reading (a piece that does not read is skipped or read as its default) ----
std::optional<LeaderboardBossCardMetadata> ParseLeaderboardBossCardMetadata(std::string_view metadata);
std::vector<LeaderboardBossCardMetadataEntry> ParseLeaderboardBossCards(std::string_view cardsText);
std::vector<LeaderboardBossCardMetadataEntry> ParseLeaderboardBossCards(const nlohmann::json* token);
std::optional<LeaderboardBossCardMetadataEntry> ParseLeaderboardBossCardEntry(const nlohmann::json& token);
std::vector<LeaderboardBossCardMetadataEntry> ParseCompactLeaderboardBossCards(std::string_view text);
void ApplyCompactLeaderboardBossCardStats(LeaderboardBossCardMetadataEntry* entry, std::string_view stats);
std::vector<LeaderboardLegendaryOrbMetadata> ParseLeaderboardLegendaryOrbs(const nlohmann::json* token);
std::vector<LeaderboardEquippedSpellMetadata> ParseLeaderboardEquippedSpells(const nlohmann::json* token);
std::vector<LeaderboardEquippedPetMetadata> ParseLeaderboardEquippedPets(const nlohmann::json* token);
std::vector<LeaderboardLegendaryOrbMetadata> ParseCompactLeaderboardLegendaryOrbs(std::string_view text);
std::vector<LeaderboardEquippedSpellMetadata> ParseCompactLeaderboardEquippedSpells(std::string_view text);
std::vector<LeaderboardEquippedPetMetadata> ParseCompactLeaderboardEquippedPets(std::string_view text);
int ParseLeaderboardCompactInt(std::string_view text);
float ParseLeaderboardCompactFloat(std::string_view text);
std::string DecodeLeaderboardCardTypeCode(std::string_view text);
std::string DecodeLeaderboardLegendaryPrefix(std::string_view text);
engine::BigDouble ParseBigNumber(std::string_view text);
std::vector<SingleSpellExtraChargeEntry> CreateSingleSpellExtraChargesFromLeaderboard(
    const LeaderboardBossCardMetadataEntry* entry);
std::vector<AppliedLegendaryAffix> CreateAppliedLegendaryAffixes(const LeaderboardBossCardMetadataEntry* entry);
std::vector<AppliedMythicEffect> CreateAppliedMythicEffects(const LeaderboardBossCardMetadataEntry* entry);
void ApplyStoredLeaderboardCardRatings(Item* item, const LeaderboardBossCardMetadataEntry* entry);
void ApplyLeaderboardCardFallbackRatings(Item* item);

}  // namespace LeaderboardMetadataCodec
