/*
 * Damage events are fed to a DamageMeterManager, and its totals, bars, colours, unlocking and
 * resets are checked. ReportDamage changes the totals at once, while the bars are read after a
 * frame with the panel open. MakeMeter builds the widgets by hand and keeps the panel and toggle
 * in the fixture, so a test can open or inspect them. World and boss changes come in through
 * static EnemySpawnerBody events, and the unlock is stored as a PPAdapter value. The last test
 * works on a single DamageBar without a meter.
 */
#include "combat/feedback/DamageMeterManager.h"

#include <gtest/gtest.h>

#include "app/format/NumberFormatter.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "combat/feedback/DamageBar.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "run/EnemySpawnerBody.h"
#include "spells/SpellManagerBody.h"
#include "src/app/save/SaveTestSupport.h"

using engine::BigDouble;

namespace {

class DamageMeter : public savetest::SaveTest {
protected:
    void SetUp() override {
        savetest::SaveTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }

    // A meter with its panel, toggle, buttons and a bar template under a 400-wide parent.
    DamageMeterManager* MakeMeter() {
        auto* object = engine::GameObject::Create("Meter");
        // The object stays inactive while its references are assigned, so the meter wakes at
        // SetActive(true) below with all of its widgets in place.
        object->SetActive(false);
        auto* meter = object->AddComponent<DamageMeterManager>();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        panel = engine::UiFactory::CreateNode("Panel", &canvas->transform())->gameObject();
        auto* bars = engine::UiFactory::CreateNode("Bars", &panel->transform());
        // The width of 400 is what shares are turned into: a 60% share gives a bar target of 240.
        bars->sizeDelta = {400, 300};
        toggle = engine::UiFactory::CreateToggle("Toggle", &canvas->transform(), true);
        meter->barsParent = bars->gameObject();
        meter->barPrefab = MakeBarTemplate();
        meter->visibilityToggle = toggle;
        meter->secondButton = engine::UiFactory::CreateButton("Flip", &canvas->transform(), "DPS");
        meter->resetButton = engine::UiFactory::CreateButton("Reset", &panel->transform(), "Reset");
        meter->panelToToggle = panel;
        object->SetActive(true);
        return meter;
    }

    // Both horizontal anchors of the fill sit on the left edge, so sizeDelta.x is its width in
    // units, starting at 6. The vertical anchors span 0 to 1, so the height follows the parent.
    static DamageBar* MakeBarTemplate() {
        auto* t = engine::GameObject::CreateTemplate("Bar");
        t->AddComponent<engine::RectTransform>();
        auto* bar = t->AddComponent<DamageBar>();
        auto* fill = engine::UiFactory::CreateImage("Fill", &t->transform());
        auto* rect = fill->gameObject()->GetComponent<engine::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 1};
        rect->sizeDelta = {6, 0};
        bar->fill = fill;
        bar->nameLabel = engine::UiFactory::CreateLabel("Name", &t->transform(), "");
        bar->statLabel = engine::UiFactory::CreateLabel("Stat", &t->transform(), "");
        return bar;
    }

    // Builds the expected label with the formatter itself, so a change of number format does not
    // break these tests. The share is passed as literal text and so checks the percentage and its
    // rounding.
    static std::string Stat(double amount, const char* share) {
        return NumberFormatter::FormatStat(BigDouble(amount), 1) + "  " + share;
    }

    engine::GameObject* panel = nullptr;
    engine::Toggle* toggle = nullptr;
};

