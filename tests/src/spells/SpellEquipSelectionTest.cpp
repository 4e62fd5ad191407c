/*
 * Checks the small state behind equipping: a spell waiting for a slot, a slot waiting for a spell,
 * and the focused slot. Ending a choice reports whether one was running and clears what it held,
 * so a second end reports false.
 */
#include <gtest/gtest.h>

#include <memory>

#include "spells/SpellEquipSelection.h"

namespace {

TEST(SpellEquipSelection, EachChoiceSaysWhetherItWasRunningWhenItEnds) {
    SpellEquipSelection s;
    EXPECT_FALSE(s.EndSlotChoice());
    EXPECT_FALSE(s.EndSpellChoice());

    auto meteor = std::make_shared<Spell>();
    s.BeginSlotChoice(meteor);
    EXPECT_TRUE(s.ChoosingSlot());
    EXPECT_EQ(s.SpellToPlace(), meteor);
    EXPECT_TRUE(s.EndSlotChoice());
    EXPECT_FALSE(s.ChoosingSlot());
    EXPECT_EQ(s.SpellToPlace(), nullptr);
    EXPECT_FALSE(s.EndSlotChoice()) << "once";

    s.BeginSpellChoice(3);
    EXPECT_TRUE(s.ChoosingSpell());
    EXPECT_EQ(s.SlotToFill(), 3);
    EXPECT_TRUE(s.EndSpellChoice());
    EXPECT_EQ(s.SlotToFill(), -1);
    EXPECT_FALSE(s.EndSpellChoice());
}

TEST(SpellEquipSelection, TheFocusedSlotChangesOnlyToANewSlotInRange) {
    SpellEquipSelection s;
    EXPECT_EQ(s.Focused(), -1);
    EXPECT_FALSE(s.SetFocused(-1, 6));
    EXPECT_TRUE(s.SetFocused(2, 6));
    EXPECT_FALSE(s.SetFocused(2, 6));
    // Slots run from 0 to 5, so 6 clears the focus. That still counts as a change, from 2 to none;
    // the -4 below finds no focus to clear and reports false.
    EXPECT_TRUE(s.SetFocused(6, 6)) << "out of range: none";
    EXPECT_EQ(s.Focused(), -1);
    EXPECT_FALSE(s.SetFocused(-4, 6));
}

}  // namespace
