// The draw screen around the dealt cards: card-loadout tabs, the equipped preview and the
// flask-level panel toggles, the card panel's lift, tablet and three-card layouts, the
// controls' fade-in, the reroll button and the level browser.
#include "flask/FlaskDrawPanel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/format/NumberFormatter.h"
#include "app/pools/PoolManager.h"
#include "cards/Card.h"
#include "cards/SoulArmoryManager.h"
#include "economy/DragonEssenceManager.h"
#include "engine/anim/Ease.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiLayout.h"
#include "flask/FlaskManager.h"
#include "flask/FlaskTuning.h"

namespace {

using engine::GameObject;

// A null toggle gives a null label, so callers only have to test the result.
engine::Label* FirstLabel(engine::Toggle* toggle) {
    return toggle ? toggle->GetComponentInChildren<engine::Label>(true) : nullptr;
}

// Adds a group where the object has none, so callers can fade or block it without any setup. The
// object itself must not be null.
engine::PanelGroup* EnsureGroup(GameObject* go) {
    auto* group = go->GetComponent<engine::PanelGroup>();
    return group ? group : go->AddComponent<engine::PanelGroup>();
}

// Tests the object's own active flag, not its parents', and leaves a null object or an unchanged
// state alone, so refreshes can call it freely.
void Show(GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

// --- loadout tabs -----------------------------------------------------------------------

void FlaskDrawPanel::InitLoadoutTabToggles(Host& host) {
    // An eternal wave has no loadout tabs, so this leaves before any handler is bound.
    if (FlaskManager::IsEternalWaveActive()) {
        HideLoadoutTabsForEternal();
        return;
    }
    if (views_.loadoutTabToggles.empty()) return;
    for (size_t i = 0; i < views_.loadoutTabToggles.size(); ++i) {
        engine::Toggle* tab = views_.loadoutTabToggles[i].get();
        // Each tab's label is stored once, before RefreshLoadoutTabUI can write "Boss Tab" over
        // it. Without the contains test, a second call could keep that text as the tab's default.
        if (!tab || loadoutTabDefaultLabels_.contains(tab)) continue;
        engine::Label* label = FirstLabel(tab);
        std::string text = label ? label->text() : std::string();
        // An empty or absent label falls back to the one-based position, so the tab at index 0
        // becomes "1".
        loadoutTabDefaultLabels_[tab] = text.empty() ? std::to_string(i + 1) : text;
    }
    Show(views_.loadoutTabBar.get(), true);
    for (size_t i = 0; i < views_.loadoutTabToggles.size(); ++i) {
        engine::Toggle* tab = views_.loadoutTabToggles[i].get();
        if (!tab) continue;
        // Only indices 0 to 2 are offered; tabs past the third are hidden and get no handler.
        const bool offered = i < 3;
        Show(tab->gameObject(), offered);
        if (!offered) continue;
        const int index = static_cast<int>(i);
        Host* h = &host;
        // Acts only on the tab being turned on, so the one turned off does not select its own
        // loadout. The handler keeps a plain pointer to the host, which must stay valid until
        // tabBindings_ is cleared.
        tabBindings_ += tab->onValueChanged.Subscribe([this, h, index](bool on) {
            if (on) SelectLoadout(*h, index);
        });
    }
    RefreshLoadoutTabUI(host);
}

// Handlers are dropped first and the toggles then cleared without notifying, so hiding the tabs
// cannot switch the loadout.
void FlaskDrawPanel::HideLoadoutTabsForEternal() {
    Show(views_.loadoutTabBar.get(), false);
    tabBindings_.Clear();
    for (auto& ref : views_.loadoutTabToggles) {
        engine::Toggle* tab = ref.get();
        if (!tab) continue;
        tab->interactable = false;
        tab->SetIsOnWithoutNotify(false);
        Show(tab->gameObject(), false);
    }
}

// Paints the tabs from the armory's indices instead of the toggles' own state, so it also suits a
// loadout change made elsewhere. With no armory, tab 0 counts as selected and no tab is the boss
// tab.
void FlaskDrawPanel::RefreshLoadoutTabUI(Host& host) {
    if (FlaskManager::IsEternalWaveActive()) {
        HideLoadoutTabsForEternal();
        return;
    }
    const FlaskTuning& tuning = host.DrawTuning();
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    const int current = armory ? armory->CurrentCardLoadoutIndex() : 0;
    const int boss = armory ? armory->BossCardLoadoutIndex() : -1;
    for (size_t i = 0; i < views_.loadoutTabToggles.size(); ++i) {
        engine::Toggle* tab = views_.loadoutTabToggles[i].get();
        if (!tab || !tab->gameObject()->activeSelf()) continue;
        const int index = static_cast<int>(i);
        const bool selected = index == current;
        // Set without notifying, or painting the selected tab would run SelectLoadout, which calls
        // this method again.
        tab->SetIsOnWithoutNotify(selected);
        if (auto* image = dynamic_cast<engine::Image*>(tab->targetGraphic()))
            image->color = selected ? tuning.toggleOnColor : tuning.toggleOffColor;
        engine::Label* label = FirstLabel(tab);
        if (!label) continue;
        // A boss index of -1 means none. With current 0 and boss 2, tab 0 gets the selected
        // colours and its own label, while tab 2 reads "Boss Tab". If tab 2 is also the current
        // one, its text keeps the boss colour and only the image shows the selection.
        if (boss >= 0 && boss == index) {
            label->SetText("Boss Tab");
            label->color = tuning.bossTabTextColor;
        } else {
            auto it = loadoutTabDefaultLabels_.find(tab);
            label->SetText(it != loadoutTabDefaultLabels_.end() && !it->second.empty() ? it->second
                                                                                     : std::to_string(i + 1));
            label->color = selected ? tuning.toggleOnTextColor : tuning.toggleOffTextColor;
        }
    }
    // The equipped items may differ after a loadout change, so an open preview is rebuilt with the
    // tabs.
    if (equippedPreviewVisible_) PopulateEquippedPreview();
}

// The switch comes before the refresh because the refresh reads the current index back from the
// armory.
void FlaskDrawPanel::SelectLoadout(Host& host, int loadout) {
    if (SoulArmoryManager* armory = SoulArmoryManager::Instance) armory->SwitchCardLoadout(loadout);
    RefreshLoadoutTabUI(host);
    if (equippedPreviewVisible_) PopulateEquippedPreview();
}

// --- the two view toggles ---------------------------------------------------------------

void FlaskDrawPanel::InitViewToggles(Host& host) {
    Host* h = &host;
    // The group is taken from whichever toggle exists, the level toggle first. Allowing it to
    // switch off lets both views be closed at once, which is when the card row rests unlifted.
    engine::Toggle* anyToggle = views_.xpPanelToggle ? views_.xpPanelToggle.get() : views_.equippedPreviewToggle.get();
    if (anyToggle && anyToggle->group()) anyToggle->group()->allowSwitchOff = true;
    Show(views_.xpPanelContainer.get(), false);
    // A toggle is wired only together with its panel. It is set to off before the handler is
    // attached, matching the panel's hidden state.
    if (views_.xpPanelToggle && views_.xpPanelContainer) {
        views_.xpPanelToggle->SetIsOnWithoutNotify(false);
        drawBindings_ += views_.xpPanelToggle->onValueChanged.Subscribe([this, h](bool on) { HandleXPPanelToggle(*h, on); });
    }
    if (views_.equippedPreviewToggle && views_.equippedPreviewPanel) {
        views_.equippedPreviewToggle->SetIsOnWithoutNotify(false);
        drawBindings_ +=
            views_.equippedPreviewToggle->onValueChanged.Subscribe([this, h](bool on) { HandleEquipPreviewToggle(*h, on); });
    }
}

// The two views exclude each other. The preview's toggle is cleared silently, so its handler does
// not run, and its panel and flag have to be reset here as well.
void FlaskDrawPanel::HandleXPPanelToggle(Host& host, bool on) {
    Show(views_.xpPanelContainer.get(), on);
    if (on) {
        if (views_.equippedPreviewToggle) views_.equippedPreviewToggle->SetIsOnWithoutNotify(false);
        Show(views_.equippedPreviewPanel.get(), false);
        equippedPreviewVisible_ = false;
    }
    // Must follow the toggle changes, because the lift is chosen from the toggles' current state.
    RefreshCardPanelLiftPosition(host);
}

void FlaskDrawPanel::HandleEquipPreviewToggle(Host& host, bool on) {
    // Set before the fill below, since PopulateEquippedPreview returns at once while this flag is
    // false.
    equippedPreviewVisible_ = on;
    Show(views_.equippedPreviewPanel.get(), on);
    if (on) {
        PopulateEquippedPreview();
        if (views_.xpPanelToggle) views_.xpPanelToggle->SetIsOnWithoutNotify(false);
        Show(views_.xpPanelContainer.get(), false);
    } else if (views_.equippedPreviewContainer) {
        // Closing hands the preview's cards back to the pool. Without a pool they stay in the
        // hidden container until the next fill destroys them.
        if (PoolManager* pool = PoolManager::Instance) pool->DespawnChildren(&views_.equippedPreviewContainer->transform());
    }
    RefreshCardPanelLiftPosition(host);
}

// With a toggle present the change goes through it, so its handler does the work and the toggle
// stays in step with the panel. Only without one is the handler called directly.
void FlaskDrawPanel::ToggleEquippedPreview(Host& host) {
    if (views_.equippedPreviewToggle) views_.equippedPreviewToggle->SetIsOn(!equippedPreviewVisible_);
    else HandleEquipPreviewToggle(host, !equippedPreviewVisible_);
}

// UpdateToggleVisibility may have hidden the toggle at draw level 1, so it is shown first. Turning
// it on then opens the panel through HandleXPPanelToggle.
void FlaskDrawPanel::OpenXPPanel() {
    if (!views_.xpPanelToggle) return;
    Show(views_.xpPanelToggle->gameObject(), true);
    views_.xpPanelToggle->SetIsOn(true);
}

// With includeLevelPanel false only the preview closes. A level panel that is open stays so, and
// the card row then takes that panel's lift.
void FlaskDrawPanel::ResetViewToggles(Host& host, bool includeLevelPanel) {
    if (views_.equippedPreviewToggle) views_.equippedPreviewToggle->SetIsOnWithoutNotify(false);
    Show(views_.equippedPreviewPanel.get(), false);
    equippedPreviewVisible_ = false;
    if (includeLevelPanel) {
        if (views_.xpPanelToggle) views_.xpPanelToggle->SetIsOnWithoutNotify(false);
        Show(views_.xpPanelContainer.get(), false);
    }
    RefreshCardPanelLiftPosition(host);
}

void FlaskDrawPanel::UpdateToggleVisibility(Host& host, bool ascendedOnce) {
    // The toggles appear from draw level 2 on, or already at level 1 once ascendedOnce is true.
    const bool shown = ascendedOnce || host.DrawLevel() > 1;
    if (views_.equippedPreviewToggle) Show(views_.equippedPreviewToggle->gameObject(), shown);
    if (views_.xpPanelToggle) Show(views_.xpPanelToggle->gameObject(), shown);
    // Hiding a toggle does not turn it off, so the views are closed and the toggles cleared too. A
    // hidden toggle left on would keep the card row lifted with no way to lower it by hand.
    if (!shown) {
        Show(views_.equippedPreviewPanel.get(), false);
        Show(views_.xpPanelContainer.get(), false);
        equippedPreviewVisible_ = false;
        if (views_.equippedPreviewToggle) views_.equippedPreviewToggle->SetIsOnWithoutNotify(false);
        if (views_.xpPanelToggle) views_.xpPanelToggle->SetIsOnWithoutNotify(false);
    }
    RefreshCardPanelLiftPosition(host);
}

// Rebuilds the whole preview instead of updating it: the container is emptied, then gets one card
// for each equipped item. Does nothing while the preview is closed.
void FlaskDrawPanel::PopulateEquippedPreview() {
    if (!equippedPreviewVisible_ || !views_.equippedPreviewContainer) return;
    engine::Transform* container = &views_.equippedPreviewContainer->transform();
    PoolManager* pool = PoolManager::Instance;
    if (pool) {
        pool->DespawnChildren(container);
    } else {
        // Counts down so that the indices still to be visited hold even if a child leaves the list
        // at once.
        for (int i = container->childCount() - 1; i >= 0; --i) engine::Destroy(container->GetChild(i)->gameObject());
    }
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    // Tested after the container is emptied, so with no armory the preview is blank instead of
    // showing old cards.
    if (!armory) return;
    const bool eternal = FlaskManager::IsEternalWaveActive();
    // The eternal template is used only in an eternal wave and only if it is set; otherwise the
    // normal one serves.
    GameObject* prefab = eternal && views_.eternalCardStatsTemplate ? views_.eternalCardStatsTemplate.get() : views_.cardStatsTemplate.get();
    if (!prefab) return;
    for (const auto& item : armory->GetEquippedItems()) {
        if (!item) continue;
        // A plain copy is made when there is no pool or the pool returns nothing.
        GameObject* go = pool ? pool->SpawnLike(prefab, container, {0, 0, 0}) : nullptr;
        if (!go) go = engine::Instantiate(prefab, container);
        if (!go) continue;
        go->SetActive(true);
        Card* card = go->GetComponent<Card>();
        if (!card) continue;
        card->suppressSoulPowerDisplay = eternal;
        card->SetStatsFromItem(item);
        card->ShowCardImmediately();
        if (card->cLvlText) {
            // The level shown is at least 1, so an item with cLvl 0 reads "Lvl 1".
            card->cLvlText->SetText(fmt::format("Lvl {}", std::max(1, item->cLvl)));
            card->cLvlText->gameObject()->SetActive(true);
            card->cLvlText->raycastTarget = false;
        }
        engine::PanelGroup* group = EnsureGroup(go);
        // Preview cards are for looking at only: the group takes no input and lets touches through
        // to what lies behind.
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

// Places the card row at its rest position plus the lift for the open view, never at its current
// position plus a lift, so repeated calls do not add up. With a rest y of 100 and a lift of 40, it
// stands at 140 after any number of calls and returns to 100 once both toggles are off.
void FlaskDrawPanel::RefreshCardPanelLiftPosition(Host& host) {
    if (!views_.normalcardContainer) return;
    const FlaskTuning& tuning = host.DrawTuning();
    // The first call records the rest position, so it has to come while the row is still where the
    // scene put it.
    const engine::Vector2 base = layoutBases_.CardRow(views_.normalcardContainer->anchoredPosition);
    float lift = 0;
    // The preview's toggle is asked first, so its lift wins if both toggles are on.
    if (views_.equippedPreviewToggle && views_.equippedPreviewToggle->isOn()) lift = tuning.cardPanelLiftYWhenEquippedToggleOpen;
    else if (views_.xpPanelToggle && views_.xpPanelToggle->isOn()) lift = tuning.cardPanelLiftYWhenSpawnChancesToggleOpen;
    views_.normalcardContainer->anchoredPosition = base + engine::Vector2{0, lift};
}

// --- layouts ----------------------------------------------------------------------------

bool FlaskDrawPanel::ShouldUseTabletCardSelectionLayout(bool adapt, int width, int height, float minShortSide,
                                                      float aspectThreshold) {
    // A zero or negative size is refused here, which also keeps the division below from dividing
    // by zero.
    if (!adapt || width <= 0 || height <= 0) return false;
    const float shortSide = static_cast<float>(std::min(width, height));
    const float longSide = static_cast<float>(std::max(width, height));
    // Needs both enough pixels and a squarish shape; taking short over long side makes turning the
    // device irrelevant. With a minimum of 1200 and a threshold of 0.7, 1536 by 2048 passes at
    // 0.75, while 1170 by 2532 fails on both counts.
    return shortSide >= minShortSide && shortSide / longSide >= aspectThreshold;
}

bool FlaskDrawPanel::ShouldUseTabletCardSelectionLayout(const FlaskTuning& tuning) {
    // Settings are brought into range before use: a negative minimum side counts as 0, and the
    // threshold is held between 0.1 and 1, where 1 admits only a square screen.
    return ShouldUseTabletCardSelectionLayout(tuning.adaptCardSelectionLayoutForTablet, engine::Screen::width(),
                                              engine::Screen::height(), std::max(0.0f, tuning.tabletMinShortSidePixels),
                                              std::clamp(tuning.tabletPortraitAspectThreshold, 0.1f, 1.0f));
}

// Writes either the tablet values or the rest values each time, so a screen that stops counting as
// a tablet gets its first layout back. The rest values are recorded on the first call, before
// anything here is moved.
void FlaskDrawPanel::ApplyCardSelectionResponsiveLayout(Host& host) {
    const FlaskTuning& tuning = host.DrawTuning();
    const bool tablet = ShouldUseTabletCardSelectionLayout(tuning);
    if (views_.cardLevelPanelRect) {
        const FlaskDrawLayoutBases::LevelPanel rest =
            layoutBases_.LevelPanelRest({views_.cardLevelPanelRect->transform().localScale(), views_.cardLevelPanelRect->offsetMin()});
        // The lower bound of 0.1 keeps a zero or negative setting from making the panel vanish or
        // flip.
        const float scale = std::max(0.1f, tuning.tabletCardLevelPanelScale);
        views_.cardLevelPanelRect->transform().SetLocalScale(tablet ? engine::Vector3{scale, scale, scale} : rest.scale);
        engine::Vector2 offsetMin = rest.offsetMin;
        // Only the left edge moves on a tablet; the y part keeps its rest value.
        if (tablet) offsetMin.x = std::max(0.0f, tuning.tabletCardLevelPanelLeftOffset);
        views_.cardLevelPanelRect->SetOffsetMin(offsetMin);
    }
    if (views_.rerollContainerRect) {
        engine::Vector2 offsetMax = layoutBases_.RerollRowTop(views_.rerollContainerRect->offsetMax());
        // The setting is a distance down from the top, and the offset grows upwards, hence the
        // minus: 120 gives a y of -120. The x part stays at rest.
        if (tablet) offsetMax.y = -std::max(0.0f, tuning.tabletRerollContainerTopOffset);
        views_.rerollContainerRect->SetOffsetMax(offsetMax);
    }
    layoutBases_.RememberScreen(engine::Screen::width(), engine::Screen::height());
}

// Cheap enough to call often, as it lays out only when width or height differs from the remembered
// size. That size starts at -1 by -1, so the first call lays out too.
void FlaskDrawPanel::RefreshCardSelectionResponsiveLayoutIfNeeded(Host& host) {
    if (layoutBases_.ScreenChanged(engine::Screen::width(), engine::Screen::height()))
        ApplyCardSelectionResponsiveLayout(host);
}

// All three slots must be set, since ApplyLayoutToCard places each card by one of them.
bool FlaskDrawPanel::CanUseThreeCardPortraitLayout(const FlaskTuning& tuning) const {
    return tuning.useThreeCardPortraitLayout && views_.portraitTopSlot && views_.portraitBottomLeftSlot && views_.portraitBottomRightSlot;
}

// Exactly three cards; two or four are left to the container's own layout.
bool FlaskDrawPanel::ShouldUsePortraitLayoutForTotalCount(const FlaskTuning& tuning, int cards) const {
    return CanUseThreeCardPortraitLayout(tuning) && cards == 3;
}

void FlaskDrawPanel::ApplyLayoutToCard(const FlaskTuning& tuning, Card* card, int slot, bool portrait) const {
    if (!card) return;
    auto* element = card->gameObject()->GetComponent<engine::LayoutElement>();
    if (portrait) {
        if (!element) element = card->gameObject()->AddComponent<engine::LayoutElement>();
        // Takes the card out of the container's layout, which would otherwise move it off the slot
        // again.
        element->ignoreLayout = true;
        engine::RectTransform* slots[3] = {views_.portraitTopSlot.get(), views_.portraitBottomLeftSlot.get(),
                                           views_.portraitBottomRightSlot.get()};
        auto* rect = engine::RectTransform::Of(card->gameObject());
        // An index beyond the slots is held to the last one, so slot 5 lands in the bottom right.
        engine::RectTransform* at = slots[std::clamp(slot, 0, 2)];
        // The slots sit in the card container, so their places are the card's.
        if (rect && at) {
            rect->anchorMin = at->anchorMin;
            rect->anchorMax = at->anchorMax;
            rect->pivot = at->pivot;
            rect->anchoredPosition = at->anchoredPosition;
        }
    } else if (element) {
        // Hands the card back to the container's layout. A card with no element was never taken
        // out, so none is added.
        element->ignoreLayout = false;
    }
    ApplyCardScale(tuning, card, portrait, false);
}

void FlaskDrawPanel::ApplyCardScale(const FlaskTuning& tuning, Card* card, bool portrait, bool animate) {
    if (!card) return;
    const float target = portrait ? tuning.portraitCardScale : 1.0f;
    // The direct path serves relayouts, where a card should not pop in again.
    if (!animate) {
        card->transform().SetLocalScale({target, target, target});
        return;
    }
    // An earlier scale tween on this card would go on writing its own values over the new ones.
    // The new tween is targeted at the same object, so the next call can find and stop it.
    engine::Tween::Kill(card->gameObject());
    // Starts at 82 percent of the final size: a portrait scale of 1.2 starts at 0.984, a normal
    // card at 0.82. The 0.1 floor matters only for very small portrait scales. OutBack then
    // overshoots slightly before settling.
    const float start = portrait ? std::max(0.1f, target * 0.82f) : 0.82f;
    card->transform().SetLocalScale({start, start, start});
    engine::Tweens::Scale(card->transform(), target, 0.1f).SetEase(engine::Ease::OutBack).SetTarget(card->gameObject());
}

void FlaskDrawPanel::RefreshSpawnedCardLayout(Host& host) const {
    if (!views_.normalcardContainer) return;
    const FlaskTuning& tuning = host.DrawTuning();
    const std::vector<engine::Ref<Card>>& cards = host.DealtCards();
    // Counts every entry, empty ones included, so the layout does not change when one of three
    // cards is gone and the others keep their slots.
    const bool portrait = ShouldUsePortraitLayoutForTotalCount(tuning, static_cast<int>(cards.size()));
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i] && !cards[i]->isFlipping)
            ApplyLayoutToCard(tuning, cards[i].get(), static_cast<int>(i), portrait);
        else if (cards[i])
            // A card mid-turn keeps its scale; only its place follows.
            if (portrait) {
                // Only the element is touched for a turning card, so the container's layout leaves
                // it alone; its scale is not written, as that could disturb the turn.
                auto* element = cards[i]->gameObject()->GetComponent<engine::LayoutElement>();
                if (!element) element = cards[i]->gameObject()->AddComponent<engine::LayoutElement>();
                element->ignoreLayout = true;
            }
}

// --- fade-in of the controls ------------------------------------------------------------

void FlaskDrawPanel::PrepareFadeTargets(Host& host) {
    // The layout is settled before any control is shown.
    ApplyCardSelectionResponsiveLayout(host);
    const bool eternal = FlaskManager::IsEternalWaveActive();
    for (auto& target : views_.uiFadeTargets) {
        if (!target) continue;
        // In an eternal wave these controls stay hidden altogether instead of waiting to fade in.
        if (eternal) {
            Show(target.get(), false);
            continue;
        }
        Show(target.get(), true);
        engine::PanelGroup* group = EnsureGroup(target.get());
        // A fade still running from an earlier opening or closing would raise or lower alpha again
        // after it is set to 0.
        engine::Tween::Kill(group);
        group->alpha = 0;
        group->interactable = group->blocksRaycasts = false;
    }
}

void FlaskDrawPanel::StartFadeInUI(Host& host) {
    if (FlaskManager::IsEternalWaveActive()) {
        for (auto& target : views_.uiFadeTargets) Show(target.get(), false);
        return;
    }
    // Ends a routine still waiting out its delay, so two of them cannot restart the same fades.
    StopFadeInUI(host);
    uiFadeInRoutine_ = host.Owner().StartRoutine(FadeInUIRoutine(host));
}

// Stops only the routine. Fades it has already started run on as tweens, which is why
// PrepareFadeTargets and Close also kill the tweens on each group.
void FlaskDrawPanel::StopFadeInUI(Host& host) { host.Owner().StopRoutine(uiFadeInRoutine_); }

engine::Routine FlaskDrawPanel::FadeInUIRoutine(Host& host) {
    // The single wait in this routine; everything after it runs in one step.
    co_await engine::WaitForSeconds(host.DrawTuning().uiFadeDelay);
    // Applied again because the screen size may have changed during the delay.
    ApplyCardSelectionResponsiveLayout(host);
    for (auto& target : views_.uiFadeTargets) {
        if (!target) continue;
        Show(target.get(), true);
        auto* group = target->GetComponent<engine::PanelGroup>();
        // A target without a group is simply shown at once, with no fade.
        if (!group) continue;
        engine::Tween::Kill(group);
        group->alpha = 0;
        group->interactable = group->blocksRaycasts = false;
        engine::Ref<engine::PanelGroup> held = group;
        // The group or the host's owner may be gone when the fade ends, so both refs are tested
        // then. The plain host pointer is used only if the owner is still there.
        engine::Ref<engine::Component> owner = &host.Owner();
        Host* h = &host;
        engine::Tweens::Fade(*group, 1.0f, host.DrawTuning().uiFadeDuration)
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([this, held, owner, h] {
                if (!held) return;
                // Controls take input only once fully visible. The reroll button is then worked
                // out afresh from the current essences.
                held->interactable = held->blocksRaycasts = true;
                if (owner) UpdateRerollButtonState(*h, h->DragonEssences());
            });
    }
    // Forgets the finished routine, so a later stop does not refer to it.
    uiFadeInRoutine_ = {};
}

// --- the screen opened and closed -------------------------------------------------------

bool FlaskDrawPanel::IsOpen() const { return views_.spawnPanel && views_.spawnPanel->activeSelf(); }
// Also needs every parent to be active, whereas IsOpen looks only at the panel's own flag.
bool FlaskDrawPanel::IsShown() const { return views_.spawnPanel && views_.spawnPanel->activeInHierarchy(); }

// Puts every control in its starting state before the panel is activated, so nothing from the last
// visit flashes up. A null config leaves the progress bar as it was.
void FlaskDrawPanel::Open(Host& host, int level, int drawsThisLevel, const FlaskLevelConfig* config) {
    StopFadeInUI(host);
    PrepareFadeTargets(host);
    ResetViewToggles(host, true);
    if (views_.spawnPanel) views_.spawnPanel->SetActive(true);
    if (views_.legendPanel) {
        // Browsing with the arrows starts from the level passed in.
        displayedLevel_ = level;
        UpdateLegendUI(host, level);
        if (views_.xpProgressSlider && config) {
            engine::Slider* bar = views_.xpProgressSlider.get();
            bar->wholeNumbers = true;
            bar->minValue = 0;
            // The range is set before the value, so the value is placed within the new range and
            // not the old one.
            bar->maxValue = static_cast<float>(std::max(0, config->spawnsToNextLevel));
            bar->SetValueWithoutNotify(static_cast<float>(drawsThisLevel));
        }
        UpdateXPProgressText();
        if (engine::PanelGroup* group = EnsureGroup(views_.legendPanel.get())) {
            engine::Tween::Kill(group);
            // The legend begins transparent; ShowLevelUpText fades it in at the end of its
            // sequence.
            group->alpha = 0;
        }
        views_.legendPanel->SetActive(true);
    }
    // Gamble cards left in the container are hidden, not destroyed.
    if (views_.gambleCardContainer)
        for (int i = 0; i < views_.gambleCardContainer->transform().childCount(); ++i)
            views_.gambleCardContainer->transform().GetChild(i)->gameObject()->SetActive(false);
}

void FlaskDrawPanel::Close(Host& host) {
    // Without this, a fade-in still waiting would bring the controls back after closing.
    StopFadeInUI(host);
    host.ClearDealtCards();
    for (auto& target : views_.uiFadeTargets) {
        if (!target) continue;
        if (auto* group = target->GetComponent<engine::PanelGroup>()) {
            engine::Tween::Kill(group);
            // The fade outlives this call, so its end handler tests the group before writing to
            // it.
            engine::Ref<engine::PanelGroup> held = group;
            engine::Tweens::Fade(*group, 0.0f, 0.2f)
                .SetEase(engine::Ease::InQuad)
                .OnComplete([held] {
                    if (!held) return;
                    held->alpha = 0;
                    held->interactable = held->blocksRaycasts = false;
                });
            // Input is cut at once instead of after the 0.2 second fade, so a control cannot be
            // pressed while the screen is going away.
            group->interactable = group->blocksRaycasts = false;
        }
    }
    ResetViewToggles(host, true);
    if (views_.spawnPanel) views_.spawnPanel->SetActive(false);
    if (views_.legendPanel) views_.legendPanel->SetActive(false);
}

// --- the level panel ----------------------------------------------------------------------

engine::Color FlaskDrawPanel::RarityColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {0.5f, 0.5f, 0.5f, 1};
        case Rarity::Uncommon: return {0, 1, 0, 1};
        case Rarity::Rare: return {0.6f, 0.8f, 1, 1};
        case Rarity::Epic: return {0.64f, 0.21f, 0.93f, 1};
        case Rarity::Legendary: return {1, 0.64f, 0, 1};
    }
    // A value outside the listed rarities comes out white.
    return {1, 1, 1, 1};
}

