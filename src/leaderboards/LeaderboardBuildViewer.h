#pragma once
// Any board row's boss-fight build, opened over the board: the player's name and rank, the
// majority card of each type drawn with the game's own card view (tap one to see it
// enlarged), then the orb, pet and spell slots with their tooltips. The panel is built by
// code on first use after the board's screen and reused; only its contents are rebuilt on
// each opening. Every name in the metadata comes from another player: each is escaped
// before a label or tooltip.
//
//   LeaderboardBuildViewer.cpp        the panel, its header, card previews and enlarged card
//   LeaderboardBuildViewerSlots.cpp   the orb, pet and spell slots and their tooltips
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "leaderboards/LeaderboardBossCardMetadata.h"

namespace engine {
class Canvas;
class GameObject;
class Label;
class RectTransform;
class Transform;
}  // namespace engine
class LeaderboardRowUI;
struct LegendaryPrefixData;

class LeaderboardBuildViewer : public engine::Behaviour<LeaderboardBuildViewer> {
public:
    static constexpr float LeaderboardCardPreviewBaseWidth = 229.8212f;
    static constexpr float LeaderboardCardPreviewBaseHeight = 337.29f;
    static constexpr float LeaderboardCardDetailPanelScaleMultiplier = 1.5f;
    static constexpr float LeaderboardCardExpandedScaleMultiplier = 3.0f;
    static constexpr int LeaderboardCardDetailOverlaySortingOrder = 32740;
    static constexpr float LeaderboardRowDetailButtonHitWidth = 56, LeaderboardRowDetailButtonHitHeight = 56;
    static constexpr float LeaderboardRowDetailButtonGap = 5;
    static constexpr float LeaderboardRowDetailButtonMinNameWidth = 120;
    static constexpr int LeaderboardOrbSlotCount = 3;
    static constexpr int LeaderboardSpellSlotCount = 6;
    static constexpr int LeaderboardPetSlotCount = 3;

    // ---- settings ----
    float leaderboardCardDetailPanelWidth = 624;
    float leaderboardCardExpandedScale = 0.82f;
    // Card-view templates for standard and eternal builds; unset, the named ones below.
    engine::Ref<engine::GameObject> leaderboardCardStatsPrefab, leaderboardEternalCardStatsPrefab;
    // The board's screen: the panel goes into its parent and draws after it. Without one, the
    // safe area; without that, the canvas.
    engine::Ref<engine::GameObject> rankPanel, safeArea;

    // Templates made outside any scene, found by name as scene objects are.
    void RegisterCardTemplate(const std::string& name, engine::GameObject* templ);
    engine::GameObject* ResolveLeaderboardPrefabAssetByName(std::string_view name) const;
    engine::GameObject* ResolveLeaderboardCardPreviewPrefab(bool isEternal) const;

    // ---- the header and the card previews ----
    // "Rank #N - Boss World W-S", "Rank #N - Wave W" or "Rank #N".
    static std::string BuildLeaderboardCardPanelSubtitle(int rank, const std::optional<LeaderboardBossCardMetadata>& build);
    static bool IsEternalWaveCardMetadata(const LeaderboardBossCardMetadata& build);
    static const LeaderboardBossCardMetadataEntry* FindLeaderboardCardByType(const LeaderboardBossCardMetadata& build,
                                                                            std::string_view type);
    static bool HasLeaderboardBuildMetadata(std::string_view metadata);
    float GetLeaderboardCardDetailPanelWidth() const;
    // The thumbnail scale of slotCount cards on a root of that width (<= 0: no root).
    float ResolveLeaderboardDetailCardScale(int slotCount, float rootWidth) const;
    float ResolveLeaderboardDetailCardScale(int slotCount) const;
    float GetLeaderboardExpandedCardScale() const;

    // ---- opening ----
    // Narrows a row's name field by the build button's hit area and gap (never below 120),
    // before the name is cut to fit it.
    static void ReserveLeaderboardRowNameDetailIconSpace(engine::Label& name);
    // The row's build button, placed just after the name as drawn; its colours say whether
    // the metadata holds a build.
    void ConfigureLeaderboardCardDetailButton(LeaderboardRowUI* row, const std::string& playerName, int rank,
                                              const std::string& metadata);
    void ShowLeaderboardCardDetailPanel(LeaderboardRowUI* row, std::string_view playerName, int rank,
                                        std::string_view metadata);
    void HideLeaderboardCardDetailPanel();
    void ShowLeaderboardExpandedCard(const LeaderboardBossCardMetadataEntry& card, bool isEternal);
    void HideLeaderboardExpandedCard();
    bool IsOpen() const;
    bool IsExpanded() const;

