// The soul armory in the game scene: the card art, the card template, the manager and
// the soul armory screen on the bottom bar (equipped slots, detail view, card grid).
#include <algorithm>
#include <array>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/ConfirmationPanel.h"
#include "app/pools/PooledId.h"
#include "cards/Card.h"
#include "cards/CardViewFx.h"
#include "cards/CardLoadoutUIManager.h"
#include "cards/FilterUIController.h"
#include "cards/HoldToLvlUpButton.h"
#include "cards/LegendaryExtractBurst.h"
#include "cards/LoadoutLinker.h"
#include "rewards/MilestoneManager.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "spells/SpellManager.h"

namespace {

using engine::Color;
using engine::ShapePart;
using engine::ShapeSpec;

// The area is x, y, width and height as fractions of the whole shape, not pixels. A part is
// centred when its start plus half its size is 0.5, as in the soul icon below: 0.32 + 0.36 / 2.
ShapePart Part(ShapePart::Kind kind, engine::Rect area, Color fill, float corner = 0) {
    ShapePart p;
    p.kind = kind;
    p.area = area;
    p.fill = fill;
    p.corner = corner;
    return p;
}

// Placeholder art: a violet back with a soul sigil, a pale front, two frames and the
// four type icons, all drawn white where the card tints them.
void RegisterCardArt() {
    using K = ShapePart::Kind;
    ShapeSpec soul = ShapeSpec::SoftCircle(Color::FromBytes(150, 90, 230), 64);
    soul.Add(Part(K::Ellipse, {0.32f, 0.32f, 0.36f, 0.36f}, Color::FromBytes(235, 215, 255)));
    // Sprites are found by these names, so a name changed here must also change wherever a
    // spriteName asks for it, as BuildScreen and the templates do.
    engine::SpriteRegistry::RegisterGenerated("SoulPowerIcon", soul);

    ShapeSpec eternal = ShapeSpec::Circle(Color::FromBytes(255, 196, 92), 64);
    eternal.Add(Part(K::Ring, {0.12f, 0.12f, 0.76f, 0.76f}, Color::FromBytes(255, 244, 214)));
    eternal.Add(Part(K::Ellipse, {0.4f, 0.4f, 0.2f, 0.2f}, Color::FromBytes(255, 250, 235)));
    engine::SpriteRegistry::RegisterGenerated("EternalSoulSymbol_0", eternal);

    ShapeSpec back = ShapeSpec::RoundedBox(Color::FromBytes(46, 30, 74), 150, 210, 0.08f);
    // The fractions allow for the card being taller than wide: the inset is 0.06 * 150 = 9 units
    // at the side and 0.045 * 210, about 9.5, at the bottom, so the border looks even.
    back.Add(Part(K::Box, {0.06f, 0.045f, 0.88f, 0.91f}, Color::FromBytes(70, 44, 112), 0.06f));
    // Nearly round in spite of the uneven fractions: 0.5 * 150 = 75 units wide and 0.36 * 210 =
    // 75.6 tall. A new card size would need new fractions to keep it so.
    back.Add(Part(K::Ring, {0.25f, 0.32f, 0.5f, 0.36f}, Color::FromBytes(170, 120, 240)));
    back.Add(Part(K::SoftEllipse, {0.36f, 0.42f, 0.28f, 0.16f}, Color::FromBytes(220, 190, 255)));
    engine::SpriteRegistry::RegisterGenerated("SoulCardBack", back);

    ShapeSpec front = ShapeSpec::RoundedBox(Color::FromBytes(120, 120, 120), 150, 210, 0.08f);
    // The dark field ends at 0.06 + 0.68 = 0.74 of the height, which leaves the grey base showing
    // as a band above it.
    front.Add(Part(K::Box, {0.06f, 0.06f, 0.88f, 0.68f}, Color::FromBytes(40, 38, 48), 0.05f));
    engine::SpriteRegistry::RegisterGenerated("SoulCardFront", front);

    // A frame is its four edges, so the face shows through.
    auto frameSpec = [&](float width) {
        ShapeSpec f;
        f.width = 150;
        f.height = 210;
        // The edge width is divided by each side's own length, so it comes out equally thick both
        // ways: for 4 units, x is about 0.027 of 150 and y about 0.019 of 210.
        const float x = width / 150.0f, y = width / 210.0f;
        f.Add(Part(K::Box, {0, 0, 1, y}, Color::White()));
        f.Add(Part(K::Box, {0, 1 - y, 1, y}, Color::White()));
        f.Add(Part(K::Box, {0, 0, x, 1}, Color::White()));
        f.Add(Part(K::Box, {1 - x, 0, x, 1}, Color::White()));
        return f;
    };
    engine::SpriteRegistry::RegisterGenerated("SoulCardFrame", frameSpec(4));
    ShapeSpec legendary = frameSpec(7);
    legendary.Add(Part(K::Polygon, {}, Color::White()));
    // A polygon takes its outline from points, not from area, so the part is added with an empty
    // area and filled in through parts.back(). No other Add may come between the two lines, or the
    // points would land on the wrong part. The notch reaches down to 0.94, past the 7 unit edge
    // that ends near 0.967.
    legendary.parts.back().points = {{0.42f, 0.985f}, {0.5f, 0.94f}, {0.58f, 0.985f}};
    engine::SpriteRegistry::RegisterGenerated("SoulCardFrameLegendary", legendary);
    engine::SpriteRegistry::RegisterGenerated("SoulCardBadge", ShapeSpec::RoundedBox(Color::White(), 96, 12, 0.5f));
    engine::SpriteRegistry::RegisterGenerated("SoulCardGlow", ShapeSpec::SoftCircle(Color::White(), 64));
    engine::SpriteRegistry::RegisterGenerated("SoulCardLock", ShapeSpec::RoundedBox(Color::White(), 32, 32, 0.3f));
    engine::SpriteRegistry::RegisterGenerated("SoulCardLockCircle", ShapeSpec::Ring(Color::White(), 32, 0.2f));

    // Bow: an arc and a string; armour: a shield; spell: a star; artifact: a gem.
    ShapeSpec bow = ShapeSpec::Ring(Color::White(), 64, 0.18f);
    bow.Add(Part(K::Box, {0.47f, 0.05f, 0.06f, 0.9f}, Color::White()));
    engine::SpriteRegistry::RegisterGenerated("SoulCardIconBow", bow);
    engine::SpriteRegistry::RegisterGenerated(
        "SoulCardIconArmor",
        ShapeSpec::Polygon(Color::White(), {{0.15f, 0.9f}, {0.85f, 0.9f}, {0.85f, 0.45f}, {0.5f, 0.05f}, {0.15f, 0.45f}}));
    ShapeSpec star = ShapeSpec::Polygon(Color::White(), {{0.5f, 0.95f}, {0.62f, 0.6f}, {0.38f, 0.6f}});
    // The star is put together from four triangles: the upper point above, then a wide bar and two
    // legs. The bar and both legs share the corner at {0.5, 0.3}, so moving it means changing
    // three point lists.
    star.Add(Part(K::Polygon, {}, Color::White()));
    star.parts.back().points = {{0.05f, 0.6f}, {0.95f, 0.6f}, {0.5f, 0.3f}};
    star.Add(Part(K::Polygon, {}, Color::White()));
    star.parts.back().points = {{0.5f, 0.3f}, {0.8f, 0.05f}, {0.62f, 0.45f}};
    star.Add(Part(K::Polygon, {}, Color::White()));
    star.parts.back().points = {{0.5f, 0.3f}, {0.38f, 0.45f}, {0.2f, 0.05f}};
    engine::SpriteRegistry::RegisterGenerated("SoulCardIconSpell", star);
    engine::SpriteRegistry::RegisterGenerated(
        "SoulCardIconArtifact",
        ShapeSpec::Polygon(Color::White(), {{0.5f, 0.95f}, {0.9f, 0.55f}, {0.5f, 0.05f}, {0.1f, 0.55f}}));
    // The deleted-cards button: a bin.
    ShapeSpec bin = ShapeSpec::Polygon(Color::White(), {{0.22f, 0.78f}, {0.78f, 0.78f}, {0.7f, 0.08f}, {0.3f, 0.08f}});
    // The lid spans 0.14 to 0.86 and overhangs the body's 0.22 to 0.78. It starts at 0.8, leaving
    // a thin gap above the body's top at 0.78, and the handle sits directly on it at 0.8 + 0.08 =
    // 0.88.
    bin.Add(Part(K::Box, {0.14f, 0.8f, 0.72f, 0.08f}, Color::White()));
    bin.Add(Part(K::Box, {0.4f, 0.88f, 0.2f, 0.07f}, Color::White()));
    engine::SpriteRegistry::RegisterGenerated("UI/Icons/soul_armory_trash_white", bin);
    // The filter row's toggle: a funnel.
    ShapeSpec funnel = ShapeSpec::Polygon(Color::White(), {{0.08f, 0.9f}, {0.92f, 0.9f}, {0.58f, 0.45f}, {0.42f, 0.45f}});
    // The stem rises to 0.1 + 0.37 = 0.47 and so overlaps the cone, which ends at 0.45; the
    // overlap keeps a seam from showing between them.
    funnel.Add(Part(K::Box, {0.42f, 0.1f, 0.16f, 0.37f}, Color::White()));
    engine::SpriteRegistry::RegisterGenerated("SoulArmoryFilterIcon", funnel);
    // Same size and corner as the card's back and front, so an empty slot has a card's outline.
    engine::SpriteRegistry::RegisterGenerated("SoulCardSlot",
                                              ShapeSpec::RoundedBox(Color(1, 1, 1, 0.12f), 150, 210, 0.08f));
}

// Both anchors go to one point, which makes sizeDelta the actual size instead of an amount added
// to the parent's. Nodes that stretch with their parent therefore set their fields by hand. The
// rect is returned so that a node can be created and placed in one expression.
engine::RectTransform* Place(engine::RectTransform* r, engine::Vector2 anchor, engine::Vector2 pivot, engine::Vector2 pos,
                             engine::Vector2 size) {
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}

engine::Button* MakeButton(const char* name, engine::Transform* parent, const char* text, Color color,
                           engine::Vector2 pos, engine::Vector2 size) {
    engine::Button* b = engine::UiFactory::CreateButton(name, parent, text);
    // Anchored to the parent's centre. Callers that want a corner call Place again on the result,
    // which replaces the position and size given here.
    Place(engine::RectTransform::Of(b->gameObject()), {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) {
        img->spriteName = "SoulCardBadge";
        img->color = color;
    }
    if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->fontSize = 28;
        label->bold = true;
        label->color = Color::FromBytes(30, 24, 40);
    }
    return b;
}

// The soul armory frame: the equipped slots (or the detail view of a tapped card) over
// the grid of owned cards.
// The screen's card slots, the detail views' scales and the inventory grid's cells.
struct CardsScreenTuning {
    // These are the values BuildScreen starts from before the data file is applied over them. Each
    // default has to lie within the limits that CardsScreenTable sets for its field.
    float slotsAreaHeight = 250.0f;
    float slotsScale = 0.46f;
    float slotsSpacing = 190.0f;
    float detailScale = 0.56f;
    float detailCompareScale = 0.5f;
    float gridCellWidth = 120.0f;
    float gridCellHeight = 160.0f;
};

const MyGame::TuningTable<CardsScreenTuning>& CardsScreenTable() {
    using Table = MyGame::TuningTable<CardsScreenTuning>;
    // Built once, on first use. Each entry ties a key in the data file to a member and gives the
    // lowest and highest value for it, so a new tuning field needs a line here as well as in the
    // struct.
    static const Table table{
        Table::Field("slots.areaHeight", &CardsScreenTuning::slotsAreaHeight, 120.0f, 600.0f),
        Table::Field("slots.scale", &CardsScreenTuning::slotsScale, 0.2f, 2.0f),
        Table::Field("slots.spacing", &CardsScreenTuning::slotsSpacing, 100.0f, 400.0f),
        Table::Field("detail.scale", &CardsScreenTuning::detailScale, 0.2f, 2.0f),
        Table::Field("detail.compareScale", &CardsScreenTuning::detailCompareScale, 0.2f, 2.0f),
        Table::Field("grid.cellWidth", &CardsScreenTuning::gridCellWidth, 40.0f, 400.0f),
        Table::Field("grid.cellHeight", &CardsScreenTuning::gridCellHeight, 40.0f, 500.0f),
    };
    return table;
}

// Builds the screen's node tree under the bar's panel and hands each piece to the armory part that
// drives it. It is called while the armory object is still inactive, so the pieces are in place
// before the armory starts.
void BuildScreen(SoulArmoryManagerBody& armory, const MyGame::DataFile& data) {
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    const int index = bar ? bar->soulArmoryPanelIndex : -1;
    engine::RectTransform* frame = bar ? bar->MainPanelContent(index) : nullptr;
    // With no bar, or no panel at that index, nothing is built and no bar hook is set. The caller
    // carries on and still activates the armory, which then runs without a screen. The index of -1
    // is never looked up, because a missing bar also leaves the frame null.
    if (!frame) return;
    CardsScreenTuning tuning;
    MyGame::ApplyTuning(data, CardsScreenTable(), tuning);
    using engine::UiFactory;
    engine::RectTransform* root = UiFactory::CreateNode("SoulArmoryPanel", &frame->transform());
    root->StretchToParent();
    // Registered under the same index the frame was found with, so the bar's panel entry and the
    // content stay paired.
    bar->SetMainPanel(index, root->gameObject());

    // One row on top: the title at the left, the soul power total at the right.
    auto* title = UiFactory::CreateLabel("Title", &root->transform(), "Soul Armory", 34);
    Place(engine::RectTransform::Of(title->gameObject()), {0, 1}, {0, 1}, {24, -8}, {360, 44});
    title->alignment = engine::TextAnchor::MiddleLeft;
    title->bold = true;
    // Beside the title: the right edge belongs to the HUD's buttons.
    auto* soul = UiFactory::CreateLabel("SoulPower", &root->transform(), "0", 30);
    Place(engine::RectTransform::Of(soul->gameObject()), {0, 1}, {0, 1}, {280, -8}, {300, 44});
    soul->alignment = engine::TextAnchor::MiddleLeft;
    soul->color = Color::FromBytes(220, 200, 255);
    armory.SetSoulPowerLabels(soul, nullptr);

    const float areaHeight = tuning.slotsAreaHeight;
    const float scale = tuning.slotsScale;
    const float spacing = tuning.slotsSpacing;
    auto* equipped = UiFactory::CreateNode("EquippedView", &root->transform());
    equipped->anchorMin = {0, 1};
    equipped->anchorMax = {1, 1};
    equipped->pivot = {0.5f, 1};
    // The title row takes 8 + 44 = 52 units from the top, so starting at 56 leaves 4 free. The
    // anchors stretch across the width, which is why the size below is 0 wide: it means no more
    // and no less than the parent.
    equipped->anchoredPosition = {0, -56};
    equipped->sizeDelta = {0, areaHeight};
    armory.Detail().SetEquippedRoot(equipped->gameObject());
    static const std::array<const char*, 3> kNames = {"Bow", "Armor", "Spell"};
    // The loop below appends, so the list is emptied first; a holder left in it would shift the
    // new ones away from their slot numbers.
    armory.EquippedSlots().ClearHolders();
    for (int i = 0; i < 3; ++i) {
        // The position in kNames is also the slot number. With a spacing of 190 the holders stand
        // at -190, 0 and 190. At scale 0.46 the 300 by 420 holder shows as 138 by about 193,
        // leaving 52 units between slots, and the lift of 18 makes room for the caption that hangs
        // below it.
        engine::RectTransform* holder =
            Place(UiFactory::CreateNode(std::string("EquippedSlot") + kNames[i], &equipped->transform()),
                  {0.5f, 0.5f}, {0.5f, 0.5f}, {spacing * static_cast<float>(i - 1), 18}, {300, 420});
        holder->transform().SetLocalScale({scale, scale, 1});
        auto* empty = UiFactory::CreateImage("Empty", &holder->transform(), Color::White());
        engine::RectTransform::Of(empty->gameObject())->StretchToParent();
        empty->spriteName = "SoulCardSlot";
        // A tap on a slot previews its card.
        auto* tap = holder->gameObject()->AddComponent<engine::Button>();
        // The subscription is handed to the armory to keep. The handler captures just the slot
        // number and asks for the running armory at the moment of the tap, so a tap while none is
        // running does nothing.
        armory.KeepScreenTap(tap->onClick.Subscribe([i] {
            if (SoulArmoryManagerBody* live = SoulArmoryManagerBody::Running()) live->OnSlotClicked(i);
        }));
        auto* label = UiFactory::CreateLabel("Kind", &holder->transform(), kNames[i], 44);
        auto* r = engine::RectTransform::Of(label->gameObject());
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 0};
        r->pivot = {0.5f, 1};
        r->anchoredPosition = {0, -4};
        r->sizeDelta = {0, 56};
        label->alignment = engine::TextAnchor::UpperCenter;
        label->color = Color(0.85f, 0.82f, 0.75f, 1);
        label->raycastTarget = false;
        armory.EquippedSlots().AddHolder(holder);
    }

