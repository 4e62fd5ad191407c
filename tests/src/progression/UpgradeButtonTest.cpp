/*
 * Drives the upgrade panel of a loaded game scene through taps, holds and drags, and checks what
 * reaches the labels, the gold, the levels and the archer. Tests that need saved levels, a content
 * path, a quality mode or an audio recorder set them up before or with the scene load, then set
 * the gold and press. Holding is tested in game time, by stepping frames and noting when the
 * button's purchase counter rises. Price and affordability depend on the selected multiplier, so
 * several tests switch it by clicking its toggle first.
 */
#include "progression/UpgradeButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/format/NumberFormatter.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/archer/Archer.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "progression/UpgradeMultiplierSelector.h"
#include "progression/UpgradeRowFeedback.h"
#include "run/EnemySpawner.h"
#include "src/progression/UpgradePanelScene.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::BigDouble;

class UpgradeButtons : public vtest::UpgradePanelScene {
protected:
    // A failed ASSERT returns from this helper only; the calling test carries on with the old
    // multiplier.
    void SetMultiplier(const char* toggle) {
        ASSERT_TRUE(engine::UiTestDriver::Click(toggle)) << toggle;
        ASSERT_NE(UpgradeMultiplierSelector::Instance, nullptr);
    }
    // Takes a point in the button's own space and converts it to the canvas space that pointer
    // events use, so tests can state distances relative to the button.
    engine::PointerEventData PointerOn(UpgradeButton* b, engine::Vector2 local) {
        engine::PointerEventData e;
        e.position = engine::RectTransform::Of(b->gameObject())->LocalToCanvasSpace(local);
        return e;
    }
    // Game times of every purchase while the button is held for `seconds`.
    std::vector<float> HoldTimes(UpgradeButton* b, float seconds, float dt = 0.005f) {
        // Compares the purchase counter with the last value seen before each frame. The purchase
        // made by the press itself is found before any frame has run and so gets time 0; later
        // ones are stamped up to one step late, 5 ms by default.
        std::vector<float> times;
        auto e = PointerOn(b, {});
        int seen = b->purchasesMade;
        float start = engine::Time::time();
        b->OnPointerDown(e);
        while (engine::Time::time() - start < seconds) {
            if (b->purchasesMade != seen) {
                // Several purchases within one frame each get an entry, all with the same time.
                for (; seen < b->purchasesMade; ++seen) times.push_back(engine::Time::time() - start);
            }
            Frame(dt);
        }
        b->OnPointerUp(e);
        return times;
    }
};

TEST_F(UpgradeButtons, TheGameScenePanelShowsSevenRowsWithPricesLevelsAndValues) {
    Load();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->spawnedRows.size(), 7u);
    EXPECT_EQ(list->gameObject()->name(), "UpgradePanel");
    EXPECT_NE(list->transform().Find("MultiplierPanel"), nullptr);
    EXPECT_NE(list->transform().Find("UpgradeScrollView"), nullptr);
    UpgradeRowView* attack = Row(UpgradeType::Attack);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->gameObject()->name(), "AttackUpgradeRow");
    EXPECT_EQ(TextOf(attack->titleText), "ATTACK");
    EXPECT_EQ(TextOf(attack->costText), "1");  // 0.917063 shown as a whole number
    EXPECT_EQ(TextOf(attack->levelText), "Level: 0");
    EXPECT_FALSE(TextOf(attack->valueText).empty());
    // It is the same label object, so what the archer writes there appears in the row.
    EXPECT_EQ(Archer::Instance->damageText.get(), attack->ValueText());
}

TEST_F(UpgradeButtons, WithoutDesignerDataThePanelKeepsItsSevenRows) {
    // Must come before Load, so that the panel is built with no designer data to be found.
    engine::Application::SetContentPath(VELLISK_BINARY_DIR "/no-such-data");
    Load();
    ASSERT_NE(list, nullptr);
    Frame();
    ASSERT_EQ(list->spawnedRows.size(), 7u);
    EXPECT_EQ(TextOf(Row(UpgradeType::HealthRegen)->titleText), "HEALTH REGEN");
    EXPECT_FALSE(Row(UpgradeType::Attack)->iconImage->gameObject()->activeSelf()) << "no icon named";
}

