// The elites' loot chests in the game scene: the chest template with its tier looks, reward
// text, reward icons and the gold chest's slot reel, the chest thief a robbed silver chest
// lets out, and the sandglass pickup, all tuned from data/chests.json.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PooledId.h"
#include "combat/enemy/EnemyCatalog.h"
#include "rewards/LootBox.h"
#include "rewards/LootBoxManager.h"
#include "rewards/SandglassManager.h"
#include "rewards/SandglassPickup.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::ShapeSpec;
using MyGame::DataFile;

// "+n" with the reward's icon, rising over an opened chest.
GameObject* ChestRewardTextTemplate() {
    // The two children share one row. With centred pivots the icon spans -120 to -72 and the text
    // -70 to 130, so they sit 2 units apart inside the 260 wide root. When changing a size, move
    // the matching position too.
    auto* t = GameObject::CreateTemplate("ChestRewardText");
    t->AddComponent<engine::RectTransform>()->sizeDelta = {260, 64};
    auto* text = GameObject::CreateTemplate("Text");
    text->transform().SetParent(&t->transform(), false);
    auto* textRect = text->AddComponent<engine::RectTransform>();
    textRect->sizeDelta = {200, 64};
    textRect->anchoredPosition = {30, 0};
    auto* label = text->AddComponent<engine::Label>();
    label->fontSize = 44;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleLeft;
    // Neither the text nor the icon takes taps, so they don't block what lies beneath them.
    label->raycastTarget = false;
    auto* icon = GameObject::CreateTemplate("Icon");
    icon->transform().SetParent(&t->transform(), false);
    auto* iconRect = icon->AddComponent<engine::RectTransform>();
    iconRect->sizeDelta = {48, 48};
    iconRect->anchoredPosition = {-96, 0};
    icon->AddComponent<engine::Image>()->raycastTarget = false;
    return t;
}

// An hourglass: two sand triangles between a top and a bottom bar (every part convex).
ShapeSpec Hourglass(Color sand, Color frame, Color outline) {
    // Coordinates are fractions of the sprite's square. The triangles meet at (0.5, 0.5); drawn as
    // one polygon, the waist would make the shape concave, hence two parts.
    ShapeSpec s = ShapeSpec::Polygon(sand, {{0.26f, 0.14f}, {0.74f, 0.14f}, {0.5f, 0.5f}});
    engine::ShapePart lower;
    lower.kind = engine::ShapePart::Kind::Polygon;
    lower.points = {{0.5f, 0.5f}, {0.74f, 0.86f}, {0.26f, 0.86f}};
    lower.fill = sand;
    s.Add(lower);
    engine::ShapePart bar;
    bar.kind = engine::ShapePart::Kind::Box;
    bar.fill = frame;
    // The bars run from 0.16 to 0.84 across, a little wider than the sand. They cover 0.04 to 0.14
    // and 0.86 to 0.96, so each ends exactly where the base of a triangle begins.
    bar.area = engine::Rect{0.16f, 0.04f, 0.68f, 0.1f};
    s.Add(bar);
    bar.area = engine::Rect{0.16f, 0.86f, 0.68f, 0.1f};
    s.Add(bar);
    return s.Outlined(outline, 3);
}

// Reel and text icons of the kinds no other screen has drawn yet.
void RegisterRewardIcons() {
    using engine::SpriteRegistry;
    // A sprite already registered under the name is kept; the drawn shape only fills a gap. The
    // same holds for the two icons below.
    if (!SpriteRegistry::Has("BondingStoneSymbol"))
        SpriteRegistry::RegisterGenerated(
            "BondingStoneSymbol",
            ShapeSpec::Polygon(Color{0.78f, 0.95f, 0.62f, 1}, {{0.5f, 0.05f}, {0.9f, 0.4f}, {0.7f, 0.95f}, {0.3f, 0.95f}, {0.1f, 0.4f}})
                .Outlined(Color{0.1f, 0.2f, 0.1f, 1}, 2));
    if (!SpriteRegistry::Has("AwakeningSoulPowerIcon"))
        SpriteRegistry::RegisterGenerated(
            "AwakeningSoulPowerIcon",
            ShapeSpec::Polygon(Color{0.95f, 0.58f, 1, 1}, {{0.5f, 0.02f}, {0.92f, 0.5f}, {0.5f, 0.98f}, {0.08f, 0.5f}})
                .Outlined(Color{0.25f, 0.1f, 0.3f, 1}, 2));
    // An hourglass on a card: the artifact cards are chrono artifacts.
    if (!SpriteRegistry::Has("ChestArtifactCardIcon"))
        SpriteRegistry::RegisterGenerated("ChestArtifactCardIcon", Hourglass(Color{1, 0.86f, 0.32f, 1}, Color{0.55f, 0.32f, 0.1f, 1},
                                                                             Color{0.3f, 0.16f, 0.04f, 1}));
}

