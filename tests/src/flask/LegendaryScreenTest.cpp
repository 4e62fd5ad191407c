// The codex screen and the orb widgets as the game builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/ui/TooltipSystem.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTestDriver.h"
#include "eternal/PrestigeManager.h"
#include "cards/LegendaryCodexManager.h"
#include "flask/LegendaryInfoPanelController.h"
#include "flask/LegendaryOrbManager.h"
#include "flask/LegendaryOrbWidgets.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "services/StoreReviewPromptController.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/combat/QuietGameScene.h"

namespace {

using P = LegendaryPrefix;
using engine::UiTestDriver;

// A suffix that touches the value, such as % or s, is repeated on the bonus and on both ends of
// the range. One set apart by a space, such as stacks, is written once after the value.
TEST(OrbValueLine, SuffixesRepeatOrStandAfterTheValue) {
    struct Case {
        const char* line;
        float min, max;
        bool whole;
        int level;
        const char* expected;
    };
    // The first case: level 3 gives 5 + 2 = 7, so the bonus is +2. At level 1 there is no bonus
    // part. Values that are not whole show one decimal, so a bonus of 1 reads +1.0s.
    const Case cases[] = {
        {"Haste chance +{value}%", 5, 10, true, 3, "7%<color=green> (+2%)</color> [5%-10%]"},
        {"Haste chance +{value}%", 5, 10, true, 1, "5% [5%-10%]"},
        {"Burning boomerang x{value}", 1, 1, true, 6, "1 [1-1]"},  // fixed: no bonus at any level
        {"Fire trap snare +{value}s", 0.5f, 2, false, 2, "1.5s<color=green> (+1.0s)</color> [0.5s-2.0s]"},
        {"Thorn stacks +{value} stacks", 1, 3, true, 3, "3 stacks<color=green> (+2)</color> [1-3]"},
    };
    for (const Case& c : cases) {
        LegendaryPrefixData d;
        d.statLineTemplate = c.line;
        d.minValue = c.min;
        d.maxValue = c.max;
        d.valueIsInteger = c.whole;
        // ValueLine is handed the value and does not work it out, so the test applies the growth
        // rule itself: one per level above the first, and none where the range is a single whole
        // number.
        const float value = c.min == c.max && c.whole ? c.min : c.min + static_cast<float>(c.level - 1);
        EXPECT_EQ(OrbSelectionEntryUI::ValueLine(d, value, c.level), c.expected) << c.line;
    }
}

// Opens the built game scene on an empty store and finds the codex, the orb manager, both panels
// and the three slot widgets, so the tests can drive the real screen.
class LegendaryScreen : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);  // a fresh save
        QuietGameScene::SetUp();
        // Hidden so that the loading screen neither covers the buttons nor takes the clicks meant
        // for them.
        if (auto* loading = engine::FindObjectOfType<LoadingScreen>(true)) loading->gameObject()->SetActive(false);
        Frame();
        codex = LegendaryCodexManager::Instance;
        orbs = LegendaryOrbManager::Instance;
        panel = engine::FindObjectOfType<LegendaryInfoPanelController>(true);
        selection = engine::FindObjectOfType<LegendaryOrbSelectionPanel>(true);
        ASSERT_TRUE(codex && orbs && panel && selection);
        // Placed by their own index, so the order in which All returns them does not matter. The
        // array has room for indexes 0 to 2, which is what the game's data gives.
        for (LegendaryOrbSlotUI* s : LegendaryOrbSlotUI::All()) slots[s->SlotIndex()] = s;
        ASSERT_TRUE(slots[0] && slots[1] && slots[2]);
    }
    void TearDown() override {
        QuietGameScene::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Finds the codex row showing this prefix by walking the container's children; null when there
    // is none.
    LegendaryPrefixUIEntry* Entry(P prefix) {
        for (int i = 0; i < panel->container->transform().childCount(); ++i)
            if (auto* e = panel->container->transform().GetChild(i)->gameObject()->GetComponent<LegendaryPrefixUIEntry>();
                e && e->currentPrefix == prefix)
                return e;
        return nullptr;
    }
    // Templates are skipped, as they are patterns for the rows and not choices a player could
    // click. Fetch the entry again after each ShowPanel, which fills the list for the slot it is
    // given.
    OrbSelectionEntryUI* Choice(P prefix) const {
        for (int i = 0; i < selection->contentContainer->transform().childCount(); ++i)
            if (auto* e = selection->contentContainer->transform().GetChild(i)->gameObject()->GetComponent<OrbSelectionEntryUI>();
                e && e->prefix == prefix && !e->gameObject()->IsTemplate())
                return e;
        return nullptr;
    }
    int ChoiceCount() const {
        int n = 0;
        for (int i = 0; i < selection->contentContainer->transform().childCount(); ++i)
            if (selection->contentContainer->transform().GetChild(i)->gameObject()->GetComponent<OrbSelectionEntryUI>()) ++n;
        return n;
    }
    LegendaryCodexManager* codex = nullptr;
    LegendaryOrbManager* orbs = nullptr;
    LegendaryInfoPanelController* panel = nullptr;
    LegendaryOrbSelectionPanel* selection = nullptr;
    LegendaryOrbSlotUI* slots[3] = {};
};

