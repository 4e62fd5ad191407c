/*
 * Checks the castle's buff bar: which icons it shows, their texts and timers, its expanding on a
 * tap, and the debuff picture it draws itself. Most tests go through the castle's life manager,
 * whose thorns and regeneration-debuff calls reach the bar at once; attack speed is shown by
 * calling the bar directly. The first fixture builds a small bar with known sizes so that spacing
 * can be worked out by hand. The last test loads the real game scene and repeats the key checks
 * with the sizes found there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/boot/LoadingScreen.h"
#include "combat/castle/BuffBarUI.h"
#include "combat/castle/BuffIconUI.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "run/EnemySpawner.h"
#include "src/combat/CombatTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

class BuffBar : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        auto* icon = engine::GameObject::CreateTemplate("BuffIcon");
        // The width of 20 enters the spacing sums below: icons start 20 + 4 = 24 apart when
        // collapsed.
        icon->AddComponent<engine::RectTransform>()->sizeDelta = {20, 20};
        auto* ui = icon->AddComponent<BuffIconUI>();
        auto* picture = engine::GameObject::CreateTemplate("Picture");
        picture->transform().SetParent(&icon->transform(), false);
        ui->icon = picture->AddComponent<engine::Image>();
        auto* badge = engine::GameObject::CreateTemplate("Badge");
        badge->transform().SetParent(&icon->transform(), false);
        auto* label = badge->AddComponent<engine::Label>();
        ui->stackBadge = badge;
        ui->stackText = label;
        ui->durationFill = icon->AddComponent<engine::Image>();

        auto* canvas = engine::UiFactory::CreateCanvas("UI", 61);
        auto* node = engine::UiFactory::CreateNode("Bar", &canvas->transform());
        // The node stays inactive while it is put together, so the bar first becomes active with
        // its prefab, life manager and row spacing already in place.
        node->gameObject()->SetActive(false);
        group = node->gameObject()->AddComponent<engine::PanelGroup>();
        row = node->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
        row->spacing = 4;
        // Without child control or forced expansion the row keeps each icon at its own 20 units
        // and puts exactly the spacing between them.
        row->childControlWidth = row->childControlHeight = false;
        row->childForceExpandWidth = row->childForceExpandHeight = false;
        bar = node->gameObject()->AddComponent<BuffBarUI>();
        bar->iconPrefab = icon;
        bar->lifeManager = life;
        node->gameObject()->SetActive(true);
    }
    // Both helpers use the icon without a null check, so the buff must be showing when they are
    // called.
    std::string TextOf(BuffId id) const { return bar->IconOf(id)->stackText->text(); }
    float XOf(BuffId id) const { return engine::RectTransform::Of(bar->IconOf(id)->gameObject())->anchoredPosition.x; }
    BuffBarUI* bar = nullptr;
    engine::PanelGroup* group = nullptr;
    engine::HorizontalLayoutGroup* row = nullptr;
};

// Allows one and a half steps of an 8-bit channel, about 0.006, because a colour given in floats
// is rounded when stored as a pixel.
bool Near(engine::Color a, engine::Color b) {
    const float tol = 1.5f / 255;
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

TEST_F(BuffBar, AttackSpeedTextRoundsHalvesToEven) {
    // 0.125, 0.375 and 0.625 are exact in binary, so the percentages are true halves: 12.5 goes
    // down to 12, 37.5 up to 38 and 62.5 down to 62. Rounding halves up would give 13 and 63
    // instead.
    const std::pair<float, const char*> cases[] = {{0.125f, "+12%"}, {0.375f, "+38%"}, {0.625f, "+62%"}, {0.5f, "+50%"}};
    for (auto [v, text] : cases) EXPECT_EQ(BuffBarUI::AttackSpeedText(v), text) << v;
}

TEST_F(BuffBar, ThornsIconFollowsTheStacksAndTheEmptyBarHides) {
    EXPECT_FLOAT_EQ(group->alpha, 0);
    life->GainThornsStacks(3);
    ASSERT_NE(bar->IconOf(BuffId::Thorns), nullptr);
    EXPECT_EQ(TextOf(BuffId::Thorns), "3");
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->blocksRaycasts);
    life->ResetThorns();
    EXPECT_EQ(bar->IconOf(BuffId::Thorns), nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // A hidden bar must also stop taking pointer hits, as an alpha of 0 alone would leave an
    // unseen area blocking what lies below.
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(BuffBar, DebuffCountIsThePercentRoundedUp) {
    life->SetEternalBossLifeRegenDebuffPercent(12.2f, false);
    EXPECT_EQ(TextOf(BuffId::LifeRegenDebuff), "13");
    life->ResetEternalBossLifeRegenDebuff();
    EXPECT_EQ(bar->IconOf(BuffId::LifeRegenDebuff), nullptr);

    // Without a castle the fraction counts; a whole percent carrying float noise stays whole.
    bar->lifeManager = nullptr;
    // 0.15f is slightly above 0.15, so times 100 it comes out just over 15 and a bare round-up
    // would show 16. 12.2 still goes up to 13, and 150 percent is capped at 100.
    const std::pair<float, const char*> cases[] = {{0.15f, "15"}, {0.122f, "13"}, {0.6f, "60"}, {1.5f, "100"}};
    for (auto [v, text] : cases) {
        bar->ShowLifeRegenDebuff(v);
        EXPECT_EQ(TextOf(BuffId::LifeRegenDebuff), text) << v;
    }
}

// The second cast comes 0.75 s into a buff of 1 s. After 0.75 s more the first would be long over,
// but the restarted one has a quarter left, which is the fill of 0.25. Another 20 frames, a third
// of a second, take it past its end.
TEST_F(BuffBar, ASecondCastRestartsTheTimer) {
    bar->ShowAttackSpeed(1.0f, 0.2f);
    Frames(45);  // 0.75 s
    bar->ShowAttackSpeed(1.0f, 0.3f);
    EXPECT_EQ(TextOf(BuffId::AttackSpeed), "+30%");
    Frames(45);
    ASSERT_NE(bar->IconOf(BuffId::AttackSpeed), nullptr);
    EXPECT_NEAR(bar->IconOf(BuffId::AttackSpeed)->durationFill->fillAmount, 0.25f, 0.05f);
    Frames(20);
    EXPECT_EQ(bar->IconOf(BuffId::AttackSpeed), nullptr);
}

TEST_F(BuffBar, TapTogglesTheIconScaleOnlyWithIcons) {
    engine::PointerEventData tap;
    // With no icon on the bar the tap is ignored, so the bar does not stand expanded when the
    // first icon arrives.
    bar->OnPointerClick(tap);
    EXPECT_FALSE(bar->expanded);
    life->GainThornsStacks(1);
    bar->OnPointerClick(tap);
    EXPECT_TRUE(bar->expanded);
    // The scale is animated, so it gets 20 frames to reach 3 and later 20 more to return to 1.
    Frames(20);
    EXPECT_NEAR(bar->IconOf(BuffId::Thorns)->transform().localScale().x, 3, 1e-3);
    bar->OnPointerClick(tap);
    Frames(20);
    EXPECT_NEAR(bar->IconOf(BuffId::Thorns)->transform().localScale().x, 1, 1e-3);
}

// Samples single pixels of the drawn 64 x 64 picture, chosen so that each shape and the order in
// which shapes cover each other would show an error.
TEST_F(BuffBar, DrawnDebuffIconHasTheDiscRingPlusAndStrike) {
    life->SetEternalBossLifeRegenDebuffPercent(20, false);
    BuffIconUI* icon = bar->IconOf(BuffId::LifeRegenDebuff);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon->spriteName, "LifeRegenDebuffIcon_Runtime");
    auto sprite = bar->generatedLifeRegenDebuffSprite;
    ASSERT_NE(sprite, nullptr);
    // The image refers to its picture by name, so the name has to lead back to this very sprite or
    // the icon would have nothing to draw.
    EXPECT_EQ(engine::Resources::LoadSprite("LifeRegenDebuffIcon_Runtime"), sprite);  // what the drawer finds
    EXPECT_EQ(sprite->name(), "LifeRegenDebuffIcon_Runtime");
    EXPECT_EQ(sprite->texture(), bar->generatedLifeRegenDebuffTexture);
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100);
    EXPECT_FLOAT_EQ(sprite->pivot().x, 0.5f);
    EXPECT_FLOAT_EQ(sprite->pivot().y, 0.5f);
    EXPECT_FLOAT_EQ(sprite->rect().width, 64);
    const engine::Texture& tex = *bar->generatedLifeRegenDebuffTexture;
    EXPECT_EQ(tex.width(), 64);
    EXPECT_EQ(tex.height(), 64);
    EXPECT_EQ(tex.name, "LifeRegenDebuffIcon_Runtime");
    EXPECT_EQ(tex.filterMode, engine::FilterMode::Bilinear);

    const engine::Color clear{0, 0, 0, 0}, disc{0.09f, 0.12f, 0.14f, 0.96f}, rim{0.66f, 0.78f, 0.82f, 1},
        green{0.24f, 0.82f, 0.46f, 1}, red{0.91f, 0.23f, 0.18f, 1};
    struct Case {
        int x, y;
        engine::Color want;
        const char* what;
    };
    // Rows 46 and 17 mirror each other, since 46 + 17 = 63, so a picture drawn upside down would
    // fail at x = 22. The points (11, 53) and (10, 54) are neighbours on a diagonal and pin the
    // strike's end to within a pixel.
    const Case cases[] = {
        {0, 0, clear, "corner"},
        {63, 63, clear, "corner"},
        {59, 32, rim, "ring at radius 27"},
        {32, 5, rim, "ring at radius 27"},
        {32, 57, disc, "just inside the ring (radius 25)"},
        {30, 20, green, "plus, vertical bar"},
        {20, 33, green, "plus, horizontal bar"},
        {40, 30, red, "strike over the plus"},
        {22, 46, red, "strike, upper left half"},
        {22, 17, disc, "mirror of the strike point: pixel (0, 0) is bottom-left"},
        {32, 32, rim, "thin line drawn last, over the strike"},
        {11, 53, red, "round end of the strike, outside the disc"},
        {10, 54, clear, "just past that end"},
    };
    for (const Case& c : cases) {
        const engine::Color got = tex.GetPixel(c.x, c.y);
        EXPECT_TRUE(Near(got, c.want)) << c.what << " at (" << c.x << ", " << c.y << "): " << got.r << ", " << got.g
                                       << ", " << got.b << ", " << got.a;
    }
}

TEST_F(BuffBar, DebuffIconIsDrawnOnceAndReleasedWithTheBar) {
    life->SetEternalBossLifeRegenDebuffPercent(10, false);
    auto first = bar->generatedLifeRegenDebuffSprite;
    ASSERT_NE(first, nullptr);
    // The texture's version serves as a redraw counter: if it is the same after the debuff has
    // gone and come back, the pixels were not written again.
    const uint64_t version = first->texture()->version();
    life->ResetEternalBossLifeRegenDebuff();
    // Thorns stand on the bar when the debuff returns, so the picture's reuse is also checked with
    // another icon present.
    life->GainThornsStacks(2);
    life->SetEternalBossLifeRegenDebuffPercent(30, false);
    ASSERT_NE(bar->IconOf(BuffId::LifeRegenDebuff), nullptr);
    EXPECT_EQ(bar->generatedLifeRegenDebuffSprite, first);
    EXPECT_EQ(first->texture()->version(), version);

    // Weak pointers watch the texture and sprite without keeping them alive. The test's own strong
    // reference must go first, or neither could expire however well the bar lets go.
    std::weak_ptr<engine::Texture> texture = first->texture();
    std::weak_ptr<engine::Sprite> sprite = first;
    first.reset();
    engine::Destroy(bar->gameObject());
    Frame();
    EXPECT_TRUE(texture.expired());
    EXPECT_TRUE(sprite.expired());
    // The registry must forget the name too, so that no later lookup finds a picture whose bar is
    // gone.
    EXPECT_EQ(engine::SpriteRegistry::Get("LifeRegenDebuffIcon_Runtime"), nullptr);
}

// The sprite name is set before the debuff first appears. The drawn picture is made on demand, so
// with a name given it is neither created nor registered.
TEST_F(BuffBar, ADesignerDebuffPictureWins) {
    bar->lifeRegenDebuffSprite = "circle";
    life->SetEternalBossLifeRegenDebuffPercent(10, false);
    ASSERT_NE(bar->IconOf(BuffId::LifeRegenDebuff), nullptr);
    EXPECT_EQ(bar->IconOf(BuffId::LifeRegenDebuff)->icon->spriteName, "circle");
    EXPECT_EQ(bar->generatedLifeRegenDebuffSprite, nullptr);
    EXPECT_EQ(engine::SpriteRegistry::Get("LifeRegenDebuffIcon_Runtime"), nullptr);
}

TEST_F(BuffBar, ExpandingWidensTheGapsByTheIconGrowthAtOnce) {
    EXPECT_FLOAT_EQ(bar->collapsedSpacing, 4);
    life->GainThornsStacks(1);
    // Five seconds outlast this test's few frames, so the second icon stays until it is ended on
    // purpose.
    bar->ShowAttackSpeed(5, 0.2f);
    EXPECT_FLOAT_EQ(row->spacing, 4);
    // Both icons have the same width, so the difference of their positions is one width plus one
    // gap, 20 + 4.
    EXPECT_FLOAT_EQ(XOf(BuffId::AttackSpeed) - XOf(BuffId::Thorns), 24);

    engine::PointerEventData tap;
    bar->OnPointerClick(tap);
    EXPECT_FLOAT_EQ(row->spacing, 44);  // 20 x (3 - 1) + 4
    // The gap has grown to 44, so the icons stand 20 + 44 = 64 apart. The icon rects keep their
    // width, and the wider gap is what makes room for the scale of 3.
    EXPECT_FLOAT_EQ(XOf(BuffId::AttackSpeed) - XOf(BuffId::Thorns), 64);  // laid out without waiting a frame

    bar->OnPointerClick(tap);
    EXPECT_FLOAT_EQ(row->spacing, 4);

    // The last icon going collapses the bar and its gaps.
    bar->OnPointerClick(tap);
    // The attack-speed icon is still there, so losing thorns does not collapse the bar.
    life->ResetThorns();
    EXPECT_FLOAT_EQ(row->spacing, 44);
    // A duration of 0 replaces the running five seconds, so the next frame removes the last icon.
    bar->ShowAttackSpeed(0, 0.2f);
    Frame();
    EXPECT_EQ(bar->IconOf(BuffId::AttackSpeed), nullptr);
    EXPECT_FALSE(bar->expanded);
    EXPECT_FLOAT_EQ(row->spacing, 4);

    // With no icon shown the template's width counts.
    bar->SetExpanded(true, false);
    // SetExpanded works on an empty bar, unlike a tap. The template is 20 wide as well, hence 44
    // again.
    EXPECT_FLOAT_EQ(row->spacing, 44);
}

// The game scene as built: the bar draws its own debuff icon and its gaps follow the icons there.
class BuffBarScene : public vtest::EngineTest {};

// Loads the scene from the project's data folder after the subsystems have registered, then checks
// the bar as the scene wires it.
TEST_F(BuffBarScene, TheGameSceneShowsTheDrawnDebuffIcon) {
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    engine::SceneManager::LoadSceneImmediate("TD");
    // These switches are set between the load and the first frame, so that neither an automatic
    // run nor the loading screen gets under way and disturbs the bar.
    if (auto* spawner = EnemySpawner::Instance) {
        spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
        spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
    }
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->autoRunOnStart = false;
    Frame();
    BuffBarUI* bar = BuffBarUI::Instance;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->lifeManager);
    // An empty name here is what makes the bar draw its own picture; a name set in the scene would
    // take its place.
    EXPECT_TRUE(bar->lifeRegenDebuffSprite.empty());
    bar->lifeManager->SetEternalBossLifeRegenDebuffPercent(25, false);
    BuffIconUI* icon = bar->IconOf(BuffId::LifeRegenDebuff);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->icon);
    EXPECT_EQ(engine::Resources::LoadSprite(icon->icon->spriteName), bar->generatedLifeRegenDebuffSprite);
    ASSERT_NE(bar->generatedLifeRegenDebuffSprite, nullptr);

    // The width is read from the scene, not fixed, and must be above 0 or the spacing check below
    // would hold even if the width were left out.
    const float width = engine::RectTransform::Of(icon->gameObject())->rect().width;
    EXPECT_GT(width, 0);
    bar->SetExpanded(true, false);
    ASSERT_TRUE(bar->contentLayout);
    // Growing to scale 3 adds two widths per icon, so the gap is twice the width plus the
    // collapsed spacing.
    EXPECT_FLOAT_EQ(bar->contentLayout->spacing, width * 2 + bar->collapsedSpacing);

    // The attack-speed icon drains visibly there.
    bar->ShowAttackSpeed(1.0f, 0.25f);
    BuffIconUI* buff = bar->IconOf(BuffId::AttackSpeed);
    ASSERT_NE(buff, nullptr);
    ASSERT_TRUE(buff->durationFill);
    EXPECT_NEAR(buff->durationFill->fillAmount, 1.0f, 0.02f);
    EXPECT_EQ(buff->stackText->text(), "+25%");
    // Thirty frames are half of the one-second buff, which leaves the fill at about 0.5.
    Frames(30);
    EXPECT_NEAR(buff->durationFill->fillAmount, 0.5f, 0.05f);
    EXPECT_NEAR(icon->durationFill->fillAmount, 0.0f, 1e-6);  // untimed icons show no clock
}

}  // namespace
