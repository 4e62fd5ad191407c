/*
 * Builds the leaderboard screen's object tree in code and stores its parts in the LeaderboardUI
 * component that Build returns. Small helpers each make one kind of widget, size it through Place
 * and hand back the component, so Build reads as a list of positions. Build registers the
 * generated sprites first, then makes the row template, the shared header and two views that
 * occupy the same rect. The rows themselves are not spawned here: lists and own-rank containers
 * start empty. Positions are hand-set numbers, so moving or resizing one part means checking its
 * neighbours' edges; the sums in the comments below assume centred anchors and pivots.
 */
#include "leaderboards/LeaderboardPanelBuilder.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/EternalWaveRewardPanelView.h"
#include "leaderboards/EternalWaveRewardTierPanel.h"
#include "leaderboards/LeaderboardPullToRefresh.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "leaderboards/LeaderboardUI.h"

namespace leaderboardpanel {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Used both for Press buttons and for the lit fill of the view toggles, so a change here recolours
// both.
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};
// Also the width of the lists, the own-rank containers and the reward panel, which keeps their
// edges in line with the rows.
constexpr float kRowWidth = 900;
constexpr float kRowHeight = 64;
// Scales the build button's drawing only, not its hit area: the 28 unit square becomes 42, which
// still fits inside the 56 unit hit image.
constexpr float kIcon = 1.5f;

// Sets position and size on the object's rect, adding the RectTransform when the object has none
// yet. Anchors and pivot are left alone, so a caller that needs another pivot sets it afterwards,
// as RowTemplate does for the name.
engine::RectTransform* Place(GameObject* go, Vector2 position, Vector2 size) {
    auto* rect = go->GetComponent<engine::RectTransform>();
    if (!rect) rect = go->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* Text(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                    Vector2 position, Vector2 box, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, size);
    Place(label->gameObject(), position, box);
    label->alignment = align;
    // Labels take no pointer hits, so a press on a caption reaches the button or list behind it.
    label->raycastTarget = false;
    label->wordWrap = false;
    return label;
}

// Restyles the factory's button through its Image and its child Label; either step is skipped when
// that part is absent, and the button is still returned.
engine::Button* Press(engine::Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                      Vector2 size, float fontSize = 34) {
    auto* button = engine::UiFactory::CreateButton(name, parent, text);
    Place(button->gameObject(), position, size);
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = kButton;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>()) {
        label->fontSize = fontSize;
        label->bold = true;
        label->color = Color::White();
    }
    return button;
}

engine::Image* Picture(engine::Transform* parent, const std::string& name, const std::string& sprite, Vector2 position,
                       Vector2 size, Color color = Color::White()) {
    auto* image = engine::UiFactory::CreateImage(name, parent, color);
    image->spriteName = sprite;
    // Pictures are decoration and must not catch presses or drags aimed at the row or list they
    // lie on.
    image->raycastTarget = false;
    Place(image->gameObject(), position, size);
    return image;
}

// A list: a scroll view whose content stacks rows and grows with them.
engine::ScrollView* List(engine::Transform* parent, const std::string& name, Vector2 position, Vector2 size) {
    engine::ScrollView* scroll = engine::UiFactory::CreateScrollView(name, parent);
    scroll->horizontal = false;
    Place(scroll->gameObject(), position, size);
    engine::RectTransform* content = scroll->content();
    // The layout group stacks the rows and works out their total height, and the fitter below
    // applies that height to the content; the list needs both to scroll. Ten rows of 64 with gaps
    // of 2 come to 658, more than the standard board's 572, so that list scrolls.
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 2;
    // Rows keep their own height in a short list instead of being stretched to fill spare room.
    column->childForceExpandHeight = false;
    content->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    return scroll;
}