    // The loadout tabs: a column left of the slots (hidden with them behind the detail view).
    engine::RectTransform* tabColumn =
        Place(UiFactory::CreateNode("CardLoadoutTabs", &equipped->transform()), {0, 1}, {0, 1}, {24, -14}, {200, 196});
    auto* tabs = tabColumn->gameObject()->AddComponent<CardLoadoutUIManager>();
    // The group has to exist before the loop, since each toggle joins it there; the shared group
    // is what makes the tabs exclude one another.
    tabs->toggleGroup = tabColumn->gameObject()->AddComponent<engine::ToggleGroup>();
    for (int i = 0; i < SoulArmoryManagerBody::StoredCardLoadoutCount; ++i) {
        auto* tab = UiFactory::CreateNode("CardLoadoutTab" + std::to_string(i), &tabColumn->transform());
        // Pitched to leave room under the column for the boss-loadout toggle above Extract All.
        Place(tab, {0, 1}, {0, 1}, {0, -62.0f * static_cast<float>(i)}, {200, 56});
        // The tab's own image doubles as the toggle's target graphic, so it stretches over the
        // whole tab. Tabs are 56 tall and 62 apart, leaving gaps of 6; three of them would take 2
        // * 62 + 56 = 180 of the column's 196 units.
        auto* bg = UiFactory::CreateImage("Background", &tab->transform(), Color::White());
        engine::RectTransform::Of(bg->gameObject())->StretchToParent();
        bg->spriteName = "SoulCardBadge";
        auto* toggle = tab->gameObject()->AddComponent<engine::Toggle>();
        toggle->SetTargetGraphic(bg);
        toggle->SetGroup(tabs->toggleGroup.get());
        auto* label = UiFactory::CreateLabel("Label", &tab->transform(), "Loadout " + std::to_string(i + 1), 28);
        engine::RectTransform::Of(label->gameObject())->StretchToParent();
        label->alignment = engine::TextAnchor::MiddleCenter;
        label->bold = true;
        label->raycastTarget = false;
        // Tabs are added in loadout order, so a toggle's position in the list is its zero-based
        // loadout number, while its caption counts from one.
        tabs->loadoutToggles.emplace_back(toggle);
    }

