// The gold stat upgrades in the game scene: the manager, the panel already
// laid out as the scrolling list (so every load of the scene has it), its
// open/close tab, and the purchase-amount control other shops read.
#include <algorithm>
#include <string>
#include <vector>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFactory.h"
#include "progression/PurchaseAmountController.h"
#include "progression/UpgradeArrowAnimation.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradeMultiplierSelector.h"
#include "progression/UpgradePanelController.h"
#include "progression/UpgradePanelList.h"
#include "progression/UpgradePanelRuntimeInstaller.h"
#include "progression/UpgradeRowView.h"
#include "state/UpgradeStatsTarget.h"

namespace {

using engine::Color;
using engine::ShapePart;
using engine::ShapeSpec;
using engine::Vector2;

// Colours as [r, g, b] or [r, g, b, a], each 0 .. 1.
Color ColorOf(const MyGame::DataFile& data, std::string_view path, Color fallback) {
    // An absent colour falls back quietly, while one with the wrong number of values also logs a
    // warning. Three values mean opaque: [1, 0.5, 0] becomes an orange with alpha 1.
    if (!data.Has(path)) return fallback;
    std::vector<float> c = data.Numbers<float>(path, 0.0f, 1.0f);
    if (c.size() < 3 || c.size() > 4) {
        data.Warn(path, "not a colour ([r, g, b] or [r, g, b, a])");
        return fallback;
    }
    return {c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f};
}

// The panel's backdrop: a colour array in the data, else the built-in one.
Color BackgroundColour(const MyGame::DataFile& data) {
    return ColorOf(data, "panel.background", Color{0.05f, 0.06f, 0.08f, 0.86f});
}

// Points and areas are fractions of the shape's size, with y growing upwards: the heart below has
// its tip at y = 0.08 and its two lobes start at 0.42.
ShapePart Poly(Color c, std::vector<Vector2> points) {
    ShapePart p;
    p.kind = ShapePart::Kind::Polygon;
    p.fill = c;
    p.points = std::move(points);
    return p;
}
ShapePart Ellipse(Color c, engine::Rect area) {
    ShapePart p;
    p.kind = ShapePart::Kind::Ellipse;
    p.fill = c;
    p.area = area;
    return p;
}
ShapePart Box(Color c, engine::Rect area, float corner = 0) {
    ShapePart p;
    p.kind = ShapePart::Kind::Box;
    p.fill = c;
    p.area = area;
    p.corner = corner;
    return p;
}

// A placeholder icon per stat, in the row's colour.
ShapeSpec IconShape(UpgradeType type, Color c) {
    ShapeSpec s;
    s.width = s.height = 64;
    // A shade at 45 percent of the row's colour, always opaque, for the details that must stand
    // out from the main colour.
    Color dark = Color{c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1};
    switch (type) {
        case UpgradeType::Attack:  // an arrowhead
            s.Add(Poly(c, {{0.5f, 0.95f}, {0.8f, 0.45f}, {0.5f, 0.6f}, {0.2f, 0.45f}}));
            s.Add(Box(dark, {0.44f, 0.05f, 0.12f, 0.55f}));
            break;
        case UpgradeType::AttackSpeed:  // two chevrons
            s.Add(Poly(c, {{0.15f, 0.2f}, {0.5f, 0.5f}, {0.15f, 0.8f}, {0.3f, 0.5f}}));
            s.Add(Poly(c, {{0.5f, 0.2f}, {0.85f, 0.5f}, {0.5f, 0.8f}, {0.65f, 0.5f}}));
            break;
        case UpgradeType::Health:  // a heart
            s.Add(Ellipse(c, {0.1f, 0.42f, 0.44f, 0.44f}));
            s.Add(Ellipse(c, {0.46f, 0.42f, 0.44f, 0.44f}));
            s.Add(Poly(c, {{0.12f, 0.6f}, {0.5f, 0.08f}, {0.88f, 0.6f}}));
            break;
        case UpgradeType::HealthRegen:  // a cross
            s.Add(Box(c, {0.38f, 0.1f, 0.24f, 0.8f}, 0.3f));
            s.Add(Box(c, {0.1f, 0.38f, 0.8f, 0.24f}, 0.3f));
            break;
        case UpgradeType::CriticalChance: {  // a target
            ShapePart ring;
            ring.kind = ShapePart::Kind::Ring;
            ring.fill = c;
            ring.thickness = 0.25f;
            s.Add(ring);
            s.Add(Ellipse(c, {0.38f, 0.38f, 0.24f, 0.24f}));
            break;
        }
        case UpgradeType::CriticalDamage:  // a burst
            s.Add(Poly(c, {{0.5f, 0.97f}, {0.62f, 0.62f}, {0.97f, 0.5f}, {0.62f, 0.38f}, {0.5f, 0.03f},
                           {0.38f, 0.38f}, {0.03f, 0.5f}, {0.38f, 0.62f}}));
            break;
        case UpgradeType::ArcherRange: {  // a wide ring with an eye
            ShapePart ring;
            ring.kind = ShapePart::Kind::Ring;
            ring.fill = c;
            ring.thickness = 0.14f;
            s.Add(ring);
            // Order matters here: the dark disc goes in before the small bright one, which would
            // otherwise be hidden beneath it.
            s.Add(Ellipse(dark, {0.3f, 0.3f, 0.4f, 0.4f}));
            s.Add(Ellipse(c, {0.42f, 0.42f, 0.16f, 0.16f}));
            break;
        }
        // RowsFrom turns this type away before it asks for an icon, so no row gets this disc.
        case UpgradeType::GoldReward:
            s.Add(Ellipse(c, {0, 0, 1, 1}));
            break;
    }
    return s;
}

void RegisterCoin(const std::string& name) {
    // A sprite already registered under the name wins over the drawn coin. An empty name registers
    // nothing, and CreateRow then leaves the coin icon hidden.
    if (name.empty() || engine::SpriteRegistry::Has(name)) return;
    ShapeSpec coin = ShapeSpec::Circle(Color::FromBytes(250, 200, 40), 48);
    coin.Add(Ellipse(Color::FromBytes(214, 150, 20), {0.25f, 0.25f, 0.5f, 0.5f}));
    engine::SpriteRegistry::RegisterGenerated(name, coin.Outlined(Color::FromBytes(120, 80, 10), 2));
}

// Walks the enum by number, which needs the values to run from 0 without gaps and GoldReward to
// stay the last one; a type added after it would not be found. The name must match exactly, and
// out is left untouched when nothing does.
bool TypeFromName(const std::string& name, UpgradeType& out) {
    for (int i = 0; i <= static_cast<int>(UpgradeType::GoldReward); ++i)
        if (UpgradeTypeName(static_cast<UpgradeType>(i)) == name) {
            out = static_cast<UpgradeType>(i);
            return true;
        }
    return false;
}

// The designer rows: the installer's seven in its order unless the data lists its own.
std::vector<UpgradePanelList::UpgradeRowDefinition> RowsFrom(const MyGame::DataFile& data) {
    // The defaults are built even when the data has rows of its own, because they also supply the
    // title for a listed row that gives none.
    std::vector<UpgradePanelList::UpgradeRowDefinition> rows;
    for (const auto& spec : UpgradePanelRuntimeInstaller::Rows)
        rows.push_back({spec.Type, std::string(spec.Title), ""});
    std::vector<MyGame::DataFile> listed = data.Records("rows");
    std::vector<UpgradePanelList::UpgradeRowDefinition> fromData;
    for (const MyGame::DataFile& row : listed) {
        UpgradeType type;
        std::string typeName = row.Get("type", std::string());
        // GoldReward is a valid name but has no row. Letting it through would also index past the
        // seven defaults just below.
        if (!TypeFromName(typeName, type) || type == UpgradeType::GoldReward) {
            row.Warn("type", "not a stat upgrade: '" + typeName + "'");
            continue;
        }
        // The default title is looked up by the type's number, so the installer's Rows must stand
        // in the order of the enum.
        UpgradePanelList::UpgradeRowDefinition def{type, rows[static_cast<size_t>(type)].title, ""};
        def.title = row.Get("title", def.title);
        def.icon = row.Get("icon", std::string());
        // Real art registered under the icon's name is kept, and a shape is drawn just for a name
        // that has none. The row's "color" therefore matters only for drawn icons; without it they
        // are white.
        if (!def.icon.empty() && !engine::SpriteRegistry::Has(def.icon))
            engine::SpriteRegistry::RegisterGenerated(def.icon, IconShape(type, ColorOf(row, "color", Color::White())));
        fromData.push_back(std::move(def));
    }
    // The two lists are never merged: the result is either the rows accepted from the data, in
    // their order there, or the seven defaults, which carry no icon name.
    return data.ReplacesDefault("rows", fromData.size()) ? fromData : rows;
}

engine::RectTransform* UiNode(const std::string& name, engine::Transform* parent) {
    auto* go = engine::GameObject::Create(name, parent);
    go->SetLayer(engine::LayerMask::NameToLayer("UI"));
    return go->AddComponent<engine::RectTransform>();
}

engine::Label* SmallLabel(const std::string& name, engine::Transform* parent, const std::string& text, float size) {
    auto* r = UiNode(name, parent);
    r->StretchToParent();
    auto* label = r->gameObject()->AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = size;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = false;
    // The label covers its whole parent, so it must let touches through to the toggle below it.
    label->raycastTarget = false;
    label->color = {0.12f, 0.1f, 0.06f, 1};
    return label;
}

// "MultiplierPanel": a title with a bobbing arrow, and the x1 / x10 / x50 toggles.
UpgradeMultiplierSelector* BuildMultiplierPanel(engine::Transform* panel) {
    // The name is part of the contract with the installer: CreateScrollView puts the list right
    // after the child called this, and FindUpgradePanel recognises a panel by it.
    auto* root = UiNode(UpgradePanelRuntimeInstaller::MultiplierPanelName, panel);
    root->sizeDelta = {134, 15};
    auto* selector = root->gameObject()->AddComponent<UpgradeMultiplierSelector>();

    auto* title = UiNode("Title", &root->gameObject()->transform());
    // At the width of 134 set above, the title is 60.3 wide and, moved 4 to the right, ends at
    // 64.3. The toggles take the right half from 67 on, so the two do not overlap.
    title->anchorMin = {0, 0};
    title->anchorMax = {0.45f, 1};
    title->sizeDelta = {0, 0};
    title->anchoredPosition = {4, 0};
    auto* titleLabel = title->gameObject()->AddComponent<engine::Label>();
    titleLabel->SetText("UPGRADES");
    titleLabel->fontSize = 6;
    titleLabel->bold = true;
    titleLabel->wordWrap = false;
    titleLabel->alignment = engine::TextAnchor::MiddleLeft;
    titleLabel->raycastTarget = false;
    titleLabel->color = {1, 0.86f, 0.35f, 1};

    // Drawn in white so that the image's own colour decides the tint, here a light green.
    engine::SpriteRegistry::RegisterGenerated("upgrade_arrow",
                                              ShapeSpec::Polygon(Color::White(), {{0.5f, 0.95f}, {0.9f, 0.45f},
                                                                                  {0.62f, 0.45f}, {0.62f, 0.05f},
                                                                                  {0.38f, 0.05f}, {0.38f, 0.45f},
                                                                                  {0.1f, 0.45f}}));
    auto* arrow = UiNode("UpgradeArrow", &root->gameObject()->transform());
    arrow->anchorMin = arrow->anchorMax = {0, 0.5f};
    arrow->anchoredPosition = {44, -1.5f};
    arrow->sizeDelta = {5, 7};
    auto* arrowImage = arrow->gameObject()->AddComponent<engine::Image>();
    arrowImage->spriteName = "upgrade_arrow";
    arrowImage->color = {0.45f, 0.95f, 0.5f, 1};
    arrowImage->raycastTarget = false;
    auto* bob = arrow->gameObject()->AddComponent<UpgradeArrowAnimation>();
    bob->moveOffset = 2;

    auto* row = UiNode("Choices", &root->gameObject()->transform());
    row->anchorMin = {0.5f, 0};
    row->anchorMax = {1, 1};
    row->sizeDelta = {0, 0};
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->spacing = 2;
    layout->padding = {0, 0, 1.5f, 1.5f};
    auto* group = row->gameObject()->AddComponent<engine::ToggleGroup>();

    // The position in this list decides which selector field a toggle ends up in further down, so
    // the order must stay x1, x10, x50.
    const char* names[] = {"x1", "x10", "x50"};
    engine::Toggle* toggles[3] = {};
    engine::Image* backgrounds[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* node = UiNode(std::string(names[i]) + "Toggle", &row->gameObject()->transform());
        auto* bg = node->gameObject()->AddComponent<engine::Image>();
        bg->spriteName = "rounded_box";
        bg->raycastTarget = true;
        auto* toggle = node->gameObject()->AddComponent<engine::Toggle>();
        toggle->SetTargetGraphic(bg);
        toggle->SetGroup(group);
        // x1 starts switched on. No change is reported, because the selector does not have its
        // toggles yet at this point.
        toggle->SetIsOnWithoutNotify(i == 0);
        SmallLabel("Label", &node->gameObject()->transform(), names[i], 5);
        toggles[i] = toggle;
        backgrounds[i] = bg;
    }
    selector->x1Toggle = toggles[0];
    selector->x10Toggle = toggles[1];
    selector->x50Toggle = toggles[2];
    selector->x1Background = backgrounds[0];
    selector->x10Background = backgrounds[1];
    selector->x50Background = backgrounds[2];
    return selector;
}

// After the gold, the archer and the castle: waking pushes the saved levels into them.
MyGame::ScenePart upgradeManager("TD", 50, "UpgradeManager", [](engine::Scene&) {
    auto* go = engine::GameObject::Create("UpgradeManager");
    // Kept inactive while it is put together: the manager must not wake before its references are
    // set, since waking is when it uses them.
    go->SetActive(false);
    auto* manager = go->AddComponent<UpgradeManager>();
    manager->goldManager = engine::FindObjectOfType<GoldManager>(true);
    manager->archer = engine::FindObjectOfType<ArcherUpgradeStats>(true);
    manager->lifeManager = engine::FindObjectOfType<CastleUpgradeStats>(true);
    go->SetActive(true);
});

// The panel's coin, scale and list height (data/upgrades.json).
struct UpgradePanelTuning {
    std::string coinSprite = "upgrade_coin";
    float scale = 6.6f;
    float listHeight = 90.0f;
};

const MyGame::TuningTable<UpgradePanelTuning>& UpgradePanelTable() {
    using T = MyGame::TuningTable<UpgradePanelTuning>;
    // These keys are full paths, because the table is applied without a prefix. The tables for the
    // list, the tab and the button hold short keys and get "list.", "panel." and "button." when
    // they are applied.
    static const T table{
        T::Field("coinSprite", &UpgradePanelTuning::coinSprite),
        T::Field("panel.scale", &UpgradePanelTuning::scale, 0.01f, 100.0f),
        T::Field("panel.listHeight", &UpgradePanelTuning::listHeight, 0.0f, 1000.0f),
    };
    return table;
}

const MyGame::TuningTable<UpgradePanelList>& UpgradeListTable() {
    using T = MyGame::TuningTable<UpgradePanelList>;
    // The fields point straight into the list component, so its own defaults serve as the starting
    // values and are not repeated here.
    static const T table{
        T::Field("moveMaxedRowsToBottom", &UpgradePanelList::moveMaxedRowsToBottom),
        T::Field("maxedSortInterval", &UpgradePanelList::maxedSortInterval, 0.0f, 60.0f),
    };
    return table;
}

// Only a scene without the bottom bar has the tab under the panel.
struct UpgradeTabTuning {
    float bottomOffset = 20.0f;
    bool startOpen = false;
};

const MyGame::TuningTable<UpgradeTabTuning>& UpgradeTabTable() {
    using T = MyGame::TuningTable<UpgradeTabTuning>;
    static const T table{
        T::Field("bottomOffset", &UpgradeTabTuning::bottomOffset, -5000.0f, 5000.0f),
        T::Field("startOpen", &UpgradeTabTuning::startOpen),
    };
    return table;
}

// Builds from the outside in: background, multiplier row, scroll view, row template, and then the
// list that joins them. What comes last depends on the scene: with a bottom bar the panel is
// handed to it, otherwise it gets a tab of its own. Without a main canvas there is no panel at
// all.
MyGame::ScenePart upgradePanel("TD", 70, "UpgradePanel", [](engine::Scene&) {
    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!canvas) return;
    MyGame::DataFile data("upgrades.json");
    UpgradePanelTuning tuning;
    MyGame::ApplyTuning(data, UpgradePanelTable(), tuning);
    const std::string& coin = tuning.coinSprite;
    // Comes before CreateRow, which refers to the coin by this name.
    RegisterCoin(coin);
    std::vector<UpgradePanelList::UpgradeRowDefinition> rows = RowsFrom(data);

    auto* background = engine::UiFactory::CreateImage(UpgradePanelRuntimeInstaller::PanelName, &canvas->transform(),
                                                      BackgroundColour(data));
    background->raycastTarget = true;  // taps on the panel do not reach the field
    engine::GameObject* panel = background->gameObject();
    auto* rect = engine::RectTransform::Of(panel);
    // Anchor and pivot sit at the bottom centre, so the panel grows upwards from its position when
    // its height changes.
    rect->anchorMin = rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0};
    const float scale = tuning.scale;
    // The panel is laid out in small units and enlarged as a whole: its width of 144 comes to
    // about 950 canvas units at the default scale of 6.6.
    panel->transform().SetLocalScale({scale, scale, 1});

