// What later screens do for the armory: nothing while unset, the last one handed over once set.
#include <gtest/gtest.h>

#include <vector>

#include "cards/ArmoryHooks.h"

namespace {

TEST(ArmoryHooksTest, UnsetHooksDoNothingAndTheLastOneHandedOverRuns) {
    ArmoryHooks hooks;
    hooks.RefreshFilterButtons();
    hooks.ShowArtifactOfferPanel(true);

    int refreshed = 0, replaced = 0;
    std::vector<bool> shown;
    hooks.SetFilterButtonsRefresh([&] { ++replaced; });
    hooks.SetFilterButtonsRefresh([&] { ++refreshed; });
    hooks.SetArtifactOfferPanel([&](bool ignoreCharges) { shown.push_back(ignoreCharges); });
    hooks.RefreshFilterButtons();
    hooks.ShowArtifactOfferPanel(true);
    hooks.ShowArtifactOfferPanel(false);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));

    hooks.SetArtifactOfferPanel(nullptr);
    hooks.ShowArtifactOfferPanel(true);
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
