// The eternal wave's event panel in the "TD" scene: the HUD button that opens it, its start
// button, countdown and run status, the souls header over two tabs (the paragon level and the
// milestone road; the eternal stats), the board-reward box, the boss reward label on the
// field and the HUD changes of the eternal slot. The manager outlives the scene and takes
// these references again at every load.
#include <cmath>

#include "app/boot/SceneParts.h"
#include "app/ui/TabManager.h"
#include "app/ui/TooltipSystem.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ConfirmationPanel.h"
#include "economy/CurrencyManager.h"
#include "engine/ui/Image.h"
#include "eternal/EternalStatUI.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/EternalStatsResetController.h"
#include "eternal/EternalWaveMilestoneItem.h"
#include "eternal/MilestoneTracker.h"
#include "progression/PurchaseAmountController.h"
#include "eternal/EternalWaveMilestoneList.h"
#include "eternal/PrestigeManager.h"
#include "flask/FlaskManager.h"
#include "flask/LegendaryInfoPanelController.h"
#include "flask/LegendaryOrbWidgets.h"
#include "leaderboards/LeaderboardManager.h"
#include "pets/PetScreenController.h"
#include "rewards/RewardPanelUi.h"
#include "rewards/ranks/RankUIManager.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using rewardui::Place;
using rewardui::Text;

// Opaque: the HUD's timers and notices under the panel would ghost through its texts.
constexpr Color kFrame{0.08f, 0.07f, 0.13f, 1.0f};
// Shared by the road's lines and dots and by the background of the tracker's bar.
constexpr Color kRoadLine{0.3f, 0.32f, 0.4f, 1};