    // The multiplier row has to exist before the scroll view is made, as that takes its place
    // right behind it.
    BuildMultiplierPanel(&panel->transform());
    UpgradePanelRuntimeInstaller::LayOutPanel(panel);
    auto parts = UpgradePanelRuntimeInstaller::CreateScrollView(panel);
    // Shorter than the converted panel's list, so the panel stays clear of the castle.
    const float listHeight = tuning.listHeight;
    if (auto* element = parts.scrollView->GetComponent<engine::LayoutElement>()) {
        // The minimum is lowered when needed but never raised: with a list height of 90, a minimum
        // of 120 becomes 90 and one of 40 stays 40. Left higher, it would contradict the preferred
        // height set next.
        element->minHeight = std::min<float>(element->minHeight, listHeight);
        element->preferredHeight = listHeight;
    }
    // The panel's layout leaves heights to the children.
    if (auto* viewRect = engine::RectTransform::Of(parts.scrollView->gameObject())) viewRect->sizeDelta = {viewRect->sizeDelta.x, listHeight};
    // With the default list this is 5 + 15 + 3 + 90 + 4 = 117. The 15 repeats the height given in
    // BuildMultiplierPanel, so the two must change together.
    const float panelHeight = 5 + 15 + 3 + listHeight + 4;  // margins, multiplier row, spacing, list
    rect->sizeDelta = {144, panelHeight};

