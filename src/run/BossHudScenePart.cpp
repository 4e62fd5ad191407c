// The eternal run's boss display: a small panel of two lines at the top left,
// below the castle's health bar, refreshed by BossHUD.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "run/BossHUD.h"
#include "run/EnemySpawner.h"

namespace {

engine::Label* Line(engine::Transform* parent, const char* name, float y, float height) {
    auto* go = engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->anchorMin = {0, 0.5f};
    rect->anchorMax = {1, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {-28, height};
    rect->anchoredPosition = {0, y};
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = 28;
    label->autoSize = true;
    label->fontSizeMin = 15;
    label->fontSizeMax = 28;
    label->bold = true;
    label->wordWrap = false;
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->raycastTarget = false;
    label->color = engine::Color{1.0f, 0.86f, 0.8f, 1};
    return label;
}

// After the run's interface (200).
// The panel's corner place and size.
struct BossHudPanelTuning {
    float x = 12.0f;
    float y = -262.0f;
    float width = 350.0f;
    float height = 76.0f;
};

const MyGame::TuningTable<BossHudPanelTuning>& BossHudPanelTable() {
    using Table = MyGame::TuningTable<BossHudPanelTuning>;
    static const Table table{
        Table::Field("x", &BossHudPanelTuning::x, -2000.0f, 2000.0f),
        Table::Field("y", &BossHudPanelTuning::y, -2000.0f, 2000.0f),
        Table::Field("height", &BossHudPanelTuning::height, 40.0f, 400.0f),
        Table::Field("width", &BossHudPanelTuning::width, 100.0f, 1080.0f),
    };
    return table;
}

MyGame::ScenePart bossHud("TD", 212, "BossHUD", [](engine::Scene&) {
    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!canvas) return;
    MyGame::DataFile data("bossHud.json");
    BossHudPanelTuning place;
    MyGame::ApplyTuning(data, BossHudPanelTable(), place, "panel.");

    auto* panel = engine::GameObject::Create("BossHudPanel", &canvas->transform());
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
    // Small enough to sit in the corner between the castle's bar, the flask and the boss
    // timer, so it covers none of them nor the boost title beside the timer.
    rect->anchoredPosition = {place.x, place.y};
    const float height = place.height;
    rect->sizeDelta = {place.width, height};
    auto* back = panel->AddComponent<engine::Image>();
    back->color = engine::Color{0.12f, 0.04f, 0.06f, 0.78f};
    back->raycastTarget = false;
    engine::Label* dmg = Line(&panel->transform(), "BossDmgText", height * 0.25f, height * 0.45f);
    engine::Label* hp = Line(&panel->transform(), "BossHpText", -height * 0.25f, height * 0.45f);

    auto* go = engine::GameObject::Create("BossHUD");
    go->SetActive(false);
    auto* hud = go->AddComponent<BossHUD>();
    hud->panel = panel;
    hud->bossDmgText = dmg;
    hud->bossHpText = hp;
    using Table = MyGame::TuningTable<BossHUD>;
    static const Table table{
        Table::Field("dmgLabel", &BossHUD::dmgLabel),
        Table::Field("hpLabel", &BossHUD::hpLabel),
        Table::Field("placeholder", &BossHUD::placeholder),
        Table::Field("updateInterval", &BossHUD::updateInterval, 0.05f, 60.0f),
    };
    MyGame::ApplyTuning(data, table, *hud);
    hud->spawner = EnemySpawner::Instance;
    go->SetActive(true);  // hides the panel until the eternal run and the option show it
});

}  // namespace
