// The password-hashing gate: a few holders, a short queue, and nothing more waits.
#include "server/Throttle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

TEST(HashGate, TwoHoldTwoWaitAndTheNextIsRefusedWithoutWaiting) {
    services::HashGate gate(2, 2);
    std::optional<services::HashGate::Slot> first = gate.Enter(0);
    std::optional<services::HashGate::Slot> second = gate.Enter(0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(gate.Running(), 2);

    std::atomic<int> admitted{0};
    std::vector<std::thread> queued;
    for (int i = 0; i < 2; ++i)
        queued.emplace_back([&] {
            if (auto slot = gate.Enter(60 * 1000)) ++admitted;
        });
    while (gate.Waiting() < 2) std::this_thread::yield();
    // A queued caller would hold this test for a minute: a full queue answers at once.
    EXPECT_FALSE(gate.Enter(60 * 1000).has_value());

    first.reset();
    second.reset();
    for (auto& t : queued) t.join();
    EXPECT_EQ(admitted, 2);
    EXPECT_EQ(gate.Running(), 0);
    EXPECT_TRUE(gate.Enter(0).has_value());
}

TEST(HashGate, AWaitPastItsBoundGivesUp) {
    services::HashGate gate(1, 1);
    auto held = gate.Enter(0);
    ASSERT_TRUE(held);
    EXPECT_FALSE(gate.Enter(1).has_value());
    EXPECT_EQ(gate.Waiting(), 0);
}

}  // namespace
