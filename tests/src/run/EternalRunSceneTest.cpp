// The eternal wave in the real game scene: a player at world 30 taps the event button in
// a window, shoots the practice dummies, fights the boss wave, falls, revives and goes
// home; on a clock, a network and a trusted-time answer the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/LoadingScreen.h"
#include "armory/TotalStatsPanel.h"
#include "app/boot/SceneReloadTransition.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "app/ui/ConfirmationPanel.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/PrefStore.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/net/Http.h"
#include "engine/net/NetSettings.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "leaderboards/EternalWaveRewardPanelView.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiTestDriver.h"
#include "eternal/AppStoreEventDeepLinkHandler.h"
#include "eternal/EternalPathSelectionController.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeManager.h"
#include "eternal/EternalWaveMilestoneList.h"
#include "eternal/MilestoneTracker.h"
#include "flask/SoulBank.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "run/EnemySpawnerBody.h"
#include "run/PrestigeRevivePanel.h"
#include "run/BossLoadoutToggle.h"
#include "eternal/EternalStatUI.h"
#include "eternal/EternalStatsManager.h"
#include "spells/SpellManagerBody.h"
#include "engine/ui/Toggle.h"
#include "src/eternal/EternalTestClock.h"
#include "state/RunSaves.h"
#include "src/run/SpawnerProbe.h"

using engine::UiTestDriver;

namespace {

// Used both as the configured address and as the key of the canned answer; the two must match for
// the trusted time to arrive.
constexpr const char* kTimeUrl = "https://time.example.test/";

class EternalRunScene : public eternaltest::ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        now = Utc(2025, 1, 14, 9);  // Tuesday's window
        // The clock reads this fixture's own member, so TearDown has to take it off again before
        // the fixture is gone.
        engine::Time::SetBootClock([this] { return boot; });
        engine::NetSettings settings;
        settings.timeUrl = kTimeUrl;
        engine::NetSettings::SetCurrent(settings);
        http = std::make_shared<engine::FakeHttpClient>();
        // The Date header gives the same moment as the wall clock set above, so the device's time
        // and the trusted time agree.
        http->Respond(kTimeUrl, engine::HttpResponse::FromStatus(200, {{"Date", "Tue, 14 Jan 2025 09:00:00 GMT"}}));
        engine::Http::SetClient(http);
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        using MyGame::PPAdapter;
        for (const char* key : {"MilestoneManager_v3_IntroCompleted", "MilestoneManager_v3_SpellPanelUnlockedBySpellSpawn",
                                "MilestoneManager_v3_ArmoryPanelUnlockedByBowSpawn",
                                "MilestoneManager_v3_SoulArmoryPanelUnlockedBySoulRelease"})
            PPAdapter::SetInt(key, 1);
        // A player at world 30, the event open to them.
        RunSaves::WorldNumber.Set(30);
        RunSaves::WaveInWorld.Set(3);
        RunSaves::PrestigeSystemUnlocked.Set(true);
        // A value written in the normal slot that the first test reads back after the switch, to
        // show that this key is carried over.
        PPAdapter::SetInt("Sandglass_DailyAttempts", 2);
        PPAdapter::Save();
        Load();
    }
    void TearDown() override {
        engine::Time::SetBootClock(nullptr);
        ClockTest::TearDown();
    }
    // Objects of the scene before are not to be used after this; the tests that load a second time
    // fetch their manager again.
    void Load() {
        engine::SceneManager::LoadSceneImmediate("TD");
        Settle();
    }
    // Whatever the scene load leaves to the first frames: no loading screen, the run started.
    void Settle() {
        // The search includes inactive objects, and the automatic run is turned off before the
        // first frame is stepped. This is repeated after each load and reload, since the new scene
        // brings its own screen and spawner.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        if (EnemySpawner* s = EnemySpawner::Instance) spawnerprobe::TuningOf(s).waitForCloudPrefsSnapshotOnStartup = false;
        Frames(10);
    }
    // Real and game time pass together.
    void Seconds(float s) {
        // The cut to whole frames could fall just short of the time asked for, so one frame is
        // added: 1.0 s gives 61 frames and 2.2 s gives 133.
        const int n = static_cast<int>(s * 60.0f) + 1;
        for (int i = 0; i < n; ++i) {
            // Moved before the frame, so that the frame already sees the new time. Plain Frame and
            // Frames calls leave this clock where it is, so a wait measured in real time passes
            // only through Seconds.
            boot += 1.0 / 60.0;
            Frame();
        }
    }
    void WaitForReload() {
        // Call this once the reload is under way. If it has not begun, the loop ends at once and
        // the check passes, which is why callers step a few frames or assert the transition first.
        for (int i = 0; i < 120 && SceneReloadTransition::IsActive(); ++i) Frame();
        ASSERT_FALSE(SceneReloadTransition::IsActive());
        Settle();
    }
    // Looked up anew on each call, because a slot move reloads the scene and an earlier pointer
    // would belong to the old field.
    EnemySpawnerBody* Spawner() const { return EnemySpawnerBody::Of(EnemySpawner::Instance); }
    void Shot(const std::string& name) {
        // Without the variable a shot does nothing. With it, each shot steps two frames at each of
        // two sizes and leaves the screen at 1080 by 1920 for what follows.
        if (const char* dir = std::getenv("VELLISK_SHOT_DIR"))
            for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
                engine::Screen::SetSize(w, h);
                // The new size needs frames to reach the layout before the picture is taken.
                Frames(2);
                std::string err;
                ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(dir) + "/" + name + "-" + std::to_string(w) + ".png",
                                                          w, h, &err))
                    << err;
            }
    }
    // The normal slot's keys as the store holds them.
    static std::map<std::string, std::string> NormalSlotKeys() {
        std::map<std::string, std::string> out;
        engine::PrefStore& store = engine::PrefStore::Default();
        // The eternal slot's prefix itself begins with the normal one, so the second condition is
        // needed: save_WorldNumber is kept, while a key starting with save_eternal_ is left out.
        for (const std::string& key : store.Keys())
            if (key.rfind("save_", 0) == 0 && key.rfind("save_eternal_", 0) != 0)
                out[key] = store.GetString(key, "") + "|" + std::to_string(store.GetInt(key, 0)) + "|" +
                           std::to_string(store.GetFloat(key, 0));
        return out;
    }
    // The HUD button opens the event panel; its start button is the way in.
    void OpenPanelAndStart() {
        // Stops at the tap on the start button. A new session answers that tap with a question, a
        // live one with the reload, so what comes next is left to the caller.
        ASSERT_TRUE(UiTestDriver::Click("EternalWaveButton"));
        Frame();
        ASSERT_TRUE(PrestigeManager::Instance->prestigePanel->activeInHierarchy());
        ASSERT_TRUE(UiTestDriver::Click("EternalWaveStartButton"));
    }
    // For a new session only: it expects the question and then the choice of a modifier. A session
    // that is already live shows neither and is resumed with OpenPanelAndStart.
    void Enter() {
        OpenPanelAndStart();
        Frame();
        auto* dialog = engine::FindObjectOfType<ConfirmationPanel>(true);
        ASSERT_TRUE(dialog && dialog->gameObject()->activeInHierarchy());
        ASSERT_EQ(dialog->titleText->text(), "Start Eternal Wave?");
        Shot("eternal-start-question");
        ASSERT_TRUE(UiTestDriver::Click(dialog->yesButton->gameObject()));
        Frames(3);
        // Asserted before the wait, because WaitForReload would also pass if no reload had ever
        // begun.
        ASSERT_TRUE(SceneReloadTransition::IsActive());
        WaitForReload();
        ChoosePath();
    }
    // A new run's modifier: the archer's line, then the first card tapped twice.
    void ChoosePath() {
        ASSERT_TRUE(EternalRunModifierService::IsSelectionPending());
        // The line does not open on a fixed frame, so it is awaited for at most 60 frames; the
        // assertion after the loop tells an opened panel from a timeout.
        for (int i = 0; i < 60 && !CharacterDialoguePanel::IsOpen(); ++i) Frame();
        ASSERT_TRUE(CharacterDialoguePanel::IsOpen());
        Frames(20);
        ASSERT_TRUE(UiTestDriver::Click(CharacterDialoguePanel::Instance->dismissButton->gameObject()));
        Frames(30);
        EternalPathSelectionController* path = EternalPathSelectionController::Instance();
        ASSERT_TRUE(path && EternalPathSelectionController::IsOpen());
        Shot("eternal-choose-path");
        // The same card object takes both taps, with half a second of frames between them. The
        // choice is checked as settled only after the second.
        engine::GameObject* card = path->cardViews().at(0).Root.get();
        ASSERT_TRUE(UiTestDriver::Click(card));
        Frames(30);
        ASSERT_TRUE(UiTestDriver::Click(card));
        Frames(30);
        ASSERT_FALSE(EternalRunModifierService::IsSelectionPending());
        ASSERT_FALSE(EternalPathSelectionController::IsOpen());
    }

    // The boot clock's reading in seconds.
    double boot = 100;
    std::shared_ptr<engine::FakeHttpClient> http;
};

