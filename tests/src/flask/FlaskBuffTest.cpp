/*
 * Runs the flask's buffs on two hand-driven clocks: frames run an active buff's time down, while
 * the secure time that a test switches on refills charges. Tests seed the saved keys first,
 * because the component reads them as it starts, then build it with Make, press its buttons and
 * read back charges, levels, texts and the stat ledger. A press spends a charge, raises the level
 * behind the permanent bonus and adds a temporary bonus until the time is up. Pass moves the clock
 * without a frame, so its effect shows after the next Frame or an explicit offline call.
 */
#include "flask/FlaskBuff.h"

#include <gtest/gtest.h>

#include "state/StatLedger.h"

#include "app/save/PPAdapter.h"
#include "app/time/FastForward.h"
#include "engine/core/GameObject.h"
#include "engine/data/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "flask/SoulBank.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

// The flask's rows of the archer's attack bonus in the stat ledger.
struct FakeArcher {
    // Permanent and temporary bonuses are booked under separate sources, so a test can watch the
    // temporary one fall to 0 while the permanent one stays.
    float permanent() const { return StatLedger::Game().Sum(Stat::FlaskAttackBonus, SourceKind::Flask); }
    float temporary() const { return StatLedger::Game().Sum(Stat::FlaskAttackBonus, SourceKind::FlaskBuff); }
};

class FlaskBuffTest : public flasktest::FlaskTest {
protected:
    // A buff holder on a hand-driven clock; secure time only once `secure` is set.
    FlaskBuff* Make(bool load = true) {
        // The object stays inactive until both clocks are in place, so the component's start-up
        // already reads the test's time.
        auto* go = engine::GameObject::Create("FlaskBuff");
        go->SetActive(false);
        auto* b = go->AddComponent<FlaskBuff>();
        // Both callbacks read the fixture's fields at each call, so a test can grant secure time
        // or move the clock after the buffs are built.
        b->secureUtc = [this](DateTime& out) {
            out = secure ? now : DateTime::MinValue;
            return secure;
        };
        b->timerUtcNow = [this] { return now; };
        go->SetActive(true);
        // Passing false leaves the first frame to the caller, who can attach the panel's views
        // before it runs.
        if (load) Frame();
        return b;
    }
    void Pass(TimeSpan t) { now += t; }
    DateTime now = *DateTime::FromParts(2026, 5, 1, 12, 0, 0, 0, engine::DateTimeKind::Utc);
    bool secure = false;
    FakeArcher fakeArcher;
    FakeArcher* archer = &fakeArcher;
};

TEST_F(FlaskBuffTest, AnAttackBuffRunsItsSkillLengthenedTimeAndRechargesOnTrustedTime) {
    // The press raises level 11 to 12, and each level is worth 1 percent, hence the permanent
    // 0.12.
    MyGame::PPAdapter::SetInt("AttackBuffLevel", 11);
    MyGame::PPAdapter::SetInt("FlaskBuffChargeSystemVersion", 1);
    FlaskBuff* buffs = Make();
    // 900 s lengthened by 0.2 gives the 1080 s, or 18 minutes, expected below.
    buffs->SetDurationBonusFromSkillTree(0.2f);
    buffs->OnAttackDamageButtonClicked();
    EXPECT_TRUE(buffs->IsActive(FlaskBuff::AttackDamage));
    EXPECT_FLOAT_EQ(buffs->buffs[FlaskBuff::AttackDamage].timeLeft, 1080);
    EXPECT_EQ(buffs->LevelText(FlaskBuff::AttackDamage), "Lvl 12/50");
    EXPECT_EQ(buffs->ChargesText(FlaskBuff::AttackDamage), "(2/3)\n<i>Recharging...</i>");
    EXPECT_FLOAT_EQ(archer->permanent(), 0.12f);
    EXPECT_FLOAT_EQ(archer->temporary(), 0.5f);
    EXPECT_EQ(buffs->DescriptionText(FlaskBuff::AttackDamage),
              "Increase attack damage by +50%\n<color=green>(+12% permanent)</color>");
    EXPECT_EQ(buffs->ButtonText(FlaskBuff::AttackDamage), "Buff active: 18m 00s");

    // The press came without secure time, so no recharge was timed; the first frame that has it
    // starts the three-hour clock.
    secure = true;
    Frame();
    EXPECT_EQ(buffs->ChargesText(FlaskBuff::AttackDamage), "(2/3)\n<i>Next charge in 03h 00m 00s</i>");
    EXPECT_EQ(buffs->ChargesText(FlaskBuff::SoulChance), "(3/3)\n<i>Next charge in 03h 00m 00s</i>")
        << "one clock for all four";

    // The skill bonus changes the run's length, not its time left.
    const float left = buffs->buffs[FlaskBuff::AttackDamage].timeLeft;
    buffs->SetDurationBonusFromSkillTree(0.5f);
    EXPECT_FLOAT_EQ(buffs->buffs[FlaskBuff::AttackDamage].durationTotal, 1350);
    EXPECT_FLOAT_EQ(buffs->buffs[FlaskBuff::AttackDamage].timeLeft, left);

    // 3500 frames of at most a third of a second make some 1166 s, enough to outlast the 1080 s
    // left.
    Frames(3500, 1.0f);  // frames count at most a third of a second each
    EXPECT_FALSE(buffs->IsActive(FlaskBuff::AttackDamage));
    EXPECT_FLOAT_EQ(archer->temporary(), 0);
    EXPECT_FLOAT_EQ(archer->permanent(), 0.12f) << "the level stays";
}

