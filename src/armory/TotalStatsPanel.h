#pragma once
// The stats page: one long rich-text report of where every number of the build comes from
// (archer, castle, equipment, cards, upgrade levels, skill tree, eternal, economy). It only
// reads; the text is a snapshot taken when the page is shown.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "state/StatReportSource.h"
#include "state/UpgradeStatsTarget.h"
#include "state/UpgradeType.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

class GoldManager;
class PlayerStats;
class PrestigeManager;
class SkillTreeManager;
class UpgradeManager;

// The report's rich text: headers, sub-headers, bulleted values and muted notes in the
// page's colours, and the number forms its values use.
class StatsReportText {
public:
    StatsReportText() { text_.reserve(4096); }
    std::string& text() { return text_; }

    void Line() { text_ += '\n'; }
    void Header(std::string_view title);
    void Sub(std::string_view title);
    void Value(int indent, std::string_view label, std::string_view value, bool bold = true);
    void Muted(std::string_view text);

    // "F2" and friends: invariant (never the locale's comma).
    static std::string Fixed(double value, int decimals);
    static std::string Times(double value, int decimals) { return "x" + Fixed(value, decimals); }
    static std::string Stat(const engine::BigDouble& value, int decimals);
    static std::string Fraction(float value);  // 0.25 is "25%"
    static std::string Percent(float value);   // 25 is "25%"
    static std::string Whole(int value) { return std::to_string(value); }

private:
    std::string text_;
};

class TotalStatsPanel : public engine::Component {
public:
    static constexpr const char* HeaderColor = "#FFD166";
    static constexpr const char* SubHeaderColor = "#A8DADC";
    static constexpr const char* LabelColor = "#DDE2E5";
    static constexpr const char* MutedColor = "#93A1AF";
    static constexpr const char* LegendaryColor = "#FF8000";
    static constexpr const char* Divider = "────────────────────────";
    static constexpr const char* HauntingVelliskSkillName = "Haunting Vellisk";
    static constexpr float BaseSoulPowerChance = 0.2f;
    static constexpr float HauntingVelliskChancePerPoint = 0.01f;
    static const std::array<std::pair<UpgradeType, const char*>, 8> UpgradeLabels;

    struct SoulPowerChanceBreakdown {
        float BaseChance = 0;
        float SkillTreeChance = 0;
        float FlaskMultiplier = 1;
        float CardsAndPetsChance = 0;
        float SoulParagonChance = 0;
        float TotalChance = 0;
    };

    engine::Ref<engine::GameObject> panelRoot;
    engine::Ref<engine::Label> statsText;
    // The page's buttons: the HUD's opener toggles, close (and a tap beside the page) hides.
    engine::Ref<engine::Button> toggleButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> backgroundButton;
    bool isVisible = false;
    // The archer and the castle read; none: the scene's (ArcherStatReport::Current(), ...).
    TargetRef<ArcherStatReport> archer;
    TargetRef<CastleStatReport> lifeManager;
    // Filled on demand from the managers' Instance when empty.
    engine::Ref<UpgradeManager> upgradeManager;
    engine::Ref<SkillTreeManager> skillTreeManager;
    engine::Ref<PlayerStats> playerStats;
    engine::Ref<GoldManager> goldManager;
    engine::Ref<PrestigeManager> prestigeManager;

    // What the rooms above the armory put on the page; the cards and the flask fill these
    // in when the game starts, and each answers for its live manager (nothing without one).
    struct Rooms {
        // The worn cards' parts: "Legendary affixes in use" and "Card Bonuses".
        std::function<void(StatsReportText&)> writeAffixes;
        std::function<void(StatsReportText&)> writeCards;
        // Every worn card's soul chance and the armour cards' share of it (fractions).
        std::function<std::pair<float, float>()> cardSoulChance;
        // The codex's total levels and flat health, while a codex lives.
        std::function<std::optional<std::pair<int, engine::BigDouble>>()> codex;
        // The flask buff's soul chance multiplier (1 without one) and the flask's
        // effective soul chance from a base chance.
        std::function<float()> flaskSoulChanceMultiplier;
        std::function<float(float baseChance)> effectiveSoulChance;
    };
    static inline Rooms rooms;

    void Awake() override;
    void Start() override;

    void TogglePanel() { SetPanelActive(!isVisible); }
    void ShowPanel() { SetPanelActive(true); }
    void HidePanel() { SetPanelActive(false); }
    void SetPanelActive(bool active);
    void Refresh();

    // The report as Refresh would write it (fills missing references first).
    std::string BuildReport();
    SoulPowerChanceBreakdown GetSoulPowerChanceBreakdown(const LifeStatSnapshot& life) const;

private:
    // Not a Behaviour (never copied), so it says itself which calls it takes part in: none.
    unsigned UpdatePhases() const override { return engine::detail::PhasesOf<TotalStatsPanel>(); }
    void FillReferences();
    void BindButtons();
    engine::SubscriptionSet buttonSubs_;
};
