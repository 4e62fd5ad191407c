// The castle's screen pieces in the game scene: its health bar, the fog flash,
// the game-over panel and text, and the enemy shot with its burst effect.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolManager.h"
#include "combat/castle/BuffBarUI.h"
#include "combat/castle/BuffIconUI.h"
#include "combat/castle/CastleHealthBar.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/Projectile.h"
#include "combat/feedback/HitFlashEffect.h"
#include "combat/feedback/ScreenFlash.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::UiFactory;

constexpr float kReferenceWidth = 720;  // the castle canvas's reference width

// A band hanging from the top edge, as wide as `size` at the reference shape and keeping its
// margins to the sides on other shapes: on a taller screen it narrows and stays clear of the
// currency column at the top right.
void TopBand(engine::RectTransform* rect, engine::Vector2 pos, engine::Vector2 size) {
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->anchoredPosition = pos;
    rect->sizeDelta = {size.x - kReferenceWidth, size.y};
}

engine::Slider* BarSlider(const char* name, engine::Transform* parent, Color fill, engine::Vector2 pos, engine::Vector2 size) {
    engine::Slider* s = UiFactory::CreateSlider(name, parent);
    s->interactable = false;
    TopBand(engine::RectTransform::Of(s->gameObject()), pos, size);
    if (auto* background = s->transform().Find("Background"))
        if (auto* img = background->gameObject()->GetComponent<engine::Image>()) img->color = Color{0, 0, 0, 0};
    if (s->fillRect())
        if (auto* img = s->fillRect()->gameObject()->GetComponent<engine::Image>()) img->color = fill;
    return s;
}

engine::Image* FillOf(engine::Slider* s) {
    return s->fillRect() ? s->fillRect()->gameObject()->GetComponent<engine::Image>() : nullptr;
}

// The health bar's band and the game-over panel's span and layer (data/castle.json).
struct CastleUiTuning {
    float healthBarY = -150.0f;
    float healthBarWidth = 420.0f;
    float healthBarHeight = 34.0f;
    float gameOverBottomInset = 707.0f;
    float gameOverTopInset = 213.0f;
    int gameOverSortingOrder = 35;
};

const MyGame::TuningTable<CastleUiTuning>& CastleUiTable() {
    using Table = MyGame::TuningTable<CastleUiTuning>;
    static const Table table{
        Table::Field("healthBar.y", &CastleUiTuning::healthBarY, -2000.0f, 2000.0f),
        Table::Field("healthBar.width", &CastleUiTuning::healthBarWidth, 1.0f, 2000.0f),
        Table::Field("healthBar.height", &CastleUiTuning::healthBarHeight, 1.0f, 500.0f),
        Table::Field("gameOverPanel.bottomInset", &CastleUiTuning::gameOverBottomInset, 0.0f, 1900.0f),
        Table::Field("gameOverPanel.topInset", &CastleUiTuning::gameOverTopInset, 0.0f, 1900.0f),
        Table::Field("gameOverPanel.sortingOrder", &CastleUiTuning::gameOverSortingOrder, -32768, 32767),
    };
    return table;
}

const MyGame::TuningTable<CastleHealthBar>& CastleHealthBarTable() {
    using Table = MyGame::TuningTable<CastleHealthBar>;
    static const Table table{Table::Field("healthBar.trailingSpeed", &CastleHealthBar::trailingSpeed, 0.0f, 1000.0f)};
    return table;
}

