// The boss fight's card loadout switch: there and back once, and nothing when the marked
// loadout was already worn.
#include <gtest/gtest.h>

#include <optional>

#include "cards/BossLoadoutReturn.h"

namespace {

TEST(BossLoadoutReturnTest, AFightSwitchesToTheMarkedLoadoutAndItsEndBackOnce) {
    BossLoadoutReturn r;
    EXPECT_EQ(r.OnBossSpawned(2, 0), std::optional<int>(2));
    EXPECT_TRUE(r.Active());
    EXPECT_EQ(r.OnBossFightEnded(), std::optional<int>(0));
    EXPECT_FALSE(r.Active());
    EXPECT_EQ(r.OnBossFightEnded(), std::nullopt) << "one way back per fight";
}

TEST(BossLoadoutReturnTest, WearingTheMarkedLoadoutAlreadySwitchesNothing) {
    BossLoadoutReturn r;
    r.OnBossSpawned(1, 0);
    EXPECT_EQ(r.OnBossSpawned(1, 1), std::nullopt) << "a second boss while the marked one is worn";
    EXPECT_FALSE(r.Active());
    EXPECT_EQ(r.OnBossFightEnded(), std::nullopt) << "the earlier way back is dropped with it";
}

}  // namespace