TEST_F(UpgradeButtons, TheBottomBarHidesAndShowsThePanel) {
    Load();
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsMainPanelOpen(bar->upgradePanelIndex));
    EXPECT_TRUE(list->transform().IsChildOf(&bar->MainPanelContent(bar->upgradePanelIndex)->transform()));
    // Opening another panel closes the upgrade panel; the first toggle brings it back, and the
    // last check shows the seven rows are still listed.
    ASSERT_TRUE(engine::UiTestDriver::Click(bar->mainToggles[2]->gameObject()));
    EXPECT_FALSE(bar->IsMainPanelOpen(bar->upgradePanelIndex));
    ASSERT_TRUE(engine::UiTestDriver::Click(bar->mainToggles[0]->gameObject()));
    EXPECT_TRUE(bar->IsMainPanelOpen(bar->upgradePanelIndex));
    EXPECT_EQ(list->spawnedRows.size(), 7u);
}

TEST_F(UpgradeButtons, ATapBuysALevelAndTheArcherHitsHarder) {
    Load();
    // Ten gold covers the first attack level, which costs 0.917063.
    gold->SetGold(10);
    BigDouble before = Archer::Instance->GetDisplayedAttackDamage();
    ASSERT_TRUE(engine::UiTestDriver::Click(ButtonOf(UpgradeType::Attack)->gameObject()));
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::Attack), 1);
    EXPECT_GT(Archer::Instance->GetDisplayedAttackDamage(), before);
    EXPECT_GT(Archer::Instance->damageUpgradeDelta, BigDouble::Zero) << "the increase shows beside the value";
    EXPECT_EQ(TextOf(Row(UpgradeType::Attack)->levelText), "Level: 1");
    // The running spawner keeps its own view of the attack level, so the purchase has to arrive
    // there too.
    EXPECT_EQ(spawnerprobe::AttackUpgradeLevel(spawnerprobe::Running()), 1);
    UpgradeRowFeedback* feedback = Row(UpgradeType::Attack)->Feedback();
    EXPECT_TRUE(feedback->borderRoutine) << "the row lights up";
}

TEST_F(UpgradeButtons, PurchasesTickButTheTickAndFeedbackAreThrottled) {
    // The recorder goes in before the scene loads. Ticks are counted from a baseline taken just
    // before the first purchase, so sounds from loading do not matter.
    engine::RecordingAudioBackend* audio = engine::Audio::Record();
    Load();
    gold->SetGold(BigDouble(1e9));
    UpgradeButton* b = ButtonOf(UpgradeType::Health);
    int ticks = audio->Count(engine::RecordingAudioBackend::Kind::Play, "UpgradeTick");
    b->PerformUpgrade();
    b->PerformUpgrade();  // the same moment: bought, but no second tick or feedback
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::Health), 2);
    EXPECT_EQ(audio->Count(engine::RecordingAudioBackend::Kind::Play, "UpgradeTick"), ticks + 1);
    float nextFeedback = b->nextFeedbackTime;
    // Six steps of 0.016 s make 0.096 s; if either cooldown grows beyond that, this wait must grow
    // with it.
    Frames(6, 0.016f);  // past both cooldowns
    b->PerformUpgrade();
    EXPECT_EQ(audio->Count(engine::RecordingAudioBackend::Kind::Play, "UpgradeTick"), ticks + 2);
    EXPECT_GT(b->nextFeedbackTime, nextFeedback);
}

TEST_F(UpgradeButtons, FiftyAtATimeShortensOnlyAtTheCap) {
    // From level 70 only 30 levels remain below the cap of 100, so a step of 50 is priced and
    // bought as 30.
    Load({{"AttackSpeed", 70}});
    SetMultiplier("x50Toggle");
    UpgradeButton* speed = ButtonOf(UpgradeType::AttackSpeed);
    const Upgrade* row = manager->GetUpgradeByType(UpgradeType::AttackSpeed);
    EXPECT_EQ(TextOf(speed->costText), "38.93M");
    EXPECT_EQ(NumberFormatter::FormatCurrency(row->GetTotalCost(30)), "38.93M");
    // Exactly the price of the 30 levels, so the balance must end at zero and a charge for 50
    // could not be paid.
    gold->SetGold(row->GetTotalCost(30));
    speed->PerformUpgrade();
    EXPECT_EQ(row->level, 100);
    EXPECT_EQ(gold->currentGold, BigDouble::Zero);
    EXPECT_EQ(TextOf(speed->costText), "MAX");
    EXPECT_EQ(TextOf(speed->levelText), "Level: 100\nMAX");
    EXPECT_FALSE(speed->button->interactable);
}

