// The armory in the game scene: the draw levels first, so every draw manager finds them;
// then the bow and cape collections, the equipped items and the armory screen on the
// bottom bar's armory index, with a tab per collection, its list, detail card, draw
// buttons and draw panel.
#include <string>
#include <vector>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/PanelLayer.h"
#include "armory/ArmorManager.h"
#include "armory/ArmoryManager.h"
#include "armory/BowManager.h"
#include "armory/DrawItemButton.h"
#include "armory/DrawLevelData.h"
#include "armory/ItemButton.h"
#include "armory/ItemCatalogData.h"
#include "armory/LevelManager.h"
#include "armory/PlayerStats.h"
#include "armory/SpawnInfoDisplay.h"
#include "armory/TotalStatsPanel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;

// Shared by the builders below, so one change shows in several places: kCard backs the detail
// card, the draw-chance box and the stats page box, and kEquip colours both the equip button and
// the draw-chance panel's OK.
constexpr Color kCard{0.13f, 0.12f, 0.2f, 1};
constexpr Color kList{0.06f, 0.06f, 0.1f, 0.9f};
constexpr Color kText{0.95f, 0.93f, 0.86f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.25f, 1};
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};
constexpr Color kEquip{0.18f, 0.55f, 0.35f, 1};
constexpr Color kPing{1.0f, 0.35f, 0.2f, 1};

// A widget placed from its parent's top-left corner: x right, y down, in canvas units.
engine::RectTransform* Box(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    // Anchors and pivot all sit in the top-left corner, so the offset runs from the parent's
    // corner to the widget's own. The engine's y axis points up, hence the minus: a call with y =
    // 76 stores -76 and lands 76 units below the parent's top edge.
    engine::RectTransform* rt = engine::UiFactory::CreateNode(name, parent);
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return rt;
}

// Adds an image to a node that already exists. Pass raycast as true only where the image has to
// catch or block taps; decoration passes false so that it doesn't cover the button it lies on.
engine::Image* Fill(engine::RectTransform* rt, Color color, bool raycast, const std::string& sprite = {}) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycast;
    image->spriteName = sprite;
    return image;
}

// Places a label with Box and returns it, so callers can go on to set bold or richText. A long
// text doesn't widen the box given here.
engine::Label* Text(const std::string& name, Transform* parent, const std::string& text, float size, float x, float y,
                    float w, float h, engine::TextAnchor align = engine::TextAnchor::MiddleCenter, Color color = kText) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    auto* label = rt->gameObject()->AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = size;
    label->alignment = align;
    label->color = color;
    // Captions lie on top of button images; were they to take raycasts, they would stand between
    // the pointer and the button.
    label->raycastTarget = false;
    return label;
}

engine::Button* MakeButton(const std::string& name, Transform* parent, const std::string& text, float size, float x,
                           float y, float w, float h, Color color = kButton) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    engine::Image* image = Fill(rt, color, true, "rounded_box");
    // The image added just before is both what the pointer hits and the graphic the button drives,
    // so it has to exist before the button is given its target.
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    // With an empty text no label child is made at all, which lets DrawButton lay out a caption
    // and a cost row of its own. Code that looks for the label has to allow for null.
    if (!text.empty()) Text("Label", &rt->transform(), text, size, 0, 0, w, h, engine::TextAnchor::MiddleCenter);
    return button;
}

// A small square badge for pings and upgrade hints. It takes no taps and starts inactive; the
// caller gets the object so that its owner can switch it on.
GameObject* Dot(const std::string& name, Transform* parent, float x, float y, float size, Color color,
                const std::string& sprite = "circle") {
    engine::RectTransform* rt = Box(name, parent, x, y, size, size);
    Fill(rt, color, false, sprite);
    rt->gameObject()->SetActive(false);
    return rt->gameObject();
}

// A progress bar for display only. The factory makes the slider with a layout of its own, so the
// anchors, pivot, position and size are set again here by the same top-left rule that Box uses.
engine::Slider* Bar(const std::string& name, Transform* parent, float x, float y, float w, float h, Color fill) {
    engine::Slider* slider = engine::UiFactory::CreateSlider(name, parent);
    auto* rt = engine::RectTransform::Of(slider->gameObject());
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    // Without this the player could drag the bar and change the value it shows.
    slider->interactable = false;
    // A slider without a fill rect, or with a fill that has no image, keeps its own colours.
    if (engine::RectTransform* f = slider->fillRect())
        if (auto* image = f->gameObject()->GetComponent<engine::Image>()) image->color = fill;
    return slider;
}