// The chest's slot reel, under "reel.".
const MyGame::TuningTable<LootBox>& ReelTable() {
    using Table = MyGame::TuningTable<LootBox>;
    // Built on the first call and shared afterwards. The keys are bare because ChestTemplate
    // passes the prefix: "slotRowHeight" is looked up as "reel.slotRowHeight". Numbers after a
    // member are its lowest and highest value. A part of a vector, such as slotReelSize.x, has no
    // member pointer of its own, so a lambda names it; it must return a reference, or the tuning
    // would write to a copy.
    static const Table table{
        Table::Field("enableSlotAnimation", &LootBox::enableSlotAnimation),
        Table::Field("showSlotBackground", &LootBox::showSlotBackground),
        Table::Field("slotBackgroundWidthScale", &LootBox::slotBackgroundWidthScale, 0.1f, 1.0f),
        Table::Field("slotReelWidth", [](LootBox& r) -> auto& { return r.slotReelSize.x; }, 8.0f, 1000.0f),
        Table::Field("slotRowHeight", &LootBox::slotRowHeight, 4.0f, 400.0f),
        Table::Field("slotIconSize", &LootBox::slotIconSize, 4.0f, 400.0f),
        Table::Field("slotRollsUp", &LootBox::slotRollsUp),
        Table::Field("slotOuterSymbolAlpha", &LootBox::slotOuterSymbolAlpha, 0.0f, 1.0f),
        Table::Field("slotOffscreenSymbolAlpha", &LootBox::slotOffscreenSymbolAlpha, 0.0f, 1.0f),
        Table::Field("slotSpinSteps", &LootBox::slotSpinSteps, 1, 200),
        Table::Field("slotFastStepDuration", &LootBox::slotFastStepDuration, 0.005f, 5.0f),
        Table::Field("slotSlowStepDuration", &LootBox::slotSlowStepDuration, 0.005f, 5.0f),
        Table::Field("slotFinalHoldDuration", &LootBox::slotFinalHoldDuration, 0.0f, 10.0f),
        Table::Field("slotWorldOffsetY", [](LootBox& r) -> auto& { return r.slotWorldOffset.y; }, -10.0f, 10.0f),
        Table::Field("slotFinalHesitationEnabled", &LootBox::slotFinalHesitationEnabled),
        Table::Field("goldSlotFinalDurationMultiplier", &LootBox::goldSlotFinalDurationMultiplier, 1.0f, 10.0f),
        Table::Field("goldSlotVisualScaleMultiplier", &LootBox::goldSlotVisualScaleMultiplier, 0.1f, 10.0f),
        Table::Field("showGoldMultiplierBadge", &LootBox::showGoldMultiplierBadge),
        Table::Field("goldMultiplierBadgeFontSize", &LootBox::goldMultiplierBadgeFontSize, 6.0f, 200.0f),
        Table::Field("goldReelMultiplierIconChance", &LootBox::goldReelMultiplierIconChance, 0.0f, 1.0f),
        Table::Field("rollingSoundVolumeScale", &LootBox::rollingSoundVolumeScale, 0.0f, 4.0f),
    };
    return table;
}

// Values written straight onto the LootBox. These keys carry their full prefix, unlike the reel's,
// because one call fills entries from both the "chest." and the "thief." group.
const MyGame::TuningTable<LootBox>& ChestTable() {
    using Table = MyGame::TuningTable<LootBox>;
    static const Table table{
        Table::Field("chest.goldChestScaleMultiplier", &LootBox::goldChestScaleMultiplier, 0.1f, 10.0f),
        Table::Field("chest.soulPowerAmount", &LootBox::soulPowerAmount, 1, 1000000),
        Table::Field("chest.lootSpawnDelay", &LootBox::lootSpawnDelay, 0.0f, 10.0f),
        Table::Field("thief.enableEvilLootboxSteal", &LootBox::enableEvilLootboxSteal),
    };
    return table;
}

// The chest's size and the thief that may steal it.
struct ChestLook {
    // Used for both x and y of the template's scale, so the chest keeps its proportions.
    float size = 0.42f;
    // A kind's name in the enemy catalogue, not a sprite or a file.
    std::string thiefPrefab = "thief";
};

// Kept apart from ChestTable because these values need a step in between: the size becomes a
// transform scale and the name is resolved to an enemy template.
const MyGame::TuningTable<ChestLook>& ChestLookTable() {
    using Table = MyGame::TuningTable<ChestLook>;
    static const Table table{
        Table::Field("chest.size", &ChestLook::size, 0.05f, 10.0f),
        Table::Field("thief.prefab", &ChestLook::thiefPrefab),
    };
    return table;
}

