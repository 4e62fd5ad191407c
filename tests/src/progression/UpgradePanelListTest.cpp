/*
 * Tests how the panel list builds its rows, orders them and hands their value labels to the stat
 * owners, using fake stats and a row template from the installer. The panel stays inactive until a
 * test has filled the designer list, and activating it builds the rows. Later changes are made
 * directly on levels or on the fake's cap flag, and time is then advanced so that the list's
 * periodic sort can pick them up. Results are read from the order of the content's children, which
 * is what a player would see.
 */
#include "progression/UpgradePanelList.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradeMultiplierSelector.h"
#include "progression/UpgradePanelRuntimeInstaller.h"
#include "progression/UpgradeRowView.h"
#include "src/progression/UpgradeFakes.h"
#include "support/EngineFixture.h"

namespace {

// A list over fake stats, built from the installer's row template.
class UpgradeList : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        auto* field = engine::GameObject::Create("Field");
        archer = field->AddComponent<vtest::FakeArcherStats>();
        castle = field->AddComponent<vtest::FakeCastleStats>();
        auto* go = engine::GameObject::Create("UpgradeManager");
        // The manager gets its archer and castle before it is activated. No gold holder is made,
        // as these tests change levels without buying.
        go->SetActive(false);
        manager = go->AddComponent<UpgradeManager>();
        manager->archer = archer;
        manager->lifeManager = castle;
        go->SetActive(true);
        engine::GameObject::Create("Selector")->AddComponent<UpgradeMultiplierSelector>();

        canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto* panel = engine::UiFactory::CreateNode("UpgradePanel", &canvas->transform());
        panel->sizeDelta = {144, 117};
        engine::UiFactory::CreateNode("MultiplierPanel", &panel->transform());
        parts = UpgradePanelRuntimeInstaller::CreateScrollView(panel->gameObject());
        holder = engine::GameObject::Create("Templates");
        // The inactive parent keeps the template row itself from running; it only serves as the
        // source for copies.
        holder->SetActive(false);
        templateRow = UpgradePanelRuntimeInstaller::CreateRow(&holder->transform(), "coin");
        panelObject = panel->gameObject();
        // Must be inactive before the list is added, since its row template, content and scroll
        // view are set below and its rows only in Show.
        panelObject->SetActive(false);
        list = panelObject->AddComponent<UpgradePanelList>();
        list->rowPrefab = templateRow->gameObject();
        list->content = parts.content;
        list->scrollRect = parts.scrollView;
    }
    void Show(std::vector<UpgradeType> types) {
        // Appends to the list, so entries a test has pushed beforehand keep their places in front.
        for (UpgradeType t : types) list->rows.push_back({t, std::string(UpgradeTypeName(t)), "icon"});
        panelObject->SetActive(true);
        Frame();
    }
    std::vector<UpgradeType> Order() const {
        std::vector<UpgradeType> out;
        engine::Transform& content = parts.content->gameObject()->transform();
        // Goes by the children's order on screen, not by spawnedRows, and skips children that are
        // not rows.
        for (int i = 0; i < content.childCount(); ++i)
            if (auto* row = content.GetChild(i)->gameObject()->GetComponent<UpgradeRowView>())
                out.push_back(row->Button()->upgradeType);
        return out;
    }
    // Writes the level without a purchase or a change event, so the list has to notice it on its
    // own.
    void SetLevel(UpgradeType t, int level) { manager->GetUpgradeByType(t)->level = level; }

    vtest::FakeArcherStats* archer = nullptr;
    vtest::FakeCastleStats* castle = nullptr;
    UpgradeManager* manager = nullptr;
    engine::Canvas* canvas = nullptr;
    UpgradePanelRuntimeInstaller::ScrollParts parts;
    engine::GameObject* holder = nullptr;
    engine::GameObject* panelObject = nullptr;
    UpgradeRowView* templateRow = nullptr;
    UpgradePanelList* list = nullptr;
};

using T = UpgradeType;