// A list or draw tile: background, rarity strip, glow, icon, level, progress, badges. The
// root is the list's cell; everything drawn sits on "Body", which the draw reveal shakes and
// lifts while the list's layout keeps the cell in place.
template <class Traits>
GameObject* TileTemplate(const std::string& name) {
    // Each collection calls this twice, for the list and for the draw panel, under different
    // names, so the two templates can be changed apart from each other. Every widget is stored in
    // the ItemButton, which reaches its parts through these pointers.
    GameObject* go = GameObject::CreateTemplate(name);
    auto* rt = go->AddComponent<engine::RectTransform>();
    // The same 112 by 128 is the cellSize of the list grid and of the draw grid, and the size of
    // Body below; change all of them together, or tiles will overlap or leave gaps.
    rt->sizeDelta = {112, 128};
    auto* tile = go->AddComponent<ItemButton<Traits>>();
    tile->group = go->AddComponent<engine::PanelGroup>();
    engine::RectTransform* body = Box("Body", &go->transform(), 0, 0, 112, 128);
    tile->rootRect = body;
    Transform* t = &body->transform();
    // The one Fill in the tile that takes raycasts; the strip, glow, icon and badges on top of it
    // pass false, so they don't get between a tap and the tile.
    engine::Image* background = Fill(body, Color{0.1f, 0.13f, 0.12f, 0.8f}, true, "rounded_box");
    auto* button = go->AddComponent<engine::Button>();
    button->SetTargetGraphic(background);
    tile->button = button;
    tile->selectionBackground = background;
    tile->rarityColorImage = Fill(Box("Rarity", t, 10, 4, 92, 6), Color::White(), false);
    tile->glowImage = Fill(Box("Glow", t, 6, 6, 100, 90), Color::White(), false, "soft_circle");
    tile->iconImage = Fill(Box("Icon", t, 18, 12, 76, 76), Color::White(), false);
    tile->levelText = Text("Level", t, "Lvl 1", 20, 0, 84, 112, 28);
    engine::Slider* progress = Bar("Progress", t, 10, 110, 92, 12, Color{0.31f, 0.31f, 0.31f, 1});
    tile->progressSlider = progress;
    // The fill image is kept next to the slider itself, so the tile can reach its colour without
    // searching for it; it is assigned only if the slider has a fill rect.
    if (engine::RectTransform* f = progress->fillRect())
        tile->progressFillImage = f->gameObject()->GetComponent<engine::Image>();
    // A child of the bar, so it is placed from the bar's corner. The label is 20 high and the bar
    // 12: starting at -4 it sticks out 4 units above and 4 below, which centres the text on the
    // bar.
    tile->progressText = Text("ProgressText", &progress->transform(), "0/4", 13, 0, -4, 92, 20);
    engine::RectTransform* badge = Box("New", t, 58, 2, 52, 22);
    Fill(badge, Color{0.86f, 0.16f, 0.2f, 1}, false, "rounded_box");
    tile->newIndicatorText = Text("Text", &badge->transform(), "NEW", 16, 0, 0, 52, 22);
    tile->newIndicatorText->bold = true;
    tile->newIndicatorObject = badge->gameObject();
    // The badge object is hidden, not just its text, so the red box goes with it. Tiles made from
    // the template begin without the badge until it is switched on.
    badge->gameObject()->SetActive(false);
    tile->equippedIndicator = Fill(Box("Equipped", t, 4, 4, 26, 26), Color{0.3f, 0.95f, 0.45f, 1}, false, "diamond");
    tile->equippedIndicator->gameObject()->SetActive(false);
    tile->pingFx = Dot("Ping", t, 90, 64, 18, kPing);
    tile->upgradeFx = Dot("Upgrade", t, 4, 62, 22, Color{0.35f, 1, 0.45f, 1}, "triangle");
    // A burst of sparks in the item's colour when a high rarity lands.
    auto* fx = Box("SpawnFx", t, 56, 50, 1, 1)->gameObject()->AddComponent<engine::ParticleSystem>();
    // With looping and play-on-awake off and a rate of zero, what remains is a single burst of 18
    // particles at time 0, and it comes only when something plays the effect.
    fx->main.loop = false;
    fx->main.playOnAwake = false;
    fx->emission.rateOverTime = 0;
    fx->emission.bursts = {{0.0f, 18}};
    tile->spawnEffect = fx;
    return go;
}