// The pull's indicator sits under the list, shown only while a pull runs.
void AddPull(engine::ScrollView* scroll, engine::Transform* parent, Vector2 at) {
    auto* pull = scroll->gameObject()->AddComponent<LeaderboardPullToRefresh>();
    pull->scrollView = scroll;
    // The label is a child of the view, not of the scrolling content, so it stays in place while
    // the content is pulled down. On the standard board the list's top edge is at 24 + 286 = 310,
    // and the label at 285 spans 265 to 305, just inside it.
    pull->indicatorLabel = Text(parent, "PullIndicator", "", 28, at, {600, 40});
    pull->indicatorLabel->color = Color{0.8f, 0.8f, 0.9f, 1};
    pull->indicatorLabel->gameObject()->SetActive(false);
}

// Makes only the container for the player's own row. The column layout places whatever row is put
// in it, and with height expansion off that row keeps the height its LayoutElement asks for.
engine::RectTransform* OwnRow(engine::Transform* parent, Vector2 position) {
    auto* own = engine::UiFactory::CreateNode("OwnRank", parent);
    Place(own->gameObject(), position, {kRowWidth, kRowHeight});
    auto* column = own->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->childForceExpandHeight = false;
    return own;
}

// The last window's reward under the eternal board: its four states and the tier list.
void AddRewardView(engine::Transform* parent) {
    auto* back = engine::UiFactory::CreateImage("EternalWaveRewardPanel", parent, Color{0.14f, 0.12f, 0.2f, 1});
    back->raycastTarget = false;
    // Spans -515 to -315 in height. The eternal view's own row ends at -282 - 32 = -314, one unit
    // above, so neither can grow without moving the other.
    Place(back->gameObject(), {0, -415}, {kRowWidth, 200});
    engine::Transform* r = &back->transform();
    auto* view = back->gameObject()->AddComponent<EternalWaveRewardPanelView>();
    // The tiers side by side along the top: "#1 <stone> 300" ... "Top 10% <stone> 50".
    GameObject* tiers = GameObject::Create("EternalWaveRewardTiers", r);
    Place(tiers, {0, 68}, {880, 56});
    auto* list = tiers->AddComponent<EternalWaveRewardTierPanel>();
    // The title covers -438 to -262 and the tier cells' container starts at 90 - 350 = -260, which
    // leaves 2 units between them.
    list->titleText = Text(&tiers->transform(), "Title", "", 22, {-350, 0}, {176, 56});
    list->titleText->color = Color{0.75f, 0.7f, 0.9f, 1};
    list->titleText->wordWrap = true;  // two lines, inside the panel's edge
    GameObject* rows = GameObject::Create("Rows", &tiers->transform());
    Place(rows, {90, 0}, {700, 56});
    // Four cells fill the container: 4 x 170 plus 3 gaps of 6 is 698 of its 700 units. A fifth
    // tier would need narrower cells.
    auto* line = rows->AddComponent<engine::HorizontalLayoutGroup>();
    line->spacing = 6;
    line->childForceExpandWidth = false;
    GameObject* cell = GameObject::Create("TierRow", &rows->transform());
    Place(cell, {}, {170, 56});
    // The layout group reads a cell's width from here, so this value and the width given to Place
    // must stay equal.
    auto* cellSize = cell->AddComponent<engine::LayoutElement>();
    cellSize->preferredWidth = 170;
    cellSize->preferredHeight = 56;
    auto* row = cell->AddComponent<EternalWaveRewardTierRow>();
    // Rank, icon and amount each in its own part of the cell: the longest ("Top 10%", "300")
    // shrink to their boxes rather than run into the next tier.
    row->rankLabel = Text(&cell->transform(), "Rank", "", 24, {-46, 0}, {76, 56});
    row->rankLabel->bold = true;
    // Seen from the cell's centre, the rank covers -84 to -8, the icon -3 to 23 and the reward 25
    // to 83, all inside the cell's half width of 85.
    row->iconImage = Picture(&cell->transform(), "Icon", "", {10, 0}, {26, 26});
    row->rewardLabel = Text(&cell->transform(), "Reward", "", 24, {54, 0}, {58, 56}, engine::TextAnchor::MiddleLeft);
    for (engine::Label* label : {row->rankLabel.get(), row->rewardLabel.get()}) {
        label->autoSize = true;
        label->fontSizeMin = 14;
        label->fontSizeMax = 24;
        label->wordWrap = false;
    }
    // This cell is the model that rowTemplate points to, so it stays inactive and does not show up
    // as an empty tier.
    cell->SetActive(false);
    list->rowContainer = rows;
    list->rowTemplate = row;
    // The state containers share one rect and lie on top of each other, so they are alternatives
    // to be shown one at a time. None of them is switched off here.
    auto container = [&](const char* name) {
        GameObject* g = GameObject::Create(name, r);
        Place(g, {0, -20}, {880, 130});
        return g;
    };
    GameObject* pending = container("Pending");
    view->pendingContainer = pending;
    // The pending state reads left to right: placement from -430 to -130, amount from -110 to 150,
    // claim button from 190 to 410.
    view->placementText = Text(&pending->transform(), "Placement", "", 40, {-280, 0}, {300, 60});
    view->placementText->bold = true;
    view->rewardAmountText = Text(&pending->transform(), "Amount", "", 40, {20, 0}, {260, 60});
    view->claimButton = Press(&pending->transform(), "ClaimReward", "Claim", {300, 0}, {220, 84});
    view->claimButtonLabel = view->claimButton->gameObject()->GetComponentInChildren<engine::Label>(true);
    GameObject* claimed = container("Claimed");
    view->claimedContainer = claimed;
    view->claimedHeadlineText = Text(&claimed->transform(), "Headline", "", 38, {}, {880, 60});
    GameObject* none = container("NoReward");
    view->noRewardContainer = none;
    view->noRewardText = Text(&none->transform(), "Message", "", 32, {}, {880, 60});
    GameObject* offline = container("Resolving");
    view->offlineContainer = offline;
    view->offlineText = Text(&offline->transform(), "Message", "", 32, {}, {880, 60});
}

