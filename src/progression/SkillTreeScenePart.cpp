// The skill tree in the game scene: its manager, and the mastery screen on the bottom bar
// with the grid, the lines, the info panel and the reset dialog. The guide pointer to the
// first node is the bar's hand.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/ButtonTweenScaler.h"
#include "app/ui/ButtonVisualStateUpdater.h"
#include "app/ui/ScrollRectPinchZoom.h"
#include "economy/EssenceText.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "progression/ResetConfirmationPanel.h"
#include "progression/SkillButton.h"
#include "progression/SkillDependencyLine.h"
#include "progression/SkillInfoPanel.h"
#include "progression/SkillSlot.h"
#include "progression/SkillTreeCatalog.h"
#include "progression/SkillTreeManager.h"
#include "progression/SkillTreeUI.h"

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::UiFactory;

namespace {

// Builds the skill tree's manager and its whole screen in code, in two scene parts. The first,
// with order 22, creates the manager and applies its tuning; the second, with order 30, finds that
// manager and the bottom bar and hangs the screen in the bar's mastery frame. Both read the same
// catalog file. The helpers make templates for tiles, slots and lines, which SkillTreeUI receives
// as prefabs, and the panels around them. Several objects are switched off while components are
// added and wired, then switched on, so that those components wake with their references in place.
constexpr Color kPanel{0.06f, 0.07f, 0.11f, 1};
constexpr Color kSheet{0.11f, 0.12f, 0.18f, 1};
constexpr Color kText{0.92f, 0.92f, 0.95f, 1};
constexpr Color kMuted{0.62f, 0.64f, 0.72f, 1};
constexpr Color kEssence{0.55f, 0.85f, 1.0f, 1};

// Offsets are measured from the anchors, lower left first and then upper right. Anchors (0,0) to
// (1,0) with offsets (16,16) and (-16,476) give a strip 460 high along the bottom, 16 in from each
// side. A missing RectTransform is added.
RectTransform* Place(GameObject* g, engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 offsetMin,
                     engine::Vector2 offsetMax) {
    RectTransform* r = RectTransform::Of(g);
    if (!r) r = g->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->SetOffsetMin(offsetMin);
    r->SetOffsetMax(offsetMax);
    return r;
}

engine::Label* Text(const char* name, engine::Transform* parent, const std::string& text, float size,
                    engine::TextAnchor alignment, Color color = kText) {
    engine::Label* l = UiFactory::CreateLabel(name, parent, text, size);
    l->alignment = alignment;
    l->color = color;
    // Labels let taps through, so text on a button or tile does not swallow the press.
    l->raycastTarget = false;
    return l;
}

// The scaler, sprite and label style are applied here so that the sheet, dialog, header and zoom
// buttons look alike; callers only choose text, colour and place.
engine::Button* SheetButton(const char* name, engine::Transform* parent, const char* text, Color color) {
    engine::Button* b = UiFactory::CreateButton(name, parent, text);
    b->gameObject()->AddComponent<ButtonTweenScaler>();
    if (auto* image = b->GetComponent<engine::Image>()) {
        image->spriteName = "rounded_box";
        image->color = color;
    }
    if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>(true)) {  // also under a hidden sheet
        label->fontSize = 34;
        label->bold = true;
        label->color = Color::White();
    }
    return b;
}

