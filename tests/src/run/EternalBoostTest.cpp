// The eternal flag as the run wakes: a flag left in the normal slot is cleared with the
// revive pause and flushed, in the eternal slot it holds, and a live eternal session without
// it sets it again; whatever it becomes, a suspended run still counts as eternal for a fall.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "run/EternalBoost.h"
#include "src/app/save/SaveTestSupport.h"

using MyGame::PPAdapter;

namespace {

class Slots final : public EternalBoost::Host {
public:
    bool normal = true, eternal = false, live = false;
    mutable int liveAsked = 0;
    bool NormalSlotActive() const override { return normal; }
    bool EternalSlotActive() const override { return eternal; }
    bool HasLiveEternalSession() const override {
        ++liveAsked;
        return live;
    }
};

class EternalBoostTest : public savetest::SaveTest {};

TEST_F(EternalBoostTest, WakingSettlesTheSavedFlagBySlot) {
    const struct {
        const char* name;
        bool saved, normal, eternal, live;
        bool active;
        int savedAfter, pausedAfter;  // -1: no key
        bool flushed;
        int liveAsked;
    } cases[] = {
        {"flag left in the normal slot", true, true, false, false, false, 0, 0, true, 0},
        {"flag in the eternal slot", true, false, true, false, true, 1, 1, false, 0},
        {"live session without the flag", false, false, true, true, true, 1, -1, true, 1},
        {"eternal slot, no live session", false, false, true, false, false, -1, -1, false, 1},
        {"normal slot, no flag", false, true, false, true, false, -1, -1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PPAdapter::DeleteAll();
        PPAdapter::Save();
        if (c.saved) {
            PPAdapter::SetInt("IsPrestigeBoostActive", 1);
            PPAdapter::SetInt("PrestigePausedByRevive", 1);
        } else {
            PPAdapter::SetInt("SomethingElse", 1);  // so a flush shows
        }
        Slots slots;
        slots.normal = c.normal;
        slots.eternal = c.eternal;
        slots.live = c.live;
        EternalBoost boost;
        boost.LoadOnWake(slots);
        EXPECT_EQ(boost.Active(), c.active);
        EXPECT_EQ(PPAdapter::HasKey("IsPrestigeBoostActive") ? PPAdapter::GetInt("IsPrestigeBoostActive", 0) : -1,
                  c.savedAfter);
        EXPECT_EQ(PPAdapter::HasKey("PrestigePausedByRevive") ? PPAdapter::GetInt("PrestigePausedByRevive", 0) : -1,
                  c.pausedAfter);
        EXPECT_EQ(!Store().HasPendingChanges(), c.flushed);
        EXPECT_EQ(slots.liveAsked, c.liveAsked);
    }
}

TEST_F(EternalBoostTest, ARunHeldForTheRevivePanelIsStillEternal) {
    EternalBoost boost;
    EXPECT_FALSE(boost.InRun());
    boost.SetSuspended(true);
    EXPECT_TRUE(boost.InRun()) << "the boost is off while the panel shows";
    boost.SetSuspended(false);
    boost.SetActive(true);
    EXPECT_TRUE(boost.InRun());
}

}  // namespace