    // The detail view takes the slots' place while a card is shown.
    auto* view = UiFactory::CreateNode("CardView", &root->transform());
    // Anchors, offset and height repeat those of the equipped view, so swapping one for the other
    // moves nothing else. A change to either has to be made to both.
    view->anchorMin = {0, 1};
    view->anchorMax = {1, 1};
    view->pivot = {0.5f, 1};
    view->anchoredPosition = {0, -56};
    view->sizeDelta = {0, areaHeight};
    engine::RectTransform* preview =
        Place(UiFactory::CreateNode("PreviewContainer", &view->transform()), {0.5f, 0.5f}, {0.5f, 0.5f},
              {-150, 0}, {300, 420});
    // At the default 0.56 the preview is 168 by about 235 units, which just fits the 250 high
    // area. A larger scale in the data needs a larger area height with it.
    const float previewScale = tuning.detailScale;
    preview->transform().SetLocalScale({previewScale, previewScale, 1});
    armory.Detail().SetView(view->gameObject(), preview);
    // A Legendary card's extraction bursts in gold where the card was shown (the card
    // view itself closes with the extraction).
    auto* burst = UiFactory::CreateImage("LegendaryExtractEffect", &root->transform(), Color::FromBytes(255, 150, 40, 255));
    // Parented to the root, not to the view, or it would vanish when the view closes. The place is
    // worked out again from the root's top: x matches the preview's -150, and y is -56 - 250 / 2 =
    // -181, the middle of the view.
    Place(engine::RectTransform::Of(burst->gameObject()), {0.5f, 1}, {0.5f, 0.5f}, {-150, -56 - areaHeight * 0.5f},
          {420, 420});
    burst->spriteName = "SoulCardGlow";
    burst->raycastTarget = false;
    burst->gameObject()->AddComponent<LegendaryExtractBurst>();
    // Stays hidden until an extraction shows it.
    burst->gameObject()->SetActive(false);
    armory.ExtractionScreen().SetLegendaryBurst(burst->gameObject());
    // The compare view holds the equipped card of the same kind, left of the preview; the
    // armory makes its Compare button beside the equip button.
    engine::RectTransform* compare =
        Place(UiFactory::CreateNode("CompareView", &view->transform()), {0.5f, 0.5f}, {0.5f, 0.5f}, {-380, 0},
              {300, 420});
    // At 0.5 the compare card is 150 wide and ends at -380 + 75 = -305, while the preview's left
    // edge is at -150 - 84 = -234. The 71 units between them shrink if either scale grows.
    const float compareScale = tuning.detailCompareScale;
    compare->transform().SetLocalScale({compareScale, compareScale, 1});
    // Under the card: above it sits the screen's title row.
    auto* compareTitle = UiFactory::CreateLabel("Equipped", &compare->transform(), "Equipped", 34);
    Place(engine::RectTransform::Of(compareTitle->gameObject()), {0.5f, 0}, {0.5f, 1}, {0, -2}, {300, 40});
    compareTitle->alignment = engine::TextAnchor::MiddleCenter;
    compareTitle->color = Color::FromBytes(200, 196, 210);
    compareTitle->raycastTarget = false;
    armory.Compare().SetView(compare->gameObject(), compare);
    // The Lvl Up mode shows the next level in the same place (the compare view closes then).
    engine::RectTransform* next =
        Place(UiFactory::CreateNode("UpgradePreviewView", &view->transform()), {0.5f, 0.5f}, {0.5f, 0.5f}, {-380, 0},
              {300, 420});
    next->transform().SetLocalScale({compareScale, compareScale, 1});
    auto* nextTitle = UiFactory::CreateLabel("Next", &next->transform(), "Next level", 34);
    Place(engine::RectTransform::Of(nextTitle->gameObject()), {0.5f, 0}, {0.5f, 1}, {0, -2}, {300, 40});
    nextTitle->alignment = engine::TextAnchor::MiddleCenter;
    nextTitle->color = Color::FromBytes(236, 204, 120);
    nextTitle->raycastTarget = false;
    // The next-level card has the compare card's position and scale, so the two would cover each
    // other if both were open.
    armory.LvlUp().SetPreview(next->gameObject(), next);
    const Color gold = Color::FromBytes(236, 204, 120), pale = Color::FromBytes(200, 196, 210),
                red = Color::FromBytes(226, 120, 110);
    const engine::Vector2 buttonSize{200, 42};
    const float column = 300;
    // Rows are 48 apart and the buttons 42 tall, so 6 units stay free between them. Equip and
    // Unequip share one place, as do Upgrade and Lvl Up, and Close and Back; showing both of a
    // pair would stack them.
    armory.Buttons().SetEquip(MakeButton("EquipButton", &view->transform(), "Equip", gold, {column, 96}, buttonSize));
    armory.Buttons().SetUnequip(MakeButton("UnequipButton", &view->transform(), "Unequip", pale, {column, 96}, buttonSize));
    armory.Buttons().SetUpgrade(MakeButton("CardUpgradeButton", &view->transform(), "Upgrade", gold, {column, 48}, buttonSize));
    armory.Buttons().SetLvlUp(MakeButton("CardLvlUpButton", &view->transform(), "Lvl Up", gold, {column, 48}, buttonSize));
    // The button is read back from the armory's set, so this has to come after SetLvlUp above.
    auto* hold = armory.Buttons().LvlUp()->gameObject()->AddComponent<HoldToLvlUpButton>();
    hold->armory = &armory;
    using Table = MyGame::TuningTable<HoldToLvlUpButton>;
    static const Table table{
        Table::Field("initialDelay", &HoldToLvlUpButton::initialDelay, 0.0f, 2.0f, 0.2f),
        Table::Field("startInterval", &HoldToLvlUpButton::startInterval, 0.01f, 2.0f, 0.3f),
        Table::Field("endInterval", &HoldToLvlUpButton::endInterval, 0.01f, 2.0f, 0.05f),
        Table::Field("fadeInTime", &HoldToLvlUpButton::fadeInTime, 0.0f, 10.0f, 0.8f),
    };
    // The prefix separates these keys from the others in the same file: initialDelay is read as
    // lvlUpHold.initialDelay. The delay may be 0, but the limits for both intervals start at 0.01,
    // which keeps the pause between repeats above zero.
    MyGame::ApplyTuning(data, table, *hold, "lvlUpHold.");
    armory.Buttons().SetExtract(MakeButton("ExtractButton", &view->transform(), "Extract", red, {column, 0}, buttonSize));
    armory.Buttons().SetClosePreview(
        MakeButton("ClosePreviewButton", &view->transform(), "Close", pale, {column, -48}, buttonSize));
    armory.Buttons().SetAbort(MakeButton("CardLvlUpBackButton", &view->transform(), "Back", pale, {column, -48}, buttonSize));
    auto* cost = UiFactory::CreateLabel("UpgradeCost", &view->transform(), "", 26);
    Place(engine::RectTransform::Of(cost->gameObject()), {0.5f, 0.5f}, {0.5f, 0.5f}, {column, -96}, {220, 36});
    cost->alignment = engine::TextAnchor::MiddleCenter;
    cost->color = Color::FromBytes(220, 200, 255);
    armory.LvlUp().SetCostText(cost);
    // The trailing underscore is needed because short is a keyword.
    auto* short_ = UiFactory::CreateLabel("NotEnoughSoulPower", &view->transform(), "", 24);
    Place(engine::RectTransform::Of(short_->gameObject()), {0.5f, 0.5f}, {0.5f, 0.5f}, {column, -124}, {260, 30});
    short_->alignment = engine::TextAnchor::MiddleCenter;
    short_->raycastTarget = false;
    short_->gameObject()->SetActive(false);
    armory.LvlUp().SetShortText(short_);
    armory.Buttons().SetEquipLabel("Equip");
    // The screen opens on the equipped slots, so the detail view is hidden once its children are
    // in place.
    view->gameObject()->SetActive(false);