TEST_F(LegendaryScreen, TheCodexButtonStaysLockedUntilTheFirstLevel) {
    auto* button = panel->codexButton->GetComponent<engine::Button>();
    auto* tip = panel->codexButton->GetComponent<TooltipTrigger>();
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(tip->tooltipText, "Find a Legendary Card\nto unlock");
    codex->DiscoverPrefix(P::ArrowHaste);
    // No frame runs after the discovery, so the button and its tooltip have to change within the
    // DiscoverPrefix call.
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(tip->tooltipText, "");
}

TEST_F(LegendaryScreen, TheBonusLineSumsTheCodexAndPulsesOnlyWhenItRises) {
    EXPECT_EQ(panel->pulsesPlayed, 0);  // the first text never pulses
    codex->DiscoverPrefix(P::ArrowHaste);
    EXPECT_EQ(panel->pulsesPlayed, 1);
    // Without this wait, IsPulsing further down could be true because of the first pulse.
    Frames(60);  // the first rise's pulse is over
    // Written straight into the progress data, so nothing is announced until AddXp below raises an
    // event and the panel sums again.
    codex->progressData[P::ThornGrowth] = {P::ThornGrowth, 2, 0};
    codex->progressData[P::GlacialAura] = {P::GlacialAura, 4, 0};
    codex->AddXp(P::ArrowHaste, 1);  // the total rose from 1 to 7 behind the panel's back
    // The levels add up to 1 + 2 + 4 = 7, and each level gives 5 percent damage and 25 health: 35
    // and 175. The rise of six levels plays one pulse, not six.
    EXPECT_EQ(UiTestDriver::Text("CodexBonus"), "Codex: +35% Final DMG / +175 Base HP");
    EXPECT_EQ(panel->pulsesPlayed, 2);
    EXPECT_TRUE(panel->IsPulsing());
    Frames(60);
    EXPECT_FALSE(panel->IsPulsing());
    // The event does arrive, but the panel compares totals: still 7, so no pulse.
    codex->AddXp(P::ArrowHaste, 1);  // XP alone: the same total
    EXPECT_EQ(panel->pulsesPlayed, 2);
}