// Builds one draw button on a tab and gives its DrawItemButton the manager to draw from, the
// number of items and the cost, all taken from the spec that came with the catalogue.
template <class Manager>
void DrawButton(Transform* parent, Manager* manager, const DrawButtonSpec& spec, float x, float y) {
    using Traits = typename Manager::TraitsType;
    // The text is left empty because caption and cost share the height of 62: the caption takes 2
    // to 32 and the cost row 32 to 60. The count also goes into the object's name, so a spec with
    // count 10 makes "Draw10" with the caption "DRAW x10".
    engine::Button* button = MakeButton("Draw" + std::to_string(spec.count), parent, "", 24, x, y, 196, 62);
    Transform* t = &button->transform();
    Text("Label", t, "DRAW x" + std::to_string(spec.count), 24, 0, 2, 196, 30);
    engine::RectTransform* cost = Box("CostPanel", t, 0, 32, 196, 28);
    Fill(Box("Shard", &cost->transform(), 58, 2, 24, 24), Color::White(), false, "SoulShardCurrency");
    Text("Cost", &cost->transform(), "0", 22, 86, 0, 80, 28, engine::TextAnchor::MiddleLeft, kGold);
    auto* draw = button->gameObject()->AddComponent<DrawItemButton<Traits>>();
    draw->manager = manager;
    draw->button = button;
    draw->numberOfItems = spec.count;
    draw->SetCost(spec.cost);
}

// The draw panel: the tiles of the last draw over the whole screen, closed by its button.
template <class Manager>
void BuildDrawPanel(Transform* root, Manager* manager, const std::string& kind) {
    using Traits = typename Manager::TraitsType;
    engine::RectTransform* panel = engine::UiFactory::CreateNode(kind + "DrawPanel", root);
    panel->StretchToParent();
    // Takes raycasts over its whole area, so the tab underneath can't be pressed while the panel
    // is open.
    Fill(panel, Color{0.03f, 0.03f, 0.06f, 0.99f}, true);
    Text("Title", &panel->transform(), "YOUR DRAW", 34, 0, 8, 1080, 44, engine::TextAnchor::MiddleCenter, kGold)->bold =
        true;
    engine::RectTransform* list = Box("DrawList", &panel->transform(), 40, 58, 1000, 276);
    auto* grid = list->gameObject()->AddComponent<engine::GridLayoutGroup>();
    // Eight columns of 112 with seven gaps of 12 take 980 of the list's 1000 units, and two rows
    // with one gap take 268 of its 276. Sixteen tiles therefore fit; check these sums before
    // changing a cell size or a gap.
    grid->cellSize = {112, 128};
    grid->spacing = {12, 12};
    grid->childAlignment = engine::TextAnchor::UpperCenter;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 8;
    engine::Button* close = MakeButton("Close", &panel->transform(), "OK", 30, 440, 344, 200, 62);
    manager->drawPanel = panel->gameObject();
    manager->drawListContent = list;
    manager->closeDrawPanelButton = close;
    manager->drawButtonPrefab = TileTemplate<Traits>(kind + "DrawButton");
    // The draw tick whose pitch climbs through a count-up.
    if (!engine::AudioClips::Has("ArmoryDrawSound"))
        engine::AudioClips::RegisterGenerated("ArmoryDrawSound", {{engine::Waveform::Triangle, 440, 760, 0, 0.1f, 0.3f},
                                                                  {engine::Waveform::Sine, 880, 1180, 0.04f, 0.1f, 0.18f}});
    // Both collections share this clip: the first call registers it, the second finds the name
    // taken and just fetches it.
    manager->drawSound = engine::AudioClips::Get("ArmoryDrawSound");
    // The source sits on the manager's object, not on the panel, so it isn't deactivated along
    // with the panel. The word template is needed because the type of gameObject() depends on the
    // Manager parameter.
    manager->drawCardSound = manager->gameObject()->template AddComponent<engine::AudioSource>();
    // Starts closed. The manager got the panel's object above and can open it from there.
    panel->gameObject()->SetActive(false);
}