// The row's build button: a clear 56 x 56 hit area around a small square with two tilted
// cards (drawn half as large again as their nominal size, as the row's texts are); the
// viewer places it after the name and tints it by whether the row carries a build.
engine::Button* BuildButton(engine::Transform* row) {
    auto* hit = engine::UiFactory::CreateImage("BuildButton", row, Color{0, 0, 0, 0});
    Place(hit->gameObject(), {135, 0}, {56, 56});
    auto* button = hit->gameObject()->AddComponent<engine::Button>();
    auto* visual = engine::UiFactory::CreateImage("Visual", &hit->transform(), Color{0.3f, 0.22f, 0.1f, 0.22f});
    // Only the clear parent image catches the pointer, so the whole 56 unit square reacts and not
    // just the drawn part.
    visual->raycastTarget = false;
    Place(visual->gameObject(), {}, Vector2{28, 28} * kIcon);
    auto* edge = visual->gameObject()->AddComponent<engine::Outline>();
    edge->effectColor = Color{1, 0.74f, 0.22f, 0.42f};
    edge->effectDistance = {1, -1};
    // The hit image is fully transparent, so a state tint on it would not be seen; the button
    // tints the visible square instead.
    button->SetTargetGraphic(visual);
    // Takes nominal sizes and offsets and scales both by kIcon, so a card of 12 x 16 is drawn at
    // 18 x 24 and the two keep their relative places if the scale changes.
    auto card = [&](const char* name, Vector2 size, Vector2 at, float degrees, Color color) {
        auto* c = engine::UiFactory::CreateImage(name, &visual->transform(), color);
        c->raycastTarget = false;
        Place(c->gameObject(), at * kIcon, size * kIcon);
        c->transform().SetLocalRotationZ(degrees);
        auto* line = c->gameObject()->AddComponent<engine::Outline>();
        // The outline fades with its card: an alpha of 0.95 gives 0.75 x 0.95 = 0.7125.
        line->effectColor = Color{0.16f, 0.1f, 0.03f, 0.75f * color.a};
        line->effectDistance = {0.75f, -0.75f};
    };
    // The back card is made first because later siblings are drawn over earlier ones.
    card("BackCard", {11, 15}, {-2.5f, 1.5f}, 8, Color{0.58f, 0.38f, 0.08f, 0.95f});
    card("FrontCard", {12, 16}, {2, -1}, -7, Color{1, 0.83f, 0.34f, 1});
    return button;
}