// Follows a player through the widgets: open the codex, click a slot, select an orb, then level
// its prefix. The steps depend on each other, so failures that would spoil the rest stop the test.
TEST_F(LegendaryScreen, APlayerWearsAnOrbAndLevelsAPrefix) {
    // The review prompt after a first equip closes the codex: this player was asked already.
    StoreReviewPromptController::AskedAfterOrbEquip.Set(1);
    // Nothing unlocked: the panel says so and lists nothing.
    selection->ShowPanel(0);
    EXPECT_EQ(ChoiceCount(), 0);
    EXPECT_EQ(selection->emptyStateText->text(), "Find a Legendary card to unlock orb affixes.");
    selection->HidePanel();

    codex->DiscoverPrefix(P::ArrowHaste);
    Frame();
    ASSERT_TRUE(UiTestDriver::Click("CodexButton"));
    EXPECT_GT(panel->canvasGroup->alpha, 0);
    // Clicking the slot opens the selection panel for that slot's index, which is how the Select
    // below knows to fill slot 0.
    ASSERT_TRUE(UiTestDriver::Click(slots[0]->gameObject()));
    ASSERT_TRUE(selection->panelRoot->activeSelf());
    ASSERT_EQ(ChoiceCount(), 1);
    EXPECT_FALSE(selection->emptyStateRoot->activeSelf());
    ASSERT_TRUE(UiTestDriver::Click("Select"));
    EXPECT_FALSE(selection->panelRoot->activeSelf());
    EXPECT_EQ(orbs->GetEquippedOrbInSlot(0), P::ArrowHaste);
    // The slot's picture must come from the prefix's database entry, so new art in the data needs
    // no change here.
    EXPECT_EQ(slots[0]->iconImage->spriteName, LegendaryPrefixDatabase::Instance()->GetData(P::ArrowHaste)->icon);

    // Opened for another slot the worn prefix reads "Equipped"; for its own, "Unequip".
    selection->ShowPanel(1);
    OrbSelectionEntryUI* choice = Choice(P::ArrowHaste);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->selectButtonText->text(), "Equipped");
    EXPECT_FALSE(choice->selectButton->interactable);
    selection->ShowPanel(0);
    choice = Choice(P::ArrowHaste);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->selectButtonText->text(), "Unequip");
    selection->HidePanel();

    // Levelling in the codex panel.
    LegendaryPrefixUIEntry* entry = Entry(P::ArrowHaste);
    ASSERT_NE(entry, nullptr);
    // At level 1 with no XP there is nothing to spend, so the button is hidden. A single XP is
    // enough for level 2.
    EXPECT_FALSE(entry->levelUpButton->gameObject()->activeSelf());
    codex->AddXp(P::ArrowHaste, 1);
    ASSERT_TRUE(entry->levelUpButton->gameObject()->activeSelf());
    ASSERT_TRUE(UiTestDriver::Click(entry->levelUpButton->gameObject()));
    EXPECT_EQ(codex->GetProgress(P::ArrowHaste).level, 2);
    // The row is the one fetched before the click, so levelling has to update it in place and not
    // replace it.
    EXPECT_EQ(entry->levelText->text(), "(Level 2)");
}

TEST_F(LegendaryScreen, EntriesShowLevelXpBlocksAndTheirButton) {
    // XP of 3 is more than level 2 asks for. The row must still draw two blocks, both filled, and
    // offer the level-up.
    codex->progressData[P::ThornGrowth] = {P::ThornGrowth, 2, 3};
    // As no event comes, the rows can learn of the progress written above only when ShowPanel
    // refreshes them.
    codex->AddXp(P::ThornGrowth, 0);  // nothing: no event
    panel->ShowPanel();
    LegendaryPrefixUIEntry* grown = Entry(P::ThornGrowth);
    LegendaryPrefixUIEntry* unseen = Entry(P::GlacialAura);
    ASSERT_TRUE(grown && unseen);
    ASSERT_EQ(grown->xpBlocks.size(), 2u);
    for (auto& b : grown->xpBlocks) EXPECT_EQ(b->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(grown->levelUpButton->gameObject()->activeSelf());
    EXPECT_EQ(unseen->levelText->text(), "(Level 0)");
    EXPECT_TRUE(unseen->xpBlocks.empty());
    EXPECT_FALSE(unseen->levelUpButton->gameObject()->activeSelf());
    // A prefix not yet found stays in the list at level 0, with a grey frame, no XP blocks and no
    // button.
    EXPECT_EQ(unseen->iconBackgroundFrame->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));

    // Opening again does not rebuild the grid.
    panel->HidePanel();
    panel->ShowPanel();
    // The very same object is expected, so pointers to rows stay good while the panel is closed
    // and opened.
    EXPECT_EQ(Entry(P::ThornGrowth), grown);
}