// The widgets of one tab that BuildTab can't wire itself, because they belong to ArmoryManager or
// to the draw-chance panel, which the armory scene part connects once both tabs exist.
struct TabParts {
    engine::PanelGroup* group = nullptr;
    engine::Button* info = nullptr;  // opens the draw-chance panel
    ArmoryManager::Card card;
    engine::Button* upgradeAll = nullptr;
    engine::Label* total = nullptr;
    // Set for the cape tab only; stays null for bows, whose total can't be tapped.
    engine::Button* totalButton = nullptr;
    GameObject* upgradeFx = nullptr;
};

// Builds one collection's tab for either manager type. The widgets go three ways: list, tile
// template and upgrade button to the collection's manager, the draw-level widgets to the
// LevelManager, and the rest back to the caller in TabParts.
template <class Manager>
TabParts BuildTab(Transform* root, Manager* manager, LevelManager* levels, const std::vector<DrawButtonSpec>& buttons,
                  const std::string& kind, const std::string& totalText) {
    using Traits = typename Manager::TraitsType;
    TabParts parts;
    engine::RectTransform* tab = engine::UiFactory::CreateNode(kind + "Tab", root);
    // Both tabs stretch over the same root and lie on top of each other; the PanelGroup added next
    // gives ArmoryManager one handle per tab.
    tab->StretchToParent();
    parts.group = tab->gameObject()->AddComponent<engine::PanelGroup>();
    Transform* t = &tab->transform();

    // Draw level.
    engine::Label* level = Text("DrawLevel", t, "", 26, 404, 4, 220, 38, engine::TextAnchor::MiddleLeft, kGold);
    engine::Slider* progress = Bar("DrawLevelBar", t, 404, 44, 220, 16, kGold);
    engine::Label* points = Text("DrawLevelPoints", t, "", 20, 630, 36, 110, 30, engine::TextAnchor::MiddleLeft);
    // No click is wired here; the button goes back in TabParts and ends up as the bow or armor
    // info button of the draw-chance panel.
    parts.info = MakeButton("SpawnInfoButton", t, "i", 24, 588, 6, 36, 36);
    // The draw levels keep this display; the collection's own level label stays unbound.
    if constexpr (std::is_same_v<Manager, BowManager>) {
        levels->bowLevelText = level;
        levels->bowLevelSlider = progress;
        levels->bowProgressText = points;
    } else {
        levels->armorLevelText = level;
        levels->armorLevelSlider = progress;
        levels->armorProgressText = points;
    }
    // The collection's total; the cape total opens the damage-reduction tooltip.
    engine::RectTransform* totalBox = Box("Total", t, 748, 6, 320, 60);
    if constexpr (std::is_same_v<Manager, ArmorManager>) {
        // An alpha of 0.04 is barely visible, yet the image takes raycasts, which gives the button
        // on this box an area to be tapped. The bow tab gets neither image nor button.
        Fill(totalBox, Color{1, 1, 1, 0.04f}, true, "rounded_box");
        parts.totalButton = totalBox->gameObject()->AddComponent<engine::Button>();
    }
    parts.total = Text("Text", &totalBox->transform(), totalText, 20, 6, 0, 308, 60, engine::TextAnchor::MiddleLeft);

    // The list.
    engine::RectTransform* view = Box("List", t, 16, 76, 624, 336);
    Fill(view, kList, true, "rounded_box");
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollView>();
    // The list scrolls up and down only, and Clamped stops it at its ends instead of letting it be
    // pulled past them.
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    engine::RectTransform* viewport = engine::UiFactory::CreateNode("Viewport", &view->transform());
    viewport->StretchToParent({6, 6}, {-6, -6});
    // Practically invisible, but it still takes raycasts, so a drag that starts in a gap between
    // tiles can scroll the list too.
    Fill(viewport, Color{0, 0, 0, 0.001f}, true);
    // Cuts off tiles that have scrolled out of the viewport; without it they would be drawn over
    // the rest of the tab.
    viewport->gameObject()->AddComponent<engine::RectMask>();
    engine::RectTransform* content = engine::UiFactory::CreateNode("Content", &viewport->transform());
    // Anchored to the top edge at full width, with the pivot at the top as well: when the content
    // gets taller it grows downwards and the first row stays where it is. The zero sizeDelta means
    // exactly as wide as the viewport.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    auto* grid = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {112, 128};
    grid->spacing = {8, 8};
    grid->padding = {4, 4, 4, 4};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // Five columns need 5 x 112 for the tiles, 4 x 8 for the gaps and 8 for the padding, 600 in
    // all; the viewport is 612 wide, being 624 less 6 on each side. A sixth column would be cut
    // off.
    grid->constraintCount = 5;
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    // Takes the height from the grid's rows, so the scroll range follows the number of tiles. The
    // width is left to the anchors.
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    // The manager gets the content node and not the scroll view, because tiles have to be children
    // of the node that carries the grid.
    manager->listContent = content;
    manager->inventoryButtonPrefab = TileTemplate<Traits>(kind + "InventoryButton");

    // The detail card.
    engine::RectTransform* card = Box("Card", t, 656, 76, 408, 214);
    Fill(card, kCard, false, "rounded_box");
    Transform* c = &card->transform();
    // The card's own object is handed over, so the whole card can be hidden at once; the hint
    // below is a child of the tab, not of the card, and stays.
    parts.card.panel = card->gameObject();
    parts.card.icon = Fill(Box("Icon", c, 12, 12, 100, 100), Color::White(), false);
    parts.card.name = Text("Name", c, "", 28, 124, 8, 276, 40, engine::TextAnchor::MiddleLeft);
    parts.card.name->bold = true;
    parts.card.bonus = Text("Bonus", c, "", 26, 124, 48, 276, 34, engine::TextAnchor::MiddleLeft);
    engine::RectTransform* arrow = Box("DeltaArrow", c, 124, 92, 26, 26);
    parts.card.deltaImage = Fill(arrow, Color::White(), false, "triangle");
    // Moves the pivot to the middle so that the arrow turns in place when rotated. The position
    // has to follow by half of its 26 units: x is 124 + 13 = 137 and y is -(92 + 13) = -105, so
    // the arrow stays where Box put it.
    arrow->pivot = {0.5f, 0.5f};
    arrow->anchoredPosition = {137, -105};
    parts.card.deltaRect = arrow;
    parts.card.deltaValue = Text("DeltaValue", c, "", 24, 156, 88, 140, 34, engine::TextAnchor::MiddleLeft);
    parts.card.level = Text("Level", c, "", 24, 300, 88, 100, 34, engine::TextAnchor::MiddleRight);
    parts.card.equipButton = MakeButton("Equip", c, "EQUIP", 28, 12, 138, 384, 64, kEquip);
    // Moved to the front of the sibling order, the hint is drawn before the card and lies behind
    // it. It spans 150 to 210 within the card's 76 to 290, so it is covered while the card shows
    // and can be read when the card is hidden.
    Text("Hint", t, "Tap an item to see it; tap twice to equip.", 20, 656, 150, 408, 60,
         engine::TextAnchor::MiddleCenter, Color{0.7f, 0.68f, 0.8f, 1})
        ->transform()
        .SetAsFirstSibling();

    // Upgrade-all and the draw buttons.
    parts.upgradeAll = MakeButton("UpgradeAll", t, "UPGRADE ALL", 24, 656, 298, 408, 44);
    parts.upgradeFx = Dot("UpgradeFx", &parts.upgradeAll->transform(), 380, 12, 20, Color{0.35f, 1, 0.45f, 1}, "triangle");
    // The collection's manager and, through TabParts, ArmoryManager both hold this same button.
    manager->upgradeButton = parts.upgradeAll;
    // There is room for two buttons, so further specs are skipped and fewer just leave space. They
    // start at 656 and 868; the second ends at 868 + 196 = 1064, in line with the right edge of
    // the card.
    for (size_t i = 0; i < buttons.size() && i < 2; ++i)
        DrawButton(t, manager, buttons[i], 656 + 212 * static_cast<float>(i), 350);
    return parts;
}