    // Under them: the bulk actions and the grid of owned cards.
    const float gridTop = 56 + areaHeight + 8;
    // With the default height gridTop is 56 + 250 + 8 = 314. Each row below it takes 58 units, a
    // 50 high button and a gap of 8. The zero position given to MakeButton is a filler, since
    // Place then anchors the button to the top left corner.
    armory.Buttons().SetExtractAll(
        MakeButton("ExtractAllButton", &root->transform(), "Extract All", red, {0, 0}, {280, 50}));
    Place(engine::RectTransform::Of(armory.Buttons().ExtractAll()->gameObject()), {0, 1}, {0, 1}, {24, -gridTop},
          {280, 50});
    armory.Buttons().SetEndMultiSelect(
        MakeButton("EndMultiSelectButton", &root->transform(), "Done", pale, {0, 0}, {160, 50}));
    Place(engine::RectTransform::Of(armory.Buttons().EndMultiSelect()->gameObject()), {0, 1}, {0, 1}, {320, -gridTop},
          {160, 50});
    armory.Buttons().SetStartLockMode(MakeButton("StartLockModeButton", &root->transform(), "Lock", pale, {0, 0}, {160, 50}));
    Place(engine::RectTransform::Of(armory.Buttons().StartLockMode()->gameObject()), {0, 1}, {0, 1}, {496, -gridTop},
          {160, 50});
    // Same place as the Lock button, because one stands in for the other as lock mode starts and
    // ends.
    armory.Buttons().SetEndLockMode(MakeButton("EndLockModeButton", &root->transform(), "Keep", gold, {0, 0}, {160, 50}));
    Place(engine::RectTransform::Of(armory.Buttons().EndLockMode()->gameObject()), {0, 1}, {0, 1}, {496, -gridTop},
          {160, 50});

