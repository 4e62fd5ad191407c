// Lock-select mode: leaving it without the end-lock button puts every lock back as it was
// before the mode, however often a card was toggled, and a save in the mode stores only
// confirmed locks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cards/Item.h"
#include "cards/LockSelectMode.h"

namespace {

using ItemRef = std::shared_ptr<Item>;

ItemRef Card(bool locked) {
    auto card = std::make_shared<Item>();
    card->isLocked = locked;
    return card;
}

TEST(LockSelectModeTest, RevertingPutsBackTheLocksFromBeforeTheMode) {
    const ItemRef open = Card(false), locked = Card(true), untouched = Card(false);
    LockSelectMode mode;
    mode.Start();
    EXPECT_TRUE(mode.Active());
    mode.Toggle(open);
    mode.Toggle(open);
    mode.Toggle(open);  // three taps: locked now
    mode.Toggle(locked);
    EXPECT_TRUE(open->isLocked);
    EXPECT_FALSE(locked->isLocked);
    EXPECT_EQ(mode.ChangedCount(), 2u) << "each card remembered once";

    std::vector<ItemRef> shown;
    mode.Revert([&](const ItemRef& c) { shown.push_back(c); });
    EXPECT_FALSE(open->isLocked);
    EXPECT_TRUE(locked->isLocked);
    EXPECT_FALSE(untouched->isLocked);
    EXPECT_EQ(shown, (std::vector<ItemRef>{open, locked})) << "in the order changed";
    mode.End();
    EXPECT_FALSE(mode.Active());
    EXPECT_EQ(mode.ChangedCount(), 0u);
}

TEST(LockSelectModeTest, ASaveInTheModeStoresOnlyConfirmedLocks) {
    const ItemRef a = Card(false), b = Card(true);
    LockSelectMode mode;
    std::vector<bool> saved;
    auto save = [&] { saved = {a->isLocked, b->isLocked}; };

    mode.SaveWithoutPending(save);
    EXPECT_EQ(saved, (std::vector<bool>{false, true})) << "outside the mode the save runs as it is";

    mode.Start();
    mode.Toggle(a);
    mode.Toggle(b);
    mode.SaveWithoutPending(save);
    EXPECT_EQ(saved, (std::vector<bool>{false, true})) << "the locks from before the mode";
    EXPECT_TRUE(a->isLocked) << "the screen keeps showing the changes";
    EXPECT_FALSE(b->isLocked);

    mode.End();  // the end-lock button: the changes stay
    mode.SaveWithoutPending(save);
    EXPECT_EQ(saved, (std::vector<bool>{true, false}));
}

}  // namespace
