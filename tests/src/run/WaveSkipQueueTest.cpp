// The wave-skip celebration's queue: only a skip past wave 1 in the normal slot waits, and
// only the entry text of that world and wave plays it; any other entry text drops it.
#include <gtest/gtest.h>

#include "run/WaveSkipQueue.h"

namespace {

TEST(WaveSkipQueue, OnlyASkipPastTheFirstWaveInTheNormalSlotWaits) {
    WaveSkipQueue q;
    q.Queue(true, 4, 1);
    EXPECT_FALSE(q.Pending()) << "starting at wave 1 skips nothing";
    q.Queue(false, 4, 3);
    EXPECT_FALSE(q.Pending()) << "the eternal slot shows no celebration";
    q.SetEnabled(false);
    q.Queue(true, 4, 3);
    EXPECT_FALSE(q.Pending()) << "switched off by the designer";
    q.SetEnabled(true);
    q.Queue(true, 4, 3);
    EXPECT_TRUE(q.Pending());
}

TEST(WaveSkipQueue, TheFirstEntryTextPlaysItWhenWorldAndWaveMatchAndDropsItOtherwise) {
    struct Case {
        const char* name;
        int queuedWorld, queuedWave;
        bool normalSlot;
        int world, wave;
        bool plays;
    } cases[] = {
        {"this world and wave", 4, 3, true, 4, 3, true},
        {"another wave", 4, 3, true, 4, 2, false},
        {"another world", 4, 3, true, 5, 3, false},
        {"the slot changed since", 4, 3, false, 4, 3, false},
        {"the boss wave", 4, 5, true, 4, 5, false},
    };
    for (const Case& c : cases) {
        WaveSkipQueue q;
        q.Queue(true, c.queuedWorld, c.queuedWave);
        int target = -7;
        EXPECT_EQ(q.TryConsume(c.normalSlot, c.world, c.wave, target), c.plays) << c.name;
        EXPECT_EQ(target, c.plays ? c.wave : 1) << c.name;
        EXPECT_FALSE(q.Pending()) << c.name << ": taken either way";
    }
    WaveSkipQueue empty;
    int target = -7;
    EXPECT_FALSE(empty.TryConsume(true, 1, 2, target));
    EXPECT_EQ(target, 1);
}

}  // namespace
