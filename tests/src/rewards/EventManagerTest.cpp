/*
 * Follows the five event portals through a player's day: locked or open, entries filled, spent,
 * refunded and refilled. Make builds the widgets and the manager, SyncAt supplies the network time
 * that the entry counts depend on, and Open lets the manager take it up, so most tests call the
 * three in that order. From then on a test starts or completes events, moves the clock or reloads
 * the state, and reads the result from the counts and from the buttons and labels.
 */
#include "rewards/EventManager.h"

#include <gtest/gtest.h>

#include <string>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/ConfirmationPanel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "src/economy/EconomyTestSupport.h"
#include "state/RunView.h"

namespace {

using Id = EventManager::EventPortalId;

// A test that needs locked portals sets unlockWorldNumber in the records before calling Make,
// because Make is what hands them to the manager.
class EventPortals : public economytest::EconomyTest {
protected:
    // The manager with one widget set per portal; every portal open from world 1.
    EventManager* Make() {
        manager = engine::GameObject::Create("EventManager")->AddComponent<EventManager>();
        for (int i = 0; i < EventManager::PortalCount; ++i) {
            auto* row = engine::GameObject::Create("Portal" + std::to_string(i));
            records[i].button = row->AddComponent<engine::Button>();
            records[i].chargesLabel = engine::GameObject::Create("Entries", &row->transform())->AddComponent<engine::Label>();
            auto* lock = engine::GameObject::Create("Lock", &row->transform());
            records[i].lockPanel = lock;
            // The text hangs below the lock panel, so hiding the panel hides the text with it.
            records[i].lockText = engine::GameObject::Create("LockText", &lock->transform())->AddComponent<engine::Label>();
        }
        manager->BindScene(records);
        // One frame lets the new manager start up before a test looks at it.
        Frames(1);
        return manager;
    }
    // The id must be a real portal, because the returned pointer is dereferenced directly.
    EventManager::LockableEventUI& Ui(Id id) { return *manager->GetEventUI(id); }
    std::string Label(Id id) { return Ui(id).chargesLabel->text(); }
    bool Interactable(Id id) { return Ui(id).button->interactable; }
    // Call after SyncAt: the counts and buttons are filled in during the frames that follow the
    // sync, not by the sync itself.
    void Open() { Frames(2); }

    EventManager* manager = nullptr;
    EventManager::LockableEventUI records[EventManager::PortalCount];
};

TEST_F(EventPortals, CountsReadZeroUntilTheNetworkClockSyncsThenFill) {
    Make();
    // With no network time there is no telling whether a refill is due, so a portal offers nothing
    // and cannot be started.
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 0);
    EXPECT_FALSE(Interactable(Id::ChaosEvent));
    EXPECT_FALSE(manager->CanStartEvent(Id::TreasureChest, false));

    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 2);
    EXPECT_EQ(manager->GetChargesLeft(Id::Eldrynox), 1);
    EXPECT_TRUE(Interactable(Id::ChaosEvent));
}

TEST_F(EventPortals, LabelShowsEntriesAndRewardAndAStartSpendsOne) {
    Make();
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();
    EXPECT_EQ(Label(Id::TreasureChest),
              "<size=74%>Entries 2/2</size>\n<size=62%><sprite name=\"SoulShardCurrency\"/> 30</size>");
    // Goes straight to the start with no question asked, and the entry is spent at once: the label
    // changes without a frame in between.
    manager->StartConfirmedEvent(Id::TreasureChest);
    EXPECT_EQ(Label(Id::TreasureChest),
              "<size=74%>Entries 1/2</size>\n<size=62%><sprite name=\"SoulShardCurrency\"/> 30</size>");
    // Active until the run marks it completed; the other buttons wait for the run too.
    EXPECT_TRUE(manager->IsEventActive(Id::TreasureChest));
    EXPECT_FALSE(Interactable(Id::ChaosEvent));
    // Completion is reported by name, not by id. It frees the buttons again but does not give back
    // the entry, so the count stays at 1 to the end of the test.
    manager->MarkEventCompleted("TreasureChest");
    EXPECT_FALSE(manager->IsEventActive(Id::TreasureChest));
    EXPECT_TRUE(Interactable(Id::TreasureChest));
    manager->MarkEventCompleted("Nonsense");  // clears nothing, harms nothing
    EXPECT_EQ(manager->GetChargesLeft(Id::TreasureChest), 1);
}

