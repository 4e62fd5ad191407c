// The eternal slot's refill on its own: the due time in the store, missed steps paid at
// once in phase, the time until full, and the countdown over the flask.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskEternalRefill.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/FlaskTuning.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

// Four charges of 5 souls.
struct FakeBank final : FlaskEternalRefill::Host {
    // The bank starts empty and is full at 20 souls. The tests set the total directly and let the
    // refill see it only through the two host methods.
    int total = 0, max = 20, per = 5;
    bool RefillBankFull() const override { return total >= max; }
    // Charges become souls and stop at the maximum: 7 souls and 3 charges would make 22, and 20
    // are kept.
    void GrantRefillCharges(int charges) override { total = std::min(max, total + charges * per); }
};

class FlaskEternalRefillTest : public savetest::SaveTest {
protected:
    FlaskTuning tuning;
    FakeBank bank;
    // A fixed moment, so every due time below is an exact offset from it and the results don't
    // depend on the clock.
    const DateTime now = *DateTime::FromTicks(638000000000000000, engine::DateTimeKind::Utc);
};

TEST_F(FlaskEternalRefillTest, MissedStepsArePaidAtOnceAndTheTimerKeepsItsPhase) {
    FlaskEternalRefill refill;
    bank.total = 5;
    // At 20 minutes a step, steps fell due 30 and 10 minutes ago. Two charges lift 5 souls to 15,
    // and the next step comes 10 minutes from now, which is the old due time plus 40. Counting
    // afresh from now would give 20 minutes and lose the phase.
    const DateTime due = now - TimeSpan::FromMinutes(30);
    refill.SetDue(due);
    refill.Tick(bank, tuning, now);
    EXPECT_EQ(bank.total, 15) << "two steps: the one due and the one missed";
    ASSERT_TRUE(refill.Due());
    EXPECT_EQ(*refill.Due(), due + TimeSpan::FromMinutes(40));
    EXPECT_EQ(FlaskSaveKeys::EternalRefillEndTicks.Get(), refill.Due()->TicksText());

    bank.total = 7;
    // Steps fell due 50, 30 and 10 minutes ago. The bank is full after them, so the due time goes
    // from the object and from the store.
    refill.SetDue(now - TimeSpan::FromMinutes(50));
    refill.Tick(bank, tuning, now);
    EXPECT_EQ(bank.total, 20) << "three steps fill it";
    EXPECT_FALSE(refill.Due()) << "a full bank runs no timer";
    EXPECT_FALSE(FlaskSaveKeys::EternalRefillEndTicks.Has());

    // Two charges are missing and no timer runs, so this tick only sets a due time one interval
    // ahead.
    bank.total = 10;
    refill.Tick(bank, tuning, now);
    ASSERT_TRUE(refill.Due()) << "a missing charge starts the timer";
    EXPECT_EQ(*refill.Due(), now + TimeSpan::FromMinutes(20));
    EXPECT_EQ(bank.total, 10) << "nothing is paid before it falls due";

    // 0.2 minutes would be a step of 12 seconds; the interval is raised to a whole minute.
    tuning.eternalHourlyRefillMinutes = 0.2f;
    EXPECT_EQ(FlaskEternalRefill::Interval(tuning), TimeSpan::FromMinutes(1)) << "never under a minute";
}

TEST_F(FlaskEternalRefillTest, TheStoredDueTimeComesBackAndABadOneIsDropped) {
    FlaskEternalRefill refill;
    refill.SetDue(now);
    // A new object has no due time of its own, so whatever it reports after Load was read from the
    // store.
    FlaskEternalRefill again;
    again.Load();
    ASSERT_TRUE(again.Due());
    EXPECT_EQ(*again.Due(), now);
    // No number, zero, a negative number, and digits followed by letters. The last shows that the
    // whole text has to be a number, not just its start. A rejected text is deleted as well, so it
    // isn't read again at the next load.
    for (const char* text : {"soon", "0", "-5", "12abc"}) {
        FlaskSaveKeys::EternalRefillEndTicks.Set(text);
        again.Load();
        EXPECT_FALSE(again.Due()) << text;
        EXPECT_FALSE(FlaskSaveKeys::EternalRefillEndTicks.Has()) << text;
    }
    // The loop has left the key deleted, so a due time is stored again to give the prestige
    // something to clear.
    refill.SetDue(now);
    refill.ForgetForPrestige();
    EXPECT_FALSE(refill.Due());
    EXPECT_FALSE(FlaskSaveKeys::EternalRefillEndTicks.Has());
}

