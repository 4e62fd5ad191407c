#pragma once
// Lock-select mode: whether it is on, and each card toggled in it with its lock from before
// the mode, so leaving it any way but the end-lock button puts every lock back, and a save
// made while it is on stores only confirmed locks. Owned by the soul armory, which draws
// the circles and icons; included only by the soul cards' own sources (and their tests).
//
//   mode.Start();
//   mode.Toggle(card);                       // its lock from before the mode is kept
//   mode.Revert([&](const ItemRef& c) { ...show c's lock... });  mode.End();
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Item;

class LockSelectMode {
public:
    using ItemRef = std::shared_ptr<Item>;

    bool Active() const { return active_; }
    size_t ChangedCount() const { return before_.size(); }
    // On, with nothing changed yet.
    void Start();
    // Off, the changes forgotten (kept as they stand on the cards).
    void End();
    // The card's lock flipped; its lock from before the mode is remembered once.
    void Toggle(const ItemRef& card);
    // Every changed card's lock put back, in the order changed, `shown` told of each.
    void Revert(const std::function<void(const ItemRef&)>& shown);
    // `save` runs with the changed cards' locks from before the mode, then they are shown again.
    void SaveWithoutPending(const std::function<void()>& save);

private:
    bool active_ = false;
    std::vector<std::pair<ItemRef, bool>> before_;
};