    // The type filters, with the deleted-cards button at the row's end, fold away behind
    // a toggle. Each button is anchored at its own place so its slide ends at x 0.
    engine::Toggle* filterToggle = UiFactory::CreateToggle("FilterToggle", &root->transform(), false);
    Place(engine::RectTransform::Of(filterToggle->gameObject()), {0, 1}, {0, 1}, {24, -(gridTop + 58)}, {50, 50});
    // The toggle's graphics are held by their base type, so they are checked before being styled
    // as images. The mark can take its colour as any graphic, but a sprite only if it is an image.
    if (auto* bg = dynamic_cast<engine::Image*>(filterToggle->targetGraphic())) {
        bg->spriteName = "SoulCardBadge";
        bg->color = Color::FromBytes(200, 196, 210);
    }
    if (engine::Graphic* on = filterToggle->graphic()) {
        on->color = Color::FromBytes(236, 204, 120);
        if (auto* img = dynamic_cast<engine::Image*>(on)) img->spriteName = "SoulCardBadge";
    }
    auto* funnel = UiFactory::CreateImage("Icon", &filterToggle->transform(), Color::FromBytes(30, 24, 40));
    // Inset by 10 on each side, which leaves a 30 by 30 icon inside the 50 by 50 toggle.
    engine::RectTransform::Of(funnel->gameObject())->StretchToParent({10, 10}, {-10, -10});
    funnel->spriteName = "SoulArmoryFilterIcon";
    funnel->raycastTarget = false;
    // Must equal the right end of the last button, 414 + 50, because the buttons' anchors are
    // worked out as fractions of it.
    constexpr float rowWidth = 464;
    engine::RectTransform* filters =
        Place(UiFactory::CreateNode("FilterRow", &root->transform()), {0, 1}, {0, 1}, {84, -(gridTop + 58)},
              {rowWidth, 50});
    filters->gameObject()->AddComponent<engine::PanelGroup>();
    auto filterButton = [&](const char* name, const char* text, float x, float width) {
        engine::Button* b = MakeButton(name, &filters->transform(), text, Color::White(), {0, 0}, {width, 50});
        // The x offset is turned into an anchor: 138 / 464 is about 0.297 of the row, which gives
        // 138 back at this width while the button's own position stays 0. That is the value the
        // slide returns to.
        Place(engine::RectTransform::Of(b->gameObject()), {x / rowWidth, 1}, {0, 1}, {0, 0}, {width, 50});
        return b;
    };
    engine::Button* bow = filterButton("FilterBowButton", "Bow", 0, 130);
    engine::Button* armor = filterButton("FilterArmorButton", "Armor", 138, 130);
    engine::Button* spell = filterButton("FilterSpellButton", "Spell", 276, 130);
    armory.FilterRow().SetFilters(bow, armor, spell);
    armory.FilterRow().SetDeleted(filterButton(ArmoryFilterRow::DeletedCardsButtonName, "", 414, 50));
    // Made inactive so its set-up sees the references below.
    engine::GameObject* foldingObject = engine::GameObject::Create("FilterRowFolding", &root->transform());
    foldingObject->SetActive(false);
    auto* folding = foldingObject->AddComponent<FilterUIController>();
    folding->filterVisibilityToggle = filterToggle;
    folding->filterButtonContainer = filters;
    using FilterTable = MyGame::TuningTable<FilterUIController>;
    static const FilterTable filterTable{
        FilterTable::Field("animDuration", &FilterUIController::animDuration, 0.01f, 5.0f),
        FilterTable::Field("animStagger", &FilterUIController::animStagger, 0.0f, 2.0f),
        FilterTable::Field("startPitch", &FilterUIController::startPitch, 0.5f, 2.0f),
        FilterTable::Field("pitchDecrease", &FilterUIController::pitchDecrease, 0.0f, 0.5f),
    };
    MyGame::ApplyTuning(data, filterTable, *folding, "filterRow.");
    // Activated only after the toggle, the container and the tuning are set, so the controller
    // does not start with defaults in their place.
    foldingObject->SetActive(true);
    // The hooks below outlive this function, so they hold this reference by value and check it for
    // null before each use.
    const engine::Ref<FilterUIController> foldingRef = folding;

