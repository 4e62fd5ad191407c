#pragma once
// Any board row's boss-fight build: the majority card of each type, then the orb, pet and
// spell slots, read from the row's metadata. The panel is built by code on first use
// under the board's screen and reused; only its contents are rebuilt on each opening.
// Every name in the metadata comes from another player: each is escaped before a label.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "leaderboards/LeaderboardBossCardMetadata.h"

namespace engine {
class GameObject;
class Label;
class RectTransform;
class Transform;
}  // namespace engine

class LeaderboardBuildViewer : public engine::Behaviour<LeaderboardBuildViewer> {
public:
    static constexpr float LeaderboardCardPreviewBaseWidth = 229.8212f;
    static constexpr float LeaderboardCardPreviewBaseHeight = 337.29f;
    float leaderboardCardDetailPanelWidth = 624;

    // "Rank #N - Boss World W-S", "Rank #N - Wave W" or "Rank #N".
    static std::string BuildLeaderboardCardPanelSubtitle(int rank, const std::optional<LeaderboardBossCardMetadata>& build);
    static bool IsEternalWaveCardMetadata(const LeaderboardBossCardMetadata& build);
    // The thumbnail scale of `slotCount` cards on a root of that width (0 for none).
    float ResolveLeaderboardDetailCardScale(int slotCount, float rootWidth) const;
    static const LeaderboardBossCardMetadataEntry* FindLeaderboardCardByType(const LeaderboardBossCardMetadata& build,
                                                                            std::string_view type);
    // The lines a card shows: its name, level and stats (names escaped).
    static std::string CardSummary(const LeaderboardBossCardMetadataEntry& card);

    // Opens the panel for a row; the parent is the board's screen.
    void Show(engine::Transform* parent, std::string_view playerName, int rank, std::string_view metadata);
    void Hide();
    bool IsOpen() const;
    // The preview slots of the last opening ("Bow", "Armor", "Spell"[, "Artifact"]) and the
    // slot rows' entries as shown (for tests).
    const std::vector<std::string>& slotLabels() const { return slotLabels_; }
    engine::Label* rankLabel() const { return rankText_.get(); }
    engine::Label* nameLabel() const { return nameText_.get(); }
    engine::GameObject* cardsRow() const { return cards_.get(); }
    engine::GameObject* orbsRow() const { return orbs_.get(); }
    engine::GameObject* petsRow() const { return pets_.get(); }
    engine::GameObject* spellsRow() const { return spells_.get(); }

private:
    void Ensure(engine::Transform* parent);
    void Populate(const std::optional<LeaderboardBossCardMetadata>& build);
    void AddPreviewSlot(const std::string& label, const LeaderboardBossCardMetadataEntry* card, float scale);
    void AddSlotRow(engine::GameObject* row, int count, int mask, const std::vector<std::string>& filled,
                    const std::vector<int>& filledSlots);
    void ClearRows();

    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::RectTransform> panel_;
    engine::Ref<engine::Label> nameText_, rankText_;
    engine::Ref<engine::GameObject> cards_, orbs_, pets_, spells_;
    std::vector<std::string> slotLabels_;
    engine::SubscriptionSet chrome_, slotClicks_;
};
