// What a view hid: the first hide is remembered, later hides while hidden change nothing,
// and it is given back once.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "cards/RememberedVisibility.h"

namespace {

TEST(RememberedVisibilityTest, TheFirstHideIsRememberedAndGivenBackOnce) {
    RememberedVisibility<3> shown;
    EXPECT_EQ(shown.Take(), std::nullopt) << "nothing hidden yet";
    shown.Remember({true, false, true});
    shown.Remember({false, false, false});  // hidden again while hidden: all read as off now
    EXPECT_TRUE(shown.Stored());
    EXPECT_EQ(shown.Take(), (std::array<bool, 3>{true, false, true}));
    EXPECT_FALSE(shown.Stored());
    EXPECT_EQ(shown.Take(), std::nullopt) << "given back once";

    shown.Remember({false, true, false});
    EXPECT_EQ(shown.Take(), (std::array<bool, 3>{false, true, false})) << "a new hide is remembered afresh";
}

}  // namespace
