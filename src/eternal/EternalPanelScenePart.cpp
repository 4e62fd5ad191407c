// The eternal wave's event panel in the "TD" scene: the HUD button that opens it, its start
// button, countdown and run status, the souls header over two tabs (the paragon level and the
// milestone road; the eternal stats), the board-reward box, the boss reward label on the
// field and the HUD changes of the eternal slot. The manager outlives the scene and takes
// these references again at every load.
#include "app/boot/SceneParts.h"
#include "app/ui/TabManager.h"
#include "app/ui/TooltipSystem.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "eternal/EternalWaveMilestoneItem.h"
#include "eternal/EternalWaveMilestoneList.h"
#include "eternal/PrestigeManager.h"
#include "flask/LegendaryInfoPanelController.h"
#include "flask/LegendaryOrbWidgets.h"
#include "pets/PetScreenController.h"
#include "rewards/RewardPanelUi.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using rewardui::Place;
using rewardui::Text;

constexpr Color kFrame{0.08f, 0.07f, 0.13f, 0.97f};
constexpr Color kRoadLine{0.3f, 0.32f, 0.4f, 1};

void RegisterSprites() {
    using engine::ShapePart;
    using engine::ShapeSpec;
    if (!engine::SpriteRegistry::Has("Knob"))
        engine::SpriteRegistry::RegisterGenerated("Knob", ShapeSpec::Circle(Color::White(), 64));
    if (!engine::SpriteRegistry::Has("UISprite"))
        engine::SpriteRegistry::RegisterGenerated("UISprite", ShapeSpec::RoundedBox(Color::White(), 64, 64, 0.2f));
    if (!engine::SpriteRegistry::Has("MilestoneLock")) {
        ShapeSpec lock;
        ShapePart shackle;
        shackle.kind = ShapePart::Kind::Ring;
        shackle.area = {0.25f, 0.45f, 0.5f, 0.5f};
        shackle.thickness = 0.3f;
        shackle.fill = Color::FromBytes(220, 220, 230);
        lock.Add(shackle);
        ShapePart body;
        body.kind = ShapePart::Kind::Box;
        body.area = {0.15f, 0.05f, 0.7f, 0.5f};
        body.corner = 0.2f;
        body.fill = Color::FromBytes(220, 220, 230);
        lock.Add(body);
        engine::SpriteRegistry::RegisterGenerated("MilestoneLock", lock.Outlined(Color::FromBytes(40, 40, 50), 2));
    }
}

// One entry of the road, kept inactive: dot and line on the left, the icon with its lock, the texts.
EternalWaveMilestoneItem* BuildRoadItem(engine::Transform* parent) {
    auto* root = UiFactory::CreateNode("MilestoneItem", parent);
    root->sizeDelta = {560, 110};
    auto* layout = root->gameObject()->AddComponent<engine::LayoutElement>();
    layout->preferredHeight = layout->minHeight = 110;
    auto* item = root->gameObject()->AddComponent<EternalWaveMilestoneItem>();
    item->canvasGroup = root->gameObject()->AddComponent<engine::PanelGroup>();
    auto* line = UiFactory::CreateImage("Line", &root->transform(), kRoadLine);
    Place(line->gameObject(), {-250, -55}, {6, 110});
    line->raycastTarget = false;
    auto* dot = UiFactory::CreateImage("Dot", &root->transform(), kRoadLine);
    dot->spriteName = "Knob";
    dot->raycastTarget = false;
    Place(dot->gameObject(), {-250, 0}, {30, 30});
    auto* icon = UiFactory::CreateImage("Icon", &root->transform(), Color::White());
    Place(icon->gameObject(), {-170, 0}, {72, 72});
    auto* lock = UiFactory::CreateImage(EternalWaveMilestoneItem::LockIconObjectName, &icon->transform(), Color::White());
    lock->spriteName = "MilestoneLock";
    Place(lock->gameObject(), {22, -22}, {36, 36});
    auto* label = Text(&root->transform(), "Label", "", 26, {70, 0}, {390, 100}, engine::TextAnchor::MiddleLeft);
    item->dotImage = dot;
    item->lineImage = line;
    item->iconImage = icon;
    item->labelText = label;
    item->lockIconObject = lock->gameObject();
    return item;
}

