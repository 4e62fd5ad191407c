// Captured slot uploads go oldest first; a drain that finishes an upload drops only that one,
// even when the queue was emptied and refilled while it was on its way.
#include "services/CloudCapturedUploads.h"

#include <gtest/gtest.h>

namespace {

CapturedSnapshotFlush Capture(const char* reason, SaveSlot slot) {
    CapturedSnapshotFlush flush;
    flush.Reason = reason;
    flush.Slot = slot;
    return flush;
}

TEST(CloudCapturedUploadsTest, ADrainDropsOnlyTheUploadItSent) {
    CloudCapturedUploads uploads;
    const uint64_t first = uploads.Push(Capture("slot-switch", SaveSlot::Normal)).Sequence;
    uploads.Push(Capture("slot-switch", SaveSlot::Eternal));
    ASSERT_EQ(uploads.Count(), 2u);
    EXPECT_EQ(uploads.Front().Slot, SaveSlot::Normal) << "oldest first";

    // A resolved conflict empties the queue while the first upload is on its way, and a
    // new capture comes in: the finished upload must not take the new one with it.
    uploads.Clear();
    const uint64_t later = uploads.Push(Capture("slot-switch", SaveSlot::Normal)).Sequence;
    EXPECT_NE(later, first);
    uploads.PopSent(first);
    EXPECT_EQ(uploads.Count(), 1u);
    uploads.PopSent(later);
    EXPECT_TRUE(uploads.Empty());

    {
        CloudCapturedUploads::DrainHold hold(uploads);
        EXPECT_TRUE(uploads.Draining()) << "one drain at a time";
    }
    EXPECT_FALSE(uploads.Draining());
}

}  // namespace