TEST_F(EternalRunScene, ANewSessionLeavesTheNormalSlotAsItWasAndStartsFromWorldOne) {
    ASSERT_TRUE(PrestigeManager::Instance);
    ASSERT_TRUE(engine::GameObject::Find("EternalWaveButton")) << "the button shows from world 30";
    Shot("eternal-button");
    std::map<std::string, std::string> atSwitch;
    bool seen = false;
    engine::Subscription sub = SaveSlotManager::SlotChanged().Subscribe([&](SaveSlot slot) {
        // The picture is taken inside the slot change itself and only the first time, so whatever
        // the normal slot still writes before the switch is in it, and any later write to those
        // keys shows up as a difference.
        if (slot == SaveSlot::Eternal && !seen) {
            seen = true;
            atSwitch = NormalSlotKeys();
        }
    });
    Enter();
    ASSERT_TRUE(seen);
    // The handler writes to locals of this test, and the slot is switched again further down, so
    // it is dropped once it has done its work.
    sub.Reset();
    EXPECT_EQ(NormalSlotKeys(), atSwitch) << "no normal-slot key changes after the switch";

    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    // SetUp stored the 2 while the normal slot was current.
    EXPECT_EQ(MyGame::PPAdapter::GetInt("Sandglass_DailyAttempts"), 2) << "a kept key";
    EXPECT_EQ(EternalSaves::PrestigeRevivesLeft.Get(), 1);
    EXPECT_TRUE(RunSaves::BattleBoss.Get());
    EXPECT_EQ(Spawner()->WorldNumber(), 1);
    EXPECT_TRUE(Spawner()->IsPrestigeBoost());
    const std::vector<std::string> late = {"SoulBank", "EventManager", "DragonEssenceManager", "LootBoxManager",
                                           "SandglassManager"};
    const auto& log = PrestigeManager::lastResetLog;
    // A name that is not in the log gets the log's size as its place. That is never below the soul
    // bank's place, so a reset that did not happen fails the order check as well as one that came
    // late.
    auto at = [&log](const char* name) { return std::find(log.begin(), log.end(), name) - log.begin(); };
    for (const char* name : {"SpellManager", "ArmorManager", "BowManager", "LevelManager", "UpgradeManager",
                             "SoulArmoryManager", "SkillTreeManager", "CurrencyManager", "GoldManager", "FlaskManager"})
        EXPECT_LT(at(name), at("SoulBank")) << name;
    // With fewer than five entries the whole log is taken, so the iterator cannot step in front of
    // its beginning.
    std::vector<std::string> tail(log.end() - std::min<std::ptrdiff_t>(5, log.size()), log.end());
    EXPECT_EQ(tail, late) << "the soul bank, then the late resets, in order";

    // The eternal run plays at world 1 while the normal slot still holds 30. The slot is then put
    // back to the one the scene is running in.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(RunSaves::WorldNumber.Get(), 30);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
}

