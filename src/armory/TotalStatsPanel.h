#pragma once
// The stats page: one long rich-text report of where every number of the build comes from
// (archer, castle, equipment, cards, upgrade levels, skill tree, eternal, economy). It only
// reads; the text is a snapshot taken when the page is shown.
#include <array>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "state/StatReportSource.h"
#include "state/UpgradeStatsTarget.h"
#include "state/UpgradeType.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

class EternalStatsManager;
class GoldManager;
class LegendaryCodexManager;
class PlayerStats;
class PrestigeManager;
class SkillTreeManager;
class SoulArmoryManager;
class UpgradeManager;

class TotalStatsPanel : public engine::Component {
public:
    static constexpr const char* HeaderColor = "#FFD166";
    static constexpr const char* SubHeaderColor = "#A8DADC";
    static constexpr const char* LabelColor = "#DDE2E5";
    static constexpr const char* MutedColor = "#93A1AF";
    static constexpr const char* LegendaryColor = "#FF8000";
    static constexpr const char* Divider = "────────────────────────";
    static constexpr const char* HauntingVelliskSkillName = "Haunting Vellisk";
    static constexpr const char* SoulParticleChanceStatId = "soul_particle_chance";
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
    engine::Ref<LegendaryCodexManager> legendaryCodexManager;
    engine::Ref<PlayerStats> playerStats;
    engine::Ref<SoulArmoryManager> soulArmoryManager;
    engine::Ref<GoldManager> goldManager;
    engine::Ref<EternalStatsManager> eternalStatsManager;
    engine::Ref<PrestigeManager> prestigeManager;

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