// One side of the view switch: a dim segment whose fill lights up while it is on.
engine::Toggle* ViewToggle(engine::Transform* parent, const std::string& name, const std::string& text, float x) {
    // The two toggles sit at x -160 and 160 and are 310 wide, so they cover -315 to -5 and 5 to
    // 315 within the 640 unit header.
    engine::Toggle* toggle = engine::UiFactory::CreateToggle(name, parent);
    Place(toggle->gameObject(), {x, 0}, {310, 60});
    // Relies on CreateToggle giving the toggle an Image as its target graphic; the cast does not
    // check it.
    auto* back = static_cast<engine::Image*>(toggle->targetGraphic());
    back->color = Color{0.2f, 0.16f, 0.3f, 1};
    if (auto* fill = dynamic_cast<engine::Image*>(toggle->graphic())) {
        fill->color = kButton;
        fill->raycastTarget = false;
        // The inset of 3 on each side leaves the dim segment visible as a border around the lit
        // fill.
        fill->rectTransform()->StretchToParent({3, 3}, {-3, -3});
    }
    // The group is looked up on the parent, so it has to be added there before this call. Without
    // it the toggle stays ungrouped, and switching one on would not switch the other off.
    if (auto* group = parent->gameObject()->GetComponent<engine::ToggleGroup>()) toggle->SetGroup(group);
    engine::Label* label = Text(&toggle->transform(), "Label", text, 28, {}, {300, 60});
    label->bold = true;
    return toggle;
}

}  // namespace

// Picture refers to these sprites by name, so a name changed here must change in RowTemplate and
// Build too. RowTemplate does not call this itself; code that uses the template without Build has
// to register the sprites on its own.
void RegisterSprites() {
    using engine::ShapeSpec;
    // Convex shapes: the generated sprites fill convex outlines.
    engine::SpriteRegistry::RegisterGenerated(
        "LeaderboardCrown", ShapeSpec::Polygon(Color::White(), {{0.0f, 0.25f}, {0.5f, 0.02f}, {1.0f, 0.25f}, {0.88f, 0.95f},
                                                                {0.12f, 0.95f}})
                                .Outlined(Color::FromBytes(60, 40, 10), 3));
    // Crown and star are white because the row sets their image colour at run time, and a tint
    // shows true only on white.
    engine::SpriteRegistry::RegisterGenerated(
        "LeaderboardStar", ShapeSpec::Polygon(Color::White(), {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}})
                               .Outlined(Color::FromBytes(30, 30, 40), 2));
    // White, for the tier image the page's league colour tints.
    engine::SpriteRegistry::RegisterGenerated(
        "LeaderboardLeagueBanner",
        ShapeSpec::Polygon(Color::White(), {{0.1f, 0.05f}, {0.9f, 0.05f}, {0.9f, 0.95f}, {0.5f, 0.75f}, {0.1f, 0.95f}})
            .Outlined(Color::FromBytes(30, 30, 40), 3));
    // The league banners the page label shows inline, Bronze to Diamond.
    const Color banners[] = {{0.8f, 0.5f, 0.2f, 1},   {0.75f, 0.75f, 0.75f, 1}, {1, 0.84f, 0, 1},
                             {0.9f, 0.9f, 0.98f, 1}, {0.31f, 0.78f, 0.47f, 1}, {0.5f, 0.8f, 1, 1}};
    // Gives RankedBanner_0 for Bronze up to RankedBanner_5 for Diamond. The colours repeat the
    // league defaults in LeaderboardRowUI, so change both together or the page label and the rows
    // will differ.
    for (int i = 0; i < 6; ++i)
        engine::SpriteRegistry::RegisterGenerated(
            "RankedBanner_" + std::to_string(i),
            ShapeSpec::Polygon(banners[i], {{0.1f, 0.05f}, {0.9f, 0.05f}, {0.9f, 0.95f}, {0.5f, 0.75f}, {0.1f, 0.95f}})
                .Outlined(Color::FromBytes(30, 30, 40), 3));
}

