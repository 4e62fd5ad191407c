// A cloud that cannot be read is asked again 30 s after the first failure, the wait doubling
// to at most 30 minutes; a load that reads the cloud ends the wait at once.
#include "services/CloudLoadBackoff.h"

#include <gtest/gtest.h>

namespace {

TEST(CloudLoadBackoffTest, TheWaitDoublesToHalfAnHourAndAReadEndsIt) {
    CloudLoadBackoff backoff;
    EXPECT_FALSE(backoff.Waiting(0));
    const struct {
        int failures;
        double wait;
    } cases[] = {{1, 30}, {2, 60}, {3, 120}, {6, 960}, {7, 1800}, {40, 1800}};
    for (const auto& c : cases) {
        CloudLoadBackoff b;
        for (int i = 0; i < c.failures; ++i) b.NoteFailed(1000);
        EXPECT_EQ(b.Failed(), c.failures);
        EXPECT_TRUE(b.Waiting(1000 + c.wait - 0.001)) << c.failures;
        EXPECT_FALSE(b.Waiting(1000 + c.wait)) << c.failures;
    }
    backoff.NoteFailed(50);
    backoff.NoteFailed(50);
    ASSERT_TRUE(backoff.Waiting(60));
    backoff.NoteRead();
    EXPECT_FALSE(backoff.Waiting(60));
    EXPECT_EQ(backoff.Failed(), 0);
}

}  // namespace
