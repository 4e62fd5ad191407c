// The draw screen around the dealt cards: card-loadout tabs, the equipped preview and the
// flask-level panel toggles, the card panel's lift, tablet and three-card layouts, the
// controls' fade-in, the reroll button and the level browser.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/pools/PoolManager.h"
#include "cards/Card.h"
#include "cards/SoulArmoryManager.h"
#include "economy/DragonEssenceManager.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiLayout.h"
#include "flask/FlaskManagerBody.h"

namespace {

using engine::GameObject;

engine::Label* FirstLabel(engine::Toggle* toggle) {
    return toggle ? toggle->GetComponentInChildren<engine::Label>(true) : nullptr;
}

engine::PanelGroup* EnsureGroup(GameObject* go) {
    auto* group = go->GetComponent<engine::PanelGroup>();
    return group ? group : go->AddComponent<engine::PanelGroup>();
}

void Show(GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

// --- loadout tabs -----------------------------------------------------------------------

void FlaskManagerBody::InitLoadoutTabToggles() {
    if (IsEternalWaveActive()) {
        HideLoadoutTabsForEternal();
        return;
    }
    if (loadoutTabToggles.empty()) return;
    for (size_t i = 0; i < loadoutTabToggles.size(); ++i) {
        engine::Toggle* tab = loadoutTabToggles[i].get();
        if (!tab || loadoutTabDefaultLabels.contains(tab)) continue;
        engine::Label* label = FirstLabel(tab);
        std::string text = label ? label->text() : std::string();
        loadoutTabDefaultLabels[tab] = text.empty() ? std::to_string(i + 1) : text;
    }
    Show(loadoutTabBar.get(), true);
    for (size_t i = 0; i < loadoutTabToggles.size(); ++i) {
        engine::Toggle* tab = loadoutTabToggles[i].get();
        if (!tab) continue;
        const bool offered = i < 3;
        Show(tab->gameObject(), offered);
        if (!offered) continue;
        const int index = static_cast<int>(i);
        tabBindings_ += tab->onValueChanged.Subscribe([this, index](bool on) {
            if (on) SelectLoadout(index);
        });
    }
    RefreshLoadoutTabUI();
}

void FlaskManagerBody::HideLoadoutTabsForEternal() {
    Show(loadoutTabBar.get(), false);
    tabBindings_.Clear();
    for (auto& ref : loadoutTabToggles) {
        engine::Toggle* tab = ref.get();
        if (!tab) continue;
        tab->interactable = false;
        tab->SetIsOnWithoutNotify(false);
        Show(tab->gameObject(), false);
    }
}

void FlaskManagerBody::RefreshLoadoutTabUI() {
    if (IsEternalWaveActive()) {
        HideLoadoutTabsForEternal();
        return;
    }
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    const int current = armory ? armory->CurrentCardLoadoutIndex() : 0;
    const int boss = armory ? armory->BossCardLoadoutIndex() : -1;
    for (size_t i = 0; i < loadoutTabToggles.size(); ++i) {
        engine::Toggle* tab = loadoutTabToggles[i].get();
        if (!tab || !tab->gameObject()->activeSelf()) continue;
        const int index = static_cast<int>(i);
        const bool selected = index == current;
        tab->SetIsOnWithoutNotify(selected);
        if (auto* image = dynamic_cast<engine::Image*>(tab->targetGraphic()))
            image->color = selected ? toggleOnColor : toggleOffColor;
        engine::Label* label = FirstLabel(tab);
        if (!label) continue;
        if (boss >= 0 && boss == index) {
            label->SetText("Boss Tab");
            label->color = bossTabTextColor;
        } else {
            auto it = loadoutTabDefaultLabels.find(tab);
            label->SetText(it != loadoutTabDefaultLabels.end() && !it->second.empty() ? it->second
                                                                                     : std::to_string(i + 1));
            label->color = selected ? toggleOnTextColor : toggleOffTextColor;
        }
    }
    if (equippedPreviewVisible) PopulateEquippedPreview();
}

void FlaskManagerBody::SelectLoadout(int loadout) {
    if (SoulArmoryManager* armory = SoulArmoryManager::Instance) armory->SwitchCardLoadout(loadout);
    RefreshLoadoutTabUI();
    if (equippedPreviewVisible) PopulateEquippedPreview();
}

// --- the two view toggles ---------------------------------------------------------------

void FlaskManagerBody::InitViewToggles() {
    engine::Toggle* anyToggle = xpPanelToggle ? xpPanelToggle.get() : equippedPreviewToggle.get();
    if (anyToggle && anyToggle->group()) anyToggle->group()->allowSwitchOff = true;
    Show(xpPanelContainer.get(), false);
    if (xpPanelToggle && xpPanelContainer) {
        xpPanelToggle->SetIsOnWithoutNotify(false);
        drawBindings_ += xpPanelToggle->onValueChanged.Subscribe([this](bool on) { HandleXPPanelToggle(on); });
    }
    if (equippedPreviewToggle && equippedPreviewPanel) {
        equippedPreviewToggle->SetIsOnWithoutNotify(false);
        drawBindings_ +=
            equippedPreviewToggle->onValueChanged.Subscribe([this](bool on) { HandleEquipPreviewToggle(on); });
    }
}

void FlaskManagerBody::HandleXPPanelToggle(bool on) {
    Show(xpPanelContainer.get(), on);
    if (on) {
        if (equippedPreviewToggle) equippedPreviewToggle->SetIsOnWithoutNotify(false);
        Show(equippedPreviewPanel.get(), false);
        equippedPreviewVisible = false;
    }
    RefreshCardPanelLiftPosition();
}

void FlaskManagerBody::HandleEquipPreviewToggle(bool on) {
    equippedPreviewVisible = on;
    Show(equippedPreviewPanel.get(), on);
    if (on) {
        PopulateEquippedPreview();
        if (xpPanelToggle) xpPanelToggle->SetIsOnWithoutNotify(false);
        Show(xpPanelContainer.get(), false);
    } else if (equippedPreviewContainer) {
        if (PoolManager* pool = PoolManager::Instance) pool->DespawnChildren(&equippedPreviewContainer->transform());
    }
    RefreshCardPanelLiftPosition();
}

void FlaskManagerBody::ToggleEquippedPreview() {
    if (equippedPreviewToggle) equippedPreviewToggle->SetIsOn(!equippedPreviewVisible);
    else HandleEquipPreviewToggle(!equippedPreviewVisible);
}

void FlaskManagerBody::OpenXPPanel() {
    if (!xpPanelToggle) return;
    Show(xpPanelToggle->gameObject(), true);
    xpPanelToggle->SetIsOn(true);
}

void FlaskManagerBody::ResetViewToggles(bool includeLevelPanel) {
    if (equippedPreviewToggle) equippedPreviewToggle->SetIsOnWithoutNotify(false);
    Show(equippedPreviewPanel.get(), false);
    equippedPreviewVisible = false;
    if (includeLevelPanel) {
        if (xpPanelToggle) xpPanelToggle->SetIsOnWithoutNotify(false);
        Show(xpPanelContainer.get(), false);
    }
    RefreshCardPanelLiftPosition();
}

void FlaskManagerBody::UpdateToggleVisibility() {
    const bool shown = HasAscendedOnce() || level.Current() > 1;
    if (equippedPreviewToggle) Show(equippedPreviewToggle->gameObject(), shown);
    if (xpPanelToggle) Show(xpPanelToggle->gameObject(), shown);
    if (!shown) {
        Show(equippedPreviewPanel.get(), false);
        Show(xpPanelContainer.get(), false);
        equippedPreviewVisible = false;
        if (equippedPreviewToggle) equippedPreviewToggle->SetIsOnWithoutNotify(false);
        if (xpPanelToggle) xpPanelToggle->SetIsOnWithoutNotify(false);
    }
    RefreshCardPanelLiftPosition();
}

void FlaskManagerBody::PopulateEquippedPreview() {
    if (!equippedPreviewVisible || !equippedPreviewContainer) return;
    engine::Transform* container = &equippedPreviewContainer->transform();
    PoolManager* pool = PoolManager::Instance;
    if (pool) {
        pool->DespawnChildren(container);
    } else {
        for (int i = container->childCount() - 1; i >= 0; --i) engine::Destroy(container->GetChild(i)->gameObject());
    }
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    if (!armory) return;
    const bool eternal = IsEternalWaveActive();
    GameObject* prefab = eternal && eternalCardStatsTemplate ? eternalCardStatsTemplate.get() : cardStatsTemplate.get();
    if (!prefab) return;
    for (const auto& item : armory->GetEquippedItems()) {
        if (!item) continue;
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
            card->cLvlText->SetText(fmt::format("Lvl {}", std::max(1, item->cLvl)));
            card->cLvlText->gameObject()->SetActive(true);
            card->cLvlText->raycastTarget = false;
        }
        engine::PanelGroup* group = EnsureGroup(go);
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void FlaskManagerBody::RefreshCardPanelLiftPosition() {
    if (!normalcardContainer) return;
    const engine::Vector2 base = layoutBases_.CardRow(normalcardContainer->anchoredPosition);
    float lift = 0;
    if (equippedPreviewToggle && equippedPreviewToggle->isOn()) lift = cardPanelLiftYWhenEquippedToggleOpen;
    else if (xpPanelToggle && xpPanelToggle->isOn()) lift = cardPanelLiftYWhenSpawnChancesToggleOpen;
    normalcardContainer->anchoredPosition = base + engine::Vector2{0, lift};
}

// --- layouts ----------------------------------------------------------------------------

bool FlaskManagerBody::ShouldUseTabletCardSelectionLayout(bool adapt, int width, int height, float minShortSide,
                                                      float aspectThreshold) {
    if (!adapt || width <= 0 || height <= 0) return false;
    const float shortSide = static_cast<float>(std::min(width, height));
    const float longSide = static_cast<float>(std::max(width, height));
    return shortSide >= minShortSide && shortSide / longSide >= aspectThreshold;
}

bool FlaskManagerBody::ShouldUseTabletCardSelectionLayout() const {
    return ShouldUseTabletCardSelectionLayout(adaptCardSelectionLayoutForTablet, engine::Screen::width(),
                                              engine::Screen::height(), std::max(0.0f, tabletMinShortSidePixels),
                                              std::clamp(tabletPortraitAspectThreshold, 0.1f, 1.0f));
}

void FlaskManagerBody::ApplyCardSelectionResponsiveLayout() {
    const bool tablet = ShouldUseTabletCardSelectionLayout();
    if (cardLevelPanelRect) {
        const FlaskDrawLayoutBases::LevelPanel rest =
            layoutBases_.LevelPanelRest({cardLevelPanelRect->transform().localScale(), cardLevelPanelRect->offsetMin()});
        const float scale = std::max(0.1f, tabletCardLevelPanelScale);
        cardLevelPanelRect->transform().SetLocalScale(tablet ? engine::Vector3{scale, scale, scale} : rest.scale);
        engine::Vector2 offsetMin = rest.offsetMin;
        if (tablet) offsetMin.x = std::max(0.0f, tabletCardLevelPanelLeftOffset);
        cardLevelPanelRect->SetOffsetMin(offsetMin);
    }
    if (rerollContainerRect) {
        engine::Vector2 offsetMax = layoutBases_.RerollRowTop(rerollContainerRect->offsetMax());
        if (tablet) offsetMax.y = -std::max(0.0f, tabletRerollContainerTopOffset);
        rerollContainerRect->SetOffsetMax(offsetMax);
    }
    layoutBases_.RememberScreen(engine::Screen::width(), engine::Screen::height());
}

void FlaskManagerBody::RefreshCardSelectionResponsiveLayoutIfNeeded() {
    if (layoutBases_.ScreenChanged(engine::Screen::width(), engine::Screen::height()))
        ApplyCardSelectionResponsiveLayout();
}

bool FlaskManagerBody::CanUseThreeCardPortraitLayout() const {
    return useThreeCardPortraitLayout && portraitTopSlot && portraitBottomLeftSlot && portraitBottomRightSlot;
}

bool FlaskManagerBody::ShouldUsePortraitLayoutForTotalCount(int cards) const {
    return CanUseThreeCardPortraitLayout() && cards == 3;
}

void FlaskManagerBody::ApplyLayoutToCard(Card* card, int slot, bool portrait) {
    if (!card) return;
    auto* element = card->gameObject()->GetComponent<engine::LayoutElement>();
    if (portrait) {
        if (!element) element = card->gameObject()->AddComponent<engine::LayoutElement>();
        element->ignoreLayout = true;
        engine::RectTransform* slots[3] = {portraitTopSlot.get(), portraitBottomLeftSlot.get(),
                                           portraitBottomRightSlot.get()};
        auto* rect = engine::RectTransform::Of(card->gameObject());
        engine::RectTransform* at = slots[std::clamp(slot, 0, 2)];
        // The slots sit in the card container, so their places are the card's.
        if (rect && at) {
            rect->anchorMin = at->anchorMin;
            rect->anchorMax = at->anchorMax;
            rect->pivot = at->pivot;
            rect->anchoredPosition = at->anchoredPosition;
        }
    } else if (element) {
        element->ignoreLayout = false;
    }
    ApplyCardScale(card, portrait, false);
}

void FlaskManagerBody::ApplyCardScale(Card* card, bool portrait, bool animate) {
    if (!card) return;
    const float target = portrait ? portraitCardScale : 1.0f;
    if (!animate) {
        card->transform().SetLocalScale({target, target, target});
        return;
    }
    engine::Tween::Kill(card->gameObject());
    const float start = portrait ? std::max(0.1f, target * 0.82f) : 0.82f;
    card->transform().SetLocalScale({start, start, start});
    engine::Tweens::Scale(card->transform(), target, 0.1f).SetEase(engine::Ease::OutBack).SetTarget(card->gameObject());
}

void FlaskManagerBody::RefreshSpawnedCardLayout() {
    if (!normalcardContainer) return;
    const bool portrait = ShouldUsePortraitLayoutForTotalCount(static_cast<int>(openDraw.Cards().size()));
    for (size_t i = 0; i < openDraw.Cards().size(); ++i)
        if (openDraw.Cards()[i] && !openDraw.Cards()[i]->isFlipping)
            ApplyLayoutToCard(openDraw.Cards()[i].get(), static_cast<int>(i), portrait);
        else if (openDraw.Cards()[i])
            // A card mid-turn keeps its scale; only its place follows.
            if (portrait) {
                auto* element = openDraw.Cards()[i]->gameObject()->GetComponent<engine::LayoutElement>();
                if (!element) element = openDraw.Cards()[i]->gameObject()->AddComponent<engine::LayoutElement>();
                element->ignoreLayout = true;
            }
}

// --- fade-in of the controls ------------------------------------------------------------

void FlaskManagerBody::PrepareFadeTargets() {
    ApplyCardSelectionResponsiveLayout();
    const bool eternal = IsEternalWaveActive();
    for (auto& target : uiFadeTargets) {
        if (!target) continue;
        if (eternal) {
            Show(target.get(), false);
            continue;
        }
        Show(target.get(), true);
        engine::PanelGroup* group = EnsureGroup(target.get());
        engine::Tween::Kill(group);
        group->alpha = 0;
        group->interactable = group->blocksRaycasts = false;
    }
}

void FlaskManagerBody::StartFadeInUI() {
    if (IsEternalWaveActive()) {
        for (auto& target : uiFadeTargets) Show(target.get(), false);
        return;
    }
    StopFadeInUI();
    uiFadeInRoutine_ = StartRoutine(FadeInUIRoutine());
}

void FlaskManagerBody::StopFadeInUI() { StopRoutine(uiFadeInRoutine_); }

engine::Routine FlaskManagerBody::FadeInUIRoutine() {
    co_await engine::WaitForSeconds(uiFadeDelay);
    ApplyCardSelectionResponsiveLayout();
    for (auto& target : uiFadeTargets) {
        if (!target) continue;
        Show(target.get(), true);
        auto* group = target->GetComponent<engine::PanelGroup>();
        if (!group) continue;
        engine::Tween::Kill(group);
        group->alpha = 0;
        group->interactable = group->blocksRaycasts = false;
        engine::Ref<engine::PanelGroup> held = group;
        engine::Ref<FlaskManagerBody> self = this;
        engine::Tweens::Fade(*group, 1.0f, uiFadeDuration)
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([held, self] {
                if (!held) return;
                held->interactable = held->blocksRaycasts = true;
                if (self) self->UpdateRerollButtonState(self->CurrentDragonEssences());
            });
    }
    uiFadeInRoutine_ = {};
}

// --- reroll button and level browser ----------------------------------------------------

void FlaskManagerBody::UpdateRerollButtonState(int dragonEssences) {
    Show(rerollContainer.get(), static_cast<bool>(rerollButton));
    if (!rerollButton) return;
    rerollButton->interactable = dragonEssences >= dragonRerollCost && !openDraw.Dealing() && !openDraw.HeldByMoth();
}

void FlaskManagerBody::DecreaseLevel() {
    if (displayedLevel <= 1) return;
    --displayedLevel;
    UpdateLegendUI(displayedLevel);
}

void FlaskManagerBody::IncreaseLevel() {
    if (displayedLevel >= static_cast<int>(levelConfigs.size())) return;
    ++displayedLevel;
    UpdateLegendUI(displayedLevel);
}

// --- wiring -----------------------------------------------------------------------------

void FlaskManagerBody::SubscribeDrawScreen() {
    loadoutSub_ = SoulArmoryManager::OnCardLoadoutChanged().Subscribe([this] { RefreshLoadoutTabUI(); });
    bossLoadoutSub_ = SoulArmoryManager::OnBossCardLoadoutChanged().Subscribe([this] { RefreshLoadoutTabUI(); });
    if (DragonEssenceManager* essences = DragonEssenceManager::Instance)
        essenceSub_ = essences->OnEssenceChanged.Subscribe([this](int n) { UpdateRerollButtonState(n); });
    if (levelLeftButton) drawBindings_ += levelLeftButton->onClick.Subscribe([this] { DecreaseLevel(); });
    if (levelRightButton) drawBindings_ += levelRightButton->onClick.Subscribe([this] { IncreaseLevel(); });
    if (rerollButton) drawBindings_ += rerollButton->onClick.Subscribe([this] { OnRerollButtonClicked(); });
}

void FlaskManagerBody::UnsubscribeDrawScreen() {
    loadoutSub_.Reset();
    bossLoadoutSub_.Reset();
    essenceSub_.Reset();
    drawBindings_.Clear();
    tabBindings_.Clear();
}