// The sandglass's touch, size and glow; its float over the pickup's own defaults.
struct SandglassLook {
    // The three values are independent. The size scales only the glass, so a bigger hourglass
    // needs a bigger touch radius and glow set along with it.
    float touchRadius = 0.4f;
    float size = 0.55f;
    float glowRadius = 0.6f;
};

const MyGame::TuningTable<SandglassLook>& SandglassLookTable() {
    using Table = MyGame::TuningTable<SandglassLook>;
    static const Table table{
        Table::Field("touchRadius", &SandglassLook::touchRadius, 0.05f, 5.0f),
        Table::Field("size", &SandglassLook::size, 0.05f, 10.0f),
        Table::Field("glowRadius", &SandglassLook::glowRadius, 0.05f, 10.0f),
    };
    return table;
}

// Applied to the pickup component itself, so a key left out of the data keeps the component's
// default. The cycle's lower bound stays above zero.
const MyGame::TuningTable<SandglassPickup>& SandglassFloatTable() {
    using Table = MyGame::TuningTable<SandglassPickup>;
    static const Table table{
        Table::Field("floatingAmplitude", &SandglassPickup::floatingAmplitude, 0.0f, 2.0f),
        Table::Field("floatingCycleDuration", &SandglassPickup::floatingCycleDuration, 0.06f, 20.0f),
    };
    return table;
}

// The limit belongs to the manager, not to a single pickup, so the scene part applies it there and
// the template never sees it.
const MyGame::TuningTable<SandglassManager>& SandglassCountTable() {
    using Table = MyGame::TuningTable<SandglassManager>;
    static const Table table{
        Table::Field("maxActiveSandglasses", &SandglassManager::maxActiveSandglasses, 0, 100),
    };
    return table;
}

// Builds the chest from the root outwards: look, band and touch area first, then the LootBox that
// refers to them. Tuning is applied in two rounds, the look before the transform is scaled and the
// LootBox's own values at the end, over what is set here.
GameObject* ChestTemplate(const DataFile& data) {
    auto* t = GameObject::CreateTemplate("LootBoxChest");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "LootBoxChest";
    id->prewarm = 2;
    ChestLook chest;
    MyGame::ApplyTuning(data, ChestLookTable(), chest);
    const float size = chest.size;
    // The root is scaled, so its children shrink with it: at size 0.42 the band's height factor is
    // 0.42 × 0.18, about 0.076.
    t->transform().SetLocalScale({size, size, 1});
    ShapeSpec chestShape = ShapeSpec::RoundedBox(Color::White(), 64, 52, 0.15f).Outlined(Color{0.25f, 0.17f, 0.08f, 1}, 4);
    engine::SpriteRegistry::RegisterGenerated("loot_chest", chestShape);
    auto* look = t->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("loot_chest");
    look->sortingLayerName = "layer1";
    look->sortingOrder = 15;
    auto* band = GameObject::CreateTemplate("Band");
    band->transform().SetParent(&t->transform(), false);
    band->transform().SetLocalScale({1.0f, 0.18f, 1});
    engine::SpriteRegistry::RegisterGenerated("loot_chest_band", ShapeSpec::Box(Color{0.3f, 0.2f, 0.1f, 1}, 64, 12));
    auto* bandLook = band->AddComponent<engine::SpriteRenderer>();
    bandLook->SetSprite("loot_chest_band");
    bandLook->sortingLayerName = "layer1";
    // One above the chest on the same sorting layer, so the band is drawn over it. Move both
    // numbers together.
    bandLook->sortingOrder = 16;
    // A negative index means the project has no such layer; the template then stays on the layer
    // it has.
    if (const int pickups = engine::LayerMask::NameToLayer("Pickup"); pickups >= 0) t->SetLayer(pickups);
    auto* touch = t->AddComponent<engine::CircleCollider2D>();
    // A trigger reports the overlap without pushing anything away.
    touch->isTrigger = true;
    touch->radius = 0.6f;

    auto* box = t->AddComponent<LootBox>();
    box->chestSpriteRenderer = look;
    box->floatingTextPrefab = ChestRewardTextTemplate();
    // Sprites are given by name. RegisterRewardIcons has to run before this, so that the three
    // names exist.
    box->bondingStoneSprite = "BondingStoneSymbol";
    box->awakeningStoneSprite = "AwakeningSoulPowerIcon";
    box->artifactCardSprite = "ChestArtifactCardIcon";
    const std::string& thief = chest.thiefPrefab;
    // Needs a filled enemy catalogue. An unknown name leaves the prefab empty, which is reported
    // as a warning while the chest is still built. The default name goes through the same check as
    // one from the data.
    box->specialEnemyPrefab = EnemyCatalog::GetTemplate(thief);
    if (!box->specialEnemyPrefab) data.Warn("thief.prefab", "unknown enemy kind \"" + thief + "\"; no thefts");
    // Comes after the assignments above, so values from the data have the last word. The second
    // call adds "reel." to the bare keys of its table.
    MyGame::ApplyTuning(data, ChestTable(), *box);
    MyGame::ApplyTuning(data, ReelTable(), *box, "reel.");
    return t;
}

