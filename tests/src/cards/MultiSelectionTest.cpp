// Multi-select's chosen cells: the order chosen, a fresh start, and a rebuild taking them out.
#include <gtest/gtest.h>

#include <vector>

#include "cards/MultiSelection.h"

namespace {

// Only the addresses matter: the selection never reads a cell.
InventoryCardUI* Cell(int i) {
    static char cells[4];
    return reinterpret_cast<InventoryCardUI*>(&cells[i]);
}

TEST(MultiSelectionTest, CellsStayInTheOrderChosenAndAStartBeginsAfresh) {
    MultiSelection selection;
    EXPECT_TRUE(selection.Start(Cell(0)).empty());
    EXPECT_TRUE(selection.Active());
    selection.Add(Cell(2));
    selection.Add(Cell(1));
    EXPECT_EQ(selection.Cells(), (std::vector<InventoryCardUI*>{Cell(0), Cell(2), Cell(1)}));
    EXPECT_TRUE(selection.Remove(Cell(2)));
    EXPECT_FALSE(selection.Remove(Cell(3))) << "never chosen";
    EXPECT_EQ(selection.Cells(), (std::vector<InventoryCardUI*>{Cell(0), Cell(1)}));

    EXPECT_EQ(selection.Start(Cell(3)), (std::vector<InventoryCardUI*>{Cell(0), Cell(1)})) << "handed back to unmark";
    EXPECT_EQ(selection.Cells(), std::vector<InventoryCardUI*>{Cell(3)});
    selection.End();
    EXPECT_FALSE(selection.Active());
    EXPECT_TRUE(selection.Empty());
}

TEST(MultiSelectionTest, ARebuildTakesTheCellsOutAndKeepsTheMode) {
    MultiSelection selection;
    selection.Start(Cell(1));
    selection.Add(Cell(0));
    EXPECT_EQ(selection.TakeCells(), (std::vector<InventoryCardUI*>{Cell(1), Cell(0)}));
    EXPECT_TRUE(selection.Empty());
    EXPECT_TRUE(selection.Active()) << "the new cells are found again by card";
}

}  // namespace