TEST_F(EventPortals, RewardTextsWithoutARun) {
    Make();
    const struct {
        Id id;
        const char* text;
    } cases[] = {
        {Id::GoblinDungeon, "<sprite name=\"goldcoin_0\"/> Gold"},
        {Id::ChaosEvent, "Souls"},
        {Id::EliteSkullbreaker, "3 Chests"},
        {Id::Eldrynox, "<sprite=\"DragonEssences\" name=\"DragonEssences\"/> 2"},
        {Id::TreasureChest, "<sprite name=\"SoulShardCurrency\"/> 30"},
        {static_cast<Id>(7), ""},
    };
    // The id 7 belongs to no portal; it must give an empty reward and the plain name "Event", not
    // a failure.
    for (const auto& c : cases) EXPECT_EQ(manager->GetRewardText(c.id), c.text) << static_cast<int>(c.id);
    EXPECT_EQ(EventManager::GetEventDisplayName(static_cast<Id>(7)), "Event");
    EXPECT_EQ(EventManager::FormatRewardAmount(1, "Soul", "Souls"), "1 Soul");
    EXPECT_EQ(EventManager::FormatRewardAmount(0, "Soul", "Souls"), "0 Souls");
}

TEST_F(EventPortals, LockedUntilItsWorldThenOpenAfterTheBossBeforeIt) {
    // The value 11 is shown to the player as "World 2", and the boss that opens it is number 10,
    // the one just before. Boss 9 is therefore raised first to show that it is not enough.
    for (auto& r : records) r.unlockWorldNumber = 11;
    Make();
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();
    EXPECT_EQ(Ui(Id::GoblinDungeon).lockText->text(), "Unlocks at <b>World 2</b>");
    EXPECT_TRUE(Ui(Id::GoblinDungeon).lockPanel->activeSelf());
    EXPECT_FALSE(Interactable(Id::GoblinDungeon));
    EXPECT_EQ(Label(Id::GoblinDungeon), "");
    // The event is raised by hand, so no run is needed, and the manager answers within the call:
    // the next check follows without a frame.
    RunView::OnBossDefeated().Raise(9);
    EXPECT_FALSE(Ui(Id::GoblinDungeon).isUnlocked);
    RunView::OnBossDefeated().Raise(10);
    EXPECT_TRUE(Ui(Id::GoblinDungeon).isUnlocked);
    EXPECT_FALSE(Ui(Id::GoblinDungeon).lockPanel->activeSelf());
    EXPECT_TRUE(Interactable(Id::GoblinDungeon));
}

TEST_F(EventPortals, TheTreasureChestAsksBeforeItStarts) {
    auto* dialog = engine::GameObject::Create("ConfirmationPanel");
    // The dialog stays inactive until its labels and buttons are assigned, so it never wakes up
    // half wired.
    dialog->SetActive(false);
    auto* panel = dialog->AddComponent<ConfirmationPanel>();
    panel->titleText = engine::GameObject::Create("Title", &dialog->transform())->AddComponent<engine::Label>();
    panel->messageText = engine::GameObject::Create("Message", &dialog->transform())->AddComponent<engine::Label>();
    panel->yesButton = engine::GameObject::Create("Yes", &dialog->transform())->AddComponent<engine::Button>();
    panel->noButton = engine::GameObject::Create("No", &dialog->transform())->AddComponent<engine::Button>();
    dialog->SetActive(true);
    Make();
    manager->eventConfirmationPanel = panel;
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();

    // With a panel assigned, the call only opens the question; the start waits for the answer.
    manager->TryConfirmStartEvent(Id::TreasureChest);
    EXPECT_EQ(panel->titleText->text(), "Start Event?");
    EXPECT_EQ(panel->messageText->text(),
              "Do you really want to start Treasure Chest?\n\nPotential reward: <sprite name=\"SoulShardCurrency\"/> 30");
    EXPECT_EQ(manager->GetChargesLeft(Id::TreasureChest), 2);  // nothing spent before the answer
    panel->OnYesClicked();
    // The entry is checked only after two frames, leaving room for the start to follow the answer.
    Frames(2);
    EXPECT_EQ(manager->GetChargesLeft(Id::TreasureChest), 1);
}