// The event panel from the HUD: its start label in the window, the paragon header, the road;
// in the eternal slot the first boss announces and pays its three souls.
TEST_F(EternalRunScene, ThePanelOpensFromTheHudAndTheFirstBossPaysThreeSouls) {
    ASSERT_TRUE(UiTestDriver::Click("EternalWaveButton"));
    Frame();
    PrestigeManager* m = PrestigeManager::Instance;
    ASSERT_TRUE(m->prestigePanel->activeInHierarchy());
    EXPECT_EQ(m->startEventButtonLabel->text(), "Start\nEvent");
    EXPECT_NE(m->totalSoulsText->text().find("Paragon Lv."), std::string::npos) << m->totalSoulsText->text();
    ASSERT_TRUE(m->eternalWaveMilestoneList);
    EXPECT_FALSE(m->eternalWaveMilestoneList->SpawnedItems().empty());
    auto* tracker = engine::FindObjectOfType<MilestoneTracker>(false);
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->progressText->text(), "1/5 Milestones") << "five milestones, one at world 1, nothing stored";
    Shot("eternal-panel");
    // The stat rows are searched among active objects only, so their tab has to be open before
    // they are collected.
    ASSERT_TRUE(UiTestDriver::Click("TabEternalStats"));
    Frame();
    EXPECT_NE(m->totalSoulsText->text().find("EternalSoulSymbol_0"), std::string::npos) << "the total on the second tab";
    // Souls from an earlier visit buy accuracy on the stat tab.
    m->AddEternalSouls(3);
    EternalStatsManager* stats = EternalStatsManager::Instance;
    ASSERT_TRUE(stats);
    std::vector<EternalStatUI*> rows;
    for (EternalStatUI* row : engine::FindObjectsOfType<EternalStatUI>(false)) rows.push_back(row);
    EXPECT_EQ(rows.size(), stats->allAvailableStats.size());
    auto accuracy = std::find_if(rows.begin(), rows.end(), [](EternalStatUI* r) { return r->StatId() == "accuracy"; });
    ASSERT_NE(accuracy, rows.end());
    Frames(2);
    Shot("eternal-stats-tab");
    (*accuracy)->purchaseButton->onClick.Raise();
    EXPECT_EQ(stats->GetStatLevel("accuracy"), 1);
    EXPECT_EQ((*accuracy)->statLevelText->text(), "Level: 1");
    EXPECT_FLOAT_EQ(stats->GetStatValue("accuracy"), 1.0f);
    EXPECT_EQ(m->totalEternalSouls, 2);
    ASSERT_TRUE(UiTestDriver::Click("EternalWavePanelClose"));
    Frame();
    EXPECT_FALSE(m->prestigePanel->activeInHierarchy());
    // The stats page lists the bought level with the accuracy.
    ASSERT_TRUE(UiTestDriver::Click("StatsButton"));
    Frames(2);
    auto* page = engine::FindObjectOfType<TotalStatsPanel>(true);
    ASSERT_TRUE(page && page->statsText);
    // The closing bracket is part of the search, so the number has to end there; a 1.05 would not
    // match.
    EXPECT_NE(page->statsText->text().find("Soul Paragon 1.0)"), std::string::npos) << page->statsText->text();
    page->SetPanelActive(false);
    Frames(2);

    Enter();
    ASSERT_FALSE(m->hideDuringEternalWave.empty());
    for (const auto& hidden : m->hideDuringEternalWave)
        EXPECT_FALSE(hidden && hidden->activeSelf()) << "hidden in the eternal slot";
    EnemySpawnerBody* s = Spawner();
    // Start Wave refuses a tap that comes right after the button showed, so the tests let a second
    // pass before they press it.
    Seconds(1.0f);
    ASSERT_TRUE(UiTestDriver::Click("SpawnBossButton"));
    // Up to 300 frames, about five seconds, for the boss to walk on; the assertion after the loop
    // catches a timeout.
    for (int i = 0; i < 300 && !s->GetCurrentBoss(); ++i) Frame();
    ASSERT_TRUE(s->GetCurrentBoss());
    EXPECT_EQ(m->guaranteedBossRewardText->text(), "+3 <sprite name=EternalSoulSymbol_0> Reward!");
    EXPECT_TRUE(m->guaranteedBossRewardText->gameObject()->activeInHierarchy());
    Shot("eternal-boss-reward");
    // The level bought above is still owned. It is its effect that reads 0 here, against 1.0 in
    // the normal slot.
    EXPECT_FLOAT_EQ(stats->GetStatValue("accuracy"), 0.0f) << "eternal stats do not act in the eternal wave";
    // Read just before the kill, so the difference of three is the boss's pay and not the souls
    // added or spent earlier in the test.
    const int before = m->totalEternalSouls;
    s->GetCurrentBoss()->TakeDamage(engine::BigDouble(1e30), "test");
    for (int i = 0; i < 300 && s->WorldNumber() == 1; ++i) Frame();
    EXPECT_EQ(m->totalEternalSouls, before + 3);
    // It names the world whose boss fell, not the one the run moves on to.
    EXPECT_EQ(m->MaxPrestigeWorld(), 1);
}

