/*
 * Cuts names to a character count or a pixel width and switches a row's crown, star and league
 * parts on or off. The cutting functions are static and work on plain text; the styling methods
 * skip any part whose reference is empty. Rows are reused, so each styling call sets the hidden
 * case as well as the shown one.
 */
#include "leaderboards/LeaderboardRowUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {

// Characters of UTF-8 text, so a cut never splits one.
std::vector<size_t> CharacterStarts(std::string_view text) {
    std::vector<size_t> starts;
    // Continuation bytes in UTF-8 have the form 10xxxxxx and are skipped. For "é1", three bytes
    // long, the starts are 0 and 2.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

}  // namespace

std::string LeaderboardRowUI::TruncateWithDoubleDot(std::string_view text, int max) {
    const std::vector<size_t> starts = CharacterStarts(text);
    if (max <= 0 || text.empty() || static_cast<int>(starts.size()) <= max) return std::string(text);
    if (max <= 2) return "..";
    // The two dots count towards the limit: with max 12, a name of 15 characters keeps its first
    // 10. The index is in range because the text has more than max characters here.
    return std::string(text.substr(0, starts[static_cast<size_t>(max - 2)])) + "..";
}

std::string LeaderboardRowUI::TruncateToFitWidthSingleLine(engine::Label& label, std::string_view text,
                                                           std::string_view ellipsis) {
    const engine::RectTransform* rect = label.rectTransform();
    const float width = rect ? rect->rect().width : 0;
    if (width <= 0 || text.empty()) return std::string(text);
    // Widths are measured by putting each candidate into the label itself, so its text and
    // settings are saved here and restored before returning.
    const std::string before = label.text();
    const bool wrap = label.wordWrap;
    const engine::TextOverflow overflow = label.overflow;
    const bool rich = label.richText;
    label.wordWrap = false;
    label.overflow = engine::TextOverflow::Overflow;
    // With rich text on, a name containing something like "<b>" would be measured without those
    // characters.
    label.richText = false;
    auto fits = [&](const std::string& candidate) {
        label.SetText(candidate);
        label.richText = false;
        return label.preferredWidth() <= width;
    };
    std::string result(text);
    if (!fits(result)) {
        const std::vector<size_t> starts = CharacterStarts(text);
        auto prefix = [&](size_t k) {
            return std::string(text.substr(0, k < starts.size() ? starts[k] : text.size())) + std::string(ellipsis);
        };
        // The largest count of characters that still fits with the ellipsis (the whole text does not).
        size_t lo = 0, hi = starts.size() - 1;
        while (lo < hi) {
            // Rounding up keeps the search moving: with lo 3 and hi 4, rounding down would try 3
            // again and never end. If no character fits beside the ellipsis, lo stays 0 and the
            // ellipsis alone is returned.
            const size_t mid = (lo + hi + 1) / 2;
            if (fits(prefix(mid))) lo = mid;
            else hi = mid - 1;
        }
        result = prefix(lo);
    }
    label.SetText(before);
    label.wordWrap = wrap;
    label.overflow = overflow;
    label.richText = rich;
    return result;
}

void LeaderboardRowUI::SetOwnIndicator(bool isOwnRow, const engine::Color* tint) {
    if (engine::Image* star = StarImage.get()) {
        star->gameObject()->SetActive(isOwnRow);
        // Without a tint the star keeps its current colour.
        if (isOwnRow && tint) star->color = *tint;
    }
}

void LeaderboardRowUI::ApplyRankStyling(int rank) {
    engine::Image* crown = CrownImage.get();
    if (!crown) return;
    // Ranks of 0 or below hide the crown, as do those from 4 on.
    const bool shown = rank >= 1 && rank <= 3;
    crown->gameObject()->SetActive(shown);
    if (shown) crown->color = rank == 1 ? CrownGold : rank == 2 ? CrownSilver : CrownBronze;
}

engine::Color LeaderboardRowUI::LeagueColor(RankTier tier) const {
    switch (tier) {
        case RankTier::Bronze: return LeagueBronze;
        case RankTier::Silver: return LeagueSilver;
        case RankTier::Gold: return LeagueGold;
        case RankTier::Platinum: return LeaguePlatinum;
        case RankTier::Emerald: return LeagueEmerald;
        case RankTier::Diamond: return LeagueDiamond;
    }
    return engine::Color::White();
}

std::string_view LeaderboardRowUI::TierName(RankTier tier) {
    switch (tier) {
        case RankTier::Bronze: return "Bronze";
        case RankTier::Silver: return "Silver";
        case RankTier::Gold: return "Gold";
        case RankTier::Platinum: return "Platinum";
        case RankTier::Emerald: return "Emerald";
        case RankTier::Diamond: return "Diamond";
    }
    return "";
}

// A null tier means no league, and hides both the bar and the text.
void LeaderboardRowUI::ApplyLeagueStyling(const RankTier* tier) {
    if (engine::Image* bar = LeagueBar.get()) {
        bar->gameObject()->SetActive(tier != nullptr);
        if (tier) bar->color = LeagueColor(*tier);
    }
    if (engine::Label* text = LeagueText.get()) {
        text->gameObject()->SetActive(tier != nullptr);
        if (tier) {
            text->SetText(std::string(TierName(*tier)));
            text->color = LeagueColor(*tier);
        }
    }
}

void LeaderboardRowUI::OnCloned(const engine::CloneMap& map) {
    // The copied references must lead to the clone's own children, or styling a clone would change
    // the row it was copied from.
    Background = map.Map(Background);
    NameText = map.Map(NameText);
    WorldText = map.Map(WorldText);
    CrownImage = map.Map(CrownImage);
    StarImage = map.Map(StarImage);
    LeagueBar = map.Map(LeagueBar);
    LeagueText = map.Map(LeagueText);
    BuildButton = map.Map(BuildButton);
    // The clone starts without click subscriptions, so its user has to subscribe afresh.
    clicks.Clear();
}