    // Eternal slot only: the switch that takes arriving cards at once, right of the open filter row.
    engine::RectTransform* autoRow = Place(UiFactory::CreateNode("EternalAutoActivate", &root->transform()), {0, 1},
                                           {0, 1}, {572, -(gridTop + 58)}, {200, 50});
    // The filter row ends at 84 + 464 = 548, so the switch at 572 keeps 24 units clear of it.
    engine::Toggle* autoToggle = UiFactory::CreateToggle("EternalAutoActivateToggle", &autoRow->transform(), false);
    Place(engine::RectTransform::Of(autoToggle->gameObject()), {0, 0.5f}, {0, 0.5f}, {0, 0}, {44, 44});
    auto* autoLabel = UiFactory::CreateLabel("Caption", &autoRow->transform(), "Auto-use", 26);
    Place(engine::RectTransform::Of(autoLabel->gameObject()), {0, 0.5f}, {0, 0.5f}, {52, 0}, {148, 44});
    autoLabel->alignment = engine::TextAnchor::MiddleLeft;
    autoLabel->color = Color::FromBytes(236, 204, 120);
    autoLabel->raycastTarget = false;
    // The row goes along with the toggle so that the caption can be shown and hidden together with
    // the switch.
    armory.AutoActivate().SetSwitch(autoToggle, autoRow->gameObject());