TEST_F(LegendaryScreen, PingsFollowTheEmptySlotsAndLockedSlotsNameTheirWorld) {
    int announced = 0;
    // The counter is declared before the subscription, so it still exists when the subscription is
    // destroyed at the end of the test.
    auto sub = LegendaryOrbSlotUI::AnySlotPingStateChanged().Subscribe([&] { ++announced; });
    codex->DiscoverPrefix(P::MeteorOverload);
    Frames(3);
    EXPECT_TRUE(slots[0]->pingSignal->activeSelf());
    EXPECT_TRUE(panel->codexButtonPing->activeSelf());  // lit by the slot alone
    // The count so far is taken as it stands, because the unlock may be announced by more than one
    // slot. What matters is that it stops growing.
    const int afterUnlock = announced;
    Frames(5);
    EXPECT_EQ(announced, afterUnlock);  // once per change, not every frame

    // The third slot waits for the eternal wave.
    EXPECT_TRUE(slots[2]->IsSlotLocked());
    EXPECT_FALSE(slots[2]->ShouldShowEmptySlotPing());
    EXPECT_EQ(slots[2]->BuildLockedTooltipText(), "Complete Eternal\nWave 2-1");

    ASSERT_TRUE(orbs->TryEquipOrb(P::MeteorOverload, 0));
    Frame();
    EXPECT_FALSE(slots[0]->pingSignal->activeSelf());
    // Slot 1 is empty and open, but the one known prefix is worn in slot 0. A ping needs something
    // to choose as well as room for it.
    EXPECT_FALSE(slots[1]->ShouldShowEmptySlotPing());  // nothing left to choose
    EXPECT_FALSE(panel->codexButtonPing->activeSelf());
}

// The slot keeps its answer between changes: each change it is worked out from must reach it.
TEST_F(LegendaryScreen, TheEmptySlotPingFollowsEveryChangeBehindIt) {
    // A slot without a ping object counts as dark, so the checks need no separate null test.
    auto ping = [&](int slot) { return slots[slot]->pingSignal && slots[slot]->pingSignal->activeSelf(); };
    Frames(2);
    EXPECT_FALSE(ping(0));
    codex->DiscoverPrefix(P::ArrowHaste);  // a new prefix to wear
    Frame();
    EXPECT_TRUE(ping(0));
    EXPECT_TRUE(ping(1));
    ASSERT_TRUE(orbs->TryEquipOrb(P::ArrowHaste, 1));  // the only one, worn next door
    Frame();
    // Two different reasons: slot 1 is now filled, and slot 0 is empty but has nothing left to
    // wear.
    EXPECT_FALSE(ping(0));
    EXPECT_FALSE(ping(1));
    orbs->SwitchOrbLoadout(1, false);  // an empty loadout
    Frame();
    // Loadout 1 wears nothing, so the discovered prefix is free again and slot 0 has a choice.
    EXPECT_TRUE(ping(0));
    orbs->SwitchOrbLoadout(0, false);
    Frame();
    EXPECT_FALSE(ping(0));
    orbs->UnequipOrb(1);
    Frame();
    EXPECT_TRUE(ping(0));

    // Changes made while the slot is hidden show when it comes back.
    ASSERT_TRUE(orbs->TryEquipOrb(P::ArrowHaste, 1));
    slots[0]->gameObject()->SetActive(false);
    orbs->UnequipOrb(1);
    slots[0]->gameObject()->SetActive(true);
    // Read without a frame in between: the slot has to work out its answer again as it is shown,
    // since it missed the change while hidden.
    EXPECT_TRUE(ping(0));

    // The third slot opens with the best eternal world, read again after the store moved.
    auto* prestige = PrestigeManager::Instance;
    ASSERT_NE(prestige, nullptr);
    // The world reached is one above the stored number: nothing stored gives 1, a stored 10 gives
    // 11 and a stored 11 gives 12.
    EXPECT_EQ(prestige->MaxPrestigeReachedWorld(), 1);
    EXPECT_FALSE(ping(2));
    MyGame::PPAdapter::SetInt("MaxPrestigeWorld", 10);
    EXPECT_EQ(prestige->MaxPrestigeReachedWorld(), 11);
    MyGame::PPAdapter::SetInt("MaxPrestigeWorld", 11);  // eternal wave 2-1 reached
    EXPECT_EQ(prestige->MaxPrestigeReachedWorld(), 12);
    // Moving the stored number does not tell the slots; this call makes them look at their lock
    // again, and the frame then updates the ping.
    prestige->ApplyFeatureUnlocks();
    Frame();
    EXPECT_FALSE(slots[2]->IsSlotLocked());
    EXPECT_TRUE(ping(2));
    // This goes to the store directly and not through PPAdapter as above. An answer the manager
    // remembers must give way to a change made by either route.
    engine::PrefStore::Default().DeleteKey("MaxPrestigeWorld");  // a reset
    EXPECT_EQ(prestige->MaxPrestigeReachedWorld(), 1);
    prestige->ApplyFeatureUnlocks();
    Frame();
    // The slot locks again after the reset, so the ping has to go out even though the prefix is
    // still free to wear.
    EXPECT_FALSE(ping(2));
    engine::PrefStore::Default().SetInt("MaxPrestigeWorld", 11);  // a restored snapshot
    EXPECT_EQ(prestige->MaxPrestigeReachedWorld(), 12);
}

