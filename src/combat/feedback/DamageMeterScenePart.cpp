// The damage meter's panel on the main canvas: a toggle and a flip button that
// show once the meter is unlocked, the panel with its reset button and the bars.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/feedback/DamageBar.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiFactory.h"

namespace {

// Uses one point as both anchor and pivot, so the position is the offset between matching corners
// of parent and widget. Anchor {0, 1} with {16, -240} puts the widget's top left corner 16 right
// of and 240 below the parent's. Returns null when the widget has no rect.
engine::RectTransform* Place(engine::Component* widget, engine::Vector2 anchor, engine::Vector2 position,
                             engine::Vector2 size) {
    auto* rect = widget->gameObject()->GetComponent<engine::RectTransform>();
    if (!rect) return nullptr;
    rect->anchorMin = rect->anchorMax = anchor;
    rect->pivot = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

// Reads the channels from separate keys, such as "burnColor.r", each with its own fallback, so a
// file may override a single channel. The limits passed are 0 to 1.
engine::Color ColorFrom(const MyGame::DataFile& data, const std::string& key, engine::Color fallback) {
    return {data.Get(key + ".r", fallback.r, 0.0f, 1.0f), data.Get(key + ".g", fallback.g, 0.0f, 1.0f), data.Get(key + ".b", fallback.b, 0.0f, 1.0f),
            data.Get(key + ".a", fallback.a, 0.0f, 1.0f)};
}

// A bar: the fill grows from the left; the labels sit over it.
DamageBar* MakeBarTemplate() {
    auto* templ = engine::GameObject::CreateTemplate("DamageBar");
    auto* rect = templ->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {360, 34};
    auto* bar = templ->AddComponent<DamageBar>();
    auto* layout = templ->AddComponent<engine::LayoutElement>();
    // The column doesn't force its children to expand, so the row states the height it wants.
    layout->preferredHeight = 34;
    bar->layoutElement = layout;

    auto* fill = engine::UiFactory::CreateImage("Fill", &templ->transform(), {0.5f, 0.5f, 0.5f, 0.6f});
    auto* fillRect = fill->gameObject()->GetComponent<engine::RectTransform>();
    fillRect->anchorMin = {0, 0};
    // Both horizontal anchors sit at 0, so the width is the fill's own and doesn't follow the row;
    // DamageBar sets it. Vertically the fill stretches with the row, and the left pivot makes it
    // grow rightwards.
    fillRect->anchorMax = {0, 1};
    fillRect->pivot = {0, 0.5f};
    fillRect->anchoredPosition = {0, 0};
    fillRect->sizeDelta = {6, 0};
    bar->fill = fill;

    auto label = [&](const char* name, engine::TextAnchor alignment) {
        auto* l = engine::UiFactory::CreateLabel(name, &templ->transform(), "", 22);
        l->alignment = alignment;
        l->wordWrap = false;
        auto* r = l->gameObject()->GetComponent<engine::RectTransform>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        // Stretched over the whole row but 12 units narrower, which keeps the text off the edges.
        r->sizeDelta = {-12, 0};
        return l;
    };
    bar->nameLabel = label("Name", engine::TextAnchor::MiddleLeft);
    bar->statLabel = label("Stat", engine::TextAnchor::MiddleRight);
    return bar;
}

// The bars' alpha and the damage kinds' colours, over the meter's own.
const MyGame::TuningTable<DamageMeterManager>& DamageMeterTable() {
    using Table = MyGame::TuningTable<DamageMeterManager>;
    static const Table table{
        Table::Field("barAlpha", &DamageMeterManager::barAlpha, 0.0f, 1.0f),
        Table::Read("physicalColor", &DamageMeterManager::physicalColor, ColorFrom),
        Table::Read("burnColor", &DamageMeterManager::burnColor, ColorFrom),
        Table::Read("chainLightningColor", &DamageMeterManager::chainLightningColor, ColorFrom),
    };
    return table;
}

MyGame::ScenePart damageMeter("TD", 120, "DamageMeter", [](engine::Scene&) {
    DamageMeterManager* meter = DamageMeterManager::Instance;
    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    // Without a meter to drive it or a canvas to hold it, no part of the panel is built.
    if (!meter || !canvas) return;
    MyGame::DataFile data("damageMeter.json");
    MyGame::ApplyTuning(data, DamageMeterTable(), *meter);

    engine::Transform* root = &canvas->transform();
    auto* toggle = engine::UiFactory::CreateToggle("DamageMeterToggle", root, false);
    Place(toggle, {0, 1}, {16, -240}, {56, 56});
    auto* flip = engine::UiFactory::CreateButton("DamageMeterButton", root, "DPS");
    Place(flip, {0, 1}, {80, -240}, {90, 56});

    auto* panel = engine::UiFactory::CreateImage("DamageMeterPanel", root, {0.05f, 0.05f, 0.08f, 0.75f});
    // The toggle covers 240 to 296 below the top, so the panel at 306 leaves a gap of 10.
    Place(panel, {0, 1}, {16, -306}, {380, 300});
    auto* reset = engine::UiFactory::CreateButton("ResetButton", &panel->transform(), "Reset");
    Place(reset, {1, 1}, {-8, -8}, {110, 40});
    auto* bars = engine::UiFactory::CreateNode("Bars", &panel->transform());
    bars->anchorMin = {0, 0};
    bars->anchorMax = {1, 1};
    bars->pivot = {0.5f, 1};
    // With the pivot at the top, the column starts 56 below the panel's top edge, past the reset
    // button that ends at 48. In a 380 by 300 panel it measures 360 by 236 and ends 8 above the
    // bottom.
    bars->anchoredPosition = {0, -56};
    bars->sizeDelta = {-20, -64};
    auto* column = bars->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 4;
    column->childForceExpandHeight = false;

    DamageBar* templ = MakeBarTemplate();
    using Table = MyGame::TuningTable<DamageBar>;
    static const Table table{
        Table::Field("minBarWidth", &DamageBar::minBarWidth, 0.0f, 2000.0f),
        Table::Field("minRefreshInterval", &DamageBar::minRefreshInterval, 0.0f, 60.0f),
        Table::Field("percentThreshold", &DamageBar::percentThreshold, 0.0f, 100.0f),
        Table::Field("animationDuration", &DamageBar::animationDuration, 0.0f, 60.0f),
    };
    // The template is tuned before the meter receives it, so bars instantiated from it start with
    // the tuned values.
    MyGame::ApplyTuning(data, table, *templ);

    // The references must be in place before BindControls, which subscribes only to controls that
    // are set.
    meter->barsParent = bars->gameObject();
    meter->barPrefab = templ;
    meter->resetButton = reset;
    meter->visibilityToggle = toggle;
    meter->secondButton = flip;
    meter->panelToToggle = panel->gameObject();
    // The bottom bar orders the combat spell row against the meter.
    if (auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true))
        bar->damageMeter = engine::RectTransform::Of(panel->gameObject());
    meter->BindControls();
    // The lock state decides which of the controls show.
    meter->LockDamageMeter();
    // The lock just before clears _isUnlocked. If Awake had already unlocked the meter,
    // UnlockDamageMeter would otherwise return early and never apply its state to these new
    // controls.
    meter->UpdateUnlockState();
});

}  // namespace
