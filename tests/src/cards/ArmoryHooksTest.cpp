// What later screens do for the armory: nothing while unset, the last one handed over once set;
// an artifact's use goes to the bar's artifact tab before the offer opens whatever the charges.
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/ButtonHighlightManager.h"
#include "cards/ArmoryHooks.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

TEST(ArmoryHooksTest, UnsetHooksDoNothingAndTheLastOneHandedOverRuns) {
    ArmoryHooks hooks;
    // Neither call has an expectation: they pass by returning although no function is set.
    hooks.RefreshFilterButtons();
    hooks.ShowArtifactOfferPanel(true);

    int refreshed = 0, replaced = 0;
    std::vector<bool> shown;
    hooks.SetFilterButtonsRefresh([&] { ++replaced; });
    hooks.SetFilterButtonsRefresh([&] { ++refreshed; });
    // Records the flag of each call, so the order and the value passed through are both checked.
    hooks.SetArtifactOfferPanel([&](bool ignoreCharges) { shown.push_back(ignoreCharges); });
    hooks.RefreshFilterButtons();
    hooks.ShowArtifactOfferPanel(true);
    hooks.ShowArtifactOfferPanel(false);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));

    // A null function puts the hook back to unset, so the next call adds nothing and the size
    // stays at 2.
    hooks.SetArtifactOfferPanel(nullptr);
    hooks.ShowArtifactOfferPanel(true);
    EXPECT_EQ(shown.size(), 2u);
}

class ArmoryHooksBarTest : public vtest::EngineTest {};

TEST_F(ArmoryHooksBarTest, AnArtifactsUseTurnsToItsTabThenOpensTheOfferWhateverTheCharges) {
    ArmoryHooks hooks;
    std::vector<bool> shown;
    hooks.SetArtifactOfferPanel([&](bool ignoreCharges) { shown.push_back(ignoreCharges); });
    hooks.OpenArtifactOfferFromUseTab();
    EXPECT_EQ(shown, std::vector<bool>{true}) << "no bar: the offer alone";

    // A bar kept asleep: only its tab toggle is read.
    auto* barObject = engine::GameObject::Create("Bar");
    // The object is switched off before the component is added, so the bar is never added to an
    // active object.
    barObject->SetActive(false);
    auto* bar = barObject->AddComponent<ButtonHighlightManager>();
    hooks.SetBar(bar);
    hooks.OpenArtifactOfferFromUseTab();
    EXPECT_EQ(shown.size(), 2u) << "a bar without tabs still opens the offer";

    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    // The toggle starts off, so switching it on is a real change that its listeners hear.
    engine::Toggle* tab = engine::UiFactory::CreateToggle("Upgrades", &canvas->transform(), false);
    int turned = 0;
    // Counts only changes to on, and the subscription is held in a local so that it lasts through
    // the call below.
    auto sub = tab->onValueChanged.Subscribe([&](bool on) { turned += on ? 1 : 0; });
    bar->mainToggles.emplace_back(tab);
    hooks.OpenArtifactOfferFromUseTab();
    EXPECT_TRUE(tab->isOn());
    EXPECT_EQ(turned, 1) << "the tab is switched on as a tap would";
    // One entry for each of the three openings: without a bar, with a bar that has no tabs, and
    // with a tab. Each passes true.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true}));
}

}  // namespace