TEST_F(EventPortals, ASaveBeforeTheBoundaryRefillsEveryPortalOnALoadAfterIt) {
    Make();
    SyncAt("Mon, 28 Dec 2026 07:00:00 GMT");
    Open();
    manager->StartConfirmedEvent(Id::ChaosEvent);
    // The running event must be completed first, since an active one blocks the other portals and
    // Eldrynox is started next.
    manager->MarkEventCompleted("ChaosEvent");
    Pass(59 * 60);  // 07:59: a second start stamps all five
    manager->StartConfirmedEvent(Id::Eldrynox);
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 1);
    EXPECT_EQ(manager->GetChargesLeft(Id::Eldrynox), 0);

    manager->LoadState();  // still before 08:00: the counts stand
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 1);
    Pass(2 * 60);  // 08:01
    // The last stamp is from 07:59 and the time is now 08:01, so the boundary lies between them.
    // Every portal goes back to its own maximum: the chaos portal from 1 to 2 and Eldrynox from 0
    // to 1.
    manager->LoadState();
    for (int i = 0; i < EventManager::PortalCount; ++i)
        EXPECT_EQ(manager->GetChargesLeft(static_cast<Id>(i)), manager->GetMaxCharges(static_cast<Id>(i))) << i;
}

TEST_F(EventPortals, AMissingStampRefillsOnLoad) {
    Make();
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();
    MyGame::PPAdapter::SetInt("SkullbreakerCharges", 0);
    MyGame::PPAdapter::SetString("SkullbreakerLastReset", "");
    MyGame::PPAdapter::SetInt("ChaosEventCharges", 0);
    // The stamp falls after the 08:00 boundary and before the present 09:00, so no refill is due
    // and the stored 0 must stand.
    MyGame::PPAdapter::SetString("ChaosEventLastReset", "2026-12-28T08:30:00.0000000Z");
    manager->LoadState();
    EXPECT_EQ(manager->GetChargesLeft(Id::EliteSkullbreaker), 2);
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 0);
}

TEST_F(EventPortals, TheWatcherRefillsAtTheBoundaryWhileTheGameRuns) {
    Make();
    SyncAt("Mon, 28 Dec 2026 07:59:00 GMT");
    Open();
    manager->StartConfirmedEvent(Id::GoblinDungeon);
    EXPECT_TRUE(manager->IsEventActive(Id::GoblinDungeon));
    // Two clocks have to move. Pass brings the network time to 08:00:01, just over the boundary,
    // and the one-second frames then give the watcher enough waiting time to look at it.
    Pass(61);
    Frames(62, 1.0f);  // the watcher waits on real time
    EXPECT_EQ(manager->GetChargesLeft(Id::GoblinDungeon), 2);
    // The refill also ends the event still marked active; otherwise its button would stay blocked
    // with full entries.
    EXPECT_FALSE(manager->IsEventActive(Id::GoblinDungeon));
    EXPECT_TRUE(Interactable(Id::GoblinDungeon));
}