engine::Toggle* Tab(engine::Transform* parent, const char* name, const char* caption, float x, engine::ToggleGroup* group) {
    auto* toggle = UiFactory::CreateToggle(name, parent, false);
    Place(toggle->gameObject(), {x, 0}, {300, 70});
    if (auto* background = toggle->gameObject()->transform().Find("Background")) {
        if (auto* rect = background->gameObject()->GetComponent<engine::RectTransform>()) rect->StretchToParent();
        if (auto* check = background->Find("Checkmark")) check->gameObject()->SetActive(false);
    }
    toggle->SetGroup(group);
    auto* label = Text(&toggle->transform(), "Label", caption, 28, {}, {300, 70});
    label->bold = true;
    return toggle;
}

void BuildPanel(PrestigeManager& m) {
    engine::Transform* layer = rewardui::Layer();
    auto* backdrop = UiFactory::CreateImage("EternalWavePanel", layer, Color{0, 0, 0, 0.6f});
    backdrop->rectTransform()->StretchToParent();
    engine::GameObject* panel = backdrop->gameObject();
    auto* frame = UiFactory::CreateImage("Frame", &panel->transform(), kFrame);
    frame->spriteName = "UISprite";
    Place(frame->gameObject(), {0, 0}, {680, 1120});
    engine::Transform* f = &frame->transform();
    auto* title = Text(f, "Title", "Eternal Wave", 46, {0, 500}, {600, 70});
    title->bold = true;
    engine::Button* close = rewardui::Press(f, "EternalWavePanelClose", "X", {290, 505}, {70, 70}, rewardui::kLine, 34);

    m.totalSoulsText = Text(f, "EternalSoulsHeader", "", 40, {0, 430}, {620, 60});

    // The two tabs: the paragon level with the road, the eternal stats.
    auto* tabs = UiFactory::CreateNode("EternalWaveTabs", f);
    tabs->anchoredPosition = {0, 360};
    tabs->sizeDelta = {620, 70};
    auto* group = tabs->gameObject()->AddComponent<engine::ToggleGroup>();
    engine::Toggle* first = Tab(&tabs->transform(), "TabParagon", "Paragon", -155, group);
    engine::Toggle* second = Tab(&tabs->transform(), "TabEternalStats", "Eternal Stats", 155, group);
    auto* page1 = UiFactory::CreateNode("ParagonTab", f);
    page1->anchoredPosition = {0, -20};
    page1->sizeDelta = {640, 660};
    auto* page2 = UiFactory::CreateNode("EternalStatsTab", f);
    page2->anchoredPosition = {0, -20};
    page2->sizeDelta = {640, 660};
    auto* tabManager = tabs->gameObject()->AddComponent<TabManager>();
    tabManager->toggleTab1 = first;
    tabManager->toggleTab2 = second;
    tabManager->panelTab1 = page1->gameObject();
    tabManager->panelTab2 = page2->gameObject();
    m.eternalWaveTabManager = tabManager;

    // The road.
    engine::ScrollView* scroll = UiFactory::CreateScrollView("MilestoneRoad", &page1->transform());
    Place(scroll->gameObject(), {0, 0}, {620, 640});
    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    engine::RectTransform* content = scroll->content();
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 6;
    column->childControlHeight = true;
    column->childControlWidth = true;
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    EternalWaveMilestoneItem* itemTemplate = BuildRoadItem(&page1->transform());
    auto* road = page1->gameObject()->AddComponent<EternalWaveMilestoneList>();
    road->contentContainer = content->gameObject();
    road->itemTemplate = itemTemplate;
    road->prestigeManager = &m;
    itemTemplate->gameObject()->SetActive(false);
    m.eternalWaveMilestoneList = road;

    // The second tab: the total again and what the next session banks.
    m.totalSoulsMirrorText = Text(&page2->transform(), "EternalSoulsMirror", "", 36, {0, 280}, {600, 60});
    m.soulsDisplayText = Text(&page2->transform(), "PendingSouls", "", 28, {0, 220}, {600, 50});

    // The board's reward for an ended window, shown only while one waits.
    auto* reward = UiFactory::CreateImage("EternalWaveRewardBox", f, rewardui::kLine);
    Place(reward->gameObject(), {0, -370}, {600, 90});
    m.eternalWaveRewardPanel = reward->gameObject();
    m.eternalWaveRewardPlacementText = Text(&reward->transform(), "Placement", "", 26, {-120, 0}, {340, 80});
    m.eternalWaveRewardAmountText = Text(&reward->transform(), "Amount", "", 26, {60, 0}, {200, 80});
    m.eternalWaveRewardClaimButton = rewardui::Press(&reward->transform(), "Claim", "Claim", {230, 0}, {120, 70}, rewardui::kClaim, 28);
    reward->gameObject()->SetActive(false);

    m.eternalWaveTimerLabel = Text(f, "EternalWaveTimer", "", 40, {-150, -455}, {300, 60});
    m.eternalWaveTimerLabel->bold = true;
    m.eternalWaveRunStatusLabel = Text(f, "EternalWaveRunStatus", "", 24, {0, -410}, {620, 40});
    engine::Button* start = rewardui::Press(f, "EternalWaveStartButton", "Start\nEvent", {150, -470}, {260, 110});
    m.BindPanelButtons(start, start->GetComponentInChildren<engine::Label>(true), close);
    m.prestigePanel = panel;
    panel->SetActive(false);
}