    // ---- slots (LeaderboardBuildViewerSlots.cpp) ----
    static int ResolveLeaderboardOrbSlotCount(const LeaderboardBossCardMetadata* build);
    static int ResolveLeaderboardPetSlotCount(const LeaderboardBossCardMetadata* build);
    static int ResolveLeaderboardSpellSlotCount(const LeaderboardBossCardMetadata* build);
    static bool IsLeaderboardOrbSlotUnlocked(const LeaderboardBossCardMetadata* build, int slotIndex);
    static bool IsLeaderboardPetSlotUnlocked(const LeaderboardBossCardMetadata* build, int slotIndex);
    static bool IsLeaderboardSpellSlotUnlocked(const LeaderboardBossCardMetadata* build, int slotIndex);
    static std::string BuildLeaderboardEmptySlotTooltip(bool isUnlocked);
    static engine::Color GetLeaderboardEmptySlotTooltipColor(bool isUnlocked);
    static std::string BuildLeaderboardSpellLevelText(int level);
    static std::string BuildLeaderboardPetMetaText(const LeaderboardEquippedPetMetadata& pet);
    static std::string BuildLeaderboardOrbTooltip(const LeaderboardLegendaryOrbMetadata* orb);
    static std::string BuildLeaderboardSpellTooltip(const LeaderboardEquippedSpellMetadata* spell);
    static std::string BuildLeaderboardPetTooltip(const LeaderboardEquippedPetMetadata* pet);
    static const LegendaryPrefixData* GetLeaderboardLegendaryPrefixData(std::string_view prefixName);
    static std::string GetLeaderboardLegendaryPrefixDisplayName(std::string_view prefixName);
    static std::string FormatLeaderboardLegendaryValue(const LegendaryPrefixData* data, float value);
    static std::string FormatLeaderboardLegendaryPrefixStatLine(std::string_view prefixName, float value);
    static engine::Color GetLeaderboardRarityColor(std::string_view rarity);

    // What the last opening shows (tests and screenshots read these).
    engine::GameObject* root() const { return root_.get(); }
    engine::Label* nameLabel() const { return nameText_.get(); }
    engine::Label* rankLabel() const { return rankText_.get(); }
    engine::GameObject* cardsRow() const { return cards_.get(); }
    engine::GameObject* orbsRow() const { return orbs_.get(); }
    engine::GameObject* petsRow() const { return pets_.get(); }
    engine::GameObject* spellsRow() const { return spells_.get(); }
    engine::GameObject* expandedOverlay() const { return expandedRoot_.get(); }
    engine::GameObject* expandedHolder() const { return expandedHolder_.get(); }

    void OnDisable() override;

private:
    void EnsureLeaderboardCardDetailPanel(engine::Label* styleSource);
    engine::Transform* ResolveLeaderboardCardDetailParent(engine::Canvas* canvas, engine::GameObject*& sortAfter) const;
    void ConfigureLeaderboardCardDetailOverlayCanvas();
    void BringLeaderboardCardDetailOverlayToFront();
    void ClearLeaderboardCardDetailRows();
    void PopulateLeaderboardCardRows(const std::optional<LeaderboardBossCardMetadata>& build);
    void PositionLeaderboardCardDetailPanel(engine::RectTransform* anchor);
    void CreateLeaderboardCardPreviewSlot(const std::string& label, const LeaderboardBossCardMetadataEntry* card,
                                          bool isEternal, float scale);
    void CreateLeaderboardCardInfoRow(const std::string& text);
    engine::Label* CreateLeaderboardPanelText(engine::Transform* parent, const std::string& name, float size);
    void CreateLeaderboardSlotRows(const LeaderboardBossCardMetadata& build);
    void CreateSlot(engine::GameObject* row, int kind, int slotIndex, bool isUnlocked, const void* record);
    void ShowSlotTooltip(int kind, const void* record, bool isUnlocked, engine::Transform* anchor);
    engine::Routine RefreshLeaderboardCardViewsAfterActivation();

    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> namedTemplates_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::RectTransform> rootRect_, panelRect_;
    engine::Ref<engine::Canvas> overlayCanvas_, canvas_;
    engine::Ref<engine::GameObject> parent_, sortAfter_;
    engine::Ref<engine::Label> nameText_, rankText_;
    engine::Ref<engine::GameObject> cards_, orbs_, pets_, spells_;
    engine::Ref<engine::GameObject> expandedRoot_, expandedHolder_;
    // Records behind the slots of this opening (their taps point into them).
    std::optional<LeaderboardBossCardMetadata> shown_;
    engine::SubscriptionSet chrome_, contentClicks_;
    engine::RoutineHandle refresh_;
};