// The draw-chance panel over the shell: title, the chances of one draw level, arrows to page
// through the levels and OK; a tap beside the box closes it too.
SpawnInfoDisplay* BuildSpawnInfoPanel(Transform* root) {
    // Made once for both collections. The caller sets the managers and info buttons afterwards,
    // since those live in the tabs and not in this panel.
    engine::RectTransform* panel = engine::UiFactory::CreateNode("SpawnInfoPanel", root);
    panel->StretchToParent();
    auto* group = panel->gameObject()->AddComponent<engine::PanelGroup>();
    engine::Image* shade = Fill(panel, Color{0, 0, 0, 0.7f}, true);
    auto* background = panel->gameObject()->AddComponent<engine::Button>();
    // The dark shade is itself the graphic of the closing button, so one image both dims the
    // screen and catches taps beside the box.
    background->SetTargetGraphic(shade);
    engine::RectTransform* box = engine::UiFactory::CreateNode("Box", &panel->transform());
    // Anchors and pivot at the centre keep the box in the middle whatever the size of the screen.
    // Its children still count from its top-left corner, as Box places them.
    box->anchorMin = box->anchorMax = box->pivot = {0.5f, 0.5f};
    box->sizeDelta = {640, 620};
    Fill(box, kCard, true, "rounded_box");
    Transform* b = &box->transform();
    auto* display = panel->gameObject()->AddComponent<SpawnInfoDisplay>();
    display->spawnInfoPanel = panel->gameObject();
    display->spawnInfoPanelCanvasGroup = group;
    display->backgroundPanelButton = background;
    display->categoryTitleText = Text("Title", b, "Spawn Chances", 34, 20, 18, 600, 48, engine::TextAnchor::MiddleCenter, kGold);
    display->categoryTitleText->bold = true;
    display->infoText = Text("Info", b, "", 28, 40, 84, 560, 420, engine::TextAnchor::UpperLeft);
    // Lets the text carry inline markup, so one label can show the chances in more than one style.
    display->infoText->richText = true;
    display->leftButton = MakeButton("Previous", b, "<", 34, 40, 532, 90, 64);
    display->rightButton = MakeButton("Next", b, ">", 34, 510, 532, 90, 64);
    display->okButton = MakeButton("OK", b, "OK", 30, 240, 532, 160, 64, kEquip);
    return display;
}