// Gives six hex digits for a rich text colour tag and drops alpha. Clamping keeps each channel to
// two digits. Common's 0.5 becomes 127.5, which rounds to the even 128, so the result is 808080;
// Epic gives A336ED.
std::string FlaskDrawPanel::ColorToHex(engine::Color c) {
    auto channel = [](float x) {
        return static_cast<int>(engine::Mathf::RoundHalfToEven(static_cast<double>(std::clamp(x, 0.0f, 1.0f)) * 255.0));
    };
    return fmt::format("{:02X}{:02X}{:02X}", channel(c.r), channel(c.g), channel(c.b));
}

// A negative chance is shown as zero.
std::string FlaskDrawPanel::FormatDrawRateChance(float chance) {
    return NumberFormatter::FormatPercentValue(std::max(chance, 0.0f), 2);
}

// Moves the bar from where it stands to the target over 0.35 seconds, then lets the host check for
// a level-up. The check also runs when there is no bar, so levelling does not depend on the view.
engine::Routine FlaskDrawPanel::ProgressBarRoutine(Host& host, int target) {
    if (views_.xpProgressSlider) {
        const float from = views_.xpProgressSlider->value();
        const float to = static_cast<float>(target);
        float elapsed = 0;
        const float duration = 0.35f;
        // The bar can disappear during a wait, so it is tested before each wait and again after
        // it.
        while (elapsed < duration && views_.xpProgressSlider) {
            co_await engine::NextFrame{};
            elapsed += engine::Time::deltaTime();
            // Clamping makes the last step exactly 1, so the bar ends on the target. OutQuad is
            // fast at first: going from 2 to 6, halfway through the time gives 0.75 and a value of
            // 5.
            const float t = engine::Evaluate(engine::Ease::OutQuad, std::clamp(elapsed / duration, 0.0f, 1.0f));
            if (views_.xpProgressSlider) views_.xpProgressSlider->SetValueWithoutNotify(from + (to - from) * t);
            UpdateXPProgressText();
        }
    }
    // Comes after the animation, so a level-up does not reset the bar while it is still filling.
    host.CheckForLevelUp();
}

