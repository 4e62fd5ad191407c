/*
 * Checks that a row of loadout tabs and the armory stay in step in both directions. A tab switched
 * on changes the armory's current loadout, and a switch or a new boss loadout in the armory
 * changes which tab is on, its text and its colours. Changes that bypass the armory's own calls,
 * such as another save slot or an index set directly on the loadouts, are followed here by an
 * explicit update of the tabs. The fixture builds both sides for each test, and the last test
 * leaves the tabs aside and checks only how loadouts grow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "cards/CardLoadoutUIManager.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

// An armory and a row of four tabs; the second tab's label is left empty.
class CardLoadoutTabs : public vtest::EngineTest {
protected:
    // Order matters: the slot is chosen and the armory created before the tabs. The row stays
    // inactive until its toggle group, toggles and labels are assigned, so the manager finds them
    // all when the row is activated and a frame has run.
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        m = engine::GameObject::Create("SoulArmoryManager")->AddComponent<SoulArmoryManagerBody>();
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto* row = engine::UiFactory::CreateNode("Tabs", &canvas->transform());
        row->gameObject()->SetActive(false);
        tabs = row->gameObject()->AddComponent<CardLoadoutUIManager>();
        tabs->toggleGroup = row->gameObject()->AddComponent<engine::ToggleGroup>();
        for (int i = 0; i < 4; ++i) {
            engine::Toggle* t = engine::UiFactory::CreateToggle("Tab" + std::to_string(i), &row->transform());
            t->SetGroup(tabs->toggleGroup.get());
            engine::UiFactory::CreateLabel("Label", &t->transform(), i == 1 ? "" : "Loadout " + std::to_string(i + 1));
            tabs->loadoutToggles.emplace_back(t);
        }
        row->gameObject()->SetActive(true);
        Frame();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    engine::Toggle* Tab(int i) const { return tabs->loadoutToggles[static_cast<size_t>(i)].get(); }
    engine::Label* LabelOf(int i) const { return Tab(i)->GetComponentInChildren<engine::Label>(true); }
    // Reads each tab's own active switch, which is what hides a tab, not whether the tab is on.
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (const auto& t : tabs->loadoutToggles) out.push_back(t->gameObject()->activeSelf());
        return out;
    }
    SoulArmoryManagerBody* m = nullptr;
    CardLoadoutUIManager* tabs = nullptr;
};

TEST_F(CardLoadoutTabs, ThreeOfFourShowInTheNormalRunAndNoneInTheEternalSlot) {
    EXPECT_EQ(tabs->GetAvailableLoadoutCount(), 3);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(Tab(0)->isOn());
    EXPECT_EQ(LabelOf(0)->text(), "Loadout 1");
    EXPECT_EQ(LabelOf(1)->text(), "2") << "an empty label takes its number";
    EXPECT_EQ(LabelOf(0)->color, tabs->activeTextColor);
    EXPECT_EQ(LabelOf(2)->color, tabs->inactiveTextColor);
    // The tab's background colour sits on the toggle's target graphic, apart from the label's text
    // colour checked above.
    EXPECT_EQ(dynamic_cast<engine::Image*>(Tab(0)->targetGraphic())->color, tabs->activeColor);
    EXPECT_EQ(dynamic_cast<engine::Image*>(Tab(2)->targetGraphic())->color, tabs->inactiveColor);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // The slot changed without a word to the tabs, so they are told to read the state again.
    tabs->UpdateToggleStateFromManager();
    EXPECT_EQ(tabs->GetAvailableLoadoutCount(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
    // Hidden tabs must be off as well, although the armory still has a current loadout.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Tab(i)->isOn()) << i;

    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    tabs->UpdateToggleStateFromManager();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(Tab(0)->isOn()) << "back on with the active loadout";
}

TEST_F(CardLoadoutTabs, TheBossLoadoutsTabReadsBossTabInItsColourOnOrOff) {
    // Indices count from zero, so this is the second tab, the one whose label was built empty.
    // That lets the test see the number 2 come back once the boss loadout is taken away.
    m->SetBossCardLoadoutIndex(1);
    EXPECT_EQ(LabelOf(1)->text(), "Boss Tab");
    EXPECT_EQ(LabelOf(1)->color, tabs->bossTabTextColor);
    // No update is called here on purpose.
    m->SwitchCardLoadout(1);
    EXPECT_TRUE(Tab(1)->isOn() && !Tab(0)->isOn()) << "the armory's event brings the tabs along";
    EXPECT_EQ(LabelOf(1)->text(), "Boss Tab");
    EXPECT_EQ(LabelOf(1)->color, tabs->bossTabTextColor) << "on as well";
    EXPECT_EQ(LabelOf(0)->color, tabs->inactiveTextColor);
    // An index of -1 means no boss loadout. The tab is still on at this point, so its text takes
    // the active colour rather than the inactive one.
    m->SetBossCardLoadoutIndex(-1);
    EXPECT_EQ(LabelOf(1)->text(), "2") << "its own label again";
    EXPECT_EQ(LabelOf(1)->color, tabs->activeTextColor);
}

TEST_F(CardLoadoutTabs, TabsSwitchTheLoadoutAndAnIndexOutOfRangeFallsBackToTheFirst) {
    // The tab is switched as a player would do it, and the armory has to follow.
    Tab(2)->SetIsOn(true);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 2);
    Tab(2)->SetIsOn(false);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 2) << "switching the lit tab off keeps the loadout";

    // Set directly on the loadouts and not through the armory's switch. Index 5 lies beyond the
    // three available loadouts, and the update corrects the armory's own index to 0, not just the
    // tabs.
    m->Loadouts().SetCurrent(5);
    tabs->UpdateToggleStateFromManager();
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 0);
    EXPECT_TRUE(Tab(0)->isOn());
    EXPECT_FALSE(Tab(2)->isOn());
}

TEST_F(CardLoadoutTabs, WithoutAToggleGroupItSaysSoAndBindsNoTab) {
    std::vector<std::string> errors;
    // Listening starts before the row is activated, since the complaint comes while the manager
    // starts. Only errors are collected, so other log lines cannot upset the comparison.
    const int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    auto* row = engine::UiFactory::CreateNode("Bare", &tabs->transform());
    row->gameObject()->SetActive(false);
    auto* bare = row->gameObject()->AddComponent<CardLoadoutUIManager>();
    for (int i = 0; i < 3; ++i)
        bare->loadoutToggles.emplace_back(engine::UiFactory::CreateToggle("Tab" + std::to_string(i), &row->transform()));
    row->gameObject()->SetActive(true);
    Frame();
    // The listener holds a reference to the local list of errors, so it must be gone before the
    // test returns.
    engine::Log::RemoveListener(id);
    EXPECT_EQ(errors, (std::vector<std::string>{"CardLoadoutUIManager: Es wurde keine ToggleGroup zugewiesen!"}));
    // Moves the armory to loadout 1 first. If the third bare tab were bound, switching it on would
    // move the armory to 2.
    m->SwitchCardLoadout(1);
    bare->loadoutToggles[2]->SetIsOn(true);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 1) << "its tabs are not bound";
}

TEST_F(CardLoadoutTabs, EnsureLoadoutCapacityAppendsEmptyLoadoutsAndNeverRemoves) {
    // The expected size is the larger of the two numbers: 1 grows to 3, 4 stays at 4 although 3 is
    // wanted, and 0 grows to 2.
    struct Case {
        size_t before;
        int wanted;
        size_t after;
    } cases[] = {{1, 3, 3}, {4, 3, 4}, {0, 2, 2}};
    for (const Case& c : cases) {
        m->Loadouts().Reset(c.before);
        // With no loadout at the start there is no place for a card, so that case skips both the
        // card and the check on it.
        if (c.before > 0) m->Loadouts().SetSlot(0, 0, std::make_shared<Item>(5, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(1.0), CardType::Bow, 1));
        const auto kept = c.before > 0 ? m->Loadouts().Saved()[0][0] : nullptr;
        m->EnsureLoadoutCapacity(c.wanted);
        ASSERT_EQ(m->Loadouts().Saved().size(), c.after) << c.before << " -> " << c.wanted;
        if (kept) {
            // Compares the object itself, so a copy of the card in its place would fail.
            EXPECT_EQ(m->Loadouts().Saved()[0][0], kept);
        }
        // Only the appended loadouts are looked at; when nothing was added the range is empty.
        for (size_t i = c.before; i < c.after; ++i)
            for (const auto& slot : m->Loadouts().Saved()[i]) EXPECT_FALSE(slot) << "appended loadouts are empty";
    }
}

}  // namespace