    // The row template waits outside the panel, inactive, for the list to copy.
    auto* holder = engine::GameObject::Create("UpgradeRowTemplate");
    // Switched off before the row is made, so the template's components stay asleep and it is
    // never seen or tapped.
    holder->SetActive(false);
    UpgradeRowView* templateRow = UpgradePanelRuntimeInstaller::CreateRow(&holder->transform(), coin);
    if (UpgradeButton* b = templateRow->Button()) {
        using Table = MyGame::TuningTable<UpgradeButton>;
        static const Table table{
            Table::Field("initialDelay", &UpgradeButton::initialDelay, 0.0f, 60.0f),
            Table::Field("startInterval", &UpgradeButton::startInterval, 0.01f, 60.0f),
            Table::Field("endInterval", &UpgradeButton::endInterval, 0.01f, 60.0f),
            Table::Field("fadeInTime", &UpgradeButton::fadeInTime, 0.0f, 60.0f),
        };
        // Set once on the template, from which the rows are copied, so one set of timings serves
        // the whole list. The lower bound of 0.01 keeps the two repeat intervals above zero.
        MyGame::ApplyTuning(data, table, *b, "button.");
    }

    auto* list = panel->AddComponent<UpgradePanelList>();
    list->rowPrefab = templateRow->gameObject();
    list->content = parts.content;
    list->scrollRect = parts.scrollView;
    list->rows = std::move(rows);
    MyGame::ApplyTuning(data, UpgradeListTable(), *list, "list.");