void FlaskDrawPanel::UpdateXPProgressText() {
    if (!views_.xpPercentageText) return;
    int percent = 0;
    engine::Slider* bar = views_.xpProgressSlider.get();
    // Rounded down, so 7 of 9 shows 77% and 100% appears only when the bar is full. A maximum of 0
    // shows 0% instead of dividing by it.
    if (bar && bar->maxValue > 0) percent = static_cast<int>(std::floor(bar->value() / bar->maxValue * 100.0f));
    views_.xpPercentageText->SetText(fmt::format("{}%", percent));
}

void FlaskDrawPanel::ShowLevelReached(int spawnsToNextLevel) {
    if (views_.xpProgressSlider) {
        views_.xpProgressSlider->maxValue = static_cast<float>(std::max(0, spawnsToNextLevel));
        views_.xpProgressSlider->SetValueWithoutNotify(0);
    }
    UpdateXPProgressText();
}

// Takes a one-based level and holds it to the configured range; an empty table still counts as one
// level. The host is asked for chances by zero-based index, hence level - 1.
void FlaskDrawPanel::UpdateLegendUI(Host& host, int levelToShow) {
    if (!views_.legendText) return;
    const std::vector<FlaskLevelConfig>& levelConfigs = host.DrawTuning().levelConfigs;
    const int levels = std::max(1, static_cast<int>(levelConfigs.size()));
    const int level = std::clamp(levelToShow, 1, levels);
    const bool eternal = FlaskManager::IsEternalWaveActive();
    const RaritySpawnChances chances = host.ChancesForLevel(level - 1);
    std::string text = fmt::format("<size=200%>Level {}</size>\n", level);
    // The table may be empty even though level is 1, so that is tested before indexing.
    if (!levelConfigs.empty() && levelConfigs[level - 1].extraCharges > 0)
        text += "<size=80%><b>+1 Extra Soulcatcher Charge</b></size>\n";
    text += "\n<size=90%>Card Draw Rates</size>\n";
    const std::pair<Rarity, float> rows[] = {{Rarity::Common, chances.commonChance},
                                             {Rarity::Uncommon, chances.uncommonChance},
                                             {Rarity::Rare, chances.rareChance},
                                             {Rarity::Epic, chances.epicChance},
                                             {Rarity::Legendary, chances.legendaryChance}};
    for (const auto& [rarity, chance] : rows) {
        text += "<color=#" + ColorToHex(RarityColor(rarity)) + ">" + FormatDrawRateChance(chance);
        // Three spaces separate the rates. Legendary is the last entry and gets none, except in an
        // eternal wave, where the mythic rate below follows it.
        text += rarity == Rarity::Legendary && !eternal ? "</color>" : "</color>   ";
    }
    if (eternal) text += "<color=#D93333>" + FormatDrawRateChance(host.MythicChanceForLevel(level - 1)) + "</color>";
    views_.legendText->SetText(text);
}