    engine::ScrollView* scroll = UiFactory::CreateScrollView("InventoryScroll", &root->transform());
    auto* scrollRect = engine::RectTransform::Of(scroll->gameObject());
    scrollRect->anchorMin = {0, 0};
    scrollRect->anchorMax = {1, 1};
    scrollRect->SetOffsetMin({12, 8});
    // The grid begins below both button rows: 2 * 58 = 116 under gridTop, or 430 from the top with
    // the default height. A third row would have to be added to this figure.
    scrollRect->SetOffsetMax({-12, -(gridTop + 116)});
    scroll->horizontal = false;
    engine::RectTransform* content = scroll->content();
    auto* grid = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {tuning.gridCellWidth, tuning.gridCellHeight};
    grid->spacing = {12, 48};
    grid->padding = {10, 10, 40, 16};
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    // Lets the content grow to the height the grid asks for, which gives the scroll view its
    // range; the width is left to the anchors, as scrolling is vertical only.
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    armory.Grid().SetContent(content);
    armory.Grid().SetCellTemplate(InventoryCardUI::CreateTemplate("InventoryCard"));

    // The panel is optional: when the scene has none, the extraction screen is left without one.
    if (auto* panel = engine::FindObjectOfType<ConfirmationPanel>(true))
        armory.ExtractionScreen().SetConfirmationPanel(panel);
    armory.Hooks().SetBar(bar);

    // The bar opens and closes the screen: the grid shows only while it is open.
    bar->hooks.setInventoryCardsActive = [](bool active) {
        if (SoulArmoryManagerBody* live = SoulArmoryManagerBody::Running()) live->SetInventoryCardsRuntimeActive(active, false);
    };
    bar->hooks.enterCardArmory = [foldingRef] {
        if (SoulArmoryManagerBody* live = SoulArmoryManagerBody::Running()) {
            // A preview left open is closed before the cards are turned on, so the screen begins
            // at the slots. The filter is reset last, directly on the armory when the folding row
            // is gone.
            live->CloseCardPreview();
            live->SetInventoryCardsRuntimeActive(true, true);
            // The folded row resets the filter as it hides.
            if (FilterUIController* row = foldingRef.get()) row->ResetAndHideFilters();
            else live->ResetFilter();
        }
    };
    // Leaving the screen clears the new-card marks the player has now seen.
    bar->hooks.leaveCardArmory = [foldingRef] {
        if (SoulArmoryManagerBody* live = SoulArmoryManagerBody::Running()) {
            live->EndMultiSelectMode();
            live->CloseCardPreview();
            live->DismissAllNewCardIndicators();
        }
        // Outside the armory check, so the row folds away even when no armory is running.
        if (FilterUIController* row = foldingRef.get()) row->ResetAndHideFilters();
    };
    // The armory gets a callback instead of the row itself, and calling it after the row is gone
    // does nothing.
    armory.SetFilterButtonsRefresh([foldingRef] {
        if (FilterUIController* row = foldingRef.get()) row->RefreshFilterButtons();
    });
    // Over everything else on the screen.
    burst->transform().SetAsLastSibling();
}