// With VELLISK_SHOT_DIR set: the codex with an orb worn, and the orb choices, at two sizes.
TEST_F(LegendaryScreen, Screenshots) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    // Skipped by default, as the test writes picture files and is meant for looking at, with no
    // check on what they show.
    if (!keep) GTEST_SKIP() << "VELLISK_SHOT_DIR not set";
    for (P p : {P::ArrowHaste, P::MeteorOverload, P::TornadoLift, P::GlacialAura}) codex->DiscoverPrefix(p);
    // ArrowHaste is raised to level 2 and given one more XP, so the pictures show a worn orb with
    // a bonus and some progress.
    codex->AddXp(P::ArrowHaste, 1);
    codex->AttemptLevelUp(P::ArrowHaste);
    codex->AddXp(P::ArrowHaste, 1);
    orbs->TryEquipOrb(P::ArrowHaste, 0);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        // A few frames let the layout settle at the new size before the picture is taken; the same
        // goes after each panel opens.
        Frames(4);
        std::string err;
        const std::string size = std::to_string(w);
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i46-hud-" + size + ".png", w, h, &err)) << err;
        panel->ShowPanel();
        Frames(4);
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i46-codex-" + size + ".png", w, h, &err)) << err;
        // Opened for slot 1 while ArrowHaste sits in slot 0, so the list shows a choice marked as
        // worn elsewhere beside free ones.
        selection->ShowPanel(1);
        Frames(4);
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/i46-orbs-" + size + ".png", w, h, &err)) << err;
        // Both panels are closed again, or they would cover the first picture of the next size.
        selection->HidePanel();
        panel->HidePanel();
    }
}

// The codex row holds one slot widget per orb slot the data gives, each bound to its index,
// and a slot past the unlock list is open.
class OrbSlotCount : public savetest::SaveTest {};

TEST_F(OrbSlotCount, TheCodexRowBuildsOneWidgetPerConfiguredSlot) {
    namespace fs = std::filesystem;
    // One count below the usual three and one above, so a row with a fixed number of widgets fails
    // either way.
    for (int count : {1, 5}) {
        SCOPED_TRACE(count);
        // The count is part of the folder name, so the second pass does not copy into the first
        // one's files.
        const fs::path dir = DataDir() / ("content" + std::to_string(count));
        fs::copy(VELLISK_SOURCE_DIR "/data", dir, fs::copy_options::recursive);
        nlohmann::json j = nlohmann::json::parse(std::ifstream(dir / "flask.json"));
        j["orbs"]["slots"] = count;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the engine reads it.
        std::ofstream(dir / "flask.json") << j.dump();
        // The order matters: the reset drops what was loaded from the earlier content, the new
        // path comes next, and the scene is loaded last so that it is built from the edited data.
        engine::Application::ResetForTests();
        engine::Application::SetContentPath(dir.string());
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        Frame();
        ASSERT_NE(LegendaryOrbManager::Instance, nullptr);
        EXPECT_EQ(LegendaryOrbManager::Instance->numberOfOrbSlots, count);
        std::vector<int> indices;
        for (LegendaryOrbSlotUI* s : LegendaryOrbSlotUI::All()) indices.push_back(s->SlotIndex());
        // Sorted because the order of All is not part of the promise. Comparing with 0 to count -
        // 1 catches a missing index and a doubled one alike.
        std::sort(indices.begin(), indices.end());
        std::vector<int> expected(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(indices, expected);
        for (LegendaryOrbSlotUI* s : LegendaryOrbSlotUI::All()) {
            // With five slots this checks indexes 3 and 4, which have no unlock rule; with one
            // slot there is nothing to check.
            if (s->SlotIndex() >= 3) {
                EXPECT_FALSE(s->IsSlotLocked());
            }
        }
    }
}

}  // namespace