TEST_F(UpgradeList, RowsFollowTheDesignerListAndHandOverTheirValueLabels) {
    Show({T::Attack, T::Health, T::CriticalChance});
    EXPECT_EQ(Order(), (std::vector<T>{T::Attack, T::Health, T::CriticalChance}));
    // Labels go to fixed positions by stat. A stat without a row leaves its position null, and the
    // later ones do not move up.
    EXPECT_EQ(archer->labels[0], list->GetValueText(T::Attack));
    EXPECT_EQ(archer->labels[1], nullptr) << "no attack speed row";
    EXPECT_EQ(archer->labels[2], list->GetValueText(T::CriticalChance));
    EXPECT_EQ(castle->labels[0], list->GetValueText(T::Health));
    EXPECT_EQ(list->GetValueText(T::ArcherRange), nullptr);
    EXPECT_EQ(list->spawnedRows[1]->gameObject()->name(), "HealthUpgradeRow");
}

TEST_F(UpgradeList, MaxedRowsSinkWithinASortIntervalAndKeepTheirOrder) {
    Show({T::Attack, T::AttackSpeed, T::CriticalChance, T::ArcherRange});
    // 100 is the cap for attack speed and 300, used below, the one for range; at these levels a
    // row counts as maxed.
    SetLevel(T::AttackSpeed, 100);
    // The wait has to be longer than the sort interval; ten steps of 0.016 s give the list at
    // least one pass.
    Frames(10, 0.016f);  // 0.16 s
    EXPECT_EQ(Order(), (std::vector<T>{T::Attack, T::CriticalChance, T::ArcherRange, T::AttackSpeed}));
    SetLevel(T::ArcherRange, 300);
    Frames(10, 0.016f);
    EXPECT_EQ(Order(), (std::vector<T>{T::Attack, T::CriticalChance, T::AttackSpeed, T::ArcherRange}))
        << "two maxed rows keep the designer order between them";
}

TEST_F(UpgradeList, ACappedCritChanceSinksAndComesBack) {
    Show({T::CriticalChance, T::Attack});
    // The level stays below its cap here, so the archer's flag alone makes the row count as maxed,
    // and clearing it has to bring the row back up.
    archer->critCapped = true;
    Frames(10, 0.016f);
    EXPECT_EQ(Order(), (std::vector<T>{T::Attack, T::CriticalChance}));
    archer->critCapped = false;
    Frames(10, 0.016f);
    EXPECT_EQ(Order(), (std::vector<T>{T::CriticalChance, T::Attack}));
    // Rows moved on screen while the list is in order go back to their places.
    list->spawnedRows[0]->gameObject()->transform().SetAsLastSibling();
    // No row has changed its maxed state, so the pass must compare the real order of the children
    // and not just look for changed states.
    Frames(10, 0.016f);
    EXPECT_EQ(Order(), (std::vector<T>{T::CriticalChance, T::Attack}));
}

TEST_F(UpgradeList, BuildingAgainReplacesTheRowsAndScrollsToTheTop) {
    Show({T::Attack, T::Health, T::HealthRegen, T::CriticalDamage, T::ArcherRange, T::AttackSpeed});
    // 0 is the bottom of the scroll range and 1 the top, so the last check shows that rebuilding
    // moved the view.
    parts.scrollView->SetVerticalNormalizedPosition(0);
    list->BuildRows();
    Frame();
    // Six and not twelve: the earlier rows are gone once the frame has passed.
    EXPECT_EQ(parts.content->gameObject()->transform().childCount(), 6);
    EXPECT_FLOAT_EQ(parts.scrollView->normalizedPosition().y, 1);
}

TEST_F(UpgradeList, ARowWithoutAnIconHidesIt) {
    // Pushed before Show, so this entry becomes row 0 and the Health entry, which Show gives an
    // icon name, becomes row 1.
    list->rows.push_back({T::Attack, "A", ""});
    Show({T::Health});
    EXPECT_FALSE(list->spawnedRows[0]->iconImage->gameObject()->activeSelf());
    EXPECT_TRUE(list->spawnedRows[1]->iconImage->gameObject()->activeSelf());
    EXPECT_EQ(list->spawnedRows[1]->iconImage->spriteName, "icon");
}

}  // namespace