// Each sprite is generated only while its name is free, so an image already registered under that
// name is kept and a later load of the scene does not generate it again.
void RegisterSprites() {
    using engine::ShapePart;
    using engine::ShapeSpec;
    if (!engine::SpriteRegistry::Has("Knob"))
        engine::SpriteRegistry::RegisterGenerated("Knob", ShapeSpec::Circle(Color::White(), 64));
    if (!engine::SpriteRegistry::Has("UISprite"))
        engine::SpriteRegistry::RegisterGenerated("UISprite", ShapeSpec::RoundedBox(Color::White(), 64, 64, 0.2f));
    if (!engine::SpriteRegistry::Has("MilestoneLock")) {
        ShapeSpec lock;
        // The ring covers heights 0.45 to 0.95 and the box below covers 0.05 to 0.55, so the two
        // overlap by 0.1 and read as one padlock.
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

// A placeholder badge per eternal stat: a ring in a colour of its own around a dot.
void RegisterStatIcons() {
    EternalStatsManager* stats = EternalStatsManager::Instance;
    if (!stats) return;
    int i = 0;
    for (const EternalStats& s : stats->allAvailableStats) {
        // Stats that share an icon name share one badge, since the name is taken after the first
        // of them. Skipped stats do not advance the colour counter.
        if (s.icon.empty() || engine::SpriteRegistry::Has(s.icon)) continue;
        // Nine hues, then they repeat. The absolute sines keep each channel between 0.35 and 0.95,
        // bright enough for the dark panel: the first badge, with hue 0, comes out at about 0.35,
        // 0.88, 0.86.
        const float hue = static_cast<float>(i++ % 9) / 9.0f;
        const Color tone{0.35f + 0.6f * std::fabs(std::sin(6.283f * hue)), 0.35f + 0.6f * std::fabs(std::sin(6.283f * (hue + 0.33f))),
                         0.35f + 0.6f * std::fabs(std::sin(6.283f * (hue + 0.66f))), 1};
        engine::ShapeSpec spec = engine::ShapeSpec::Ring(tone, 64, 0.25f);
        engine::ShapePart core;
        core.kind = engine::ShapePart::Kind::Ellipse;
        core.area = {0.35f, 0.35f, 0.3f, 0.3f};
        core.fill = tone;
        spec.Add(core);
        engine::SpriteRegistry::RegisterGenerated(s.icon, spec);
    }
}

// One entry of the road, kept inactive: dot and line on the left, the icon with its lock, the texts.
EternalWaveMilestoneItem* BuildRoadItem(engine::Transform* parent) {
    auto* root = UiFactory::CreateNode("MilestoneItem", parent);
    root->sizeDelta = {560, 110};
    auto* layout = root->gameObject()->AddComponent<engine::LayoutElement>();
    // The column sets the height of its children, so the row's height has to come from the layout
    // element; the equal minimum keeps a full list scrolling instead of squeezing its rows.
    layout->preferredHeight = layout->minHeight = 110;
    auto* item = root->gameObject()->AddComponent<EternalWaveMilestoneItem>();
    item->canvasGroup = root->gameObject()->AddComponent<engine::PanelGroup>();
    auto* line = UiFactory::CreateImage("Line", &root->transform(), kRoadLine);
    // The line runs from the row's centre to 110 below it. Rows are 110 high with a spacing of 6,
    // so the next dot's centre lies 116 below; the missing 6 are hidden by that dot, whose radius
    // is 15. A larger row or spacing needs a longer line.
    Place(line->gameObject(), {-250, -55}, {6, 110});
    line->raycastTarget = false;
    auto* dot = UiFactory::CreateImage("Dot", &root->transform(), kRoadLine);
    dot->spriteName = "Knob";
    dot->raycastTarget = false;
    Place(dot->gameObject(), {-250, 0}, {30, 30});
    auto* icon = UiFactory::CreateImage("Icon", &root->transform(), Color::White());
    Place(icon->gameObject(), {-170, 0}, {72, 72});
    // The name comes from the item class, so code that looks the lock up by that constant still
    // finds it. As a child of the icon, the lock moves with it.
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

// One row of the stat tab, kept inactive: icon, name and level, the value line, the buy button.
EternalStatUI* BuildStatRow(engine::Transform* parent) {
    auto* root = UiFactory::CreateImage("EternalStatRow", parent, rewardui::kLine);
    root->spriteName = "UISprite";
    root->rectTransform()->sizeDelta = {600, 112};
    auto* layout = root->gameObject()->AddComponent<engine::LayoutElement>();
    layout->preferredHeight = layout->minHeight = 112;
    auto* row = root->gameObject()->AddComponent<EternalStatUI>();
    engine::Transform* r = &root->transform();
    auto* icon = UiFactory::CreateImage("Icon", r, Color::White());
    icon->raycastTarget = false;
    Place(icon->gameObject(), {-250, 0}, {80, 80});
    row->statIcon = icon;
    // Name, level and description end left of the buy button (x 175): the level ("Level: 1000")
    // shrinks to its box instead of wrapping its number under the button.
    row->statNameText = Text(r, "Name", "", 28, {-72, 28}, {266, 40}, engine::TextAnchor::MiddleLeft);
    row->statNameText->bold = true;
    // The name spans x -205 to 61, the level 62 to 172 and the description -205 to 171, between
    // the icon's right edge at -210 and the button at 175. Widening one of them means moving its
    // neighbour.
    row->statLevelText = Text(r, "Level", "", 22, {117, 28}, {110, 40}, engine::TextAnchor::MiddleRight);
    row->statLevelText->autoSize = true;
    row->statLevelText->fontSizeMin = 14;
    row->statLevelText->fontSizeMax = 22;
    row->statLevelText->wordWrap = false;
    row->statDescriptionText = Text(r, "Description", "", 22, {-17, -24}, {376, 56}, engine::TextAnchor::MiddleLeft);
    row->purchaseButton = rewardui::Press(r, "Buy", "", {240, 0}, {130, 90}, rewardui::kButton, 24);
    // The price is written on the button itself, so the cost text is the button's own label.
    row->costText = row->purchaseButton->GetComponentInChildren<engine::Label>(true);
    return row;
}

// Works on the stats manager and the page together: the manager keeps the amount button, the
// container and the row template, while the page owns the objects. Without a manager the page
// keeps just the two souls texts placed by BuildPanel.
void BuildStatTab(engine::Transform* page) {
    EternalStatsManager* stats = EternalStatsManager::Instance;
    if (!stats) return;
    engine::Button* amount = rewardui::Press(page, "EternalStatsAmountButton", "x1", {-220, 160}, {140, 64}, rewardui::kLine, 28);
    stats->BindAmountButton(amount, amount->GetComponentInChildren<engine::Label>(true));
    engine::Button* reset = rewardui::Press(page, "EternalStatsResetButton", "Reset", {220, 160}, {160, 64},
                                            Color{0.55f, 0.2f, 0.25f, 1}, 28);
    // Switched off while the controller is added, so that its start-up methods run only at the
    // reactivation below, when the button and the confirmation panel are already set. Adding it to
    // an active object would run them with both still empty.
    reset->gameObject()->SetActive(false);
    auto* resetter = reset->gameObject()->AddComponent<EternalStatsResetController>();
    resetter->resetButton = reset;
    // The search includes inactive objects, because a confirmation panel is normally hidden until
    // it is asked for.
    resetter->confirmationPanel = engine::FindObjectOfType<ConfirmationPanel>(true);
    reset->gameObject()->SetActive(true);

    engine::ScrollView* scroll = UiFactory::CreateScrollView("EternalStatRows", page);
    // Ends above the reward box under the pages, as the road does.
    Place(scroll->gameObject(), {0, -85}, {620, 390});
    // The list spans y 110 to -280 on the page, which sits 20 below the frame's centre. Its lower
    // edge is therefore at -300 in the frame, exactly the top of the reward box (centre -345,
    // height 90).
    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    engine::RectTransform* content = scroll->content();
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 8;
    column->childControlHeight = true;
    column->childControlWidth = true;
    content->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    // The template hangs on the page rather than in the column, so the column neither lays it out
    // nor counts it in its height.
    EternalStatUI* row = BuildStatRow(page);
    row->gameObject()->SetActive(false);
    // The manager outlives the scene: this scene's rows and template.
    stats->statsContainer = content->gameObject();
    stats->statUIPrefab = row->gameObject();
    // Comes after both references are set: a manager kept from an earlier load would otherwise
    // still hold the container and the row of a scene that is gone.
    stats->GenerateStatUI();
}

// The tracker over the road: "n/5 Milestones", its bar and its column.
void BuildTracker(engine::Transform* page) {
    const MyGame::DataFile data("eternal.json");
    auto* root = UiFactory::CreateNode("MilestoneTracker", page);
    // With a height of 160 the tracker covers y 330 to 170 of the page, from the page's top edge
    // down to 20 above the road, which starts at 150.
    root->anchoredPosition = {0, 250};
    root->sizeDelta = {620, 160};
    auto* tracker = root->gameObject()->AddComponent<MilestoneTracker>();
    // Each milestone: its world (1 or more) and its text.
    using Table = MyGame::TuningTable<MilestoneData>;
    // Built once and reused at later loads. It only describes how a record maps to the fields; the
    // values are read from the file each time.
    static const Table milestoneTable{
        Table::Field("world", &MilestoneData::requiredWorldNumber, -1000000, 1000000, 1),
        Table::Field("text", &MilestoneData::milestoneText, std::string()),
    };
    for (const MyGame::DataFile& m : data.Records("milestoneTracker")) {
        MilestoneData d;
        MyGame::ApplyTuning(m, milestoneTable, d);
        // The table's lower bound lies below 1, so a world of 0 or -3 in the file is raised to 1
        // here. The milestones keep the order of the file, as nothing sorts them.
        d.requiredWorldNumber = std::max(1, d.requiredWorldNumber);
        tracker->milestones.push_back(std::move(d));
    }
    tracker->progressText = Text(&root->transform(), "Progress", "", 26, {-170, 55}, {260, 40}, engine::TextAnchor::MiddleLeft);
    auto* barBack = UiFactory::CreateImage("Bar", &root->transform(), kRoadLine);
    Place(barBack->gameObject(), {140, 55}, {320, 16});
    auto* fill = UiFactory::CreateImage("Fill", &barBack->transform(), Color{0.2f, 0.9f, 0.4f, 1});
    fill->rectTransform()->StretchToParent();
    // A filled image shows progress by its fill amount, so the bar can stay stretched over its
    // background and needs no resizing.
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    tracker->progressFill = fill;
    engine::ScrollView* scroll = UiFactory::CreateScrollView("TrackerColumn", &root->transform());
    Place(scroll->gameObject(), {0, -20}, {620, 104});
    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    engine::RectTransform* content = scroll->content();
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->childControlHeight = true;
    column->childControlWidth = true;
    content->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* entryRoot = UiFactory::CreateNode("TrackerEntry", &root->transform());
    entryRoot->sizeDelta = {600, 40};
    auto* layout = entryRoot->gameObject()->AddComponent<engine::LayoutElement>();
    layout->preferredHeight = layout->minHeight = 40;
    auto* dot = UiFactory::CreateImage("Dot", &entryRoot->transform(), Color::White());
    dot->spriteName = "Knob";
    Place(dot->gameObject(), {-280, 0}, {20, 20});
    auto* line = UiFactory::CreateImage("Line", &entryRoot->transform(), Color::White());
    // The line spans 9 to 31 below the row's centre. Dots have a radius of 10 and rows are 40 high
    // without spacing, so it overlaps this dot and the next one by 1 each and leaves no gap.
    Place(line->gameObject(), {-280, -20}, {4, 22});
    auto* entry = entryRoot->gameObject()->AddComponent<MilestoneEntry>();
    entry->dotImage = dot;
    entry->connectingLine = line;
    entry->milestoneText = Text(&entryRoot->transform(), "Text", "", 22, {20, 0}, {540, 36}, engine::TextAnchor::MiddleLeft);
    // Switched off only after its parts are assigned. Like the stat row, the template stays
    // outside the column that its copies go into.
    entryRoot->gameObject()->SetActive(false);
    tracker->milestoneEntryPrefab = entry;
    tracker->milestoneContainer = content->gameObject();
    tracker->scrollRect = scroll;
}

engine::Toggle* Tab(engine::Transform* parent, const char* name, const char* caption, float x, engine::ToggleGroup* group) {
    auto* toggle = UiFactory::CreateToggle(name, parent, false);
    Place(toggle->gameObject(), {x, 0}, {300, 70});
    // The factory's toggle looks like a checkbox. Stretching its background makes the whole 300 by
    // 70 area the visible tab, and the checkmark is hidden. Either child may be missing, which
    // just skips its step.
    if (auto* background = toggle->gameObject()->transform().Find("Background")) {
        if (auto* rect = background->gameObject()->GetComponent<engine::RectTransform>()) rect->StretchToParent();
        if (auto* check = background->Find("Checkmark")) check->gameObject()->SetActive(false);
    }
    // The shared group makes the two tabs exclude each other. Both are created switched off, and
    // neither is selected here.
    toggle->SetGroup(group);
    auto* label = Text(&toggle->transform(), "Label", caption, 28, {}, {300, 70});
    label->bold = true;
    return toggle;
}

// Builds the panel from top to bottom and hands each part to the manager on the way, replacing the
// references of an earlier load. Positions count from the centre of the parent, so in the frame,
// 1120 high, y runs from 560 to -560.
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

    // Hangs on the frame and not on a page, so it stays in view whichever tab is open.
    m.totalSoulsText = Text(f, "EternalSoulsHeader", "", 40, {0, 430}, {620, 60});

    // The two tabs: the paragon level with the road, the eternal stats.
    auto* tabs = UiFactory::CreateNode("EternalWaveTabs", f);
    tabs->anchoredPosition = {0, 360};
    tabs->sizeDelta = {620, 70};
    auto* group = tabs->gameObject()->AddComponent<engine::ToggleGroup>();
    // Centres at -155 and 155 with a width of 300 leave a gap of 10 between the tabs and fill the
    // row's 620 nearly to the edges.
    engine::Toggle* first = Tab(&tabs->transform(), "TabParagon", "Paragon", -155, group);
    engine::Toggle* second = Tab(&tabs->transform(), "TabEternalStats", "Eternal Stats", 155, group);
    // Both pages take the same rectangle, so only one can be shown at a time; the tab manager gets
    // both toggles and both pages for that.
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

    // The tracker, then the road under it.
    BuildTracker(&page1->transform());
    engine::ScrollView* scroll = UiFactory::CreateScrollView("MilestoneRoad", &page1->transform());
    // Ends above the reward box and the status line under the pages.
    Place(scroll->gameObject(), {0, -65}, {620, 430});
    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    engine::RectTransform* content = scroll->content();
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 6;
    column->childControlHeight = true;
    column->childControlWidth = true;
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // The template is a child of the page, beside the scroll view, and goes inactive after the
    // road has taken its reference.
    EternalWaveMilestoneItem* itemTemplate = BuildRoadItem(&page1->transform());
    auto* road = page1->gameObject()->AddComponent<EternalWaveMilestoneList>();
    road->contentContainer = content->gameObject();
    road->itemTemplate = itemTemplate;
    road->prestigeManager = &m;
    itemTemplate->gameObject()->SetActive(false);
    m.eternalWaveMilestoneList = road;

    // The second tab: the total again and what the next session banks.
    m.totalSoulsMirrorText = Text(&page2->transform(), "EternalSoulsMirror", "", 36, {0, 280}, {600, 60});
    m.soulsDisplayText = Text(&page2->transform(), "PendingSouls", "", 28, {0, 225}, {600, 40});
    BuildStatTab(&page2->transform());

    // The board's reward for an ended window, shown only while one waits.
    auto* reward = UiFactory::CreateImage("EternalWaveRewardBox", f, rewardui::kLine);
    Place(reward->gameObject(), {0, -345}, {600, 90});
    m.eternalWaveRewardPanel = reward->gameObject();
    auto* slot = UiFactory::CreateNode("EternalWaveRewardViewSlot", &reward->transform());
    slot->StretchToParent();
    // The hook may put a view of its own into the slot. When it is not set or returns false, the
    // plain texts and the claim button are built instead.
    if (PrestigeManager::fillEternalWaveRewardSlot && PrestigeManager::fillEternalWaveRewardSlot(&slot->transform())) {
        // The manager outlives the scene, so fields it does not need now are emptied; they could
        // still point to the texts and button of an earlier load.
        m.eternalWaveRewardPlacementText = nullptr;
        m.eternalWaveRewardAmountText = nullptr;
        m.BindEternalWaveRewardClaimButton(nullptr);
        m.hideEternalWaveRewardPanelWhenEmpty = false;
    } else {
        // Placement covers x -285 to -55, the amount -50 to 160 and the claim button 170 to 290,
        // within the box's half width of 300.
        m.eternalWaveRewardPlacementText = Text(&reward->transform(), "Placement", "", 24, {-170, 0}, {230, 80},
                                               engine::TextAnchor::MiddleLeft);
        m.eternalWaveRewardAmountText = Text(&reward->transform(), "Amount", "", 24, {55, 0}, {210, 80},
                                            engine::TextAnchor::MiddleRight);
        m.BindEternalWaveRewardClaimButton(
            rewardui::Press(&reward->transform(), "Claim", "Claim", {230, 0}, {120, 70}, rewardui::kClaim, 28));
    }
    reward->gameObject()->SetActive(false);

    // The status line on its own row above the timer and the start button.
    m.eternalWaveTimerLabel = Text(f, "EternalWaveTimer", "", 40, {-150, -485}, {300, 60});
    m.eternalWaveTimerLabel->bold = true;
    // Covers y -392 to -432, between the reward box, which ends at -390, and the start button,
    // which begins at -438. There is no room here for a second line.
    m.eternalWaveRunStatusLabel = Text(f, "EternalWaveRunStatus", "", 26, {0, -412}, {620, 40});
    engine::Button* start = rewardui::Press(f, "EternalWaveStartButton", "Start\nEvent", {150, -493}, {260, 110});
    m.BindPanelButtons(start, start->GetComponentInChildren<engine::Label>(true), close);
    m.prestigePanel = panel;
    // Hiding the backdrop hides the frame and both pages with it. The reward box and the templates
    // carry inactive flags of their own, so opening the panel does not reveal them.
    panel->SetActive(false);
}

// Gives the manager this scene's HUD objects. Those looked up by name or type may be absent, and
// then the matching field is null or the list shorter, so code that uses them has to check.
void BindHud(PrestigeManager& m) {
    engine::Image* image = nullptr;
    engine::Button* button = rewardui::HudButton("HudPlace_Eternal", "EternalWaveButton", "Eternal", {480, 500}, image);
    // HudButton returns the image through its last argument, and it is used here without a check,
    // so that function has to set it.
    image->color = Color{0.45f, 0.3f, 0.75f, 1};
    auto* tooltip = button->gameObject()->AddComponent<TooltipTrigger>();
    tooltip->duration = 2.0f;
    m.prestigeButtonTooltip = tooltip;
    // The container is the place around the button, so hiding it takes away the whole spot and not
    // just the button; without a parent it is null.
    m.prestigeButtonContainer = button->transform().parent() ? button->transform().parent()->gameObject() : nullptr;
    m.BindEventButton(button, button->GetComponentInChildren<engine::Label>(true));

    // The souls the boss on the field will pay, under the top strip.
    engine::Transform* layer = rewardui::Layer();
    m.guaranteedBossRewardText = Text(layer, "EternalBossRewardText", "", 34, {0, 430}, {500, 60});
    // Over the HUD, under the flask's screens (its buffs at 100, its draw at 110).
    auto* under = m.guaranteedBossRewardText->gameObject()->AddComponent<engine::Canvas>();
    // A nested canvas follows its parent's sorting unless this flag is set; without it the order
    // below would have no effect.
    under->overrideSorting = true;
    under->sortingOrder = 90;
    m.guaranteedBossRewardText->bold = true;
    m.guaranteedBossRewardText->color = Color{0.6f, 0.85f, 1, 1};
    m.guaranteedBossRewardText->gameObject()->SetActive(false);

    // The eternal slot plays without the normal run's side screens; the archer steps aside.
    m.hideDuringEternalWave.clear();
    // Both lists are emptied first because the manager may still hold objects of the previous
    // scene. A place that is not found is left out, so the list holds no empty entries from this
    // loop.
    for (const char* name : {"HudPlace_Wheel", "HudPlace_Ranks", "HudPlace_Quests"})
        if (GameObject* g = GameObject::Find(name)) m.hideDuringEternalWave.emplace_back(g);
    m.showDuringEternalWave.clear();
    GameObject* archer = GameObject::Find("Archer");
    m.archerTransform = archer;
    // The flag described the HUD of the previous scene. This one has not been hidden yet, and a
    // leftover true would claim that it had.
    m.eternalWaveUiHidden = false;

    // The rank screen's button waits for world 11, the flask for the first game over; the
    // flask's gauge, buffs and codex buttons come and go with its bottle.
    auto* ranks = engine::FindObjectOfType<RankUIManager>(true);
    m.rankedBannerButton = ranks ? ranks->openButton.get() : nullptr;
    FlaskManager* flask = FlaskManager::Instance;
    engine::Button* bottle = flask ? flask->SliderButton() : nullptr;
    m.flaskButton = bottle;
    engine::Transform* gauge = bottle ? bottle->transform().parent() : nullptr;
    // The bottle's parent counts as the gauge only under this exact name. With another parent the
    // field stays null, so an unrelated container is not switched on and off with the flask.
    m.flaskButtonContainer = gauge && gauge->gameObject()->name() == "SoulFlask" ? gauge->gameObject() : nullptr;
    // Loading comes before applying, and both come after the buttons and containers are assigned,
    // so the saved unlocks reach this scene's objects and not those of the last one.
    m.LoadPersistentUiUnlockStates();
    m.ApplyPersistentUiUnlockVisibility();
}

// Connects the eternal classes to other systems through static functions, so they need not know
// those systems themselves. The hooks look the manager up at each call and capture nothing, which
// keeps them valid when it is replaced. Without one they give a neutral answer, such as an amount
// of 1 or a multiplier of 1.0.
void FillHooks() {
    EternalStatUI::bulkAmount = [] {
        PurchaseAmountController* pac = PurchaseAmountController::Instance;
        return pac ? pac->CurrentAmount() : 1;
    };
    EternalStatUI::subscribeBulkAmount = [](std::function<void(int)> onChanged) {
        PurchaseAmountController* pac = PurchaseAmountController::Instance;
        // Without a controller the caller gets an empty subscription, which it can hold and drop
        // like a real one; it simply hears of no changes.
        return pac ? pac->OnAmountChanged.Subscribe(std::move(onChanged)) : engine::Subscription{};
    };
    EternalStatUI::cycleBulkAmount = [] {
        if (PurchaseAmountController* pac = PurchaseAmountController::Instance) pac->Cycle();
    };
    // The board-reward box reads the leaderboard manager's pending reward of an ended window.
    PrestigeManager::EternalWaveRewardSource& reward = PrestigeManager::eternalWaveRewardSource;
    // Hands out the manager only as a bare address, or null once it is gone. That is enough to
    // tell whether there is a source and whether it is still the same one, without exposing its
    // type.
    reward.current = []() -> const void* {
        LeaderboardManager* lb = LeaderboardManager::Instance;
        return lb && lb->IsAlive() ? lb : nullptr;
    };
    // The output is written only on success; on false it keeps what the caller had in it.
    reward.tryGetPending = [](PrestigeManager::EternalWaveRewardSource::Pending& out) {
        LeaderboardManager* lb = LeaderboardManager::Instance;
        LeaderboardManager::PendingEternalWaveReward r;
        if (!lb || !lb->TryGetPendingEternalWaveReward(r)) return false;
        out.Rank = r.Rank;
        out.TotalPlayers = r.TotalPlayers;
        out.RewardAmount = r.RewardAmount;
        return true;
    };
    reward.claim = [] {
        LeaderboardManager* lb = LeaderboardManager::Instance;
        // False means either that there is no manager or that the claim did not go through; the
        // caller cannot tell the two apart.
        return lb && lb->ClaimPendingEternalWaveReward();
    };
    reward.subscribe = [](std::function<void()> onChanged) {
        LeaderboardManager* lb = LeaderboardManager::Instance;
        return lb ? lb->OnEternalWaveRewardStateChanged().Subscribe(std::move(onChanged)) : engine::Subscription{};
    };
    PrestigeManager::futureEternalSoulsMultiplier = [] {
        SoulArmoryManager* armory = SoulArmoryManager::Instance;
        return armory ? armory->GetFutureEternalSoulsMultiplier() : 1.0f;
    };
    // Looks upwards from the button, through inactive parents too. A null button or one outside an
    // orb slot gives -1, so real slot indices must not be negative.
    EternalWaveMilestoneList::resolveOrbSlotIndex = [](engine::Button* button) {
        auto* slot = button ? button->GetComponentInParent<LegendaryOrbSlotUI>(true) : nullptr;
        return slot ? slot->slotIndex : -1;
    };
    EternalWaveMilestoneList::openOrbSlot = [](engine::Button* button) -> engine::RectTransform* {
        if (!button) return nullptr;
        // An inactive parent would keep the codex hidden, so the chain up to the root is switched
        // on before ShowPanel. Moving it to the last sibling draws it over the panels beside it.
        if (auto* codex = button->GetComponentInParent<LegendaryInfoPanelController>(true)) {
            for (engine::Transform* t = &codex->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
            codex->transform().SetAsLastSibling();
            codex->ShowPanel();
        }
        // A second walk is needed because the button can sit on an inactive part inside the codex,
        // which the walk above does not touch. It also serves a button that has no codex above it.
        for (engine::Transform* t = &button->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
        return button->gameObject()->GetComponent<engine::RectTransform>();
    };
    EternalWaveMilestoneList::openPetSlot = [](int slot) -> engine::RectTransform* {
        auto* screen = engine::FindObjectOfType<PetScreenController>(true);
        if (!screen) return nullptr;
        // The screen is shown before the slot's rectangle is asked for, so the caller gets a slot
        // on an open screen. Without a pet screen it gets null.
        screen->ShowPanel();
        screen->transform().SetAsLastSibling();
        return screen->GetSlotRectTransform(slot);
    };
}

// Runs when the scene's parts are built and does nothing without a prestige manager, so then there
// is no event button either. The order matters: BuildPanel generates the stat rows, so the
// sprites, the row hooks and the stat badges have to be in place before it. BindHud then adds what
// lies outside the panel.
MyGame::ScenePart eventPanel("TD", 217, "EternalWavePanel", [](engine::Scene&) {
    PrestigeManager* manager = PrestigeManager::Instance;
    if (!manager) return;
    RegisterSprites();
    FillHooks();
    RegisterStatIcons();
    BuildPanel(*manager);
    BindHud(*manager);
});

}  // namespace
