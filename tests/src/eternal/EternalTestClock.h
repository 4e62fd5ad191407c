#pragma once
// The eternal wave's tests on a store of their own, a UTC clock they set and a network
// switch: nothing reads the machine's clock or asks the machine's network.
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "engine/data/WallClock.h"
#include "engine/net/Reachability.h"
#include "src/app/save/SaveTestSupport.h"

namespace eternaltest {

class ClockTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::WallClock::SetSource([this] { return now; });
        engine::Reachability::SetSource([this] { return online; });
    }
    void TearDown() override {
        engine::WallClock::ResetSource();
        engine::Reachability::ResetSource();
        SaveTest::TearDown();
    }
    static engine::DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return *engine::DateTime::FromParts(y, mo, d, h, mi, s, 0, engine::DateTimeKind::Utc);
    }
    // Sets the clock; going back also forgets the trusted clock's "never backwards" mark.
    void At(engine::DateTime t) {
        if (t < now) TrustedTime::ResetStatics();
        now = t;
    }
    // A new process on the same store, with the same clock and network.
    void RestartProcess() {
        Restart();
        engine::WallClock::SetSource([this] { return now; });
        engine::Reachability::SetSource([this] { return online; });
    }

    engine::DateTime now = Utc(2025, 1, 7, 12);
    bool online = true;
};

}  // namespace eternaltest