// The tile of one node; SkillButton::Setup fills it.
GameObject* BuildButtonTemplate(const MyGame::DataFile& data, float cell) {
    GameObject* root = GameObject::CreateTemplate("SkillButton");
    auto* rect = root->AddComponent<RectTransform>();
    rect->sizeDelta = {cell, cell};
    // The visuals hang under this child, so scaling it moves them together and leaves the root's
    // own rect alone.
    GameObject* scale = GameObject::Create("ScaleRoot", &root->transform());
    Place(scale, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* frame = UiFactory::CreateImage("Frame", &scale->transform(), Color::White());
    frame->spriteName = "rounded_box";
    frame->raycastTarget = false;
    Place(frame->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* icon = UiFactory::CreateImage("Icon", &scale->transform(), Color::White());
    // The inset of 7 leaves a rim of the frame visible: in a cell of 118 the icon is 104 wide.
    Place(icon->gameObject(), {0, 0}, {1, 1}, {7, 7}, {-7, -7});
    // The button sits on the icon, and the frame, overlay, text backing and level label all ignore
    // taps, so the layers drawn over the icon do not block it.
    auto* select = icon->gameObject()->AddComponent<engine::Button>();
    // Without a transition the button does not tint the icon by its own state.
    select->transition = engine::SelectableTransition::None;
    auto* overlay = UiFactory::CreateImage("Overlay", &scale->transform(), Color{0, 0, 0, 0.55f});
    overlay->spriteName = "rounded_box";
    overlay->raycastTarget = false;
    Place(overlay->gameObject(), {0, 0}, {1, 1}, {7, 7}, {-7, -7});
    auto* backing = UiFactory::CreateImage("TextPanel", &scale->transform(), Color{0, 0, 0, 0.7f});
    backing->spriteName = "rounded_box";
    backing->raycastTarget = false;
    // The backing straddles the bottom edge of the tile, from 14 below to 18 above, so it is 32
    // high and covers the middle 70 percent of the width.
    Place(backing->gameObject(), {0.15f, 0}, {0.85f, 0}, {0, -14}, {0, 18});
    auto* level = Text("LevelText", &backing->gameObject()->transform(), "0/1", 24, engine::TextAnchor::MiddleCenter);
    level->bold = true;
    Place(level->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});

    auto* button = root->AddComponent<SkillButton>();
    button->iconImage = icon;
    button->overlayImage = overlay;
    button->frameImage = frame;
    button->textPanel = backing;
    button->skillLevelText = level;
    button->selectButton = select;
    button->scaleRoot = RectTransform::Of(scale);
    using Table = MyGame::TuningTable<SkillButton>;
    static const Table table{
        Table::Field("pulseScale", &SkillButton::pulseScale, 0.0f, 10.0f),
        Table::Field("pulseMaxAlpha", &SkillButton::pulseMaxAlpha, 0.0f, 1.0f),
        Table::Field("pulsesPerBurst", &SkillButton::pulsesPerBurst, 0, 100),
        Table::Field("pulseDuration", &SkillButton::pulseDuration, 0.01f, 60.0f),
        Table::Field("pulseGap", &SkillButton::pulseGap, 0.0f, 60.0f),
        Table::Field("doubleTapWindow", &SkillButton::quickSkillDoubleClickWindow, 0.0f, 10.0f),
    };
    // Tuning goes onto the template, so tiles copied from it start with these values. The prefix
    // joins each name in the file, as in "button.pulseScale".
    MyGame::ApplyTuning(data, table, *button, "button.");
    return root;
}

// The slot has no children of its own. UpdateSkillOrderFromUI takes a slot's first child as its
// button, so a decoration added here as a child would be read in the button's place.
GameObject* BuildSlotTemplate() {
    GameObject* slot = GameObject::CreateTemplate("SkillSlot");
    slot->AddComponent<RectTransform>();
    auto* image = slot->AddComponent<engine::Image>();
    image->spriteName = "rounded_box";
    image->color = Color{1, 1, 1, 0.06f};
    slot->AddComponent<engine::PanelGroup>();
    slot->AddComponent<SkillSlot>();
    slot->AddComponent<SkillSlotIndex>();
    return slot;
}

GameObject* BuildLineTemplate() {
    GameObject* line = GameObject::CreateTemplate("SkillLine");
    line->AddComponent<RectTransform>();
    auto* image = line->AddComponent<engine::Image>();
    // Lines cross the space between tiles and must not catch taps meant for the tree.
    image->raycastTarget = false;
    auto* dependency = line->AddComponent<SkillDependencyLine>();
    dependency->lineImage = image;
    return line;
}

// Makes the sheet along the bottom that shows one skill and its buy buttons. It is returned
// switched off, with its references already set, and it is given the hint so the two can trade
// places.
SkillInfoPanel* BuildInfoPanel(engine::Transform* parent, GameObject* hint) {
    auto* sheet = UiFactory::CreateImage("SkillInfoPanel", parent, kSheet);
    sheet->spriteName = "rounded_box";
    Place(sheet->gameObject(), {0, 0}, {1, 0}, {16, 16}, {-16, 476});
    GameObject* g = sheet->gameObject();
    g->SetActive(false);
    engine::Transform* t = &g->transform();

    auto* icon = UiFactory::CreateImage("Icon", t);
    icon->raycastTarget = false;
    // A square of 120 in the top left corner; the texts beside it start at 170.
    Place(icon->gameObject(), {0, 1}, {0, 1}, {28, -148}, {148, -28});
    auto* name = Text("Name", t, "", 42, engine::TextAnchor::UpperLeft);
    name->bold = true;
    name->wordWrap = false;
    // The name stops 110 from the right edge, clear of the close button, which starts at 96.
    // Without wrapping, a long name cannot run down into the level row.
    Place(name->gameObject(), {0, 1}, {1, 1}, {170, -84}, {-110, -28});
    auto* level = Text("Level", t, "", 30, engine::TextAnchor::UpperLeft, kMuted);
    Place(level->gameObject(), {0, 1}, {0.5f, 1}, {170, -130}, {0, -90});
    auto* cost = Text("Cost", t, "", 30, engine::TextAnchor::UpperLeft, kEssence);
    Place(cost->gameObject(), {0.5f, 1}, {1, 1}, {0, -130}, {-28, -90});
    auto* requirement = Text("Requirement", t, "", 28, engine::TextAnchor::UpperLeft);
    Place(requirement->gameObject(), {0, 1}, {1, 1}, {28, -200}, {-28, -156});
    auto* description = Text("Description", t, "", 32, engine::TextAnchor::UpperLeft);
    // The sheet is 460 high, so this text ends 120 above its bottom edge, 8 above the tops of the
    // buttons at 112.
    Place(description->gameObject(), {0, 1}, {1, 1}, {28, -340}, {-28, -204});
    auto* close = SheetButton("Close", t, "X", Color::FromBytes(70, 72, 90));
    Place(close->gameObject(), {1, 1}, {1, 1}, {-96, -96}, {-24, -24});
    auto* unlock = SheetButton("Unlock", t, "Unlock", Color::FromBytes(56, 150, 100));
    // The two buy buttons share the width: this one stops 12 before the middle and the next starts
    // 12 after it, leaving a gap of 24.
    Place(unlock->gameObject(), {0, 0}, {0.5f, 0}, {28, 24}, {-12, 112});
    auto* max = SheetButton("Max", t, "Max", Color::FromBytes(120, 84, 190));
    Place(max->gameObject(), {0.5f, 0}, {1, 0}, {12, 24}, {-28, 112});
    // Only the two buy buttons get the state updater; closing does not depend on what the player
    // can afford.
    for (engine::Button* b : {unlock, max}) b->gameObject()->AddComponent<ButtonVisualStateUpdater>();

    auto* panel = g->AddComponent<SkillInfoPanel>();
    panel->iconImage = icon;
    panel->nameText = name;
    panel->descriptionText = description;
    panel->essenceCostText = cost;
    panel->skillLevelText = level;
    panel->requirementText = requirement;
    panel->unlockButton = unlock;
    panel->closeButton = close;
    panel->maxSkillButton = max;
    panel->backgroundTextPanel = hint;
    return panel;
}

// The header's points, rewritten only when they change (the essence holder writes its own).
class SkillTreeHeader : public engine::Behaviour<SkillTreeHeader> {
public:
    engine::Ref<engine::Label> pointsLabel;
    void Start() override {
        // Without a manager at this moment nothing is subscribed, and the points are then
        // refreshed only when the header is enabled.
        if (SkillTreeManager* tree = SkillTreeManager::Instance)
            treeSub_ = tree->OnSkillTreeUpdated.Subscribe([this] { Refresh(); });
        Refresh();
    }
    // Reads the points again each time the header comes back into view.
    void OnEnable() override { Refresh(); }
    // The callback holds this object, so the subscription has to end with it.
    void OnDestroy() override { treeSub_.Reset(); }
    void Refresh() {
        int points = SkillTreeManager::Instance ? SkillTreeManager::Instance->availablePoints : 0;
        if (points != shownPoints_ && pointsLabel) pointsLabel->SetText("Points " + std::to_string(points));
        shownPoints_ = points;
    }

private:
    // A count of -1 makes the first refresh see a change even when the points are 0.
    int shownPoints_ = -1;
    engine::Subscription treeSub_;
};

// The tree's cells and the gaps between them.
struct TreeGridTuning {
    // Size and gap together set the pitch: with these defaults, neighbouring tiles start 178 apart
    // across and 182 apart down.
    float cellSize = 118.0f;
    float spacingX = 60.0f;
    float spacingY = 64.0f;
};

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid.
const MyGame::TuningTable<TreeGridTuning>& TreeGridTable() {
    using Table = MyGame::TuningTable<TreeGridTuning>;
    static const Table table{
        Table::Field("cellSize", &TreeGridTuning::cellSize, 1.0f, 2000.0f),
        Table::Field("spacingX", &TreeGridTuning::spacingX, 0.0f, 2000.0f),
        Table::Field("spacingY", &TreeGridTuning::spacingY, 0.0f, 2000.0f),
    };
    return table;
}

const MyGame::TuningTable<SkillTreeUI>& TreeUiTable() {
    using Table = MyGame::TuningTable<SkillTreeUI>;
    static const Table table{Table::Field("maxCoords", &SkillTreeUI::maxCoords, 1, 1000)};
    return table;
}

// The zoom's limits over its own defaults; the largest scale is never below the smallest.
const MyGame::TuningTable<ScrollRectPinchZoom>& TreeZoomTable() {
    using Table = MyGame::TuningTable<ScrollRectPinchZoom>;
    // The smallest scale is listed first because the reader of the largest one uses it. The
    // offsets go through small functions because a member pointer cannot reach x or y inside the
    // vector.
    static const Table table{
        Table::Field("minScale", &ScrollRectPinchZoom::minScale, 0.1f, 10.0f),
        Table::Custom("maxScale",
                      [](const MyGame::DataFile& d, const std::string& p, ScrollRectPinchZoom& z) {
                          // The lower bound is the smallest scale already held by the component:
                          // if that is 0.5, the range is 0.5 to 10. The component's own largest
                          // scale serves as the default.
                          z.maxScale = d.Get(p, z.maxScale, z.minScale, 10.0f);
                      }),
        Table::Field("initialOffsetX", [](ScrollRectPinchZoom& z) -> float& { return z.initialContentOffset.x; },
                     -5000.0f, 5000.0f),
        Table::Field("initialOffsetY", [](ScrollRectPinchZoom& z) -> float& { return z.initialContentOffset.y; },
                     -5000.0f, 5000.0f),
    };
    return table;
}

MyGame::ScenePart skillTree("TD", 22, "SkillTree", [](engine::Scene&) {
    // Before the tree wakes, which asks the gold holder to take its factor.
    GoldManager::goblinGoldFactor = &SkillTreeManager::GoblinGoldFactor;
    MyGame::DataFile data{std::string(SkillTreeCatalog::FileName)};
    auto* manager = GameObject::Create("SkillTreeManager")->AddComponent<SkillTreeManager>();
    using Table = MyGame::TuningTable<SkillTreeManager>;
    // These names carry their full path, since one table covers three groups and no prefix is
    // passed. The layout flag is set directly here, without the rebuild that ToggleEditMode does.
    static const Table table{
        Table::Field("tree.columnCount", &SkillTreeManager::columnCount, 1, 64),
        Table::Field("hastePacify.enemySpeedPerPoint", &SkillTreeManager::enemySpeedPerPoint, 0.0f, 10.0f),
        Table::Field("hastePacify.enemyDamageDownPerPoint", &SkillTreeManager::enemyDamageDownPerPoint, 0.0f, 1.0f),
        Table::Field("developer.resetGuidePointer", &SkillTreeManager::resetUnlockTargetingPointerSeenOnStart, false),
        Table::Field("developer.layoutMode", &SkillTreeManager::isEditMode, false),
    };
    MyGame::ApplyTuning(data, table, *manager);
});

// The reset dialog over the tree: dims the screen and asks before giving the essence back.
ResetConfirmationPanel* BuildResetConfirmation(engine::Transform* parent, engine::Button* resetButton) {
    auto* dim = UiFactory::CreateImage("ResetConfirmationPanel", parent, Color{0, 0, 0, 0.6f});
    // The dim layer covers the whole tree screen, and the box is its child, so hiding one object
    // hides the dialog.
    Place(dim->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject* g = dim->gameObject();
    auto* group = g->AddComponent<engine::PanelGroup>();
    auto* box = UiFactory::CreateImage("Box", &g->transform(), kSheet);
    box->spriteName = "rounded_box";
    box->rectTransform()->sizeDelta = {860, 500};
    engine::Transform* t = &box->gameObject()->transform();
    auto* title = Text("Title", t, "Reset Mastery?", 48, engine::TextAnchor::MiddleCenter);
    title->bold = true;
    Place(title->gameObject(), {0, 1}, {1, 1}, {30, -120}, {-30, -30});
    // The 10 is fixed text, as in the header's first "Points 10"; it is not read from the manager.
    auto* message = Text("Message", t,
                         "Every mastery skill goes back to level 0. All the essence you spent comes back and your "
                         "points return to 10.",
                         34, engine::TextAnchor::MiddleCenter, kMuted);
    // The box is 500 high, so the message takes the 220 between 150 above the bottom and 130 below
    // the top, which leaves 24 above the buttons.
    Place(message->gameObject(), {0, 0}, {1, 1}, {40, 150}, {-40, -130});
    auto* confirm = SheetButton("ConfirmReset", t, "Reset", Color::FromBytes(176, 64, 56));
    Place(confirm->gameObject(), {0, 0}, {0.5f, 0}, {40, 36}, {-16, 126});
    auto* cancel = SheetButton("CancelReset", t, "Cancel", Color::FromBytes(70, 72, 90));
    Place(cancel->gameObject(), {0.5f, 0}, {1, 0}, {16, 36}, {-40, 126});

    // Switched off before the component is added, so the panel does not wake until its manager and
    // buttons are set.
    g->SetActive(false);
    auto* panel = g->AddComponent<ResetConfirmationPanel>();
    panel->canvasGroup = group;
    panel->skillTreeManager = SkillTreeManager::Instance;
    panel->resetButton = resetButton;
    panel->confirmButton = confirm;
    panel->cancelButton = cancel;
    g->SetActive(true);  // wakes hidden; it listens to the tree while the mastery screen is up
    return panel;
}

// After the economy exists, so the essence label can be handed over; after the bar, whose
// mastery frame carries the screen.
MyGame::ScenePart skillTreeScreen("TD", 30, "SkillTreeScreen", [](engine::Scene&) {
    SkillTreeManager* manager = SkillTreeManager::Instance;
    if (!manager) return;
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    // Without a bar the index is -1, and the test below stops at the missing bar before using it.
    const int index = bar ? bar->masteryToggleIndex : -1;
    if (!bar || !bar->MainPanelContent(index)) {
        engine::Log::Warning("SkillTreeScreen: no bottom bar with a mastery frame; the tree has no screen");
        return;
    }
    MyGame::DataFile data{std::string(SkillTreeCatalog::FileName)};
    // Starts from the defaults in the struct, so a name absent from the file leaves its value as
    // it was.
    TreeGridTuning gridTuning;
    MyGame::ApplyTuning(data, TreeGridTable(), gridTuning, "tree.");
    const float cell = gridTuning.cellSize;
    const engine::Vector2 spacing{gridTuning.spacingX, gridTuning.spacingY};

    auto* root = UiFactory::CreateImage("SkillTreePanel", &bar->MainPanelContent(index)->transform(), kPanel);
    Place(root->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    engine::Transform* rt = &root->gameObject()->transform();

    auto* title = Text("Title", rt, "Mastery", 56, engine::TextAnchor::MiddleLeft);
    title->bold = true;
    Place(title->gameObject(), {0, 1}, {0.4f, 1}, {40, -130}, {0, -20});
    auto* caption = Text("EssenceCaption", rt, "Essence", 30, engine::TextAnchor::MiddleRight, kMuted);
    Place(caption->gameObject(), {0.35f, 1}, {1, 1}, {0, -80}, {-400, -20});
    auto* essence = Text("Essence", rt, "0", 44, engine::TextAnchor::MiddleLeft, kEssence);
    essence->bold = true;
    // A large balance ("1000000") shrinks to the box rather than wrap below it.
    essence->autoSize = true;
    essence->fontSizeMin = 22;
    essence->fontSizeMax = 44;
    essence->wordWrap = false;
    // The box is 134 wide. It starts 16 after the caption ends and stops 24 before the reset
    // button, which is why the number has to shrink to fit.
    Place(essence->gameObject(), {1, 1}, {1, 1}, {-384, -80}, {-250, -20});
    auto* points = Text("Points", rt, "Points 10", 30, engine::TextAnchor::MiddleRight, kMuted);
    Place(points->gameObject(), {0.35f, 1}, {1, 1}, {0, -130}, {-250, -80});
    root->gameObject()->AddComponent<SkillTreeHeader>()->pointsLabel = points;
    // The holder gets the label for later changes, and the current balance is written at once so
    // the header does not stay at 0 until the next one. Without a holder the label keeps its 0.
    if (EssenceText* holder = EssenceText::Instance) {
        holder->skillTreeEssence = essence;
        essence->SetText(std::to_string(holder->GetEssenceCount()));
    }
    engine::Button* reset = SheetButton("ResetButton", rt, "Reset", Color::FromBytes(150, 60, 54));
    Place(reset->gameObject(), {1, 1}, {1, 1}, {-226, -120}, {-30, -36});

    engine::ScrollView* scroll = UiFactory::CreateScrollView("SkillScroll", rt);
    scroll->horizontal = false;
    // Leaves 150 at the top for the header and 130 at the bottom for the hint strip, whose upper
    // edge is at 110.
    Place(scroll->gameObject(), {0, 0}, {1, 1}, {0, 130}, {0, -150});
    RectTransform* content = scroll->content();
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    // Hung from its top edge, the content grows downward as rows are added and the first row stays
    // put.
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    content->anchoredPosition = {0, 0};
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->childControlHeight = true;
    column->childControlWidth = true;
    column->childForceExpandHeight = false;
    column->padding = {0, 0, 130, 60};  // room above the first row for the guide hand
    auto* fit = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    // The content takes its height from the grid and the padding; the scroll view needs that
    // height to know how far it can move.
    fit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

    // Made before the grid, so the lines are drawn beneath the tiles.
    GameObject* lines = GameObject::Create("LinesContainer", &content->gameObject()->transform());
    Place(lines, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Without this the column would stack the container above the grid like another row. Left out
    // of the layout, it keeps the stretch set above and covers the whole content.
    lines->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    GameObject* grid = GameObject::Create("SkillGrid", &content->gameObject()->transform());
    grid->AddComponent<RectTransform>();
    auto* layout = grid->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {cell, cell};
    layout->spacing = spacing;
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // The manager's tuned column count decides where rows break. Five columns at the default sizes
    // are 5 x 118 + 4 x 60 = 830 wide.
    layout->constraintCount = manager->columnCount;
    layout->childAlignment = engine::TextAnchor::UpperCenter;

    auto* hint = Text("HintPanel", rt, "Tap a node to read it - double-tap to buy", 32, engine::TextAnchor::MiddleCenter,
                      kMuted);
    Place(hint->gameObject(), {0, 0}, {1, 0}, {24, 24}, {-24, 110});
    // Built after the hint, which it needs as a reference. Both sit at the bottom of the screen,
    // and the sheet, being the later sibling, is drawn on top.
    SkillInfoPanel* info = BuildInfoPanel(rt, hint->gameObject());

    GameObject* view = GameObject::Create("SkillTreeView", rt);
    view->AddComponent<RectTransform>();
    // The view stays off until its manager, templates, containers and tuning are in place, so
    // SkillTreeUI does not wake half wired.
    view->SetActive(false);
    auto* ui = view->AddComponent<SkillTreeUI>();
    ui->skillTreeManager = manager;
    ui->skillInfoPanel = info;
    ui->skillButtonPrefab = BuildButtonTemplate(data, cell);
    ui->skillSlotPrefab = BuildSlotTemplate();
    ui->linePrefab = BuildLineTemplate();
    ui->skillGrid = RectTransform::Of(grid);
    ui->linesContainer = RectTransform::Of(lines);
    ui->skillScrollRect = scroll;
    MyGame::ApplyTuning(data, TreeUiTable(), *ui, "tree.");
    view->SetActive(true);
    // Links the other direction. Until this is set, RefreshRuntimeSkillTree returns at once and
    // RefreshAllSkillButtons skips the line colours.
    manager->skillTreeUI = ui;

    // Zoom: pinch, wheel and two buttons; the content is centred so it scales about its middle.
    scroll->horizontal = true;
    fit->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // The buttons sit at the right end of the hint strip, clear of the tree; the info panel
    // takes that strip's place when it opens, and they go with the hint so they never
    // cover its buy buttons.
    engine::Transform* strip = &hint->gameObject()->transform();
    engine::Button* zoomIn = SheetButton("ZoomInButton", strip, "+", Color::FromBytes(70, 72, 90));
    // Each zoom button is 76 square. The pair is 8 apart, since the other one ends at 84 from the
    // right edge and this one starts at 76.
    Place(zoomIn->gameObject(), {1, 0}, {1, 0}, {-76, 4}, {0, 80});
    engine::Button* zoomOut = SheetButton("ZoomOutButton", strip, "-", Color::FromBytes(70, 72, 90));
    Place(zoomOut->gameObject(), {1, 0}, {1, 0}, {-160, 4}, {-84, 80});
    // The scroll view is switched off while the zoom is added, so the zoom wakes with its limits,
    // buttons and redraw callback already set.
    scroll->gameObject()->SetActive(false);
    auto* zoom = scroll->gameObject()->AddComponent<ScrollRectPinchZoom>();
    MyGame::ApplyTuning(data, TreeZoomTable(), *zoom, "zoom.");
    zoom->zoomInButton = zoomIn;
    zoom->zoomOutButton = zoomOut;
    // The callback may outlive the view, so it holds a checked reference rather than the raw
    // pointer.
    engine::Ref<SkillTreeUI> treeUi = ui;
    // The lines are redrawn through the tree's own method when the zoom asks for it, so the zoom
    // needs to know nothing about skills.
    zoom->redrawContentLines = [treeUi] {
        if (treeUi) treeUi->UpdateAllDependencyLines();
    };
    scroll->gameObject()->SetActive(true);

    // Built last, so the dialog and its dimming cover the header, the tree and the info panel.
    ResetConfirmationPanel* confirmation = BuildResetConfirmation(rt, reset);
    // Hands the finished root to the bar under the same index that supplied its frame.
    bar->SetMainPanel(index, root->gameObject());
    engine::Ref<ResetConfirmationPanel> panel = confirmation;
    // Lets the bar close the dialog without knowing its type; the reference is checked because the
    // hook can be called after the panel is gone.
    bar->hooks.hideResetConfirmation = [panel] {
        if (panel) panel->HidePanel();
    };
});

}  // namespace
