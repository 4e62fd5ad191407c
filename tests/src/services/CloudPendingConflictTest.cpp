// The save choice waiting for the player: shown while it stands, still answerable once an
// upload settled it, and raised again from its own saves without losing them.
#include "services/CloudPendingConflict.h"

#include <gtest/gtest.h>

namespace {

TEST(CloudPendingConflictTest, ItIsShownWhileItStandsAndARaiseFromItsOwnSavesKeepsThem) {
    CloudPendingConflict conflict;
    EXPECT_FALSE(conflict.Held());
    EXPECT_FALSE(conflict.ShownPreview());

    CloudSaveAccountPreview preview;
    preview.Message = "first";
    conflict.Raise({{"save_gold", "10"}}, {{"save_gold", "5"}}, SaveSlot::Eternal, preview);
    ASSERT_TRUE(conflict.Standing());
    EXPECT_EQ(conflict.ShownPreview()->Message, "first");
    EXPECT_EQ(conflict.Slot(), SaveSlot::Eternal);

    // An upload that finished settles it: nothing is shown, the saves stay for a choice.
    conflict.Settle();
    EXPECT_FALSE(conflict.Standing());
    EXPECT_FALSE(conflict.ShownPreview());
    EXPECT_TRUE(conflict.Held());
    conflict.KeepStanding();
    EXPECT_TRUE(conflict.Standing());

    // The cloud changed again: raised anew from its own device save.
    preview.Message = "again";
    conflict.Raise(conflict.Local(), {{"save_gold", "7"}}, *conflict.Slot(), preview);
    EXPECT_EQ(conflict.Local().at("save_gold"), "10");
    EXPECT_EQ(conflict.Remote().at("save_gold"), "7");
    EXPECT_EQ(conflict.ShownPreview()->Message, "again");

    conflict.Clear();
    EXPECT_FALSE(conflict.Held());
    EXPECT_FALSE(conflict.Slot());
    EXPECT_TRUE(conflict.Local().empty());
}

}  // namespace