// The counterpart of the cap case: too little gold does not reduce the step. With x10 selected and
// gold for nine levels nothing is bought, yet the same gold buys one level once x1 is selected.
TEST_F(UpgradeButtons, AStepTheGoldCannotCoverIsNotShortened) {
    Load();
    SetMultiplier("x10Toggle");
    UpgradeButton* attack = ButtonOf(UpgradeType::Attack);
    const Upgrade* row = manager->GetUpgradeByType(UpgradeType::Attack);
    gold->SetGold(row->GetTotalCost(9));
    EXPECT_FALSE(attack->button->interactable) << "gold for 9 of 10 levels";
    attack->PerformUpgrade();
    EXPECT_EQ(row->level, 0);
    SetMultiplier("x1Toggle");
    EXPECT_TRUE(attack->button->interactable);
    attack->PerformUpgrade();
    EXPECT_EQ(row->level, 1);
}

TEST_F(UpgradeButtons, SwitchingTheMultiplierRepricesEveryRow) {
    Load();
    SetMultiplier("x50Toggle");
    EXPECT_EQ(UpgradeMultiplierSelector::Instance->multiplier, 50);
    for (auto& r : list->spawnedRows) {
        const Upgrade* row = manager->GetUpgradeByType(r->Button()->upgradeType);
        // The price shown covers the levels that can still be bought: a row at level 0 with a cap
        // of 100 is priced for 50, one with 30 levels left for 30.
        int n = std::min(50, row->maxLevel - row->level);
        EXPECT_EQ(TextOf(r->costText), NumberFormatter::FormatCurrency(row->GetTotalCost(n)))
            << UpgradeTypeName(row->type);
    }
}

TEST_F(UpgradeButtons, ACappedCritChanceReadsMaxBelowItsLevelCap) {
    Load({{"CriticalChance", 12}});
    // The base alone fills the critical chance, so the row is maxed by its value while its level
    // is only 12.
    Archer::Instance->baseCriticalChance = 1;
    Archer::Instance->RecalculateCriticalChance();  // raises the change event
    UpgradeButton* crit = ButtonOf(UpgradeType::CriticalChance);
    EXPECT_EQ(TextOf(crit->costText), "MAX");
    EXPECT_EQ(TextOf(crit->levelText), "Level: 12\nMAX");
    // Ample gold rules out the price as the reason the button is disabled.
    gold->SetGold(BigDouble(1e30));
    EXPECT_FALSE(crit->button->interactable);
    crit->PerformUpgrade();
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::CriticalChance), 12);
}

TEST_F(UpgradeButtons, HoldingRepeatsFasterAndFaster) {
    Load();
    // So much gold that the rising price cannot interrupt the hold; the gaps then depend on the
    // repeat timing alone.
    gold->SetGold(BigDouble(1e300));
    std::vector<float> t = HoldTimes(ButtonOf(UpgradeType::Health), 2.0f);
    ASSERT_GE(t.size(), 20u);
    // The press buys at once. For the next purchase, 0.2 s is a quarter of the 0.8 s ramp, so the
    // interval is 0.3 - 0.25 * 0.25 = 0.2375 s and the purchase is due near 0.4375 s. The
    // tolerance allows about two 5 ms steps.
    EXPECT_FLOAT_EQ(t[0], 0);
    // The repeat starts after 0.2 s and waits the interval of that moment (0.3 -> 0.05 over 0.8 s).
    EXPECT_NEAR(t[1], 0.2f + (0.3f + (0.05f - 0.3f) * 0.25f), 0.011f);
    EXPECT_GT(t[2] - t[1], t[t.size() - 1] - t[t.size() - 2]);
    // After 2 s the ramp is long over, so the last gap is the shortest interval, give or take
    // about one step.
    EXPECT_NEAR(t[t.size() - 1] - t[t.size() - 2], 0.05f, 0.006f);
}

