#pragma once
// The codex panel: every legendary prefix as an entry (icon, name, level, description,
// XP blocks, level-up button) under a line that sums the codex's bonus and pulses when it
// rises; two pings while a prefix can level up or an orb slot wants one; and the lock of
// the button that opens it until the first codex level exists.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "cards/LegendaryPrefix.h"

struct LegendaryPrefixData;
struct LegendaryPrefixProgress;
class TooltipTrigger;

class LegendaryPrefixUIEntry : public engine::Behaviour<LegendaryPrefixUIEntry> {
public:
    engine::Ref<engine::Image> iconImage, iconBackgroundFrame;
    engine::Ref<engine::Label> nameText, descriptionText, levelText;
    engine::Ref<engine::Button> levelUpButton;
    engine::Ref<engine::RectTransform> xpBlockContainer;
    engine::Ref<engine::GameObject> xpBlockTemplate;
    LegendaryPrefix currentPrefix = LegendaryPrefix::None;
    std::vector<engine::Ref<engine::Image>> xpBlocks;
    engine::Color unlockedBackgroundColor{0x99 / 255.0f, 0x6A / 255.0f, 0x28 / 255.0f, 1};  // #996A28

    void Setup(const LegendaryPrefixData* staticData, const LegendaryPrefixProgress* progressData);
    void OnLevelUpClicked();

    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void BuildXpBlocks(int currentXp, int xpToNext);
    engine::Subscription progress_, click_;
};

class LegendaryInfoPanelController : public engine::Behaviour<LegendaryInfoPanelController> {
public:
    static constexpr float CodexBonusFontSizeMin = 18;

    engine::Ref<engine::GameObject> prefixEntryTemplate;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::PanelGroup> canvasGroup;
    bool isPopulated = false;
    int lastTotalLevels = -1;
    engine::Ref<engine::Label> codexBonusText;
    engine::Color codexBonusBaseColor = engine::Color::White();
    engine::Color codexBonusFlashColor{1, 0.85f, 0.3f, 1};
    float codexBonusPunchScale = 0.14f;
    float codexBonusPunchInDuration = 0.08f;
    float codexBonusPunchOutDuration = 0.45f;
    float codexBonusFontSizeMax = -1;
    engine::Ref<engine::GameObject> globalCodexPing, codexButtonPing;
    engine::Ref<engine::GameObject> codexButton;
    engine::Ref<engine::Button> codexButtonComponent;
    engine::Ref<TooltipTrigger> codexButtonTooltipTrigger;
    std::string codexLockedTooltipText = "Find a Legendary Card\nto unlock";
    bool triedAutoFindCodexButton = false;
    engine::SubscriptionSet sceneBindings;  // the screen's own buttons

    void ShowPanel();
    void HidePanel();
    void TogglePanel();
    void PopulateGrid();
    void UpdateCodexBonusText();
    void UpdateCodexButtonLock();
    void UpdatePings(bool canLevelUp);
    // While the bonus line pulses, and how often it started (tests read them).
    bool IsPulsing() const;
    int pulsesPlayed = 0;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PlayPulse();
    engine::Subscription availability_, startProgress_, progress_, slotPings_;
};