// A deep link opens the event panel without starting the event; the panel's reward box shows
// the boards' pending reward of an ended window and its claim.
TEST_F(EternalRunScene, ADeepLinkOpensThePanelAndTheRewardBoxShowsTheBoardsReward) {
    PrestigeManager* m = PrestigeManager::Instance;
    ASSERT_FALSE(m->prestigePanel->activeInHierarchy());
    m->OpenEternalWaveFromDeepLink("vellisk://eternal-wave");
    Frame();
    EXPECT_TRUE(m->prestigePanel->activeInHierarchy());
    EXPECT_FALSE(SceneReloadTransition::IsActive()) << "a deep link never starts the event";
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    // In the game the boards' reward view sits in the box's slot and its claim is the only one.
    ASSERT_TRUE(m->eternalWaveRewardPanel);
    // These two fields are expected to be empty. If either were bound, the box would have a second
    // claim or labels beside those of the view.
    EXPECT_FALSE(m->eternalWaveRewardClaimButton) << "the view's claim is the only one";
    EXPECT_FALSE(m->eternalWaveRewardPlacementText) << "the box keeps no labels of its own";
    auto* view = m->eternalWaveRewardPanel->GetComponentInChildren<EternalWaveRewardPanelView>();
    ASSERT_TRUE(view);

    LeaderboardManagerBody* boards = LeaderboardManagerBody::Running();
    ASSERT_TRUE(boards);
    // The window is the Saturday before the test clock's Tuesday, so it has ended. Place 3 of 120
    // becomes the text Placement #3/120, and the 40 becomes the +40 amount.
    LeaderboardEternalRewards::SetEwPendingReward("20250111-SAT", "EW_SAT", 3, 120, 40);
    LeaderboardEternalRewards::MarkEwWindowResolved("20250111-SAT");
    // The state above was written through static calls, so the boards' change event is raised by
    // hand to tell its listeners.
    boards->OnEternalWaveRewardStateChanged().Raise();
    Frame();
    ASSERT_TRUE(m->eternalWaveRewardPanel->activeInHierarchy());
    EXPECT_EQ(view->state(), EternalWaveRewardPanelView::State::Pending);
    EXPECT_EQ(view->placementText->text(), "Placement #3/120");
    EXPECT_NE(view->rewardAmountText->text().find("+40 "), std::string::npos);
    Shot("eternal-panel-reward");
    ASSERT_TRUE(UiTestDriver::Click(view->claimButton->gameObject()));
    Frame();
    EXPECT_FALSE(boards->HasPendingEternalWaveReward()) << "claimed through the boards";

    // Below the event's world the link says why and still opens the panel.
    ASSERT_TRUE(UiTestDriver::Click("EternalWavePanelClose"));
    RunSaves::WorldNumber.Set(5);
    // SetUp stored the event as unlocked, so lowering the world alone would not lock it again; the
    // flag has to go too. Both are saved before the scene is loaded afresh to read them.
    RunSaves::PrestigeSystemUnlocked.Set(false);
    MyGame::PPAdapter::Save();
    Load();
    m = PrestigeManager::Instance;
    m->OpenEternalWaveFromDeepLink("vellisk://eternal-wave");
    Frame();
    EXPECT_TRUE(m->prestigePanel->activeInHierarchy());
    auto* dialog = engine::FindObjectOfType<ConfirmationPanel>(true);
    ASSERT_TRUE(dialog && dialog->gameObject()->activeInHierarchy());
    EXPECT_EQ(dialog->messageText->text(), "Unlocks at World 4");
}

