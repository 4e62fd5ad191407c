#include "cards/MultiSelection.h"

#include <algorithm>
#include <utility>

std::vector<InventoryCardUI*> MultiSelection::Start(InventoryCardUI* cell) {
    active_ = true;
    std::vector<InventoryCardUI*> before = TakeCells();
    cells_.push_back(cell);
    return before;
}

void MultiSelection::End() {
    active_ = false;
    cells_.clear();
}

bool MultiSelection::Remove(InventoryCardUI* cell) {
    auto at = std::find(cells_.begin(), cells_.end(), cell);
    if (at == cells_.end()) return false;
    cells_.erase(at);
    return true;
}

std::vector<InventoryCardUI*> MultiSelection::TakeCells() {
    std::vector<InventoryCardUI*> out = std::move(cells_);
    cells_.clear();
    return out;
}