// The stats page over the shell: a scrolling report with a close button, opened from the
// HUD column's "Stats" button (a place the shell keeps; top right without one).
TotalStatsPanel* BuildTotalStatsPage(Transform* root) {
    // The component lives on a holder of its own and not on the page: the page is deactivated at
    // the end of this function, while the holder stays active.
    auto* holder = GameObject::Create("TotalStats", root);
    auto* panel = holder->AddComponent<TotalStatsPanel>();

    // Looks through the whole shell for the place and gives null if there is none; the button then
    // becomes a fixed 88 by 88 box directly under the root.
    engine::Transform* place = root->FindDeep("HudPlace_Stats");
    engine::RectTransform* opener = place ? engine::UiFactory::CreateNode("StatsButton", place)
                                          : Box("StatsButton", root, 16, 480, 88, 88);
    if (place) opener->StretchToParent();
    engine::Image* openerImage = Fill(opener, Color{0.25f, 0.2f, 0.14f, 1}, true);
    auto* openButton = opener->gameObject()->AddComponent<engine::Button>();
    openButton->SetTargetGraphic(openerImage);
    engine::Label* caption = Text("Label", &opener->transform(), "Stats", 22, 0, 0, 88, 88);
    caption->bold = true;
    // The 88 by 88 given above fits only the fixed button. Stretching makes the caption follow the
    // opener's real size when that fills the shell's place.
    caption->rectTransform()->StretchToParent();

    engine::RectTransform* page = engine::UiFactory::CreateNode("TotalStatsPage", root);
    page->StretchToParent();
    // With the other panels the HUD opens: the one opened last is on top.
    engine::Image* shade = Fill(page, Color{0, 0, 0, 0.7f}, true);
    PanelLayer::Adopt(page->gameObject());
    auto* background = page->gameObject()->AddComponent<engine::Button>();
    background->SetTargetGraphic(shade);
    engine::RectTransform* box = engine::UiFactory::CreateNode("Box", &page->transform());
    // The anchors span the full height at the middle of the width, so sizeDelta means two things
    // here: 960 is the real width, while -200 is taken off the page's height, leaving 100 units
    // free above and below.
    box->anchorMin = {0.5f, 0};
    box->anchorMax = {0.5f, 1};
    box->pivot = {0.5f, 0.5f};
    box->sizeDelta = {960, -200};
    Fill(box, kCard, true);
    Transform* b = &box->transform();
    Text("Title", b, "Stats", 44, 20, 16, 920, 64, engine::TextAnchor::MiddleCenter, kGold)->bold = true;
    engine::Button* close = MakeButton("Close", b, "X", 36, 872, 16, 68, 64);

    engine::RectTransform* view = engine::UiFactory::CreateNode("View", b);
    // The larger inset at the top keeps the report clear of the title and the close button, which
    // both end 80 units down; 24 is the margin on the other sides.
    view->StretchToParent({24, 24}, {-24, -96});
    Fill(view, kList, true);
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollView>();
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    engine::RectTransform* viewport = engine::UiFactory::CreateNode("Viewport", &view->transform());
    viewport->StretchToParent({12, 12}, {-12, -12});
    // Nearly transparent but open to raycasts, as in the tab's list, so the report can be dragged
    // from anywhere inside the viewport.
    Fill(viewport, Color{0, 0, 0, 0.001f}, true);
    viewport->gameObject()->AddComponent<engine::RectMask>();
    engine::RectTransform* content = engine::UiFactory::CreateNode("Report", &viewport->transform());
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    auto* report = content->gameObject()->AddComponent<engine::Label>();
    report->fontSize = 26;
    report->color = kText;
    report->richText = true;
    report->raycastTarget = false;
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // Switched off here, unlike the fitter of the tab's list, so the content's height doesn't
    // follow the text until this component is enabled.
    fitter->SetEnabled(false);
    scroll->SetViewport(viewport);
    scroll->SetContent(content);

    // Hidden once it is fully built; only the opener remains on screen. The panel below gets the
    // page as its root, along with the three buttons that work it.
    page->gameObject()->SetActive(false);
    panel->panelRoot = page->gameObject();
    panel->statsText = report;
    panel->toggleButton = openButton;
    panel->closeButton = close;
    panel->backgroundButton = background;
    return panel;
}