// Arrow reports 200 and 100, which with Burn and Thorns at 100 each makes 500 in all. Arrow's 300
// is 60%, or 240 of the 400 units.
TEST_F(DamageMeter, BarsFollowTheTotalsLargestFirstWithTheirShares) {
    DamageMeterManager* meter = MakeMeter();
    meter->UnlockDamageMeter();
    meter->SetPanelVisibility(true);
    meter->ReportDamage({"Burn", 100, std::nullopt});
    meter->ReportDamage({"Arrow", 200, std::nullopt});
    meter->ReportDamage({"Thorns", 100, std::nullopt});
    meter->ReportDamage({"Arrow", 100, std::nullopt});
    Frame();
    const auto& bars = meter->ActiveBars();
    ASSERT_EQ(bars.size(), 3u);
    const char* names[] = {"Arrow", "Burn", "Thorns"};  // equal totals keep their first appearance
    const char* stats[] = {"60.0%", "20.0%", "20.0%"};
    const double amounts[] = {300, 100, 100};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i]->nameLabel->text(), names[i]);
        EXPECT_EQ(bars[i]->statLabel->text(), Stat(amounts[i], stats[i]));
    }
    EXPECT_FLOAT_EQ(bars[0]->TargetWidth(), 240);
    EXPECT_FLOAT_EQ(bars[1]->fill->color.a, 0.6f);

    // Reset: bars deactivated, kept for reuse.
    meter->ResetMeter();
    EXPECT_EQ(meter->TotalFor("Arrow"), BigDouble::Zero);
    for (const auto& bar : bars) EXPECT_FALSE(bar->gameObject()->activeSelf());
    meter->ReportDamage({"Arrow", 300, std::nullopt});
    meter->ReportDamage({"Spark", 100, SpellRarity::Epic});
    Frame();
    // Two sources reported since the reset, yet the list still has three entries: its size counts
    // the bars built, including idle ones, so check activeSelf to learn which are showing.
    ASSERT_EQ(meter->ActiveBars().size(), 3u);
    // The shares are taken from the new fight alone: 300 of 400 is 75%. The earlier 500 no longer
    // counts.
    EXPECT_EQ(bars[0]->statLabel->text(), Stat(300, "75.0%"));
    EXPECT_EQ(bars[1]->statLabel->text(), Stat(100, "25.0%"));
    EXPECT_FALSE(bars[2]->gameObject()->activeSelf());
}