MyGame::ScenePart castleUi("TD", 60, "CastleUi", [](engine::Scene&) {
    MyGame::DataFile data("castle.json");
    CastleUiTuning tuning;
    MyGame::ApplyTuning(data, CastleUiTable(), tuning);
    LifeManager* life = engine::FindObjectOfType<LifeManager>(true);
    engine::Canvas* canvas = UiFactory::CreateCanvas("CastleUI", 60);
    // Scaled as the HUD's canvases are, so the bar keeps its place under the top row.
    if (auto* scaler = canvas->GetComponent<engine::CanvasScaler>()) scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    engine::Transform* root = &canvas->transform();

    // Health bar: a dark frame, then shield, trailing and health sliders in drawing order.
    const engine::Vector2 pos{0, tuning.healthBarY};
    const engine::Vector2 size{tuning.healthBarWidth, tuning.healthBarHeight};
    auto* frame = UiFactory::CreateImage("CastleHealthFrame", root, Color{0.08f, 0.08f, 0.1f, 0.85f});
    auto* frameRect = engine::RectTransform::Of(frame->gameObject());
    TopBand(frameRect, pos, size);
    frameRect->sizeDelta += engine::Vector2{8, 8};
    engine::Slider* shield = BarSlider("CastleShieldSlider", root, Color{0.35f, 0.75f, 1.0f, 1}, pos, size);
    engine::Slider* trailing = BarSlider("CastleTrailingSlider", root, CastleHealthBar::TrailingColor, pos, size);
    engine::Slider* health = BarSlider("CastleHealthSlider", root, CastleHealthBar::HighColor, pos, size);
    auto* barObject = engine::GameObject::Create("CastleHealthBar");
    barObject->transform().SetParent(root, false);
    barObject->SetActive(false);
    auto* bar = barObject->AddComponent<CastleHealthBar>();
    bar->healthSlider = health;
    bar->trailingHealthSlider = trailing;
    bar->shieldSlider = shield;
    bar->fillImage = FillOf(health);
    bar->trailingFillImage = FillOf(trailing);
    MyGame::ApplyTuning(data, CastleHealthBarTable(), *bar);
    bar->lifeManager = life;
    barObject->SetActive(true);
    if (life) life->healthBar = bar;

    // The castle's red hit overlay: a copy of its own sprite, drawn over it.
    if (life) {
        auto* overlay = engine::GameObject::Create("CastleHitOverlay");
        overlay->transform().SetParent(&life->transform(), false);
        auto* sprite = overlay->AddComponent<engine::SpriteRenderer>();
        sprite->SetSprite("castle");
        sprite->color = Color{1, 0.1f, 0.1f, 0};
        sprite->sortingLayerName = "layer1";
        sprite->sortingOrder = 5;
        overlay->SetActive(false);
        auto* flash = overlay->AddComponent<HitFlashEffect>();
        flash->overlaySprites.emplace_back(sprite);
        overlay->SetActive(true);
        life->hitFlash = flash;
    }

    // Buff bar under the health bar: a row of icons with a count badge.
    auto* icon = engine::GameObject::CreateTemplate("BuffIcon");
    auto* iconRect = icon->AddComponent<engine::RectTransform>();
    iconRect->sizeDelta = {48, 48};
    auto* iconImage = icon->AddComponent<engine::Image>();
    iconImage->color = Color{1, 1, 1, 1};  // untinted, so the drawn debuff icon shows its own colours
    auto* iconUi = icon->AddComponent<BuffIconUI>();
    iconUi->icon = iconImage;
    // A dark clock face over the picture that drains with a timed buff.
    auto* veil = UiFactory::CreateImage("Duration", &icon->transform(), Color{0, 0, 0, 0.45f});
    engine::RectTransform::Of(veil->gameObject())->StretchToParent();
    veil->type = engine::Image::Type::Filled;
    veil->fillMethod = engine::Image::FillMethod::Radial360;
    veil->fillAmount = 0;
    veil->raycastTarget = false;
    iconUi->durationFill = veil;
    engine::Label* count = UiFactory::CreateLabel("Count", &icon->transform(), "", 26);
    engine::RectTransform::Of(count->gameObject())->anchoredPosition = {18, -18};
    engine::RectTransform::Of(count->gameObject())->sizeDelta = {40, 30};
    iconUi->stackText = count;
    iconUi->stackBadge = count->gameObject();
    auto* row = UiFactory::CreateNode("BuffBar", root);
    row->anchorMin = row->anchorMax = {0.5f, 1.0f};
    row->anchoredPosition = {pos.x, pos.y - size.y - 40};
    row->sizeDelta = {size.x, 56};
    // Icons keep their own size: the bar widens the gaps itself when it enlarges them.
    auto* rowLayout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    rowLayout->spacing = 8;
    rowLayout->childAlignment = engine::TextAnchor::MiddleCenter;
    rowLayout->childControlWidth = rowLayout->childControlHeight = false;
    rowLayout->childForceExpandWidth = rowLayout->childForceExpandHeight = false;
    row->gameObject()->AddComponent<engine::PanelGroup>();
    row->gameObject()->SetActive(false);
    auto* buffs = row->gameObject()->AddComponent<BuffBarUI>();
    buffs->iconPrefab = icon;
    buffs->lifeRegenDebuffSprite.clear();  // the bar draws the debuff icon itself
    buffs->lifeManager = life;
    row->gameObject()->SetActive(true);

    // Fog flash over the whole screen, resting clear.
    auto* fog = UiFactory::CreateImage("FogFlash", root, Color{1, 1, 1, 0});
    auto* fogRect = engine::RectTransform::Of(fog->gameObject());
    fogRect->StretchToParent();
    fog->raycastTarget = false;
    auto* flashObject = engine::GameObject::Create("ScreenFlash");
    flashObject->SetActive(false);
    flashObject->AddComponent<ScreenFlash>()->fogImage = fog;
    flashObject->SetActive(true);

    // "Grow stronger!" text, hidden until a death with the panel switched off.
    engine::Label* text = UiFactory::CreateLabel("GameOverText", root, "", 54);
    auto* textRect = engine::RectTransform::Of(text->gameObject());
    textRect->sizeDelta = {600, 90};
    text->gameObject()->SetActive(false);

    // Game-over panel: a tappable dim background, a box with OK and the switch. It lies
    // over the field only, between the top strip and the boss-button row, so the bar and
    // FIGHT BOSS stay tappable while it shows. This canvas counts 1280 units up the screen
    // where the main canvas counts 1920: the row ends 1050 of those up, 700 of these.
    auto* panel = UiFactory::CreateNode("GameOverPanel", root);
    panel->StretchToParent({0, tuning.gameOverBottomInset}, {0, -tuning.gameOverTopInset});
    auto* group = panel->gameObject()->AddComponent<engine::PanelGroup>();
    // Drawn under the bottom bar's screens (40), not over whatever screen is open: an open
    // screen covers it until it closes.
    auto* under = panel->gameObject()->AddComponent<engine::Canvas>();
    under->overrideSorting = true;
    under->sortingOrder = tuning.gameOverSortingOrder;
    engine::Button* background = UiFactory::CreateButton("GameOverBackground", &panel->transform(), "");
    engine::RectTransform::Of(background->gameObject())->StretchToParent();
    if (auto* img = background->gameObject()->GetComponent<engine::Image>()) img->color = Color{0, 0, 0, 0.6f};
    auto* box = UiFactory::CreateImage("GameOverBox", &panel->transform(), Color{0.16f, 0.12f, 0.1f, 0.95f});
    engine::RectTransform::Of(box->gameObject())->sizeDelta = {520, 360};
    engine::Label* title = UiFactory::CreateLabel("GameOverTitle", &box->transform(), "The castle fell", 44);
    engine::RectTransform::Of(title->gameObject())->anchoredPosition = {0, 110};
    engine::RectTransform::Of(title->gameObject())->sizeDelta = {480, 70};
    engine::Toggle* toggle = UiFactory::CreateToggle("DontShowAgain", &box->transform(), false);
    engine::RectTransform::Of(toggle->gameObject())->anchoredPosition = {-150, 0};
    engine::RectTransform::Of(toggle->gameObject())->sizeDelta = {50, 50};
    engine::Label* toggleText = UiFactory::CreateLabel("DontShowAgainLabel", &box->transform(), "Don't show again", 30);
    engine::RectTransform::Of(toggleText->gameObject())->anchoredPosition = {40, 0};
    engine::RectTransform::Of(toggleText->gameObject())->sizeDelta = {320, 50};
    engine::Button* ok = UiFactory::CreateButton("GameOverOk", &box->transform(), "OK");
    engine::RectTransform::Of(ok->gameObject())->anchoredPosition = {0, -110};
    engine::RectTransform::Of(ok->gameObject())->sizeDelta = {200, 70};
    group->alpha = 0;
    panel->gameObject()->SetActive(false);
    if (life) {
        life->gameOverPanel = panel->gameObject();
        life->gameOverPanelAlpha = group;
        life->gameOverOkButton = ok;
        life->gameOverBackgroundCloseButton = background;
        life->dontShowAgainToggle = toggle;
        life->gameOverText = text;  // wired before the castle's first Start
    }
});

