#pragma once
// Multi-select: whether it is on and the grid's cells chosen, in the order chosen. The cells
// are the grid's own; a grid rebuild takes them out and finds the new cells by card. Owned
// by the soul armory, which draws the marks; included only by the soul cards' own sources
// (and their tests).
//
//   selection.Start(cell);                 // on, with this cell only
//   if (!selection.Remove(cell)) selection.Add(cell);
//   for (InventoryCardUI* c : selection.TakeCells()) ...   // the grid is rebuilt
#include <vector>

class InventoryCardUI;

class MultiSelection {
public:
    bool Active() const { return active_; }
    // On, with this cell alone chosen; the cells chosen before are handed back.
    std::vector<InventoryCardUI*> Start(InventoryCardUI* cell);
    // Off, nothing chosen.
    void End();
    const std::vector<InventoryCardUI*>& Cells() const { return cells_; }
    bool Empty() const { return cells_.empty(); }
    void Add(InventoryCardUI* cell) { cells_.push_back(cell); }
    // False when the cell was not chosen.
    bool Remove(InventoryCardUI* cell);
    // The chosen cells, none chosen afterwards (the mode stays as it is).
    std::vector<InventoryCardUI*> TakeCells();

private:
    bool active_ = false;
    std::vector<InventoryCardUI*> cells_;  // in the order chosen
};