TEST_F(FlaskBuffTest, OneClockRefillsEveryBuffBelowTheLimitThenStops) {
    secure = true;
    MyGame::PPAdapter::SetInt("FlaskBuffChargeSystemVersion", 1);
    // One buff starts at 1 charge and the press takes another from 3 to 2, so the single clock has
    // two different gaps to fill.
    MyGame::PPAdapter::SetInt("SoulBuffCharges", 1);
    FlaskBuff* buffs = Make();
    buffs->OnAttackDamageButtonClicked();
    Frame();
    ASSERT_EQ(buffs->buffs[FlaskBuff::AttackDamage].charges, 2);
    const DateTime started = now;
    EXPECT_EQ(buffs->_nextRechargeUtc, started + TimeSpan::FromHours(3));

    Pass(TimeSpan::FromHours(3));
    Frame();
    EXPECT_EQ(buffs->buffs[FlaskBuff::SoulChance].charges, 2);
    EXPECT_EQ(buffs->buffs[FlaskBuff::AttackDamage].charges, 3);
    EXPECT_EQ(buffs->_nextRechargeUtc, started + TimeSpan::FromHours(6));

    // Seven hours on: the one step due is paid, then every buff is full and the clock stops.
    Pass(TimeSpan::FromHours(7));
    // The clock now stands at ten hours, past the step due at six. That step fills the last gap,
    // so nothing is owed for the one that would fall at nine.
    Frame();
    EXPECT_EQ(buffs->buffs[FlaskBuff::SoulChance].charges, 3);
    EXPECT_TRUE(buffs->AreAllChargesFull());
    // MinValue stands for no recharge pending, and saving it leaves no key behind instead of a
    // zero date.
    EXPECT_EQ(buffs->_nextRechargeUtc, DateTime::MinValue);
    EXPECT_EQ(buffs->NextChargeLine(), "<i>Charges full</i>");
    buffs->ForcePersistCurrentState();
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("FlaskBuffNextRechargeTicks"));
}

TEST_F(FlaskBuffTest, WithoutSecureTimeNothingRechargesAndTheLineWaits) {
    MyGame::PPAdapter::SetInt("FlaskBuffChargeSystemVersion", 1);
    MyGame::PPAdapter::SetInt("GameSpeedBuffCharges", 2);
    MyGame::PPAdapter::SetString("FlaskBuffNextRechargeTicks", (now + TimeSpan::FromHours(1)).TicksText());
    FlaskBuff* buffs = Make();
    Pass(TimeSpan::FromHours(5));
    Frames(3);
    EXPECT_EQ(buffs->buffs[FlaskBuff::GameSpeed].charges, 2);
    EXPECT_EQ(buffs->NextChargeLine(), "<i>Waiting for server time...</i>");
}

TEST_F(FlaskBuffTest, SavedValuesAreHeldToTheirRanges) {
    MyGame::PPAdapter::SetInt("FlaskBuffChargeSystemVersion", 1);
    // Too many charges come down to 3 and too high a level to 50; a negative time left counts as
    // not running, and text that is not a tick count as no recharge pending.
    MyGame::PPAdapter::SetInt("SoulBuffCharges", 5);
    MyGame::PPAdapter::SetInt("HealthBuffLevel", 70);
    MyGame::PPAdapter::SetFloat("AttackBuffTimeLeft", -5);
    MyGame::PPAdapter::SetString("FlaskBuffNextRechargeTicks", "soon");
    FlaskBuff* buffs = Make();
    EXPECT_EQ(buffs->buffs[FlaskBuff::SoulChance].charges, 3);
    EXPECT_EQ(buffs->buffs[FlaskBuff::MaxHealth].level, 50);
    EXPECT_FALSE(buffs->IsActive(FlaskBuff::AttackDamage));
    EXPECT_EQ(buffs->_nextRechargeUtc, DateTime::MinValue);
}

