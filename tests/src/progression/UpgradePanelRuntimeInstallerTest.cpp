/*
 * Turns a hand-laid upgrade panel into a scrolling list and checks the result. Most tests lay out
 * a panel with HandLaidPanel, then either call Install directly or call Bootstrap, which leaves an
 * installer object in the scene that looks for the panel over the following frames and then
 * removes itself. Conversion is checked in both directions: the new rows must carry over the art
 * of the old ones, and the fake archer and castle must be wired to the labels of those rows.
 */
#include "progression/UpgradePanelRuntimeInstaller.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradeMultiplierSelector.h"
#include "progression/UpgradePanelList.h"
#include "progression/UpgradeRowView.h"
#include "src/progression/UpgradeFakes.h"
#include "support/EngineFixture.h"

namespace {

// A scene of its own with a panel laid out by hand, the way an artist would.
class PanelInstaller : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        auto* field = engine::GameObject::Create("Field");
        archer = field->AddComponent<vtest::FakeArcherStats>();
        castle = field->AddComponent<vtest::FakeCastleStats>();
        auto* go = engine::GameObject::Create("UpgradeManager");
        // The manager is kept inactive while its two references are filled in, so it is switched
        // on with both of them already set.
        go->SetActive(false);
        go->AddComponent<UpgradeManager>()->archer = archer;
        go->GetComponent<UpgradeManager>()->lifeManager = castle;
        go->SetActive(true);
        engine::GameObject::Create("Selector")->AddComponent<UpgradeMultiplierSelector>();
    }
    // "UpgradePanel" with "MultiplierPanel" and the fixed rows, each with an icon and a coin button.
    engine::GameObject* HandLaidPanel(engine::Transform* parent, bool withMultiplier = true) {
        // Without "MultiplierPanel" the result has the right name and rows but does not count as
        // an upgrade panel, which the give-up test relies on.
        auto* panel = engine::UiFactory::CreateImage("UpgradePanel", parent);
        if (withMultiplier) engine::UiFactory::CreateNode("MultiplierPanel", &panel->transform());
        for (const auto& spec : UpgradePanelRuntimeInstaller::Rows) {
            auto* row = engine::UiFactory::CreateImage(std::string(spec.ObjectName), &panel->transform());
            row->spriteName = "row_background";  // on the row itself: not the icon
            // The sprite name is built from the row's object name, so a converted row can be
            // traced to its source: the "Attack" row must end up with "icon_Attack".
            engine::UiFactory::CreateImage("Icon", &row->transform())->spriteName =
                "icon_" + std::string(spec.ObjectName);
            auto* button = engine::UiFactory::CreateButton("Buy", &row->transform(), "");
            button->GetComponent<engine::Image>()->spriteName = "button_art";  // the button's own: not the coin
            engine::UiFactory::CreateImage("Coin", &button->transform())->spriteName = "gold_coin";
        }
        return panel->gameObject();
    }
    // Null means the installer has finished or given up, so tests use it as the sign that no more
    // work is coming.
    engine::GameObject* Installer() { return engine::GameObject::Find("UpgradePanelRuntimeInstaller"); }

    vtest::FakeArcherStats* archer = nullptr;
    vtest::FakeCastleStats* castle = nullptr;
};

TEST_F(PanelInstaller, AHandLaidPanelBecomesSevenRowsThatShowPricesAFrameLater) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::GameObject* panel = HandLaidPanel(&canvas->transform());
    UpgradePanelRuntimeInstaller::Bootstrap();
    // One frame is enough for the structure to change; the price texts are checked only after two
    // more.
    Frame();
    ASSERT_NE(panel->transform().Find("UpgradeScrollView"), nullptr);
    EXPECT_EQ(panel->transform().GetChild(0)->gameObject()->name(), "MultiplierPanel");
    EXPECT_EQ(panel->transform().Find("Attack"), nullptr) << "the fixed rows are gone";

    auto rows = panel->GetComponentsInChildren<UpgradeRowView>(true);
    // An ASSERT, because the loop below uses the same index for the found rows and for the Rows
    // table.
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& spec = UpgradePanelRuntimeInstaller::Rows[i];
        EXPECT_EQ(rows[i]->titleText->text(), spec.Title);
        EXPECT_EQ(rows[i]->iconImage->spriteName, "icon_" + std::string(spec.ObjectName));
        engine::Transform* coin = rows[i]->Button()->transform().Find("CoinIcon");
        EXPECT_EQ(coin->gameObject()->GetComponent<engine::Image>()->spriteName, "gold_coin");
    }
    // The archer and the castle each number their own labels, so the castle's slot 1 belongs to
    // row 3 of the panel.
    EXPECT_EQ(archer->labels[0], rows[0]->ValueText());
    EXPECT_EQ(castle->labels[1], rows[3]->ValueText());

    Frames(2);
    // Prices are shown as whole numbers: the first Attack level costs about 0.917 and reads "1".
    EXPECT_EQ(rows[0]->costText->text(), "1");
    EXPECT_EQ(rows[6]->costText->text(), "604");
    EXPECT_EQ(rows[0]->levelText->text(), "Level: 0");
    EXPECT_EQ(Installer(), nullptr) << "the installer removes itself once done";
}