// World 11 sees the event's button but not the event: the game's own link opens the panel,
// and neither the panel's start nor its question lets the player in.
TEST_F(EternalRunScene, BelowTheEventsWorldTheLinkedPanelNeverStartsTheEvent) {
    // The scene from SetUp already runs at world 30, so the lower world and the cleared flag are
    // saved and the scene is loaded once more.
    RunSaves::WorldNumber.Set(11);
    RunSaves::PrestigeSystemUnlocked.Set(false);
    MyGame::PPAdapter::Save();
    Load();
    PrestigeManager* m = PrestigeManager::Instance;
    // SetUp runs only the subsystem phase of the start-up, so the handler may not exist yet. The
    // check keeps a second one from being made.
    if (!AppStoreEventDeepLinkHandler::instance) AppStoreEventDeepLinkHandler::Bootstrap();  // the start-up hook's
    ASSERT_TRUE(AppStoreEventDeepLinkHandler::instance);
    // The link goes through the handler's queue here, not straight to the manager as in the test
    // before, so it takes a few frames until the panel opens.
    AppStoreEventDeepLinkHandler::instance->QueueDeepLink("velliskidle://eternal-wave");
    Frames(3);
    ASSERT_TRUE(m->prestigePanel->activeInHierarchy());
    auto* dialog = engine::FindObjectOfType<ConfirmationPanel>(true);
    ASSERT_TRUE(dialog && dialog->gameObject()->activeInHierarchy());
    EXPECT_EQ(dialog->messageText->text(), "Unlocks at World 4");
    Frames(30);  // the dialog fades in
    ASSERT_TRUE(UiTestDriver::Click(dialog->noButton->gameObject())) << "OK";
    // The dialog needs time to fade out before it counts as inactive. It has to be gone here, or
    // the next check could not tell a new answer from the old one.
    Frames(30);
    ASSERT_FALSE(dialog->gameObject()->activeInHierarchy());

    ASSERT_TRUE(UiTestDriver::Click("EternalWaveStartButton"));
    Frames(30);
    ASSERT_TRUE(dialog->gameObject()->activeInHierarchy());
    EXPECT_EQ(dialog->messageText->text(), "Unlocks at World 4") << "the locked text, not the start question";
    EXPECT_FALSE(dialog->yesButton->gameObject()->activeSelf()) << "no Yes to start it with";
    ASSERT_TRUE(UiTestDriver::Click(dialog->noButton->gameObject())) << "OK";
    // Called directly, past the panel and the dialog, to show that the world is checked at the
    // start itself and not only by the buttons in front of it.
    m->PerformPrestige(false);  // a question left open from before cannot start it either
    Frames(3);
    // Three separate signs that nothing began: no reload is running, the slot has not moved and no
    // session was stored.
    EXPECT_FALSE(SceneReloadTransition::IsActive());
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    EXPECT_FALSE(EternalWaveSession::HasActiveSession());
}