// The ranged enemies' shot and its burst, both pooled.
MyGame::ScenePart enemyShots("TD", 61, "EnemyShots", [](engine::Scene&) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return;
    auto* shot = engine::GameObject::CreateTemplate("Projectile");
    auto* body = shot->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* circle = shot->AddComponent<engine::CircleCollider2D>();
    circle->radius = 0.08f;
    circle->isTrigger = true;
    auto* look = shot->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("diamond");
    look->color = Color{0.85f, 0.3f, 0.9f, 1};
    look->sortingLayerName = "layer1";
    shot->transform().SetLocalScale({0.18f, 0.1f, 1});
    shot->AddComponent<Projectile>();
    pools->EnsurePool("Projectile", shot, 8, true);

    auto* burst = engine::GameObject::CreateTemplate("DestructionEffect");
    auto* ps = burst->AddComponent<engine::ParticleSystem>();
    ps->main.duration = 0.2f;
    ps->main.startLifetime = 0.3f;
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    // A small puff of the shot's colour, all at once, rather than a trickle of big dots.
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.6f, 1.6f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.06f, 0.12f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({1.0f, 0.7f, 1.0f, 1}, {0.85f, 0.3f, 0.9f, 1});
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 10}};
    ps->shape.radius = 0.05f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    ps->sortingLayerName = "New Layer 3";
    pools->EnsurePool("DestructionEffect", burst, 6, true);
});

}  // namespace
