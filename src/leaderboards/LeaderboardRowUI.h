#pragma once
// One row of a board: background, "  4.  Name" with the own marker, the world-stage score,
// a crown for the first three and the league bar. Names come from other players: the
// row cuts the plain name, and the manager escapes it after the cuts (no cut splits an
// escape).
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "leaderboards/RankTier.h"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

class LeaderboardRowUI : public engine::Behaviour<LeaderboardRowUI> {
public:
    engine::Ref<engine::Image> Background;
    engine::Ref<engine::Label> NameText;
    engine::Ref<engine::Label> WorldText;
    engine::Ref<engine::Image> CrownImage;
    engine::Color CrownGold{1, 0.84f, 0, 1};
    engine::Color CrownSilver{0.75f, 0.75f, 0.78f, 1};
    engine::Color CrownBronze{0.8f, 0.5f, 0.2f, 1};
    engine::Ref<engine::Image> StarImage;
    engine::Ref<engine::Image> LeagueBar;
    engine::Ref<engine::Label> LeagueText;
    // Opens the row's build; dim when its metadata holds none.
    engine::Ref<engine::Button> BuildButton;
    engine::SubscriptionSet clicks;
    engine::Color LeagueBronze{0.8f, 0.5f, 0.2f, 1};
    engine::Color LeagueSilver{0.75f, 0.75f, 0.75f, 1};
    engine::Color LeagueGold{1, 0.84f, 0, 1};
    engine::Color LeaguePlatinum{0.9f, 0.9f, 0.98f, 1};
    engine::Color LeagueEmerald{0.31f, 0.78f, 0.47f, 1};
    engine::Color LeagueDiamond{0.5f, 0.8f, 1, 1};
    int MaxNameCharacters = 12;
    int MaxWorldCharacters = 8;
    bool AutoTruncateToWidth = true;

    // The text unchanged for max <= 0 or a short text; ".." for max <= 2; else its first
    // max - 2 characters and "..".
    static std::string TruncateWithDoubleDot(std::string_view text, int max);
    // The longest prefix of the plain text that fits the label's width on one line with the
    // ellipsis, or the text when it fits; the label's settings are left as they were.
    static std::string TruncateToFitWidthSingleLine(engine::Label& label, std::string_view text,
                                                    std::string_view ellipsis);
    void SetOwnIndicator(bool isOwnRow, const engine::Color* tint);
    void ApplyRankStyling(int rank);
    void ApplyLeagueStyling(const RankTier* tier);
    engine::Color LeagueColor(RankTier tier) const;
    static std::string_view TierName(RankTier tier);

    void OnCloned(const engine::CloneMap& map) override;
};