// The boss-loadout switch beside the spell tabs follows the loadout on display and never moves
// the mark by itself; the card screen has one too; in the eternal slot both are hidden and inert.
TEST_F(EternalRunScene, TheBossLoadoutSwitchFollowsTheTabAndHidesInTheEternalSlot) {
    auto find = [](BossLoadoutToggle::TargetPanel target) -> BossLoadoutToggle* {
        // The screens that hold the switches may be shut, so inactive objects are searched too,
        // and the target tells one switch from the other.
        for (BossLoadoutToggle* t : engine::FindObjectsOfType<BossLoadoutToggle>(true))
            if (t->target == target) return t;
        return nullptr;
    };
    BossLoadoutToggle* spellsToggle = find(BossLoadoutToggle::TargetPanel::Spells);
    ASSERT_TRUE(spellsToggle);
    ASSERT_TRUE(find(BossLoadoutToggle::TargetPanel::Souls));
    SpellManagerBody* spells = SpellManagerBody::Running();
    ASSERT_TRUE(spells);
    // The spell screen open: the switch listens while it is shown.
    for (engine::Transform* t = &spellsToggle->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
    // Indexes count from zero: 1 is the second loadout. Turning the switch on marks whichever
    // loadout is on display.
    spells->SwitchLoadout(1);
    Frame();
    spellsToggle->toggle->SetIsOn(true);
    EXPECT_EQ(spells->BossLoadoutIndex(), 1) << "loadout 2 marked";
    spells->SwitchLoadout(0);
    Frame();
    EXPECT_FALSE(spellsToggle->toggle->isOn()) << "loadout 1 on display is not the boss loadout";
    EXPECT_EQ(spells->BossLoadoutIndex(), 1);
    // With loadout 0 on display, turning the switch on moves the mark from 1 to 0, and turning it
    // off again clears it to -1, which stands for no boss loadout.
    spellsToggle->toggle->SetIsOn(true);
    spellsToggle->toggle->SetIsOn(false);
    EXPECT_EQ(spells->BossLoadoutIndex(), -1) << "taken off the loadout on display";
    spells->SetBossLoadoutIndex(1);
    spellsToggle->toggle->SetIsOn(false);
    EXPECT_EQ(spells->BossLoadoutIndex(), 1) << "off on a loadout that is not marked changes nothing";
    spells->SwitchLoadout(1);
    // No tap is needed: showing the marked loadout turns the switch on by itself.
    EXPECT_TRUE(spellsToggle->toggle->isOn());
    UiTestDriver::Click("MainToggle1");
    Frames(30);
    Shot("boss-loadout-switch");
    // Back to tower focus: the HUD's Eternal button steps aside under the tall spell screen.
    UiTestDriver::Click("MainToggle1");
    Frames(30);

    Enter();
    for (auto target : {BossLoadoutToggle::TargetPanel::Spells, BossLoadoutToggle::TargetPanel::Souls}) {
        // Searched for again, because the reload in Enter built new switches and the pointers from
        // above belong to the old scene.
        BossLoadoutToggle* t = find(target);
        ASSERT_TRUE(t);
        // With the whole chain switched on, only the visibility group is left to hide the switch,
        // so the checks below test the group and not a closed parent.
        for (engine::Transform* p = &t->transform(); p; p = p->parent()) p->gameObject()->SetActive(true);
        EXPECT_EQ(t->visibilityGroup->alpha, 0.0f);
        EXPECT_FALSE(t->visibilityGroup->interactable);
        EXPECT_FALSE(t->visibilityGroup->blocksRaycasts);
        EXPECT_FALSE(t->toggle->isOn());
    }
}

TEST_F(EternalRunScene, DummiesUntilStartWaveThenTheBossFallRevivesAndHome) {
    Enter();
    EnemySpawnerBody* s = Spawner();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->intro.Active()) << "the preparation phase";
    EXPECT_EQ(s->intro.Dummies().size(), 2u);
    EXPECT_EQ(s->SceneRefs().worldStageText->text(), "<b>Preparation Phase</b>");
    EXPECT_EQ(s->SceneRefs().spawnBossButton->GetComponentInChildren<engine::Label>(true)->text(), "Start Wave");
    Shot("eternal-dummies");
    // A shot dummy is replaced in the next pass.
    EnemyMovement* dummy = s->intro.Dummies()[0]->GetComponent<EnemyMovement>();
    dummy->TakeDamage(engine::BigDouble(5), "test");
    Seconds(1.5f);
    // The living are counted and not the size of the list, because a fallen dummy may still be in
    // it for a while.
    EXPECT_EQ(std::count_if(s->intro.Dummies().begin(), s->intro.Dummies().end(),
                            [](const auto& d) { return d && !d->template GetComponent<EnemyMovement>()->isDead; }),
              2);

    // Leaving during the phase and coming back shows it again.
    ASSERT_TRUE(UiTestDriver::Click("ReturnToNormalButton"));
    Frames(3);
    WaitForReload();
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    EXPECT_EQ(Spawner()->WorldNumber(), 30) << "home restores the normal run";
    // Not Enter: the session is live, so the start button reloads at once with neither the
    // question nor the choice of a modifier.
    OpenPanelAndStart();
    Frames(3);
    WaitForReload();
    // The spawner is fetched again, as the two reloads have replaced the one from the start of the
    // test.
    s = Spawner();
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    ASSERT_TRUE(s->intro.Active()) << "resumed at once, the phase again";

    ASSERT_TRUE(UiTestDriver::Click("SpawnBossButton"));
    // Only the few frames of Settle have passed since the button showed, so this tap comes too
    // early and must change nothing. The same tap after a second more ends the phase.
    Frames(3);
    EXPECT_TRUE(s->intro.Active()) << "a tap right after the button showed is refused, the dummies stay";
    Seconds(1.0f);
    ASSERT_TRUE(UiTestDriver::Click("SpawnBossButton"));
    Frames(3);
    EXPECT_FALSE(s->intro.Active());
    EXPECT_TRUE(s->intro.Dummies().empty());
    EXPECT_EQ(RunSaves::EternalWaveDummyIntroPending.Get(), 0) << "Start Wave clears it for good";
    Seconds(1.0f);
    ASSERT_TRUE(s->IsBossFightActive());

    // The first fall: the text and the panel.
    EternalWaveSession::AddSessionSouls(1250);
    LifeManager* life = s->SceneRefs().lifeManager.get();
    ASSERT_TRUE(life);
    // Cleared by hand so that the blow for the whole of the castle's health brings it down.
    life->isInvulnerable = false;
    life->ApplyTrueSelfDamagePercent(1.0f);
    Frame();
    EXPECT_EQ(s->SceneRefs().victoryText->text(), "Try Again");
    PrestigeRevivePanel* panel = s->revivePrompt.Panel();
    ASSERT_TRUE(panel);
    // The panel follows the fall after a short delay, so it is not looked for in the frame of the
    // fall.
    Seconds(0.3f);
    ASSERT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->titleText->text(), "You have farmed <sprite name=EternalSoulSymbol_0> 1.25K Eternal Souls");
    // The fall suspends the eternal run without ending it: the boost is off while the panel waits,
    // and the revive turns it on again.
    EXPECT_TRUE(s->IsPrestigeSuspended());
    EXPECT_FALSE(s->IsPrestigeBoost());
    Shot("eternal-revive-panel");

    ASSERT_TRUE(UiTestDriver::Click(panel->reviveButton->gameObject()));
    Frame();
    EXPECT_EQ(life->currentHealth, life->maxHealth);
    EXPECT_TRUE(life->isInvulnerable);
    EXPECT_TRUE(s->IsPrestigeBoost());
    EXPECT_TRUE(RunSaves::EternalWaveRevivePromptUsed.Get());
    // 2.2 s gives 133 frames, just past the two seconds of protection.
    Seconds(2.2f);
    EXPECT_FALSE(life->isInvulnerable) << "2 s of invulnerability";
    EXPECT_TRUE(s->IsBossFightActive()) << "the boss wave of the same world again";
    EXPECT_EQ(s->WorldNumber(), 1);

    // The next fall revives at once.
    const int panels = s->revivePrompt.PanelsShown();
    // The protection was seen to end above, so this blow lands without clearing the flag again.
    life->ApplyTrueSelfDamagePercent(1.0f);
    Frame();
    EXPECT_EQ(s->revivePrompt.PanelsShown(), panels);
    EXPECT_EQ(life->currentHealth, life->maxHealth);
    EXPECT_TRUE(s->IsPrestigeBoost());

    // Home by the panel's other button is the same way as the field's.
    ASSERT_TRUE(UiTestDriver::Click("ReturnToNormalButton"));
    Frames(3);
    WaitForReload();
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    EXPECT_FALSE(Spawner()->IsPrestigeBoost());
    EXPECT_EQ(Spawner()->WorldNumber(), 30);
    // Either is accepted: no such button in the scene, or one that is not shown.
    EXPECT_FALSE(engine::GameObject::Find("ReturnToNormalButton") &&
                 engine::GameObject::Find("ReturnToNormalButton")->activeInHierarchy())
        << "hidden in the normal slot";
}

