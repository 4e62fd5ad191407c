// Work handed to the main thread: taken in order, one at a time, so an action that queues
// more sees it run in the same drain; a cloned owner starts with nothing queued.
#include "services/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MainThreadQueueTest, ActionsRunInOrderAndOneQueuedByAnActionRunsInTheSameDrain) {
    MainThreadQueue queue;
    std::string ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&queue] {
            for (int i = 0; i < 100; ++i) queue.Push([] {});
        });
    for (auto& t : threads) t.join();
    queue.Push({});  // dropped
    EXPECT_EQ(queue.Count(), 400u);
    const MainThreadQueue copy = queue;
    EXPECT_EQ(copy.Count(), 0u) << "a copy starts empty";
    while (queue.Take()) {}

    queue.Push([&] {
        ran += "a";
        queue.Push([&] { ran += "c"; });
    });
    queue.Push([&] { ran += "b"; });
    while (auto action = queue.Take()) action();
    EXPECT_EQ(ran, "abc");
    EXPECT_EQ(queue.Count(), 0u);
}

}  // namespace
