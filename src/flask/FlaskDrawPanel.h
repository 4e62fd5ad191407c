#pragma once
// The draw screen around the dealt cards: its scene objects (bound once by the "Flask" scene
// part), the card-loadout tabs, the equipped preview and level panel toggles, the card row's
// lift, the tablet and three-card layouts, the controls' fade-in, the reroll button, the level
// panel's text and bar and the level browser. Owned by the flask, which is its Host, handed on
// each call; included only by the flask's own sources (and their tests). Any object may be
// missing.
//
//   panel.Bind(views);                       // the "Flask" scene part
//   panel.ShowLevelRates(host, level);       // the level browser's text
#include <map>
#include <string>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "flask/FlaskDrawLayoutBases.h"
#include "flask/FlaskLevelConfig.h"

namespace engine {
class Button;
class GameObject;
class Label;
class RectTransform;
class Slider;
class Toggle;
}  // namespace engine

class Card;
struct FlaskTuning;

class FlaskDrawPanel {
public:
    struct Views {
        engine::Ref<engine::GameObject> spawnPanel, legendPanel;
        engine::Ref<engine::Label> legendText;
        engine::Ref<engine::Button> levelLeftButton, levelRightButton;
        engine::Ref<engine::Slider> xpProgressSlider;
        engine::Ref<engine::Label> xpPercentageText;
        engine::Ref<engine::RectTransform> normalcardContainer, gambleCardContainer;
        engine::Ref<engine::GameObject> cardTemplate, eternalCardStatsTemplate, gambleCardTemplate, cardStatsTemplate;
        engine::Ref<engine::GameObject> spawnEffect, mothSpawnEffect;
        engine::Ref<engine::GameObject> flaskObject;
        engine::Ref<engine::RectTransform> spiritMothCardAnchor, spiritMothCardStartPoint, spiritMothCardDropTarget;
        engine::Ref<engine::Button> rerollButton;
        engine::Ref<engine::GameObject> rerollContainer;
        engine::Ref<engine::GameObject> loadoutTabBar;
        std::vector<engine::Ref<engine::Toggle>> loadoutTabToggles;
        engine::Ref<engine::Toggle> equippedPreviewToggle, xpPanelToggle;
        engine::Ref<engine::GameObject> equippedPreviewPanel, xpPanelContainer;
        engine::Ref<engine::RectTransform> equippedPreviewContainer;
        std::vector<engine::Ref<engine::GameObject>> uiFadeTargets;
        engine::Ref<engine::RectTransform> cardLevelPanelRect, rerollContainerRect;
        engine::Ref<engine::RectTransform> portraitTopSlot, portraitBottomLeftSlot, portraitBottomRightSlot;
    };

    class Host {
    public:
        virtual const FlaskTuning& DrawTuning() const = 0;
        // The component the panel's routines run on.
        virtual engine::Component& Owner() = 0;
        virtual int DrawLevel() const = 0;
        // A draw is dealing or the Spirit Moth holds the flask.
        virtual bool DrawBusy() const = 0;
        virtual const std::vector<engine::Ref<Card>>& DealtCards() const = 0;
        virtual RaritySpawnChances ChancesForLevel(int levelIndex) const = 0;
        virtual float MythicChanceForLevel(int levelIndex) const = 0;
        virtual int DragonEssences() const = 0;
        virtual void RerollClicked() = 0;
        // After the level bar reached its draws: a level up when they are enough.
        virtual void CheckForLevelUp() = 0;
        // The dealt cards' views back to their pool, the list emptied.
        virtual void ClearDealtCards() = 0;

    protected:
        ~Host() = default;
    };

    void Bind(Views views) { views_ = std::move(views); }
    const Views& Bound() const { return views_; }

    // The screen opened for a draw: controls faded out, views closed, the level panel at the
    // level (its bar at the level's draws; no bar without a level), the gamble row empty.
    void Open(Host& host, int level, int drawsThisLevel, const FlaskLevelConfig* config);
    // Closed: the dealt cards go back (the host's), the controls fade out.
    void Close(Host& host);
    bool IsOpen() const;
    bool IsShown() const;

    // --- loadout tabs ---
    void InitLoadoutTabToggles(Host& host);
    void RefreshLoadoutTabUI(Host& host);
    void HideLoadoutTabsForEternal();
    void SelectLoadout(Host& host, int loadout);

    // --- the two view toggles ---
    void InitViewToggles(Host& host);
    void HandleXPPanelToggle(Host& host, bool on);
    void HandleEquipPreviewToggle(Host& host, bool on);
    void ToggleEquippedPreview(Host& host);
    void PopulateEquippedPreview();
    void OpenXPPanel();
    void ResetViewToggles(Host& host, bool includeLevelPanel);
    void UpdateToggleVisibility(Host& host, bool ascendedOnce);
    void RefreshCardPanelLiftPosition(Host& host);
    bool EquippedPreviewVisible() const { return equippedPreviewVisible_; }

    // --- layouts ---
    static bool ShouldUseTabletCardSelectionLayout(bool adapt, int width, int height, float minShortSide,
                                                   float aspectThreshold);
    static bool ShouldUseTabletCardSelectionLayout(const FlaskTuning& tuning);
    void ApplyCardSelectionResponsiveLayout(Host& host);
    void RefreshCardSelectionResponsiveLayoutIfNeeded(Host& host);
    bool CanUseThreeCardPortraitLayout(const FlaskTuning& tuning) const;
    bool ShouldUsePortraitLayoutForTotalCount(const FlaskTuning& tuning, int cards) const;
    void ApplyLayoutToCard(const FlaskTuning& tuning, Card* card, int slot, bool portrait) const;
    static void ApplyCardScale(const FlaskTuning& tuning, Card* card, bool portrait, bool animate);
    void RefreshSpawnedCardLayout(Host& host) const;

    // --- the controls' fade-in ---
    void PrepareFadeTargets(Host& host);
    void StartFadeInUI(Host& host);
    void StopFadeInUI(Host& host);

    // --- the reroll button, the level panel and the level browser ---
    void UpdateRerollButtonState(Host& host, int dragonEssences);
    static engine::Color RarityColor(Rarity rarity);
    // "808080": each channel rounded to 0..255, two upper-case digits.
    static std::string ColorToHex(engine::Color color);
    // "12.50%"; below 0 reads 0.00%.
    static std::string FormatDrawRateChance(float chance);
    // The level's rates as the browser shows them (held to the levels there are).
    void UpdateLegendUI(Host& host, int levelToShow);
    void UpdateXPProgressText();
    // The new level's bar, empty.
    void ShowLevelReached(int spawnsToNextLevel);
    void ShowLevelUpText(Host& host);
    // The bar runs to `target` draws, then the host checks for a level up.
    engine::Routine ProgressBarRoutine(Host& host, int target);
    int DisplayedLevel() const { return displayedLevel_; }
    void ShowLevel(int level) { displayedLevel_ = level; }
    void DecreaseLevel(Host& host);
    void IncreaseLevel(Host& host);

    // --- wiring ---
    void SubscribeDrawScreen(Host& host);
    void UnsubscribeDrawScreen();

private:
    engine::Routine FadeInUIRoutine(Host& host);

    Views views_;
    std::map<const engine::Toggle*, std::string> loadoutTabDefaultLabels_;
    bool equippedPreviewVisible_ = false;
    int displayedLevel_ = 1;
    FlaskDrawLayoutBases layoutBases_;
    engine::RoutineHandle uiFadeInRoutine_;
    engine::Subscription loadoutSub_, bossLoadoutSub_, essenceSub_;
    engine::SubscriptionSet drawBindings_, tabBindings_;
};