TEST_F(EternalRunScene, TheLastBossDownStopsTheAddsAndTheRestDieNextFrame) {
    Enter();
    EnemySpawnerBody* s = Spawner();
    Seconds(1.0f);
    ASSERT_TRUE(UiTestDriver::Click("SpawnBossButton"));
    // Until some adds stand beside the boss.
    for (int i = 0; i < 600 && s->CountAliveNonBossEnemies() < 2; ++i) Frame();
    ASSERT_GE(s->CountAliveNonBossEnemies(), 2);
    Shot("eternal-boss-adds");
    EnemyMovement* boss = s->GetCurrentBoss();
    ASSERT_TRUE(boss);
    // The loop waits for the spawner's cleanup to note the defeat, which may come some frames
    // after the death. The boss is hit only while it lives.
    for (int i = 0; i < 300 && !s->cleanup.BossDefeatedThisWave(); ++i) {
        if (!boss->isDead) boss->TakeDamage(engine::BigDouble(1e30), "test");
        Frame();
    }
    ASSERT_TRUE(s->cleanup.BossDefeatedThisWave()) << "dead " << boss->isDead;
    // Kept for the failure message only. The count may already have dropped in the frame that
    // noted the defeat; what is required is that none stands one frame later.
    const int before = s->CountAliveNonBossEnemies();
    Frame();
    EXPECT_EQ(s->CountAliveNonBossEnemies(), 0) << before << " adds were left";
    Seconds(1.0f);
    EXPECT_EQ(s->WorldNumber(), 2) << "the wave is won";
}

// One add at a time: the rest of the world's plan waits for room when the boss falls. None
// of the waiting adds comes, nor one the boss would still call in; the one standing dies.
TEST_F(EternalRunScene, AddsStillQueuedWhenTheBossFallsNeverCome) {
    Enter();
    EnemySpawnerBody* s = Spawner();
    // Set after Enter, whose reload brings a new spawner with its own tuning, and before Start
    // Wave, so the limit holds from the first add on.
    spawnerprobe::TuningOf(s).maxConcurrentNonBossEnemies = 1;
    Seconds(1.0f);
    ASSERT_TRUE(UiTestDriver::Click("SpawnBossButton"));
    for (int i = 0; i < 600 && s->CountAliveNonBossEnemies() < 1; ++i) Frame();
    ASSERT_EQ(s->CountAliveNonBossEnemies(), 1);
    // Half a second with one add standing and no second one shows that the limit holds the others
    // back, so some of the plan is still waiting when the boss falls.
    Seconds(0.5f);
    ASSERT_EQ(s->CountAliveNonBossEnemies(), 1) << "the plan's other adds wait for room";
    EnemyMovement* boss = s->GetCurrentBoss();
    ASSERT_TRUE(boss);
    boss->TakeDamage(engine::BigDouble(1e30), "test");
    for (int i = 0; i < 30 && !s->cleanup.BossDefeatedThisWave(); ++i) Frame();
    ASSERT_TRUE(s->cleanup.BossDefeatedThisWave());
    ASSERT_FALSE(s->Tuning().enemyPrefabs.empty());
    // Asks directly for an add such as the boss would call in; after the defeat the spawner
    // answers with null.
    EXPECT_EQ(s->SpawnEternalBossAdd(spawnerprobe::TuningOf(s).enemyPrefabs[0].get()), nullptr) << "a boss add after the last boss fell";
    // The add that was standing dies in this frame, so from here on the count has to be zero.
    Frame();
    int frames = 0;
    for (; frames < 600 && s->WorldNumber() == 1; ++frames) {
        // Checked in each frame until the world changes, since an add that came and died between
        // two looks would otherwise go unseen.
        ASSERT_EQ(s->CountAliveNonBossEnemies(), 0) << "frame " << frames << " after the cleanup";
        Frame();
    }
    // The loop also ends after 600 frames, so the new world is asserted on its own.
    EXPECT_EQ(s->WorldNumber(), 2) << "the wave is won";
}

TEST_F(EternalRunScene, TheSessionEndingOnlineShowsGetStrongerAndGoesHome) {
    Enter();
    EnemySpawnerBody* s = Spawner();
    // The session is taken away behind the spawner's back; its own regular check has to notice.
    EternalWaveSession::ClearSession();
    Seconds(1.1f);  // the next periodic check
    EXPECT_EQ(s->SceneRefs().victoryText->text(), "Get Stronger");
    // The text comes first and the slot changes later, so the player is still in the eternal slot
    // while reading it.
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    // Long enough for the message to run out and the way home to begin. WaitForReload also passes
    // if the reload is already over, so the slot check that follows is what proves the return.
    Seconds(2.3f);
    WaitForReload();
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
}

