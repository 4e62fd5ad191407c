#pragma once
// A board entry's card read back into a soul card the game's own card view draws: the item
// rebuilt from the entry (grades from the entry, else graded at its drop world), whether it
// has anything to show, and the non-interactive card views of the build viewer.
//
//   auto item = LeaderboardCardRebuild::CreateItemFromLeaderboardCard(entry);
//   if (LeaderboardCardRebuild::HasRenderableLeaderboardCardStats(item.get()))
//       LeaderboardCardRebuild::CreateLeaderboardCardView(item, holder, templ, 0.6f);
//
// Nothing here throws or keeps state; a missing manager or database answers none.
#include <memory>
#include <string>
#include <string_view>

#include "cards/SoulCardTypes.h"
#include "leaderboards/LeaderboardBossCardMetadata.h"

class Card;
class Item;
struct PetDefinition;
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class LeaderboardCardRebuild {
public:
    // A card view drawn at scale 1 is this big.
    static constexpr float LeaderboardCardPreviewBaseWidth = 229.8212f;
    static constexpr float LeaderboardCardPreviewBaseHeight = 337.29f;

    // A fresh item (new id) from the entry; none for none.
    static std::shared_ptr<Item> CreateItemFromLeaderboardCard(const LeaderboardBossCardMetadataEntry* entry);
    // Any stat at all (soul power, rarity and level alone are none).
    static bool HasLeaderboardCardStatSnapshot(const LeaderboardBossCardMetadataEntry* card);
    // At least one line on a card of its type.
    static bool HasRenderableLeaderboardCardStats(const Item* item);
    // Both of the above: the card part of "this score carries a build".
    static bool HasRenderableLeaderboardCardSnapshot(const LeaderboardBossCardMetadataEntry& card);

    // One card view of the item under parent, scaled; none without an item, template or parent.
    static engine::GameObject* CreateLeaderboardCardView(const std::shared_ptr<Item>& item, engine::Transform* parent,
                                                         engine::GameObject* templ, float scale);
    // Binds and shows the item face up with no roll, animation or back face.
    static void RenderLeaderboardCardView(Card* view, const std::shared_ptr<Item>& item);
    // Every card view under root with a bound item, drawn again.
    static void RefreshLeaderboardCardViews(engine::GameObject* root);
    static bool ShouldUseFlipRevealForLeaderboardCardPreview(const Card* view);
    static void DisableLeaderboardPreviewAnimators(Card* view);
    static void HideLeaderboardCardBackFaces(Card* view);
    static void ApplyLeaderboardCardVisualFallbacks(Card* view, const Item* item);
    static void ApplyLeaderboardCardIconFallback(Card* view, CardType type);
    static void EnsureLeaderboardSoulPowerLabel(Card* view, const Item* item);

    // "[LB Cards] Rendered n stat lines for ..." (a warning when none were).
    static void LogLeaderboardCardRenderDiagnostics(const Card* view, const Item* item, const engine::GameObject* templ);
    static std::string BuildLeaderboardCardVisualStateSummary(const Card* view);
    static std::string BuildLeaderboardItemStatSummary(const Item* item);

    // Catalogue lookups of the viewing player's own game.
    static std::string ResolveLeaderboardSpellNameByIndex(int spellIndex);
    static std::string ResolveLeaderboardSpellRarity(std::string_view spellName);
    static std::shared_ptr<PetDefinition> ResolveLeaderboardPetDefinition(std::string_view petName);
    static std::string ResolveLeaderboardPetRarity(std::string_view petName);
};