// A sandglass on the field: an hourglass floating over its shadow with a warm glow under it.
GameObject* SandglassTemplate(const DataFile& data) {
    auto* t = GameObject::CreateTemplate("SandglassPickup");
    auto* id = t->AddComponent<PooledId>();
    id->tag = "SandglassPickup";
    id->prewarm = 1;
    SandglassLook glassLook;
    // Read before any part is built, because the collider, the glass and the glow each take one
    // value from it.
    MyGame::ApplyTuning(data, SandglassLookTable(), glassLook, "sandglass.");
    if (const int pickups = engine::LayerMask::NameToLayer("Pickup"); pickups >= 0) t->SetLayer(pickups);
    auto* touch = t->AddComponent<engine::CircleCollider2D>();
    touch->isTrigger = true;
    touch->radius = glassLook.touchRadius;

    // The glass is a child of its own, while the collider sits on the root. Scaling or moving the
    // glass therefore leaves the touch area, the glow and the shadow where they are.
    auto* glass = GameObject::CreateTemplate("Glass");
    glass->transform().SetParent(&t->transform(), false);
    const float size = glassLook.size;
    glass->transform().SetLocalScale({size, size, 1});
    engine::SpriteRegistry::RegisterGenerated(
        "sandglass", Hourglass(Color{0.98f, 0.82f, 0.45f, 1}, Color{0.5f, 0.3f, 0.12f, 1}, Color{0.3f, 0.18f, 0.06f, 1}));
    auto* look = glass->AddComponent<engine::SpriteRenderer>();
    look->SetSprite("sandglass");
    look->sortingLayerName = "layer1";

    auto* glow = GameObject::CreateTemplate("Glow");
    glow->transform().SetParent(&t->transform(), false);
    auto* light = glow->AddComponent<engine::Light2D>();
    light->color = Color{1, 0.8f, 0.35f, 0.7f};
    light->radius = glassLook.glowRadius;
    light->intensity = 1;

    auto* shadow = GameObject::CreateTemplate("Shadow");
    shadow->transform().SetParent(&t->transform(), false);
    // Lies slightly below the centre, and the scale of 0.5 by 0.16 flattens the round sprite into
    // an ellipse about three times as wide as high.
    shadow->transform().SetLocalPosition({0, -0.22f, 0});
    shadow->transform().SetLocalScale({0.5f, 0.16f, 1});
    engine::SpriteRegistry::RegisterGenerated("sandglass_shadow", ShapeSpec::SoftCircle(Color{0, 0, 0, 0.45f}, 64));
    auto* shadowLook = shadow->AddComponent<engine::SpriteRenderer>();
    shadowLook->SetSprite("sandglass_shadow");
    shadowLook->sortingLayerName = "layer1";
    // Far below the glass on the same layer, so the shadow stays behind it.
    shadowLook->sortingOrder = -10;

    // Added last, since it is handed the glass, the shadow and the light made above. A new child
    // that should move or fade with the pickup has to be connected here as well.
    auto* pickup = t->AddComponent<SandglassPickup>();
    pickup->spriteRoot = glass;
    pickup->shadowRenderer = shadowLook;
    pickup->groundLight = light;
    MyGame::ApplyTuning(data, SandglassFloatTable(), *pickup, "sandglass.");
    return t;
}

// After the run's field and portals (200, 201): the enemy catalogue and the chest manager exist.
MyGame::ScenePart runChests("TD", 203, "RunChests", [](engine::Scene&) {
    // Opened once for both templates. Its values are copied into the templates and the manager, so
    // nothing here keeps the file's data afterwards.
    DataFile data("chests.json");
    RegisterRewardIcons();
    // Each manager is optional: if one is absent, its template isn't built and the other is still
    // set up.
    if (LootBoxManager* chests = LootBoxManager::Instance) chests->lootBoxPrefab = ChestTemplate(data);
    if (SandglassManager* glasses = SandglassManager::Instance) {
        // The same "sandglass." group feeds three tables: the count here, and the look and the
        // float inside SandglassTemplate.
        MyGame::ApplyTuning(data, SandglassCountTable(), *glasses, "sandglass.");
        glasses->SetSandglassTemplate(SandglassTemplate(data));
    }
});

}  // namespace