TEST_F(FlaskEternalRefillTest, TheTimeUntilFullCountsTheStepsAfterTheOneDue) {
    FlaskEternalRefill refill;
    TimeSpan time;
    EXPECT_FALSE(refill.TryGetTimeUntilFull(tuning, 0, 5, time, now)) << "nothing missing";
    // 11 missing souls at 5 a charge round up to 3 charges, and 3 steps of 20 minutes make 60.
    EXPECT_TRUE(refill.TryGetTimeUntilFull(tuning, 11, 5, time, now));
    EXPECT_EQ(time, TimeSpan::FromMinutes(60)) << "three charges, no timer: three whole steps";
    // The first of the three steps is now 5 minutes away, and two whole ones follow: 5 + 20 + 20 =
    // 45.
    refill.SetDue(now + TimeSpan::FromMinutes(5));
    EXPECT_TRUE(refill.TryGetTimeUntilFull(tuning, 11, 5, time, now));
    EXPECT_EQ(time, TimeSpan::FromMinutes(45));
    // Three charges at two a step need two steps, since the half-used second one still counts: 5 +
    // 20 = 25.
    tuning.eternalRefillChargesPerTick = 2;
    EXPECT_TRUE(refill.TryGetTimeUntilFull(tuning, 11, 5, time, now));
    EXPECT_EQ(time, TimeSpan::FromMinutes(25)) << "two charges a step";
    tuning.eternalHourlyRefillEnabled = false;
    EXPECT_FALSE(refill.TryGetTimeUntilFull(tuning, 11, 5, time, now));
}

TEST_F(FlaskEternalRefillTest, TheCountdownShowsOnlyWhenAskedAndReadsReadyWithoutATimer) {
    // Hours appear only once there is one: 3723 seconds are 1 hour, 2 minutes and 3 seconds. Parts
    // of a second are cut off, and a span below zero reads as zero.
    const std::pair<TimeSpan, const char*> texts[] = {{TimeSpan::FromSeconds(19 * 60 + 5), "19:05"},
                                                       {TimeSpan::FromSeconds(3723), "01:02:03"},
                                                       {TimeSpan::FromMilliseconds(400), "00:00"},
                                                       {TimeSpan::FromSeconds(-5), "00:00"}};
    for (auto [span, text] : texts) EXPECT_EQ(FlaskEternalRefill::FormatRemainingCountdown(span), text);

    FlaskEternalRefill refill;
    refill.UpdateOverlay(tuning, now, true);  // no overlay bound: nothing to do
    auto* panel = engine::UiFactory::CreateImage("Overlay", nullptr)->gameObject();
    auto* label = engine::UiFactory::CreateLabel("Countdown", nullptr, "");
    refill.BindOverlay(panel, label);
    refill.SetDue(now + TimeSpan::FromSeconds(19 * 60 + 5));
    refill.UpdateOverlay(tuning, now, true);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text(), "+1 charge in 19:05");
    EXPECT_EQ(label->color, tuning.eternalRefillCountdownColor);
    // Without a due time there is nothing to count down, so the label changes to Ready while the
    // panel is still asked for.
    refill.Clear();
    refill.UpdateOverlay(tuning, now, true);
    EXPECT_EQ(label->text(), "Ready");
    refill.UpdateOverlay(tuning, now, false);
    EXPECT_FALSE(panel->activeSelf()) << "hidden while a charge is ready";
    // The update before has already hidden the panel. It is switched on by hand so that the next
    // call has something to hide.
    panel->SetActive(true);
    refill.HideOverlayIfShown();
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