TEST_F(UpgradeButtons, ALowProfileHoldsNoFasterThanEightyMilliseconds) {
    // Saved, as the options button would: the options apply the saved quality when the scene starts.
    PerformanceRuntime::SetSelectionMode(QualitySelectionMode::Low, true);
    ASSERT_TRUE(PerformanceRuntime::ActiveProfile().IsLowPerformance());
    Load();
    gold->SetGold(BigDouble(1e300));
    std::vector<float> t = HoldTimes(ButtonOf(UpgradeType::Health), 2.0f);
    ASSERT_GE(t.size(), 10u);
    // The ramp has ended here as well, but the low profile stops at 0.08 s instead of 0.05 s.
    EXPECT_NEAR(t[t.size() - 1] - t[t.size() - 2], 0.08f, 0.006f);
}

TEST_F(UpgradeButtons, AHoldPausesWhileGoldIsShortAndGoesOnWhenItIsBack) {
    Load();
    UpgradeButton* b = ButtonOf(UpgradeType::Attack);
    const Upgrade* row = manager->GetUpgradeByType(UpgradeType::Attack);
    // Pays for exactly the first level, so the press buys once and the hold then finds no gold.
    gold->SetGold(row->GetCostAtLevel(1));
    auto e = PointerOn(b, {});
    b->OnPointerDown(e);
    EXPECT_EQ(row->level, 1);
    Frames(60);
    EXPECT_EQ(row->level, 1) << "nothing left to pay with";
    gold->AddImmediateGold(BigDouble(1e6));
    Frames(30);
    // More than one level is gained after the refill, which shows the repeat is running again and
    // not just a single delayed purchase.
    EXPECT_GT(row->level, 2) << "the same press goes on";
    b->OnPointerUp(e);
    int level = row->level;
    // After the release the level must stay put, although time goes on.
    Frames(30);
    EXPECT_EQ(row->level, level);
}

TEST_F(UpgradeButtons, AFingerMayDriftEighteenUnitsOutsideTheButton) {
    Load();
    gold->SetGold(BigDouble(1e9));
    UpgradeButton* b = ButtonOf(UpgradeType::Attack);
    engine::Rect r = engine::RectTransform::Of(b->gameObject())->rect();
    struct Case {
        float outside;
        bool keeps;
    };
    // The limit is inclusive: 18 units out still holds and 19 lets go. Each case starts with a new
    // press and ends with a release, so the first cannot affect the second.
    for (Case c : {Case{18, true}, Case{19, false}}) {
        auto down = PointerOn(b, {});
        b->OnPointerDown(down);
        // Measured from the right edge at mid-height, so the horizontal distance alone decides.
        auto exit = PointerOn(b, {r.xMax() + c.outside, r.center().y});
        b->OnPointerExit(exit);
        EXPECT_EQ(b->isPointerDown, c.keeps) << c.outside << " units out";
        b->OnPointerUp(exit);
    }
}

TEST_F(UpgradeButtons, ADragFromAButtonThatCannotBuyScrollsTheList) {
    Load();
    // Without gold the button is not interactable, which is the state in which a drag starting on
    // it must move the list.
    gold->SetGold(0);
    UpgradeButton* b = ButtonOf(UpgradeType::Attack);
    ASSERT_FALSE(b->button->interactable);
    engine::ScrollView* scroll = list->scrollRect.get();
    float before = scroll->content()->anchoredPosition.y;
    engine::Vector2 from = engine::UiTestDriver::ScreenCenterOf(b->gameObject());
    // Only the vertical position changes, by 300 units over 8 steps. The check below asks that the
    // content moved, not which way or how far.
    engine::UiTestDriver::Drag(from, {from.x, from.y + 300}, 8);
    Frame();
    EXPECT_NE(scroll->content()->anchoredPosition.y, before);
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::Attack), 0);
}

}  // namespace