// Builds the armory in a fixed order: art, templates, tuning, screen, activation, then the hooks
// other systems call. Those hooks look up the running armory, so they go in once it has been
// activated.
MyGame::ScenePart soulArmory("TD", 25, "SoulArmory", [](engine::Scene&) {
    RegisterCardArt();
    const MyGame::DataFile data("soulArmory.json");
    engine::GameObject* cardTemplate = Card::CreateTemplate("SoulCard", nullptr);
    auto* object = engine::GameObject::Create("SoulArmoryManager");
    // Kept inactive while it is being put together, so that the armory starts with its templates,
    // tuning and screen already set; the matching SetActive(true) comes after BuildScreen.
    object->SetActive(false);
    auto* armory = object->AddComponent<SoulArmoryManagerBody>();
    armory->Templates().SetCard(cardTemplate);
    // The eternal slot's cards carry the eternal sigil where the soul power would be (it
    // pays no soul power there); artifact cards glow behind their frame.
    engine::GameObject* eternalTemplate = Card::CreateTemplate("EternalSoulCard", nullptr);
    // Added to the template, so each copy made from it carries the mark. It hangs from the top
    // right corner, 16 units in and 28 down.
    auto* sigil = engine::UiFactory::CreateImage("EternalMark", &eternalTemplate->transform());
    Place(engine::RectTransform::Of(sigil->gameObject()), {1, 1}, {1, 1}, {-16, -28}, {52, 52});
    sigil->spriteName = "EternalSoulSymbol_0";
    sigil->raycastTarget = false;
    armory->Templates().SetEternal(eternalTemplate);
    engine::GameObject* artifactTemplate = Card::CreateTemplate("ArtifactSoulCard", nullptr);
    auto* glow = engine::UiFactory::CreateImage("ArtifactGlow", &artifactTemplate->transform(),
                                                Color::FromBytes(120, 230, 255, 150));
    // Negative and positive offsets push the glow 26 units past the card on each side: a 300 by
    // 420 card would get a glow of 352 by 472.
    engine::RectTransform::Of(glow->gameObject())->StretchToParent({-26, -26}, {26, 26});
    glow->spriteName = "SoulCardGlow";
    glow->raycastTarget = false;
    // The glow was created last and would cover the card; as first sibling it is drawn before the
    // rest.
    glow->transform().SetAsFirstSibling();
    armory->Templates().SetArtifact(artifactTemplate);
    // Each view kind has its own pool; every view flashes on a level-up and flies out when
    // extracted.
    const std::pair<engine::GameObject*, const char*> views[] = {
        {cardTemplate, "SoulArmoryCardView"}, {eternalTemplate, "SoulArmoryEternalCardView"},
        {artifactTemplate, "SoulArmoryArtifactCardView"}};
    for (const auto& [view, tag] : views) {
        auto* id = view->AddComponent<PooledId>();
        // The three tags must stay different. ShouldForceInstantiate compares a template's tag
        // with the plain card's, so an eternal or artifact template given the same tag would be
        // copied each time instead of pooled.
        id->tag = tag;
        id->noPrewarm = true;
        // Done on the template before views are made from it, so the copies come with the animator
        // and the effect.
        CardViewFx::Attach(view);
    }
    SoulArmoryTuning tuning;
    using Table = MyGame::TuningTable<SoulArmoryTuning>;
    static const Table table{
        Table::Field("bowAttack", &SoulArmoryTuning::eternalStarterBowAttack, 1, 1000000, 100),
        Table::Field("armorFlatHp", &SoulArmoryTuning::eternalStarterArmorFlatHp, 1, 1000000, 100),
        Table::Field("spellDamagePercent", &SoulArmoryTuning::eternalStarterSpellDamagePercent, 1.0f, 100000.0f, 100.0f),
    };
    // Read from the same file under its own prefix, so bowAttack stands there as
    // eternalStarter.bowAttack.
    MyGame::ApplyTuning(data, table, tuning, "eternalStarter.");
    armory->SetTuning(tuning);
    BuildScreen(*armory, data);
    // From here on the armory is live, so whatever it needs at its start has to be set above this
    // line.
    object->SetActive(true);
    // The milestones count the equipped cards of the active loadout.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::equippedSoulCardCount, [] {
        const SoulArmoryManagerBody* live = SoulArmoryManagerBody::Running();
        if (!live) return 0;
        return static_cast<int>(std::ranges::count_if(live->GetEquippedItems(), [](const auto& card) { return card != nullptr; }));
    });
    // A spell slot reload drops what the cards push; the pushed loadout goes in again.
    SpellManager::SetHook(&SpellManager::Hooks::cardDerivedSpellStatsReset, [] {
        if (SoulArmoryManagerBody* live = SoulArmoryManagerBody::Running(); live && live->StatsApplied())
            live->ReapplyCardDerivedSpellStatsForCurrentLoadout();
    });
    // Spells and cards switch loadouts together.
    engine::GameObject::Create("LoadoutLinker")->AddComponent<LoadoutLinker>();
});

}  // namespace
