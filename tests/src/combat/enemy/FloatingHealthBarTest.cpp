/*
 * Checks how an enemy's health bar turns health, maximum and shield into fill amounts, and how its
 * trailing fill and hit flash play out over frames. The bars are built by hand with filled images,
 * with sliders or from a catalog template, because the bar picks its way of showing a value from
 * the parts it finds when it wakes. So most tests keep the canvas inactive until those parts are
 * wired. Values then go in through UpdateHealthBar, and the tests read them back from the bar and
 * from its images or sliders. The last tests cover the row of status icons, whose visibility
 * depends on the enemy, a static switch and a temporary hide.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/data/DataFile.h"
#include "combat/enemy/ArmorPenIndicator.h"
#include "combat/enemy/EnemyCatalog.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiFactory.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"

using engine::BigDouble;

namespace {

class EnemyBars : public vtest::CombatField {};

TEST_F(EnemyBars, ShieldSegmentRunsFromTheHealthFillUpToOne) {
    // This bar has no images or sliders at all, so the test reads the bar's own numbers and not
    // what is drawn.
    auto* bar = engine::GameObject::Create("Bar")->AddComponent<FloatingHealthBar>();
    struct Case {
        double current, shield;
        float fill, shieldEnd;
        bool visible;
    };
    // The shield's end is the health share plus the shield share, capped at one: 50 and 30 of 100
    // give 0.8, while 50 and 70 would give 1.2 and stop at 1. Without a shield the end is 0, not
    // the health fill's 0.5, and the segment is hidden.
    const Case cases[] = {{50, 30, 0.5f, 0.8f, true}, {50, 70, 0.5f, 1.0f, true}, {50, 0, 0.5f, 0.0f, false}};
    for (const auto& c : cases) {
        bar->UpdateHealthBar(c.current, 100, c.shield, false);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.fill);
        EXPECT_FLOAT_EQ(bar->shieldValue(), c.shieldEnd);
        EXPECT_EQ(bar->shieldVisible(), c.visible);
    }
    bar->UpdateHealthBar(80, 100, true);  // a heal never flashes
    EXPECT_FALSE(bar->IsFlashing());
    bar->UpdateHealthBar(10, 0, true);  // no maximum: empty
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
}

// A bar on a world canvas with the filled images asked for.
FloatingHealthBar* MakeBar(bool withFill, bool withTrail) {
    engine::Canvas* canvas = engine::UiFactory::CreateWorldCanvas("Bar", nullptr, {100, 10});
    canvas->gameObject()->SetActive(false);  // wire the images before the bar wakes
    auto* bar = canvas->gameObject()->AddComponent<FloatingHealthBar>();
    // The type matters: only a filled image can hold the bar's value in its fillAmount. Bars with
    // plain images fall back on sliders, as a later test shows.
    auto filled = [&](const char* name) {
        engine::Image* image = engine::UiFactory::CreateImage(name, &canvas->transform());
        image->type = engine::Image::Type::Filled;
        return image;
    };
    // An image that is not asked for stays unset, which is how the tests get a bar without a
    // trailing fill.
    if (withFill) bar->fillImage = filled("Fill");
    if (withTrail) bar->trailingFillImage = filled("Trail");
    canvas->gameObject()->SetActive(true);
    return bar;
}

TEST_F(EnemyBars, TrailingFillCoversItsShareOfTheGapEachFrame) {
    FloatingHealthBar* bar = MakeBar(false, true);
    bar->UpdateHealthBar(60, 100, false);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.6f);
    // The trailing fill starts near full and is not pulled down by the update itself; only frames
    // move it.
    const float before = bar->trailingValue();
    EXPECT_GT(before, 0.9f);
    Frame(0.1f);  // each frame covers clamp(frame time x 3, 0, 1) of what is left: 30 % here
    // With a start of 1.0 the gap is 0.4. A frame of 0.1 s covers 0.3 of it, so 0.7 of the gap
    // remains and the value is 0.6 + 0.28 = 0.88.
    EXPECT_NEAR(bar->trailingValue(), 0.6f + (before - 0.6f) * 0.7f, 1e-4);
    // 0.5 x 3 is 1.5, which the clamp cuts to 1, so the fill lands on its target and does not
    // overshoot.
    Frames(20, 0.5f);  // a long frame closes the gap at once
    EXPECT_FLOAT_EQ(bar->trailingValue(), 0.6f);
    EXPECT_FLOAT_EQ(bar->trailingFillImage->fillAmount, 0.6f);

    // Without a trailing fill there is nothing to catch up: the value jumps.
    FloatingHealthBar* plain = MakeBar(true, false);
    plain->UpdateHealthBar(60, 100, false);
    EXPECT_FLOAT_EQ(plain->trailingValue(), 0.6f);
}

// A flash needs both the caller's permission and a real drop of the fill. The four cases switch
// off one condition at a time, with an equal value counting as no drop.
TEST_F(EnemyBars, FlashesOnlyWhenAHitLowersAShownFill) {
    struct Case {
        const char* name;
        double to;
        bool allowFlash;
        bool flashes;
    };
    const Case cases[] = {
        {"hit", 30, true, true}, {"heal", 80, true, false}, {"same value", 50, true, false}, {"not asked", 30, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatingHealthBar* bar = MakeBar(true, false);
        // Sets the starting fill of 0.5 with flashing off, so that only the second update can
        // start a flash.
        bar->UpdateHealthBar(50, 100, false);
        bar->UpdateHealthBar(c.to, 100, c.allowFlash);
        EXPECT_EQ(bar->IsFlashing(), c.flashes);
        EXPECT_EQ(bar->fillImage->color == bar->flashColor, c.flashes);
    }
}

// One routine moves the trailing fill and fades the flash: neither may end the other early,
// and a bar switched off mid-flash comes back in its rest colour.
TEST_F(EnemyBars, TheFlashHoldsFadesAndEndsBesideTheTrailingFill) {
    // The same timeline runs with and without a trailing fill, because the shared routine has to
    // keep going until the longer of its two jobs is done.
    for (bool withTrail : {false, true}) {
        SCOPED_TRACE(withTrail ? "with a trailing fill" : "flash only");
        FloatingHealthBar* bar = MakeBar(true, withTrail);
        bar->UpdateHealthBar(50, 100, false);
        // Each frame covers 0.05 x 3 = 0.15 of the gap, so after 200 frames nothing measurable is
        // left and the next hit starts from rest.
        Frames(200, 0.05f);  // the trailing fill has caught up
        bar->UpdateHealthBar(30, 100, true);
        ASSERT_TRUE(bar->IsFlashing());
        Frame(0.05f);  // the flash colour holds for flashTime (0.08 s)
        EXPECT_EQ(bar->fillColor(), bar->flashColor);
        // Now 0.15 s after the hit: the hold ended at 0.08 s and the fade ends at 0.08 x 2.2 =
        // 0.176 s, so the colour lies between the two.
        Frames(2, 0.05f);  // past the hold: on the way back
        EXPECT_NE(bar->fillColor(), bar->flashColor);
        EXPECT_NE(bar->fillColor(), bar->baseFillColor);
        EXPECT_TRUE(bar->IsFlashing());
        // 0.25 s after the hit, past the 0.176 s at which the fade ends.
        Frames(2, 0.05f);  // past flashTime x 2.2
        EXPECT_FALSE(bar->IsFlashing());
        EXPECT_EQ(bar->fillColor(), bar->baseFillColor);
        if (withTrail) {
            // Five frames leave 0.85 to the fifth power, about 0.44, of the 0.2 gap, so the
            // trailing fill is still near 0.39 when the flash is over.
            EXPECT_GT(bar->trailingValue(), 0.3001f);  // still catching up after the flash ended
            Frames(200, 0.05f);
            EXPECT_FLOAT_EQ(bar->trailingValue(), 0.3f);
        }

        // A hit while flashing starts the hold again.
        bar->UpdateHealthBar(20, 100, true);
        // 0.1 s is past the first hold. If the second hit did not restart it, the check one frame
        // later would find a fading colour.
        Frames(2, 0.05f);
        bar->UpdateHealthBar(10, 100, true);
        Frame(0.05f);
        EXPECT_EQ(bar->fillColor(), bar->flashColor);

        // Off mid-flash: rest colour; back on, the next hit flashes and fades again.
        bar->gameObject()->SetActive(false);
        // The checks come straight after the switch-off with no frame between, so the reset has to
        // happen in the deactivation itself.
        EXPECT_FALSE(bar->IsFlashing());
        EXPECT_EQ(bar->fillColor(), bar->baseFillColor);
        bar->gameObject()->SetActive(true);
        bar->UpdateHealthBar(5, 100, true);
        EXPECT_TRUE(bar->IsFlashing());
        Frames(10, 0.05f);
        EXPECT_FALSE(bar->IsFlashing());
        EXPECT_EQ(bar->fillColor(), bar->baseFillColor);
    }
}

// Nothing is drawn in the headless step: a hit leaves the bar where its flash and
// trailing fill would end, also when a window's animation was under way.
TEST_F(EnemyBars, TheHeadlessStepShowsWhereTheAnimationsEnd) {
    FloatingHealthBar* bar = MakeBar(true, true);
    bar->UpdateHealthBar(50, 100, false);
    Frames(200, 0.05f);
    bar->UpdateHealthBar(30, 100, true);
    // Makes sure an animation really is running before the headless step is turned on; otherwise
    // the test would not cover the interrupted case.
    ASSERT_TRUE(bar->IsFlashing());
    engine::Engine::SetHeadlessStep(true);
    bar->UpdateHealthBar(20, 100, true);
    EXPECT_FALSE(bar->IsFlashing());
    EXPECT_EQ(bar->fillColor(), bar->baseFillColor);
    // The hit to 20 sets the trailing fill to 0.2 at once, though it was still on its way from 0.5
    // to 0.3.
    EXPECT_FLOAT_EQ(bar->trailingValue(), 0.2f);
    // Further frames must not revive the interrupted flash or move the trailing fill again.
    Frames(5, 0.05f);
    EXPECT_EQ(bar->fillColor(), bar->baseFillColor);
    EXPECT_FLOAT_EQ(bar->trailingValue(), 0.2f);
    // The switch is static and not tied to this bar, so it is turned back before the test ends.
    // The checks in between use EXPECT, which does not leave the test early.
    engine::Engine::SetHeadlessStep(false);
}

// Two copies of one catalog template: each bar must drive its own images, not the
// template's or the other copy's.
TEST_F(EnemyBars, CatalogEnemyDrawsItsOwnBarImagesAndTheFillFollowsDamage) {
    // The catalog has to be built before a template can be asked for. One small entry is enough
    // here.
    EnemyCatalog::Build(MyGame::DataFile::FromText(
        "enemies.json", R"({"kinds":[{"id":"grunt","poolTag":"Grunt","maxHealth":10}]})"));
    engine::GameObject* templ = EnemyCatalog::GetTemplate("grunt");
    ASSERT_NE(templ, nullptr);
    poolManager->EnsurePool("Grunt", templ, 2, true);
    // The second copy is never hit. Its full bar at the end shows that the damage did not reach
    // shared images.
    EnemyBody* other = SpawnAt(templ, 1, {2, 1, 0});
    EnemyBody* e = SpawnAt(templ, 1);
    Frame();
    ASSERT_TRUE(e && other && e->healthBar && other->healthBar);
    FloatingHealthBar* bar = e->healthBar.get();

    auto* canvas = bar->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, engine::RenderMode::WorldSpace);
    EXPECT_TRUE(bar->transform().IsChildOf(&e->transform()));
    // Being a child of this bar proves that each image reference points into the copy and not back
    // into the template.
    for (engine::Image* image : {bar->fillImage.get(), bar->trailingFillImage.get(), bar->shieldFillImage.get()}) {
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->transform().IsChildOf(&bar->transform()));
        EXPECT_EQ(image->type, engine::Image::Type::Filled);
    }
    EXPECT_NE(bar->fillImage.get(), other->healthBar->fillImage.get());
    EXPECT_FALSE(bar->shieldFillImage->enabled());  // no shield yet
    EXPECT_EQ(bar->fillImage->color, bar->baseFillColor);

    std::vector<engine::UiDrawItem> drawn;
    // Collects what the canvas would draw, since a fill with the right amount is of no use if it
    // never reaches the draw list.
    engine::UiDraw::CollectCanvas(*canvas, drawn);
    bool fillDrawn = false;
    for (const auto& item : drawn) fillDrawn = fillDrawn || item.graphic == bar->fillImage.get();
    EXPECT_TRUE(fillDrawn);

    e->TakeDamage(e->GetReferenceMaxHealthForRatio() * 0.4, "Arrow");
    // Taken from the health that is left and not assumed to be 0.6, so the check holds even if the
    // damage is changed on its way in.
    const float expected = (e->currentHealth / e->GetReferenceMaxHealthForRatio()).ToFloat();
    EXPECT_LT(expected, 1.0f);
    EXPECT_NEAR(bar->fillImage->fillAmount, expected, 1e-5);
    EXPECT_EQ(bar->fillImage->color, bar->flashColor);
    EXPECT_GT(bar->trailingFillImage->fillAmount, expected);
    Frames(120);
    // The trailing fill only approaches its target, so the tolerance is wider than for the fill
    // itself.
    EXPECT_NEAR(bar->trailingFillImage->fillAmount, expected, 1e-3);
    EXPECT_NEAR(bar->fillImage->color.b, bar->baseFillColor.b, 1e-4);  // the flash has faded back
    EXPECT_NEAR(bar->fillImage->color.g, bar->baseFillColor.g, 1e-4);
    EXPECT_FLOAT_EQ(other->healthBar->fillImage->fillAmount, 1.0f);

    bar->UpdateHealthBar(50, 100, 30, false);
    EXPECT_TRUE(bar->shieldFillImage->enabled());
    EXPECT_FLOAT_EQ(bar->shieldFillImage->fillAmount, 0.8f);
    // Siblings are drawn in index order, so the lower index puts the shield behind the health fill
    // and only the part beyond the health shows.
    EXPECT_LT(bar->shieldFillImage->transform().GetSiblingIndex(), bar->fillImage->transform().GetSiblingIndex());
    bar->UpdateHealthBar(50, 100, 0, false);
    EXPECT_FALSE(bar->shieldFillImage->enabled());
}

TEST_F(EnemyBars, ShieldFillIsMadeBehindTheHealthFillWhenMissing) {
    engine::Canvas* canvas = engine::UiFactory::CreateWorldCanvas("Bar", nullptr, {100, 10});
    engine::Image* fill = engine::UiFactory::CreateImage("Fill", &canvas->transform());
    fill->type = engine::Image::Type::Filled;
    // The bar must wake with fillImage already set, so the canvas is off while the component is
    // added and wired.
    canvas->gameObject()->SetActive(false);
    auto* bar = canvas->gameObject()->AddComponent<FloatingHealthBar>();
    bar->fillImage = fill;
    canvas->gameObject()->SetActive(true);

    bar->UpdateHealthBar(50, 100, false);
    EXPECT_FALSE(bar->shieldFillImage);  // nothing to show, nothing made

    bar->UpdateHealthBar(50, 100, 70, false);
    ASSERT_TRUE(bar->shieldFillImage);
    engine::Image* shield = bar->shieldFillImage.get();
    EXPECT_EQ(shield->gameObject()->name(), "ShieldFill");
    EXPECT_EQ(shield->color, bar->shieldFillColor);
    EXPECT_TRUE(shield->enabled());
    // 0.5 + 0.7 would be 1.2, so the made image is capped at a full fill.
    EXPECT_FLOAT_EQ(shield->fillAmount, 1.0f);
    // The new image takes the first place and pushes the health fill from index 0 to 1, which
    // keeps the health on top.
    EXPECT_EQ(shield->transform().GetSiblingIndex(), 0);
    EXPECT_EQ(fill->transform().GetSiblingIndex(), 1);

    bar->UpdateHealthBar(50, 100, 20, false);
    EXPECT_EQ(bar->shieldFillImage.get(), shield);  // made once
    EXPECT_FLOAT_EQ(shield->fillAmount, 0.7f);
}

// Bars whose fills are plain images show their values through sliders.
TEST_F(EnemyBars, SlidersStandInWhereTheImagesCannotHoldTheValue) {
    engine::Canvas* canvas = engine::UiFactory::CreateWorldCanvas("Bar", nullptr, {100, 10});
    engine::Slider* health = engine::UiFactory::CreateSlider("Health", &canvas->transform());
    engine::Slider* trail = engine::UiFactory::CreateSlider("Trail", &canvas->transform());
    // Puts the trailing slider first so that it is drawn behind the health slider.
    trail->transform().SetSiblingIndex(0);
    canvas->gameObject()->SetActive(false);
    auto* bar = canvas->gameObject()->AddComponent<FloatingHealthBar>();
    bar->healthSlider = health;
    bar->trailingHealthSlider = trail;
    canvas->gameObject()->SetActive(true);
    // With no fill image the slider has to stay enabled to show the value, but it must not take
    // input from the player.
    EXPECT_TRUE(health->enabled());  // no fill image to hold the value
    EXPECT_FALSE(health->interactable);
    EXPECT_FLOAT_EQ(health->value(), 1.0f);

    bar->UpdateHealthBar(60, 100, true);
    EXPECT_FLOAT_EQ(health->value(), 0.6f);
    EXPECT_GT(trail->value(), 0.6f);
    // Each 0.5 s frame covers the whole gap, so the trailing slider is at its target long before
    // the last one.
    Frames(20, 0.5f);
    EXPECT_FLOAT_EQ(trail->value(), 0.6f);

    // The shield is a grey copy of the health slider, drawn behind it.
    bar->UpdateHealthBar(50, 100, 30, false);
    ASSERT_TRUE(bar->shieldSlider);
    engine::Slider* shield = bar->shieldSlider.get();
    EXPECT_EQ(shield->gameObject()->name(), "shieldSlider");
    EXPECT_TRUE(shield->gameObject()->activeSelf());
    // The copy's own graphic becomes the grey segment and is filled directly.
    ASSERT_TRUE(bar->shieldFillImage);
    EXPECT_TRUE(bar->shieldFillImage->transform().IsChildOf(&shield->transform()));
    // True means that the value goes into the image's fillAmount; the slider only carries the
    // image.
    EXPECT_TRUE(bar->shieldUsesDirectFillImage);
    EXPECT_FLOAT_EQ(bar->shieldFillImage->fillAmount, 0.8f);
    EXPECT_EQ(bar->shieldFillImage->color, bar->shieldFillColor);
    EXPECT_FLOAT_EQ(health->value(), 0.5f);
    EXPECT_LT(shield->transform().GetSiblingIndex(), health->transform().GetSiblingIndex());
    ASSERT_NE(shield->fillRect(), nullptr);
    EXPECT_EQ(shield->fillRect()->gameObject()->GetComponent<engine::Image>()->color, bar->shieldFillColor);
    // The copy must have a fill of its own; sharing the health slider's would turn the health grey
    // and move it.
    EXPECT_NE(shield->fillRect(), health->fillRect());

    // Without a shield the whole slider object is switched off, but it is kept and used again by
    // the next update.
    bar->UpdateHealthBar(50, 100, 0, false);
    EXPECT_FALSE(shield->gameObject()->activeSelf());
    bar->UpdateHealthBar(50, 100, 70, false);
    EXPECT_EQ(bar->shieldSlider.get(), shield);  // made once
    EXPECT_FLOAT_EQ(bar->shieldFillImage->fillAmount, 1.0f);
    canvas->gameObject()->SetActive(false);  // a hidden bar hides its shield
    EXPECT_FALSE(shield->gameObject()->activeSelf());
}

TEST_F(EnemyBars, AShieldSliderShowsTheShieldThroughItsOwnFill) {
    engine::Canvas* canvas = engine::UiFactory::CreateWorldCanvas("Bar", nullptr, {100, 10});
    engine::Slider* shield = engine::UiFactory::CreateSlider("Shield", &canvas->transform());
    // Here the slider has no graphic of its own to fill directly, unlike the copy in the test
    // above, so the value has to go through the slider.
    shield->SetTargetGraphic(nullptr);  // the fill's image is the shield
    canvas->gameObject()->SetActive(false);
    auto* bar = canvas->gameObject()->AddComponent<FloatingHealthBar>();
    bar->shieldSlider = shield;
    canvas->gameObject()->SetActive(true);
    // Before any update the shield is unknown, so its slider starts hidden and at zero.
    EXPECT_FALSE(shield->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(shield->value(), 0.0f);

    bar->UpdateHealthBar(50, 100, 30, false);
    EXPECT_TRUE(shield->gameObject()->activeSelf());
    EXPECT_FALSE(bar->shieldUsesDirectFillImage);
    EXPECT_FLOAT_EQ(shield->value(), 0.8f);
    ASSERT_TRUE(bar->shieldFillImage);
    // The bar adopts the image on the slider's fill rect and colours it; it makes no second one.
    EXPECT_EQ(bar->shieldFillImage->gameObject(), shield->fillRect()->gameObject());
    EXPECT_EQ(bar->shieldFillImage->color, bar->shieldFillColor);
    bar->UpdateHealthBar(50, 100, 0, false);
    EXPECT_FALSE(shield->gameObject()->activeSelf());
}

TEST_F(EnemyBars, AFilledImageTakesTheValueFromItsSlider) {
    engine::Canvas* canvas = engine::UiFactory::CreateWorldCanvas("Bar", nullptr, {100, 10});
    engine::Slider* health = engine::UiFactory::CreateSlider("Health", &canvas->transform());
    auto* fill = health->fillRect()->gameObject()->GetComponent<engine::Image>();
    // This makes the slider's own fill able to hold the value. The bar then turns the slider off
    // on waking, so that the two do not both drive one image.
    fill->type = engine::Image::Type::Filled;
    canvas->gameObject()->SetActive(false);
    auto* bar = canvas->gameObject()->AddComponent<FloatingHealthBar>();
    bar->healthSlider = health;
    bar->fillImage = fill;
    canvas->gameObject()->SetActive(true);
    EXPECT_FALSE(health->enabled());

    bar->UpdateHealthBar(40, 100, 20, false);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.4f);
    EXPECT_FLOAT_EQ(health->value(), 1.0f);  // untouched
    // The made shield fill covers the slider's fill area behind the health fill.
    ASSERT_TRUE(bar->shieldFillImage);
    auto* rect = engine::RectTransform::Of(bar->shieldFillImage->gameObject());
    ASSERT_NE(rect, nullptr);
    // Anchors from 0 to 1 with no extra size stretch the image over its whole parent, so its
    // fillAmount uses the same scale as the health fill beside it.
    EXPECT_EQ(rect->anchorMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(rect->anchorMax, (engine::Vector2{1, 1}));
    EXPECT_EQ(rect->sizeDelta, (engine::Vector2{0, 0}));
    EXPECT_EQ(bar->shieldFillImage->transform().parent(), fill->transform().parent());
    // 0.4 of health plus 0.2 of shield.
    EXPECT_FLOAT_EQ(bar->shieldFillImage->fillAmount, 0.6f);
}

TEST_F(EnemyBars, IconsComeFromTheirPoolAndHideWithBigEnemiesAndDeath) {
    auto* icon = engine::GameObject::CreateTemplate("ArmorPenIcon");
    auto* number = engine::GameObject::CreateTemplate("Number");
    number->transform().SetParent(&icon->transform(), false);
    // The label is referenced from the template, so each pooled copy has to point at its own
    // child; a check below relies on that.
    icon->AddComponent<ArmorPenIndicator>()->valueText = number->AddComponent<engine::Label>();
    poolManager->EnsurePool("ArmorPenIndicator", icon, 2, true);
    EnemyBody* e = ReadyWalker();
    auto* row = engine::GameObject::Create("Row");
    auto* container = engine::GameObject::Create("Container", &row->transform());
    row->transform().SetParent(&e->transform(), false);
    auto* icons = row->AddComponent<StatusIndicatorManager>();
    icons->indicatorContainer = container;
    icons->ownerEnemy = e;
    e->indicatorManager = icons;

    // The two amounts add up to 0.375 and share one icon. Both are exact in binary, so the text is
    // rounded from a true half, 37.5, and shows which way halves go.
    e->AddArmorPenetration(0.125f);
    e->AddArmorPenetration(0.25f);
    EXPECT_EQ(icons->IndicatorCount(), 1u);
    Frame();
    auto* shown = engine::FindObjectOfType<ArmorPenIndicator>();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->valueText);
    EXPECT_TRUE(shown->valueText->transform().IsChildOf(&shown->transform()));  // the copy's own label
    EXPECT_EQ(shown->valueText->text(), "38");  // 37.5 rounds to the even 38
    e->RemoveArmorPenetration(0.25f);
    Frame();
    EXPECT_EQ(shown->valueText->text(), "12");  // 12.5 rounds to the even 12
    e->AddArmorPenetration(0.25f);

    e->isBigEnemy = true;
    // isBigEnemy is a plain field, so the row has to be told to look at it again.
    e->RefreshStatusIndicatorVisibility();
    EXPECT_FALSE(container->activeSelf());
    // The static switch reaches rows that are already shown, with no refresh of the enemy.
    StatusIndicatorManager::SetShowIndicatorsOnBigEnemies(true);
    EXPECT_TRUE(container->activeSelf());
    // The temporary hide wins even while the switch allows icons on big enemies.
    icons->SetTemporarilyHidden(true);
    EXPECT_FALSE(container->activeSelf());

    // Removes more than the 0.375 that is there, and the icon goes away.
    e->RemoveArmorPenetration(1);
    EXPECT_EQ(icons->IndicatorCount(), 0u);
}

// Rows that switch themselves off while the switch walks every row.
TEST_F(EnemyBars, TheBigEnemySwitchSurvivesRowsThatHideThemselves) {
    EnemyBody* e = ReadyWalker();
    e->isBigEnemy = true;
    StatusIndicatorManager::SetShowIndicatorsOnBigEnemies(true);
    std::vector<engine::GameObject*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = engine::GameObject::Create("Row", &e->transform());
        row->SetActive(false);
        auto* icons = row->AddComponent<StatusIndicatorManager>();
        // Hiding the container therefore disables the manager too, which takes it off the list of
        // active managers while the switch is still going through them.
        icons->indicatorContainer = row;  // the row is its own container
        row->SetActive(true);
        rows.push_back(row);
    }
    StatusIndicatorManager::SetShowIndicatorsOnBigEnemies(false);
    for (auto* row : rows) EXPECT_FALSE(row->activeSelf());
    // Each row has left the list by itself, so no hidden manager stays behind in it.
    EXPECT_TRUE(StatusIndicatorManager::ActiveManagers().empty());
}

TEST_F(EnemyBars, IconRowWithAPanelGroupFadesInsteadOfSwitchingOff) {
    auto* row = engine::GameObject::Create("Row");
    row->SetActive(false);
    auto* container = engine::GameObject::Create("Container", &row->transform());
    auto* group = container->AddComponent<engine::PanelGroup>();
    auto* icons = row->AddComponent<StatusIndicatorManager>();
    icons->indicatorContainer = container;
    row->SetActive(true);
    // The test never assigns the group; the row finds it on its container when it wakes.
    ASSERT_EQ(icons->containerCanvasGroup.get(), group);

    icons->SetTemporarilyHidden(true);
    // The container stays active, so the hidden state shows only in the group. Input is turned off
    // along with the alpha, because an invisible group could still catch clicks.
    EXPECT_TRUE(container->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    icons->SetTemporarilyHidden(false);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
}

}  // namespace
