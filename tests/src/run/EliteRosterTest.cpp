// The elites on the field by kind: a kind stays active while any tracked elite of it is
// listed, leaves with the first of them that goes, and the miss count is its own.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "run/EliteRoster.h"
#include "support/EngineFixture.h"

namespace {

class EliteRosterTest : public vtest::EngineTest {};

TEST_F(EliteRosterTest, AKindIsActiveFromItsFirstEliteAndLeavesWithTheFirstThatGoes) {
    auto* blue = engine::GameObject::Create("Blue");
    auto* portal = engine::GameObject::Create("Portal");
    auto* first = engine::GameObject::Create("Portal1");
    auto* second = engine::GameObject::Create("Portal2");
    auto* stray = engine::GameObject::Create("Stray");
    EliteRoster roster;
    roster.Track(portal, first);
    roster.Track(portal, second);
    roster.Track(blue, stray);
    roster.Track(nullptr, stray);  // ignored
    EXPECT_EQ(roster.ActiveKinds(), 2) << "one entry per kind";
    EXPECT_TRUE(roster.IsActive(portal));
    EXPECT_FALSE(roster.IsActive(nullptr));

    roster.Untrack(blue);  // a template is no tracked elite
    EXPECT_EQ(roster.ActiveKinds(), 2);
    roster.Untrack(second);
    EXPECT_FALSE(roster.IsActive(portal)) << "a chain's other portals still stand, but the kind may roll again";
    roster.Untrack(first);
    EXPECT_TRUE(roster.IsActive(blue));
    roster.Clear();
    EXPECT_EQ(roster.ActiveKinds(), 0);
}

TEST_F(EliteRosterTest, MissesCountUntilAPlacement) {
    EliteRoster roster;
    for (int i = 0; i < 3; ++i) roster.NoteMiss();
    EXPECT_EQ(roster.Misses(), 3);
    roster.ResetMisses();
    EXPECT_EQ(roster.Misses(), 0);
}

}  // namespace
