#include "cards/LockSelectMode.h"

#include "cards/Item.h"

void LockSelectMode::Start() {
    active_ = true;
    before_.clear();
}

void LockSelectMode::End() {
    active_ = false;
    before_.clear();
}

void LockSelectMode::Toggle(const ItemRef& card) {
    bool known = false;
    for (const auto& [c, locked] : before_)
        if (c.get() == card.get()) known = true;
    if (!known) before_.emplace_back(card, card->isLocked);
    card->isLocked = !card->isLocked;
}

void LockSelectMode::Revert(const std::function<void(const ItemRef&)>& shown) {
    for (const auto& [card, before] : before_) {
        card->isLocked = before;
        if (shown) shown(card);
    }
}

void LockSelectMode::SaveWithoutPending(const std::function<void()>& save) {
    if (!active_ || before_.empty()) {
        save();
        return;
    }
    std::vector<bool> shown;
    for (auto& [card, before] : before_) {
        shown.push_back(card->isLocked);
        card->isLocked = before;
    }
    save();
    for (size_t i = 0; i < before_.size(); ++i) before_[i].first->isLocked = shown[i];
}