// Borrows the legend label for a short message: it fades in, fades out, and gives way to the
// legend for the host's draw level. The arrows are made transparent meanwhile, as no level is on
// view to browse.
void FlaskDrawPanel::ShowLevelUpText(Host& host) {
    if (!views_.legendText) return;
    for (engine::Button* arrow : {views_.levelLeftButton.get(), views_.levelRightButton.get()})
        if (engine::PanelGroup* group = arrow ? EnsureGroup(arrow->gameObject()) : nullptr) {
            engine::Tween::Kill(group);
            group->alpha = 0;
        }
    engine::Label* label = views_.legendText.get();
    // Also stops a sequence still running from an earlier level-up, because the one below is
    // targeted at this label.
    engine::Tween::Kill(label);
    label->SetText("<size=342%>LVL UP!</size>");
    label->color.a = 0;
    engine::Ref<engine::Label> held = label;
    engine::Ref<engine::Component> owner = &host.Owner();
    Host* h = &host;
    auto seq = engine::Sequence::Create();
    // The fade-out is inserted at 0.42, overlapping the last 0.08 seconds of the fade-in, so the
    // message does not hold still. It lasts 1 second, so the sequence completes at about 1.42.
    seq.Append(engine::Tweens::Fade(*label, 1.0f, 0.5f).SetEase(engine::Ease::InOutSine))
        .Insert(0.42f, engine::Tweens::Fade(*label, 0.0f, 1.0f).SetEase(engine::Ease::InOutSine))
        .SetTarget(label)
        .OnComplete([this, held, owner, h] {
            if (!held || !owner) return;
            // The text is swapped while the label is transparent, so the change is not seen;
            // label, panel and arrows then fade in together.
            UpdateLegendUI(*h, h->DrawLevel());
            engine::Tweens::Fade(*held, 1.0f, 0.5f).SetEase(engine::Ease::InOutSine);
            if (views_.legendPanel)
                if (engine::PanelGroup* g = EnsureGroup(views_.legendPanel.get()))
                    engine::Tweens::Fade(*g, 1.0f, 0.5f).SetEase(engine::Ease::InOutSine);
            for (engine::Button* arrow : {views_.levelLeftButton.get(), views_.levelRightButton.get()})
                if (engine::PanelGroup* g = arrow ? EnsureGroup(arrow->gameObject()) : nullptr)
                    engine::Tweens::Fade(*g, 1.0f, 0.5f).SetEase(engine::Ease::InOutSine);
        });
}