TEST_F(PanelInstaller, AConvertedPanelIsOnlyRewired) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::GameObject* panel = HandLaidPanel(&canvas->transform());
    auto labels = UpgradePanelRuntimeInstaller::Install(panel);
    panel->AddComponent<UpgradePanelList>();
    // Blanked so that the last check can pass only if the second Install wires the label again,
    // not because the first wiring is still there.
    archer->labels[0] = nullptr;
    int children = panel->transform().childCount();

    auto again = UpgradePanelRuntimeInstaller::Install(panel);
    // An unchanged child count shows that no second scroll view was built beside the first.
    EXPECT_EQ(panel->transform().childCount(), children);
    EXPECT_EQ(again, labels);
    EXPECT_EQ(archer->labels[0], labels[UpgradeType::Attack]);
}

TEST_F(PanelInstaller, WithoutAPanelItGivesUpAfterThirtyFrames) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    HandLaidPanel(&canvas->transform(), false);  // no "MultiplierPanel": not a panel
    UpgradePanelRuntimeInstaller::Bootstrap();
    Frames(30);
    // At 30 attempts the installer is still present; it goes within the next two frames. Checking
    // both sides pins the limit, so a change to the number of tries must change this test too.
    ASSERT_NE(Installer(), nullptr);
    EXPECT_EQ(Installer()->GetComponent<UpgradePanelRuntimeInstaller>()->attempts, 30);
    Frames(2);
    EXPECT_EQ(Installer(), nullptr);
    EXPECT_NE(canvas->transform().Find("UpgradePanel/Attack"), nullptr) << "nothing changed";
}

TEST_F(PanelInstaller, TheFirstPanelDepthFirstIsTheOneConverted) {
    auto* first = engine::UiFactory::CreateCanvas("First");
    auto* holder = engine::UiFactory::CreateNode("Holder", &first->transform());
    // This panel sits one level deeper than the one under "Second". A breadth-first search would
    // therefore return the other panel, and the test would fail.
    engine::GameObject* deep = HandLaidPanel(&holder->transform());
    auto* second = engine::UiFactory::CreateCanvas("Second");
    engine::GameObject* other = HandLaidPanel(&second->transform());
    EXPECT_EQ(UpgradePanelRuntimeInstaller::FindUpgradePanel(), deep);
    UpgradePanelRuntimeInstaller::Bootstrap();
    // Conversion takes one frame, so three leave time for a wrongly converted second panel to show
    // up.
    Frames(3);
    EXPECT_NE(deep->transform().Find("UpgradeScrollView"), nullptr);
    EXPECT_EQ(other->transform().Find("UpgradeScrollView"), nullptr);
}

TEST_F(PanelInstaller, MissingIconsAndCoinOnlyHideThoseImages) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    auto* panel = engine::UiFactory::CreateNode("UpgradePanel", &canvas->transform());
    engine::UiFactory::CreateNode("MultiplierPanel", &panel->transform());
    // The panel has no fixed rows to copy from, yet seven labels come back: the rows are made from
    // the Rows table, and the old children only supply the art.
    auto labels = UpgradePanelRuntimeInstaller::Install(panel->gameObject());
    EXPECT_EQ(labels.size(), 7u);
    for (UpgradeRowView* row : panel->gameObject()->GetComponentsInChildren<UpgradeRowView>(true)) {
        // The image objects still exist and are merely switched off, so code that reaches through
        // iconImage or "CoinIcon" finds them even when there is no art.
        EXPECT_FALSE(row->iconImage->gameObject()->activeSelf());
        EXPECT_FALSE(row->Button()->transform().Find("CoinIcon")->gameObject()->activeSelf());
    }
}

}  // namespace