// Builds the row that lists copy. The row component keeps references to its own children, which
// LeaderboardRowUI::OnCloned points at the copy's children.
GameObject* RowTemplate() {
    auto* t = GameObject::CreateTemplate("LeaderboardRow");
    Place(t, {}, {kRowWidth, kRowHeight});
    auto* element = t->AddComponent<engine::LayoutElement>();
    element->preferredHeight = kRowHeight;
    // The minimum equals the preferred height, so a column that runs short of room cannot squeeze
    // a row.
    element->minHeight = kRowHeight;
    auto* back = t->AddComponent<engine::Image>();
    auto* row = t->AddComponent<LeaderboardRowUI>();
    row->Background = back;
    engine::Transform* r = &t->transform();
    // From the left, the crown covers -442 to -398, the star -390 to -354, and the name starts at
    // -350.
    row->CrownImage = Picture(r, "Crown", "LeaderboardCrown", {-420, 0}, {44, 40});
    row->StarImage = Picture(r, "Star", "LeaderboardStar", {-372, 0}, {36, 36});
    // Pinned at its left edge: the build button's room comes off its right.
    row->NameText = Text(r, "Name", "", 32, {-350, 0}, {440, kRowHeight}, engine::TextAnchor::MiddleLeft);
    // With the pivot at the left, x -350 is the name's left edge and the box ends at 90, short of
    // the build button's hit area at 107. With a centred pivot the same x would push the box out
    // to -570, past the row's edge.
    row->NameText->rectTransform()->pivot = {0, 0.5f};
    row->BuildButton = BuildButton(r);
    // The right side is tight: bar 171 to 179, league 186 to 312, world 315 to 445. A wider league
    // box would run into the world column.
    row->LeagueBar = Picture(r, "LeagueBar", "", {175, 0}, {8, 44});
    // Starts clear of its coloured bar and ends before the world: "Diamond II" shrinks to fit.
    row->LeagueText = Text(r, "League", "", 24, {249, 0}, {126, kRowHeight}, engine::TextAnchor::MiddleLeft);
    row->LeagueText->autoSize = true;
    row->LeagueText->fontSizeMin = 14;
    row->LeagueText->fontSizeMax = 24;
    row->LeagueText->wordWrap = false;
    row->WorldText = Text(r, "World", "", 32, {380, 0}, {130, kRowHeight}, engine::TextAnchor::MiddleRight);
    return t;
}