// --- reroll button and level browser ----------------------------------------------------

void FlaskDrawPanel::UpdateRerollButtonState(Host& host, int dragonEssences) {
    // The row around the button shows only if there is a button in it.
    Show(views_.rerollContainer.get(), static_cast<bool>(views_.rerollButton));
    if (!views_.rerollButton) return;
    // Having exactly the cost is enough: with a cost of 5, 5 essences enable the button and 4 do
    // not. A busy draw disables it whatever the amount.
    views_.rerollButton->interactable = dragonEssences >= host.DrawTuning().dragonRerollCost && !host.DrawBusy();
}

// Changes only the level being viewed, not the host's draw level, and stops at 1.
void FlaskDrawPanel::DecreaseLevel(Host& host) {
    if (displayedLevel_ <= 1) return;
    --displayedLevel_;
    UpdateLegendUI(host, displayedLevel_);
}

void FlaskDrawPanel::IncreaseLevel(Host& host) {
    // The highest level is the number of configured ones; with 10 configs, level 10 is the last.
    // With an empty table the view stays put.
    if (displayedLevel_ >= static_cast<int>(host.DrawTuning().levelConfigs.size())) return;
    ++displayedLevel_;
    UpdateLegendUI(host, displayedLevel_);
}

// --- wiring -----------------------------------------------------------------------------