TEST_F(FlaskBuffTest, ASaveWithoutTheChargeVersionRefillsAndWritesIt) {
    // Both counts are overwritten, since a save without the version key is refilled on load. Tests
    // that need their seeded charges to survive write the key first.
    MyGame::PPAdapter::SetInt("SoulBuffCharges", 0);
    MyGame::PPAdapter::SetInt("AttackBuffCharges", 1);
    FlaskBuff* buffs = Make();
    for (const auto& b : buffs->buffs) EXPECT_EQ(b.charges, 3);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("FlaskBuffChargeSystemVersion", 0), 1);
}

TEST_F(FlaskBuffTest, TheOlderSingleFlagSpendsEveryFirstUse) {
    MyGame::PPAdapter::SetInt("FlaskBuffFirstFreeUsed", 1);
    FlaskBuff* buffs = Make();
    for (int k = 0; k < FlaskBuff::KindCount; ++k)
        EXPECT_EQ(buffs->ButtonText(static_cast<FlaskBuff::Kind>(k)), "Activate");
}

TEST_F(FlaskBuffTest, AClickOnARunningOrEmptyBuffChangesNothingAndLevelFiftyStays) {
    MyGame::PPAdapter::SetInt("FlaskBuffChargeSystemVersion", 1);
    MyGame::PPAdapter::SetInt("SoulBuffLevel", 50);
    MyGame::PPAdapter::SetInt("HealthBuffCharges", 0);
    FlaskBuff* buffs = Make();
    EXPECT_EQ(buffs->ButtonText(FlaskBuff::SoulChance), "Activate\nFree");
    buffs->OnSoulChanceButtonClicked();
    EXPECT_EQ(buffs->buffs[FlaskBuff::SoulChance].level, 50);
    // 1 plus 50 levels at 1 percent plus the temporary 0.5 makes 2.0; without the temporary part
    // it is 1.5.
    EXPECT_FLOAT_EQ(buffs->SoulChanceMultiplier(), 2.0f);
    EXPECT_FLOAT_EQ(buffs->SoulChanceMultiplierWithoutTemporary(), 1.5f);
    buffs->OnSoulChanceButtonClicked();
    EXPECT_EQ(buffs->buffs[FlaskBuff::SoulChance].charges, 2) << "a running buff does not start again";
    buffs->OnMaxHealthButtonClicked();
    EXPECT_FALSE(buffs->IsActive(FlaskBuff::MaxHealth));
    EXPECT_EQ(buffs->buffs[FlaskBuff::MaxHealth].level, 0);
}

TEST_F(FlaskBuffTest, ThePanelShowsEachBuffAndGreysTheOpenerWhenAllAreEmpty) {
    MyGame::PPAdapter::SetInt("FlaskBuffChargeSystemVersion", 1);
    FlaskBuff* buffs = Make(false);
    auto* canvas = engine::UiFactory::CreateCanvas("Panel", 0);
    FlaskBuff::View& v = buffs->views[FlaskBuff::AttackDamage];
    v.button = engine::UiFactory::CreateButton("Attack", &canvas->transform(), "");
    v.buttonText = engine::UiFactory::CreateLabel("ButtonText", &canvas->transform(), "");
    v.chargesText = engine::UiFactory::CreateLabel("Charges", &canvas->transform(), "");
    v.levelText = engine::UiFactory::CreateLabel("Level", &canvas->transform(), "");
    v.fill = engine::UiFactory::CreateImage("Fill", &canvas->transform());
    buffs->buffAvailableImage = engine::UiFactory::CreateImage("Opener", &canvas->transform());
    Frame();
    // The press goes through the view's own button, so it also shows that the first frame
    // connected it to the buff.
    v.button->onClick.Raise();
    // Set by hand to 780 of 900 s, which gives the 13 minutes and the fill fraction checked below.
    buffs->buffs[FlaskBuff::AttackDamage].timeLeft = 780;
    buffs->RefreshPanel();
    EXPECT_EQ(v.chargesText->text(), "(2/3)\n<i>Recharging...</i>");
    EXPECT_EQ(v.levelText->text(), "Lvl 1/50");
    EXPECT_EQ(v.buttonText->text(), "Buff active: 13m 00s");
    EXPECT_NEAR(v.fill->fillAmount, 780.0f / 900.0f, 1e-3f);
    EXPECT_FALSE(v.button->interactable);
    EXPECT_EQ(buffs->buffAvailableImage->color, engine::Color::White());
    for (auto& b : buffs->buffs) b.charges = 0;
    buffs->RefreshPanel();
    EXPECT_EQ(buffs->buffAvailableImage->color, (engine::Color{157.0f / 255.0f, 162.0f / 255.0f, 160.0f / 255.0f, 1}));
}

