// One reward per boss pair: the first boss of a limited pair pays and the second does not,
// a single boss or linked twins always pay, and a new fight hands out a new ticket.
#include <gtest/gtest.h>

#include "run/BossRewardTicket.h"

namespace {

TEST(BossRewardTicket, APairPaysOnceUnlessEachBossMayPay) {
    struct Case {
        const char* name;
        bool limitToOne, bypass;
        bool first, second;
    } cases[] = {
        {"a single boss", false, false, true, true},
        {"a pair", true, false, true, false},
        {"linked twins", true, true, true, true},
    };
    for (const Case& c : cases) {
        BossRewardTicket ticket;
        ticket.Configure(c.limitToOne, c.bypass);
        EXPECT_EQ(ticket.TryConsume(), c.first) << c.name;
        EXPECT_EQ(ticket.TryConsume(), c.second) << c.name;
    }
    BossRewardTicket ticket;
    ticket.Configure(true, false);
    ticket.TryConsume();
    ticket.Configure(true, false);
    EXPECT_TRUE(ticket.TryConsume()) << "the next pair has its own ticket";
}

}  // namespace