    // In the game scene the bottom bar shows the panel as its upgrade screen (the camera moves
    // it with the framing); it is scaled to fit the bar's frame. The tab is for a scene without it.
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    if (engine::RectTransform* frame = bar ? bar->MainPanelContent(bar->upgradePanelIndex) : nullptr) {
        // The scale at which the panel exactly fills the frame's height. For a panel 117 high, a
        // frame of 585 gives 5, which replaces 6.6; a frame of 1000 gives about 8.5, and the panel
        // stays at 6.6 because it is only ever shrunk. A frame with no height yet gives 0 and
        // changes nothing. The width plays no part in this.
        const float fit = frame->rect().height / rect->sizeDelta.y;
        if (fit > 0 && fit < scale) panel->transform().SetLocalScale({fit, fit, 1});
        bar->SetMainPanel(bar->upgradePanelIndex, panel);
        // Replaces the bottom-centre placement from above, so the panel sits in the middle of the
        // bar's frame.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {};
        // The bar opens and closes the panel from here on, so no tab is made and the tab's
        // settings are not read.
        return;
    }
    // The tab under the panel opens and closes it.
    UpgradeTabTuning tab;
    MyGame::ApplyTuning(data, UpgradeTabTable(), tab, "panel.");
    const float bottom = tab.bottomOffset;
    auto* tabButton = engine::UiFactory::CreateButton("UpgradePanelTab", &canvas->transform(), "UPGRADES");
    auto* tabRect = engine::RectTransform::Of(tabButton->gameObject());
    tabRect->anchorMin = tabRect->anchorMax = {0.5f, 0};
    tabRect->pivot = {0.5f, 0};
    // The tab is a child of the canvas and not of the scaled panel, so these are canvas units and
    // the panel's scale does not touch them.
    tabRect->sizeDelta = {320, 64};
    tabRect->anchoredPosition = {0, bottom};
    // Stacks the panel on the tab with a gap of 8: with the default offset the tab reaches from 20
    // to 84 and the panel starts at 92. The 64 is the tab's height from above and must follow it.
    rect->anchoredPosition = {0, bottom + 64 + 8};
    auto* controller = tabButton->gameObject()->AddComponent<UpgradePanelController>();
    controller->panel = panel;
    // Comes after the panel has been assigned, because this call sets the state the panel starts
    // in.
    controller->SetOpen(tab.startOpen);
});

// One per scene; its button lives with the shop that uses it.
MyGame::ScenePart purchaseAmount("TD", 71, "PurchaseAmount", [](engine::Scene&) {
    auto* go = engine::GameObject::Create("PurchaseAmountController");
    // The same pattern as for the manager, so the controller wakes at the last line and not in the
    // middle of being put together. It has no references to fill in between.
    go->SetActive(false);
    go->AddComponent<PurchaseAmountController>();
    go->SetActive(true);
});

}  // namespace