void BindHud(PrestigeManager& m) {
    engine::Image* image = nullptr;
    engine::Button* button = rewardui::HudButton("HudPlace_Eternal", "EternalWaveButton", "Eternal", {480, 500}, image);
    image->color = Color{0.45f, 0.3f, 0.75f, 1};
    auto* tooltip = button->gameObject()->AddComponent<TooltipTrigger>();
    tooltip->duration = 2.0f;
    m.prestigeButtonTooltip = tooltip;
    m.prestigeButtonContainer = button->transform().parent() ? button->transform().parent()->gameObject() : nullptr;
    m.BindEventButton(button, button->GetComponentInChildren<engine::Label>(true));

    // The souls the boss on the field will pay, under the top strip.
    engine::Transform* layer = rewardui::Layer();
    m.guaranteedBossRewardText = Text(layer, "EternalBossRewardText", "", 34, {0, 430}, {500, 60});
    m.guaranteedBossRewardText->bold = true;
    m.guaranteedBossRewardText->color = Color{0.6f, 0.85f, 1, 1};
    m.guaranteedBossRewardText->gameObject()->SetActive(false);

    // The eternal slot plays without the normal run's side screens; the archer steps aside.
    m.hideDuringEternalWave.clear();
    for (const char* name : {"HudPlace_Wheel", "HudPlace_Ranks", "HudPlace_Quests"})
        if (GameObject* g = GameObject::Find(name)) m.hideDuringEternalWave.emplace_back(g);
    m.showDuringEternalWave.clear();
    GameObject* archer = GameObject::Find("Archer");
    m.archerTransform = archer;
    m.eternalWaveUiHidden = false;
}

void FillHooks() {
    PrestigeManager::futureEternalSoulsMultiplier = [] {
        SoulArmoryManager* armory = SoulArmoryManager::Instance;
        return armory ? armory->GetFutureEternalSoulsMultiplier() : 1.0f;
    };
    EternalWaveMilestoneList::resolveOrbSlotIndex = [](engine::Button* button) {
        auto* slot = button ? button->GetComponentInParent<LegendaryOrbSlotUI>(true) : nullptr;
        return slot ? slot->slotIndex : -1;
    };
    EternalWaveMilestoneList::openOrbSlot = [](engine::Button* button) -> engine::RectTransform* {
        if (!button) return nullptr;
        if (auto* codex = button->GetComponentInParent<LegendaryInfoPanelController>(true)) {
            for (engine::Transform* t = &codex->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
            codex->transform().SetAsLastSibling();
            codex->ShowPanel();
        }
        for (engine::Transform* t = &button->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
        return button->gameObject()->GetComponent<engine::RectTransform>();
    };
    EternalWaveMilestoneList::openPetSlot = [](int slot) -> engine::RectTransform* {
        auto* screen = engine::FindObjectOfType<PetScreenController>(true);
        if (!screen) return nullptr;
        screen->ShowPanel();
        screen->transform().SetAsLastSibling();
        return screen->GetSlotRectTransform(slot);
    };
}

MyGame::ScenePart eventPanel("TD", 217, "EternalWavePanel", [](engine::Scene&) {
    PrestigeManager* manager = PrestigeManager::Instance;
    if (!manager) return;
    RegisterSprites();
    FillHooks();
    BuildPanel(*manager);
    BindHud(*manager);
});

}  // namespace