void FlaskDrawPanel::SubscribeDrawScreen(Host& host) {
    // The handlers keep this plain pointer and the panel itself, so UnsubscribeDrawScreen has to
    // run before either goes away.
    Host* h = &host;
    loadoutSub_ = SoulArmoryManager::OnCardLoadoutChanged().Subscribe([this, h] { RefreshLoadoutTabUI(*h); });
    bossLoadoutSub_ = SoulArmoryManager::OnBossCardLoadoutChanged().Subscribe([this, h] { RefreshLoadoutTabUI(*h); });
    // Bound only if the manager exists at this moment; one that appears later is not picked up
    // until the next subscribe.
    if (DragonEssenceManager* essences = DragonEssenceManager::Instance)
        essenceSub_ = essences->OnEssenceChanged.Subscribe([this, h](int n) { UpdateRerollButtonState(*h, n); });
    if (views_.levelLeftButton) drawBindings_ += views_.levelLeftButton->onClick.Subscribe([this, h] { DecreaseLevel(*h); });
    if (views_.levelRightButton) drawBindings_ += views_.levelRightButton->onClick.Subscribe([this, h] { IncreaseLevel(*h); });
    if (views_.rerollButton) drawBindings_ += views_.rerollButton->onClick.Subscribe([h] { h->RerollClicked(); });
}

// Also drops the view toggle handlers from InitViewToggles and the tab handlers from
// InitLoadoutTabToggles, so both must run again, besides SubscribeDrawScreen, before the screen
// responds fully.
void FlaskDrawPanel::UnsubscribeDrawScreen() {
    loadoutSub_.Reset();
    bossLoadoutSub_.Reset();
    essenceSub_.Reset();
    drawBindings_.Clear();
    tabBindings_.Clear();
}