TEST_F(FlaskBuffTest, TheGameSpeedBuffPushesThroughTheSpeedControl) {
    // The speed control exists before the buffs are built, so loading can find it and hand it 4
    // levels at 1 percent. The press makes that 5 levels plus the temporary 0.5, so 0.55.
    auto* speed = engine::GameObject::Create("FastForward")->AddComponent<FastForward>();
    MyGame::PPAdapter::SetInt("GameSpeedBuffLevel", 4);
    FlaskBuff* buffs = Make();
    EXPECT_FLOAT_EQ(speed->GetTotalAdditiveBonus(), 0.04f) << "found and given the permanent bonus";
    buffs->OnGameSpeedButtonClicked();
    EXPECT_FLOAT_EQ(speed->GetTotalAdditiveBonus(), 0.55f);
}

TEST_F(FlaskBuffTest, TimeAwayRunsTimersDownByTheShorterOfTheGapAndTheStamp) {
    MyGame::PPAdapter::SetInt("FlaskBuffChargeSystemVersion", 1);
    FlaskBuff* buffs = Make();
    buffs->OnSoulChanceButtonClicked();  // 15 minutes, stamped now
    buffs->buffs[FlaskBuff::SoulChance].timeLeft = 600;
    Pass(TimeSpan::FromMinutes(20));
    // The stamp is 20 minutes old and the gap passed in is an hour; the shorter, 1200 s, is taken
    // from the 600 s left.
    buffs->AdvanceActiveTimersForOffline(TimeSpan::FromHours(1), now);
    EXPECT_FALSE(buffs->IsActive(FlaskBuff::SoulChance)) << "20 minutes away end a buff with 10 left";

    buffs->OnAttackDamageButtonClicked();  // 900 s, stamped now
    Pass(TimeSpan::FromMinutes(5));
    // This press was stamped later, so only 300 s come off the 900 even though the same hour is
    // passed in.
    buffs->AdvanceActiveTimersForOffline(TimeSpan::FromHours(1), now);
    EXPECT_NEAR(buffs->buffs[FlaskBuff::AttackDamage].timeLeft, 600, 0.01f) << "the stamp is 5 minutes old";
    EXPECT_FLOAT_EQ(buffs->SoulChanceTemporaryRemainingSeconds(), 0);
}

TEST_F(FlaskBuffTest, TheFlaskAndBuffKeysComeBackAfterARestart) {
    SoulBank* bank = MakeBank();
    Bound(bank, 10, 3);
    bank->SetTotal(23);
    MyGame::PPAdapter::SetInt("PlayerLevel", 4);
    secure = true;
    FlaskBuff* buffs = Make();
    buffs->OnMaxHealthButtonClicked();
    Frames(10, 1.0f);
    buffs->ForcePersistCurrentState();
    const float left = buffs->buffs[FlaskBuff::MaxHealth].timeLeft;
    const DateTime next = buffs->_nextRechargeUtc;

    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SoulBank* again = MakeBank();
    EXPECT_EQ(again->Total, 23);
    FlaskManagerBody* flask = MakeFlask(flasktest::DefaultLevels());
    EXPECT_EQ(flask->level.Current(), 4);
    FlaskBuff* loaded = Make();
    EXPECT_TRUE(loaded->IsActive(FlaskBuff::MaxHealth));
    // The clock is not moved across the restart, so the loaded buff loses no time away; the 0.1 s
    // tolerance leaves room for the frame in Make.
    EXPECT_NEAR(loaded->buffs[FlaskBuff::MaxHealth].timeLeft, left, 0.1f);
    EXPECT_EQ(loaded->buffs[FlaskBuff::MaxHealth].charges, 2);
    EXPECT_EQ(loaded->buffs[FlaskBuff::MaxHealth].level, 1);
    EXPECT_EQ(loaded->_nextRechargeUtc, next);
    EXPECT_EQ(loaded->ButtonText(FlaskBuff::SoulChance), "Activate\nFree");
    EXPECT_NE(loaded->ButtonText(FlaskBuff::MaxHealth).find("Buff active"), std::string::npos);
}

TEST_F(FlaskBuffTest, ThePrestigeResetStopsAndRefillsButKeepsLevels) {
    secure = true;
    FlaskBuff* buffs = Make();
    buffs->OnAttackDamageButtonClicked();
    // Starts the recharge clock, so the reset has one to stop.
    Frame();
    buffs->ResetForPrestige();
    EXPECT_FALSE(buffs->HasAnyActiveBuff());
    EXPECT_TRUE(buffs->AreAllChargesFull());
    EXPECT_EQ(buffs->buffs[FlaskBuff::AttackDamage].level, 1);
    EXPECT_FLOAT_EQ(archer->temporary(), 0);
    // Full charges and no running buff need no times, so the reset leaves neither key in the
    // store.
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("FlaskBuffNextRechargeTicks"));
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("FlaskBuffActiveTimerLastUtcTicks"));
}

}  // namespace