TEST_F(EventPortals, CountsSurviveARestartAndEachSlotKeepsItsOwn) {
    Make();
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();
    manager->StartConfirmedEvent(Id::ChaosEvent);
    manager->MarkEventCompleted("ChaosEvent");

    // The same manager stays alive across the switch, so its counts must be reloaded from the new
    // slot and not carried over from the old one.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 2);  // the eternal slot's own
    manager->StartConfirmedEvent(Id::Eldrynox);
    // The prestige reset runs while the eternal slot is in use. If it wrote to the wrong slot, the
    // normal count would come back as 2 and not 1.
    manager->ResetForPrestige();
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 1);  // the eternal refill stayed there

    Restart();
    engine::NetSettings settings;  // the new process asks the same time source
    settings.timeUrl = timetest::kTimeUrl;
    engine::NetSettings::SetCurrent(settings);
    engine::Http::SetClient(fake_);
    // The widgets from before the restart no longer apply, so the records are emptied before Make
    // fills them with new ones.
    for (auto& r : records) r = {};
    Make();
    // Only half an hour has passed and no boundary was crossed, so the saved count of 1 must come
    // back without a refill.
    SyncAt("Mon, 28 Dec 2026 09:30:00 GMT");
    Open();
    EXPECT_EQ(manager->GetChargesLeft(Id::ChaosEvent), 1);
    EXPECT_FALSE(manager->IsEventActive(Id::ChaosEvent));
}

TEST_F(EventPortals, TheMilestoneFreeEntryStartsTheGoblinPortalWithoutSpending) {
    // Answers the milestone question through a static hook, so the test needs no milestone
    // manager.
    EventManager::isFreeEntryMilestoneCurrent = [] { return true; };
    Make();
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();
    manager->chargesLeft = 0;
    // Setting chargesLeft, the goblin portal's own count, does not redraw anything, so the refresh
    // is called by hand.
    manager->UpdateUI();
    EXPECT_FALSE(Interactable(Id::GoblinDungeon));

    EventManager::GrantGoblinMilestoneFreeEntryIfNeeded();
    EXPECT_EQ(Label(Id::GoblinDungeon), "<size=74%>Entry FREE</size>\n<size=62%><sprite name=\"goldcoin_0\"/> Gold</size>");
    EXPECT_TRUE(Interactable(Id::GoblinDungeon));
    manager->StartConfirmedEvent(Id::GoblinDungeon);
    EXPECT_TRUE(manager->IsEventActive(Id::GoblinDungeon));
    // The free entry is used up in place of a charge: the count stays at 0 instead of falling
    // below it.
    EXPECT_EQ(manager->GetChargesLeft(Id::GoblinDungeon), 0);
    EXPECT_FALSE(manager->HasActiveGoblinMilestoneFreeEntry());
    EventManager::GrantGoblinMilestoneFreeEntryIfNeeded();  // once only
    EXPECT_FALSE(EventManager::IsGoblinMilestoneFreeEntryAvailable());
}

TEST_F(EventPortals, TheMilestoneOpensTheGoblinPortalEarly) {
    for (auto& r : records) r.unlockWorldNumber = 11;
    Make();
    // No time has been synced here, so opening the portal does not depend on the network clock.
    // Only the goblin portal is opened; the others keep waiting for their world.
    EventManager::ForceUnlockGoblinEventByMilestone();
    EXPECT_TRUE(Ui(Id::GoblinDungeon).isUnlocked);
    EXPECT_FALSE(Ui(Id::GoblinDungeon).lockPanel->activeSelf());
    EXPECT_FALSE(Ui(Id::ChaosEvent).isUnlocked);
    // The early unlock is also written to the save, apart from the state held by the manager.
    EXPECT_EQ(MyGame::PPAdapter::GetInt("GoblinEventForcedUnlockByMilestone", 0), 1);
}

TEST_F(EventPortals, ARefundNeverPassesTheMaximum) {
    Make();
    SyncAt("Mon, 28 Dec 2026 09:00:00 GMT");
    Open();
    manager->StartConfirmedEvent(Id::Eldrynox);
    manager->RefundEntry(Id::Eldrynox);
    // Eldrynox holds one entry at most: the start takes it to 0, the first refund back to 1, and
    // the second must change nothing.
    manager->RefundEntry(Id::Eldrynox);
    EXPECT_EQ(manager->GetChargesLeft(Id::Eldrynox), 1);
}

}  // namespace