// The run's remembered plans, as (world, wave).
std::vector<std::pair<int, int>> RememberedWavePlans() {
    std::vector<std::pair<int, int>> out;
    // Order and repeats are kept, so comparing two of these lists shows a plan that was added or
    // asked for twice as well as one that is missing.
    for (const WaveSpawnPlan& p : EternalSpawnMemoryService::GetState().WavePlans) out.emplace_back(p.WorldNumber, p.WaveInWorld);
    return out;
}

// Home in the middle of a boss wave and back: the fight's adds come from the same remembered
// plan as before, so the resumed run is the run it was.
TEST_F(EternalRunScene, ABossWaveLeftAndResumedKeepsItsRememberedPlan) {
    Enter();
    EnemySpawnerBody* s = Spawner();
    Seconds(1.0f);
    ASSERT_TRUE(UiTestDriver::Click("SpawnBossButton"));
    for (int i = 0; i < 600 && s->CountAliveNonBossEnemies() < 1; ++i) Frame();
    ASSERT_GE(s->CountAliveNonBossEnemies(), 1);
    const std::vector<std::pair<int, int>> before = RememberedWavePlans();
    // The eternal boss wave is the fifth of world 1, and its plan is the only one remembered so
    // far.
    ASSERT_EQ(before, (std::vector<std::pair<int, int>>{{1, 5}}));

    ASSERT_TRUE(UiTestDriver::Click("ReturnToNormalButton"));
    Frames(3);
    WaitForReload();
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    OpenPanelAndStart();
    Frames(3);
    WaitForReload();
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    s = Spawner();
    for (int i = 0; i < 600 && s->CountAliveNonBossEnemies() < 1; ++i) {
        // A resumed fight may go on by itself. Only if none is running after 120 frames, about two
        // seconds, is Start Wave pressed, and by then the button takes a tap.
        if (i == 120 && !s->IsBossFightActive()) UiTestDriver::Click("SpawnBossButton");
        Frame();
    }
    ASSERT_GE(s->CountAliveNonBossEnemies(), 1) << "the fight goes on with its adds";
    EXPECT_EQ(s->WorldNumber(), 1);
    EXPECT_EQ(s->WaveInWorld(), 5);
    EXPECT_EQ(RememberedWavePlans(), before) << "wave 5's plan again, no other asked for";
}

// "+3 Reward!" stands for the boss on the field: it goes whenever that fight stops, and the
// flask's screens cover it.
TEST_F(EternalRunScene, TheBossSoulAnnouncementGoesWithItsFightAndSitsUnderTheFlasksScreens) {
    Enter();
    PrestigeManager* m = PrestigeManager::Instance;
    EnemySpawnerBody* s = Spawner();
    engine::GameObject* shown = m->guaranteedBossRewardText->gameObject();
    auto startBoss = [&] {
        // Each pass is 0.1 s, which comes to 7 frames. The button is tried on passes 0, 30, 60 and
        // 90 and only while it shows, so a tap refused for being early is repeated and a fight
        // that starts by itself is left alone.
        for (int i = 0; i < 120 && !s->GetCurrentBoss(); ++i) {
            if (i % 30 == 0 && s->SceneRefs().spawnBossButton && s->SceneRefs().spawnBossButton->gameObject()->activeInHierarchy())
                UiTestDriver::Click("SpawnBossButton");
            Seconds(0.1f);
        }
        ASSERT_TRUE(s->GetCurrentBoss());
        ASSERT_TRUE(shown->activeInHierarchy());
    };
    Seconds(1.0f);
    // An assertion that fails inside the lambda returns from the lambda only. This wrapper makes
    // the test stop as well, before anything uses a boss that is not there.
    ASSERT_NO_FATAL_FAILURE(startBoss());

    // The flask's screens are shut now: found among the inactive too.
    auto layer = [](const char* name) -> engine::Canvas* {
        for (engine::Canvas* c : engine::FindObjectsOfType<engine::Canvas>(true))
            if (c->gameObject()->name() == name) return c;
        return nullptr;
    };
    auto* own = shown->GetComponent<engine::Canvas>();
    // The text's own order is compared with the flask's screens only once its canvas is known to
    // sort by itself.
    ASSERT_TRUE(own && own->overrideSorting);
    for (const char* flask : {"CardSpawnPanel", "FlaskBuffPanel"}) {
        engine::Canvas* over = layer(flask);
        ASSERT_TRUE(over) << flask;
        EXPECT_LT(own->sortingOrder, over->sortingOrder) << "under " << flask;
    }

    // The castle falls: the revive panel, no boss.
    LifeManager* life = s->SceneRefs().lifeManager.get();
    ASSERT_TRUE(life);
    life->isInvulnerable = false;
    life->ApplyTrueSelfDamagePercent(1.0f);
    Frame();
    ASSERT_TRUE(s->revivePrompt.Panel() && s->revivePrompt.Panel()->IsShown());
    EXPECT_FALSE(shown->activeInHierarchy()) << "castle fallen";

    ASSERT_TRUE(UiTestDriver::Click(s->revivePrompt.Panel()->reviveButton->gameObject()));
    // Covers the two seconds of protection after the revive before the next fight is awaited.
    Seconds(2.5f);
    ASSERT_NO_FATAL_FAILURE(startBoss());
    // The fight stopped from outside, as a manual retry does.
    s->StopCurrentBossFight();
    Frame();
    EXPECT_FALSE(shown->activeInHierarchy()) << "fight stopped";
}

}  // namespace