TEST_F(DamageMeter, SourceColoursByRarityThenByName) {
    DamageMeterManager* meter = MakeMeter();
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    auto fireball = std::make_shared<Spell>();
    fireball->spellName = "Fireball";
    // The spell's colour has an alpha of 1, but the meter is expected to return it with 0.6,
    // keeping just its red, green and blue.
    fireball->rarityColor = {0.9f, 0.2f, 0.9f, 1};
    { SpellTuning tuning = spells->Tuning(); tuning.spells.push_back(fireball); spells->SetTuning(tuning); }
    meter->ReportDamage({"Fireball", 1, SpellRarity::Legendary});
    // No spell of this name is in the tuning, so there is no spell colour to take and the rarity
    // given with the event decides.
    meter->ReportDamage({"Lost Spell", 1, SpellRarity::Rare});
    meter->ReportDamage({"Fireball Burn", 1, std::nullopt});
    struct Case {
        const char* source;
        engine::Color expected;
    };
    // BURN, ChainLightning and Thorns were not reported in this test, so their colours come from
    // the name alone. BURN also shows that letter case does not matter.
    const Case cases[] = {
        {"Fireball", {0.9f, 0.2f, 0.9f, 0.6f}},
        {"Lost Spell", {1, 0, 1, 0.6f}},
        {"BURN", {1, 0.4f, 0, 0.6f}},
        {"Fireball Burn", {1, 0.4f, 0, 0.6f}},  // no rarity on its first event: by name
        {"ChainLightning", {0.2f, 0.6f, 1, 0.6f}},
        {"Thorns", {0.5f, 0.5f, 0.5f, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        engine::Color got = meter->ColorForSource(c.source);
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
    }
}

// Volleys from one source and sources taking turns add up the same, each source keeps the
// rarity of its first event, and a reset starts every source again from nothing.
TEST_F(DamageMeter, RunsAndTurnsOfSourcesAddUpAndAResetStartsThemAgain) {
    DamageMeterManager* meter = MakeMeter();
    struct Hit {
        const char* source;
        double amount;
        std::optional<SpellRarity> rarity;
    };
    // Arrow comes twice in a row and then alternates with Lost Spell: 5 + 7 + 1 = 13 and 2 + 3 + 4
    // = 9. The Rare on the second Lost Spell event comes too late to set its colour.
    const Hit hits[] = {{"Arrow", 5, std::nullopt}, {"Arrow", 7, std::nullopt},         {"Lost Spell", 2, std::nullopt},
                        {"Arrow", 1, std::nullopt}, {"Lost Spell", 3, SpellRarity::Rare}, {"Lost Spell", 4, std::nullopt}};
    for (const Hit& h : hits) meter->ReportDamage({h.source, h.amount, h.rarity});
    EXPECT_EQ(meter->TotalFor("Arrow"), BigDouble(13));
    EXPECT_EQ(meter->TotalFor("Lost Spell"), BigDouble(9));
    // Events are counted per report, not per source: six hits from two sources give 6.
    EXPECT_EQ(meter->EventCount(), 6);
    const engine::Color byName = meter->ColorForSource("Lost Spell");
    EXPECT_FLOAT_EQ(byName.r, 0.5f);  // its first event had no rarity: physical grey

    meter->ResetMeter();
    EXPECT_EQ(meter->TotalFor("Arrow"), BigDouble::Zero);
    // The same source now has its rarity on the first event and none on the second. The magenta
    // checked below shows that the reset forgot the old grey and that a later event without rarity
    // does not clear the new one.
    meter->ReportDamage({"Lost Spell", 2, SpellRarity::Rare});
    meter->ReportDamage({"Lost Spell", 2, std::nullopt});
    meter->ReportDamage({"Arrow", 1, std::nullopt});
    EXPECT_EQ(meter->TotalFor("Lost Spell"), BigDouble(4));
    EXPECT_EQ(meter->TotalFor("Arrow"), BigDouble(1));
    const engine::Color rare = meter->ColorForSource("Lost Spell");
    EXPECT_FLOAT_EQ(rare.r, 1.0f);
    EXPECT_FLOAT_EQ(rare.g, 0.0f);
}

TEST_F(DamageMeter, HiddenPanelAccumulatesAndDrawsWhenOpened) {
    DamageMeterManager* meter = MakeMeter();
    meter->UnlockDamageMeter();
    EXPECT_FALSE(panel->activeSelf());
    meter->ReportDamage({"Arrow", 50, std::nullopt});
    meter->ReportDamage({"Arrow", 50, std::nullopt});
    Frame();
    EXPECT_TRUE(meter->ActiveBars().empty());
    // The frame did not draw because the panel is closed, and the meter stays dirty. That pending
    // state is what lets the first frame after opening show the 50 + 50 gathered so far.
    EXPECT_TRUE(meter->IsDirty());
    toggle->SetIsOn(true);  // the toggle opens the panel
    EXPECT_TRUE(panel->activeSelf());
    Frame();
    ASSERT_EQ(meter->ActiveBars().size(), 1u);
    EXPECT_EQ(meter->ActiveBars()[0]->statLabel->text(), Stat(100, "100.0%"));
}

TEST_F(DamageMeter, BeatingWorldThirtyNineUnlocksForGoodInBothSlots) {
    DamageMeterManager* meter = MakeMeter();
    EXPECT_FALSE(meter->IsUnlocked());
    EXPECT_FALSE(toggle->gameObject()->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    meter->ReportDamage({"Arrow", 5, std::nullopt});
    EnemySpawnerBody::OnWorldNumberChanged().Raise(38);
    EXPECT_FALSE(meter->IsUnlocked());
    EXPECT_EQ(meter->EventCount(), 0);  // every world change starts a new fight
    // The threshold includes 39 itself: 38 left the meter locked. Unlocking shows the toggle but
    // leaves the panel closed.
    EnemySpawnerBody::OnWorldNumberChanged().Raise(39);
    EXPECT_TRUE(meter->IsUnlocked());
    EXPECT_TRUE(toggle->gameObject()->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(MyGame::PPAdapter::GetInt("DamageMeterUnlocked"), 1);

    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    // The slot is switched before the new meter is made, because the unlock is checked right after
    // it wakes, with no frame between. Finding it unlocked here shows that the flag is not tied to
    // one slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_TRUE(MakeMeter()->IsUnlocked());
}

TEST_F(DamageMeter, RunAlreadyPastWorldThirtyNineUnlocksOnceTheFieldIsBuilt) {
    // The meter wakes before the run loop exists, as it does in the game scene.
    DamageMeterManager* meter = MakeMeter();
    EXPECT_FALSE(meter->IsUnlocked());
    // The world number is stored after the meter woke but before the spawner is created, so the
    // meter cannot have unlocked on waking. No world change is raised by the test either; the
    // unlock has to come within the next frame.
    MyGame::PPAdapter::SetInt("WorldNumber", 45);
    engine::GameObject::Create("Run")->AddComponent<EnemySpawnerBody>();
    Frame();
    EXPECT_TRUE(meter->IsUnlocked());
    EXPECT_TRUE(toggle->gameObject()->activeSelf());
    EXPECT_EQ(MyGame::PPAdapter::GetInt("DamageMeterUnlocked"), 1);
}

TEST_F(DamageMeter, BossEventsResetTheMeter) {
    DamageMeterManager* meter = MakeMeter();
    meter->ReportDamage({"Arrow", 5, std::nullopt});
    EnemySpawnerBody::OnBossSpawned().Raise(3);
    EXPECT_EQ(meter->TotalFor("Arrow"), BigDouble::Zero);
    // Damage is reported again between the two events. Without it the total would still be zero
    // from the first reset, and the second check would prove nothing.
    meter->ReportDamage({"Arrow", 5, std::nullopt});
    EnemySpawnerBody::OnBossDefeated().Raise(3);
    EXPECT_EQ(meter->TotalFor("Arrow"), BigDouble::Zero);
}

TEST_F(DamageMeter, SmallShareChangesWithinTheIntervalKeepTheWidthButUpdateTheText) {
    auto* parent = engine::UiFactory::CreateNode("Bars", nullptr);
    parent->sizeDelta = {400, 100};
    DamageBar* templ = MakeBarTemplate();
    DamageBar* bar = engine::Instantiate(templ, &parent->transform());
    Frames(10);  // past the first refresh interval
    bar->Initialize("Arrow", 500, 1000, engine::Color::White());
    EXPECT_FLOAT_EQ(bar->TargetWidth(), 200);
    // A share of 50.2% would be 200.8 units wide, but 0.2 points is too small a step to move the
    // target before the next refresh. The text follows at once.
    bar->Initialize("Arrow", 502, 1000, engine::Color::White());
    EXPECT_FLOAT_EQ(bar->TargetWidth(), 200);
    EXPECT_EQ(bar->statLabel->text(), Stat(502, "50.2%"));
    // The step is measured from the 500 that last set the width, not from the 502 last shown,
    // which is just 0.1 points away. The target becomes 0.503 * 400 = 201.2.
    bar->Initialize("Arrow", 503, 1000, engine::Color::White());  // 0.3 points: at once
    EXPECT_FLOAT_EQ(bar->TargetWidth(), 201.2f);
    // The width moves linearly from where it stood over 0.2 s of frame time.
    auto* rect = bar->fill->gameObject()->GetComponent<engine::RectTransform>();
    Frame(0.05f);
    // No frame ran during the calls above, so the fill still has its template width of 6 and has
    // 201.2 - 6 = 195.2 to go. After 0.05 of 0.2 s a quarter is done, about 54.8.
    EXPECT_NEAR(rect->rect().width, 6 + 195.2f * 0.25f, 0.01f);
    Frame(0.05f);
    EXPECT_NEAR(rect->rect().width, 6 + 195.2f * 0.5f, 0.01f);
    Frames(30);
    EXPECT_FLOAT_EQ(rect->rect().width, 201.2f);
    // One part in 1000 would be 0.4 units, so the least width of 6 takes over.
    bar->Initialize("Arrow", 1, 1000, engine::Color::White());
    EXPECT_FLOAT_EQ(bar->TargetWidth(), 6);  // never thinner than the least width
}

}  // namespace