LeaderboardUI* Build(GameObject* holderObject, GameObject* boardPanel) {
    RegisterSprites();
    auto* ui = holderObject->AddComponent<LeaderboardUI>();
    ui->rowPrefab = RowTemplate();
    // Without a board panel the caller still gets a holder with its row template, but none of the
    // view fields is set.
    if (!boardPanel) return ui;
    engine::Transform* b = &boardPanel->transform();
    // Above both views: the view switch, the players count and the refresh with its countdown
    // (the one refresh serves both views).
    GameObject* header = GameObject::Create("BoardViewSwitch", b);
    Place(header, {0, 485}, {640, 64});
    // Must come before the ViewToggle calls, which look for the group on this object.
    header->AddComponent<engine::ToggleGroup>();
    ui->standardViewToggle = ViewToggle(&header->transform(), "StandardViewToggle", "World Board", -160);
    ui->speedrunViewToggle = ViewToggle(&header->transform(), "EternalViewToggle", "Eternal Wave", 160);
    ui->serverLabel = Text(b, "PlayersCount", "", 30, {-220, 412}, {440, 50}, engine::TextAnchor::MiddleLeft);
    engine::Button* refresh = Press(b, "RefreshButton", "", {240, 412}, {400, 52}, 26);
    // Despite its name, this field holds the button's label, whose text is a dash until something
    // sets it.
    ui->refreshTextButton = refresh->gameObject()->GetComponentInChildren<engine::Label>();
    ui->refreshTextButton->SetText("-");

    GameObject* standard = GameObject::Create("StandardBoard", b);
    // The eternal view gets this same rect, so the two cover each other and only one should be
    // active.
    Place(standard, {}, {940, 1060});
    engine::Transform* s = &standard->transform();
    ui->standardContainer = standard;
    ui->leagueTierImages.emplace_back(Picture(s, "PageLeague", "LeaderboardLeagueBanner", {-420, 350}, {44, 50}));
    ui->pageRangeLabel = Text(s, "PageRange", "-", 34, {20, 350}, {820, 56});
    // The speedrun bracket, left of the page's rank range.
    engine::Dropdown* bracket = engine::UiFactory::CreateDropdown("SpeedrunBracket", s);
    // Covers -365 to -175, over the left part of the page range label's box. That label's text is
    // centred and takes no pointer hits, so the dropdown stays usable.
    Place(bracket->gameObject(), {-270, 350}, {190, 52});
    bracket->gameObject()->GetComponent<engine::Image>()->color = Color{0.26f, 0.24f, 0.36f, 1};
    bracket->captionText->fontSize = 26;
    bracket->captionText->color = Color::White();
    if (auto* arrow = bracket->transform().Find("Arrow")) arrow->gameObject()->GetComponent<engine::Label>()->color = Color::White();
    bracket->itemHeight = 52;
    bracket->itemFontSize = 26;
    ui->speedrunBracketDropdown = bracket;
    ui->standardSpeedrunHeader = Text(s, "SpeedrunHeader", "", 22, {-150, 316}, {560, 30}, engine::TextAnchor::MiddleLeft);
    ui->standardSpeedrunTimer = Text(s, "SpeedrunTimer", "--:--:--", 22, {300, 316}, {260, 30}, engine::TextAnchor::MiddleRight);
    ui->scrollView = List(s, "Board", {0, 24}, {kRowWidth, 572});
    AddPull(ui->scrollView.get(), s, {0, 285});
    // The list ends at 24 - 286 = -262 and this row starts at -268, so it sits directly below the
    // last visible row.
    ui->ownRankContainer = OwnRow(s, {0, -300});
    // The five page buttons step by 180 and are 150 wide, which leaves gaps of 30 and spans -435
    // to 435.
    ui->firstPageButton = Press(s, "FirstPage", "|<", {-360, -385}, {150, 70});
    ui->previousPageButton = Press(s, "PreviousPage", "<", {-180, -385}, {150, 70});
    ui->findPlayerButton = Press(s, "FindPlayer", "Me", {0, -385}, {150, 70});
    ui->nextPageButton = Press(s, "NextPage", ">", {180, -385}, {150, 70});
    ui->lastPageButton = Press(s, "LastPage", ">|", {360, -385}, {150, 70});
    engine::InputField* name = engine::UiFactory::CreateInputField("NameInput", s, "New name");
    Place(name->gameObject(), {-130, -475}, {600, 64});
    ui->nameInputField = name;
    ui->nameChangeButton = Press(s, "RenameButton", "Rename", {330, -475}, {240, 70}, 24);

    GameObject* eternal = GameObject::Create("EternalBoard", b);
    Place(eternal, {}, {940, 1060});
    engine::Transform* e = &eternal->transform();
    ui->speedrunContainer = eternal;
    ui->speedrunBracketLabel = Text(e, "EternalHeader", "Eternal Wave", 36, {0, 350}, {900, 52});
    ui->speedrunBracketLabel->bold = true;
    ui->speedrunTimerText = Text(e, "EternalTimer", "--:--:--", 28, {0, 305}, {900, 40});
    // Shorter than the standard list, 520 against 572, and there are no page buttons below, which
    // makes room for the reward panel.
    ui->speedrunScrollView = List(e, "EternalBoardList", {0, 15}, {kRowWidth, 520});
    AddPull(ui->speedrunScrollView.get(), e, {0, 250});
    ui->speedrunOwnRankContainer = OwnRow(e, {0, -282});
    AddRewardView(e);
    // The standard view until a client binds and shows its own.
    eternal->SetActive(false);
    return ui;
}

}  // namespace leaderboardpanel
