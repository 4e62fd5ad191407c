/*
 * Exercises SpellCasts, which holds at most one recharge routine for a spell copy, plus a slot
 * route callback and a cooldown reset event. The test coroutine logs its id to `ticks` on each
 * step, so the vector shows which routines started and whether they still run. Frames are advanced
 * by hand between the checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellCasts.h"
#include "support/EngineFixture.h"

namespace {

class SpellCastsTest : public vtest::EngineTest {
protected:
    engine::Component* host = nullptr;
    SpellCasts casts;
    std::vector<int> ticks;
    void SetUp() override {
        EngineTest::SetUp();
        host = engine::GameObject::Create("Host")->AddComponent<engine::RectTransform>();
    }
    static SpellInstanceRef Copy() { return std::make_shared<SpellInstance>(std::make_shared<Spell>(), 1, 0, 4); }
    // Counts a tick a frame until stopped; ends at once (taking its entry out) when told to.
    engine::Routine Recharge(SpellInstanceRef copy, int id, bool endAtOnce) {
        if (endAtOnce) {
            // The routine reports its own end before returning, from inside its first step, while
            // StartRecharge has not yet returned.
            casts.Finished(copy.get());
            co_return;
        }
        while (true) {
            ticks.push_back(id);
            co_await engine::NextFrame{};
        }
    }
};

TEST_F(SpellCastsTest, OneRechargeACopyUntilAllStop) {
    SpellInstanceRef a = Copy(), b = Copy();
    casts.StartRecharge(*host, a, Recharge(a, 1, false));
    // Calling Recharge only builds the coroutine and its body waits, so a dropped one leaves no 2
    // in `ticks`.
    casts.StartRecharge(*host, a, Recharge(a, 2, false));  // already recharging: dropped
    casts.StartRecharge(*host, b, Recharge(b, 3, false));
    casts.StartRecharge(*host, nullptr, Recharge(nullptr, 4, false));
    EXPECT_TRUE(casts.Recharging(a.get()));
    EXPECT_EQ(casts.RechargeCount(), 2);
    EXPECT_EQ(ticks, (std::vector<int>{1, 3})) << "each runs its first step as it starts";

    Frame();
    // Routines 1 and 3 logged once at the start and once in this frame: 2 + 2 = 4.
    EXPECT_EQ(ticks.size(), 4u);
    casts.StopAll(*host);
    EXPECT_EQ(casts.RechargeCount(), 0);
    Frames(3);
    EXPECT_EQ(ticks.size(), 4u) << "stopped routines run no more";
    casts.StartRecharge(*host, a, Recharge(a, 5, false));
    EXPECT_TRUE(casts.Recharging(a.get())) << "a copy may recharge again once stopped";
}

TEST_F(SpellCastsTest, ARechargeWithNothingToDoTakesItsEntryOutAtOnce) {
    SpellInstanceRef full = Copy();
    casts.StartRecharge(*host, full, Recharge(full, 1, true));
    EXPECT_FALSE(casts.Recharging(full.get())) << "the entry went in before the routine ran, so it could leave";
    EXPECT_EQ(casts.RechargeCount(), 0);
}

TEST_F(SpellCastsTest, TheSlotRouteAndTheResetEvent) {
    // With no route set the returned callable tests false, so callers can check it before calling.
    EXPECT_FALSE(casts.SlotCastRoute());
    int routed = -1;
    casts.SetSlotCastRoute([&](int slot) { routed = slot; });
    casts.SlotCastRoute()(4);
    EXPECT_EQ(routed, 4);

    int resets = 0;
    auto sub = casts.CooldownsReset().Subscribe([&] { ++resets; });
    casts.CooldownsReset().Raise();
    EXPECT_EQ(resets, 1);
}

}  // namespace