void StyleTabButton(engine::Button* button) {
    // The true also finds a label on an inactive child. The null check covers buttons made with an
    // empty text, which have no label.
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) label->bold = true;
}

// The lower number, 15 against 47, puts this part ahead of the armory part, which does nothing
// when there is no LevelManager. One that already exists is kept as it is, so the data file isn't
// applied to it again.
MyGame::ScenePart levels("TD", 15, "DrawLevels", [](engine::Scene&) {
    if (LevelManager::Instance) return;
    auto* manager = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    DrawLevelData::Apply(*manager, MyGame::DataFile(DrawLevelData::FileName));
});

// Works in a fixed order: managers and their catalogues, the pointers between them, then the
// screen, and ListenToCollections at the very end. Everything before the frame check also runs
// when there is no bar to put a screen on.
MyGame::ScenePart armory("TD", 47, "Armory", [](engine::Scene&) {
    LevelManager* levels = LevelManager::Instance;
    // Gives up without the draw levels, and also if either collection already exists, so running
    // the part again makes no second set of managers.
    if (!levels || BowManager::Instance || ArmorManager::Instance) return;
    auto* bows = GameObject::Create("BowManager")->AddComponent<BowManager>();
    auto* capes = GameObject::Create("ArmorManager")->AddComponent<ArmorManager>();
    bows->levelManager = levels;
    capes->levelManager = levels;
    // Applying the catalogue does two jobs: it fills the manager from the data file and returns
    // the specs of the draw buttons, which are kept here until the tabs are built.
    const std::vector<DrawButtonSpec> bowButtons =
        ItemCatalogData::Apply(*bows, MyGame::DataFile(std::string(BowTraits::CatalogueFile)));
    const std::vector<DrawButtonSpec> capeButtons =
        ItemCatalogData::Apply(*capes, MyGame::DataFile(std::string(ArmorTraits::CatalogueFile)));

    auto* manager = GameObject::Create("ArmoryManager")->AddComponent<ArmoryManager>();
    auto* stats = GameObject::Create("PlayerStats")->AddComponent<PlayerStats>();
    // ArmoryManager, PlayerStats and the two collections refer to each other, so all four are
    // created first and connected afterwards, before any widget is made.
    manager->playerStats = stats;
    manager->bowManager = bows;
    manager->armorManager = capes;
    stats->bowManager = bows;
    stats->armorManager = capes;
    bows->armoryManager = manager;
    capes->armoryManager = manager;

    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    engine::RectTransform* frame = bar ? bar->MainPanelContent(2) : nullptr;
    // Without a bar, or without a frame at index 2, no widgets are built and the widget pointers
    // stay as they were. The managers remain, and ArmoryManager still listens to the collections.
    if (!frame) {
        manager->ListenToCollections();
        return;
    }
    manager->buttonHighlightManager = bar;
    // The armory's index on the bottom bar. The same 2 is used for the frame, for SetMainPanel and
    // for the toggle that carries the ping, so all of them have to change together.
    manager->armoryMainPanelIndex = 2;
    engine::RectTransform* root = engine::UiFactory::CreateNode("ArmoryPanel", &frame->transform());
    root->StretchToParent();
    bar->SetMainPanel(2, root->gameObject());
    Transform* r = &root->transform();

    // The tabs come first under the root, so the tab buttons and the draw panels added later lie
    // in front of them. The totals are passed as the text to show at the start.
    TabParts bowTab = BuildTab(r, bows, levels, bowButtons, "Bow", "Total Final Damage from All Levels:  0.0%");
    TabParts capeTab = BuildTab(r, capes, levels, capeButtons, "Armor", "Total Armor Bonus from All Levels: 0");
    manager->bowUIGroup = bowTab.group;
    manager->armorUIGroup = capeTab.group;
    // The card is copied, but its members are pointers, so the copy refers to the same widgets.
    manager->bowCard = bowTab.card;
    manager->armorCard = capeTab.card;
    manager->bowUpgradeAllButton = bowTab.upgradeAll;
    manager->armorUpgradeAllButton = capeTab.upgradeAll;
    manager->bowUpgradeFx = bowTab.upgradeFx;
    manager->armorUpgradeFx = capeTab.upgradeFx;
    manager->totalBowBonusText = bowTab.total;
    manager->totalArmorText = capeTab.total;
    manager->totalArmorButton = capeTab.totalButton;

    // Bows start in the active colour and capes in the inactive one. The two buttons end at 386,
    // just left of the draw level, which starts at 404 in the tab underneath.
    engine::Button* showBows = MakeButton("BowsTab", r, "BOWS", 28, 16, 8, 180, 56, manager->activeBackgroundColor);
    engine::Button* showCapes = MakeButton("CapesTab", r, "CAPES", 28, 206, 8, 180, 56, manager->inactiveBackgroundColor);
    StyleTabButton(showBows);
    StyleTabButton(showCapes);
    manager->showBowsButton = showBows;
    manager->showArmorsButton = showCapes;
    // MakeButton returns only the button, so its background image is fetched again here for
    // ArmoryManager, which also owns the two colours used above.
    manager->bowButtonImage = showBows->gameObject()->GetComponent<engine::Image>();
    manager->capeButtonImage = showCapes->gameObject()->GetComponent<engine::Image>();
    manager->bowPingFx = Dot("Ping", &showBows->transform(), 156, 4, 20, kPing);
    manager->armorPingFx = Dot("Ping", &showCapes->transform(), 156, 4, 20, kPing);
    // The dot is placed from the toggle's right edge: with a sizeDelta.x of 200 it starts at 170
    // and, being 22 wide, leaves 8 units free. If the bar has no toggle for this index, the dot
    // isn't made.
    if (engine::RectTransform* toggle = bar->GetMainToggleRectTransform(2))
        manager->armoryPingFx = Dot("ArmoryPing", &toggle->transform(), toggle->sizeDelta.x - 30, 4, 22, kPing);

    // Built after the tabs and the tab buttons, so an open draw panel covers both of them.
    BuildDrawPanel(r, bows, "Bow");
    BuildDrawPanel(r, capes, "Armor");
    // Over the whole shell: the spell and pet screens open it from other frames.
    SpawnInfoDisplay* chances = BuildSpawnInfoPanel(frame->transform().root());
    chances->bowManager = bows;
    chances->armorManager = capes;
    chances->levelManager = levels;
    // Joins the info buttons, which sit inside the tabs, to the one panel at the shell's root that
    // serves both.
    chances->bowInfoButton = bowTab.info;
    chances->armorInfoButton = capeTab.info;
    BuildTotalStatsPage(frame->transform().root());
    // Comes last, as in the early return above, so that when ArmoryManager starts to listen, every
    // widget pointer it was given is already in place.
    manager->ListenToCollections();
});

}  // namespace
