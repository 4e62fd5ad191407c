// The eternal wave across real boots on one data folder: the program's start-up, the store
// on disk, the in-process services' trusted time (a Tuesday, inside the window).
#include <gtest/gtest.h>
#include "rewards/offline/OfflineEarningsManager.h"

#include "app/boot/SceneReloadTransition.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "app/ui/ConfirmationPanel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TempDir.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/ui/Label.h"
#include "eternal/EternalPathSelectionController.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeManager.h"
#include "flask/SoulBank.h"
#include "run/EnemySpawnerBody.h"
#include "state/RunSaves.h"
#include "support/HeadlessRun.h"

namespace {

using engine::UiTestDriver;

EnemySpawnerBody* Spawner() { return EnemySpawner::Instance ? EnemySpawnerBody::Of(EnemySpawner::Instance) : nullptr; }

// Steps until a slot move's reload has run and the new field is under way: past the game
// scene's own loading screen (about 4.5 s), which covers the field until then.
bool StepThroughReload() {
    for (int i = 0; i < 600 && !SceneReloadTransition::IsActive(); ++i) vtest::StepHeadless(1.0 / 60.0);
    for (int i = 0; i < 1200 && SceneReloadTransition::IsActive(); ++i) vtest::StepHeadless(1.0 / 60.0);
    if (SceneReloadTransition::IsActive()) return false;
    vtest::StepHeadless(5.0);
    return Spawner() != nullptr;
}

// The program closed as a window closes (the world hears it quit, the store commits), then
// a second boot half an hour of wall clock after the first began.
void BootAgain(const std::string& folder) {
    engine::Application::Shutdown();
    engine::PrefStore::Default().Flush();
    vtest::EndHeadlessRun();
    vtest::PrepareHeadlessRun(folder, 11);
    const engine::DateTime later = *engine::DateTime::FromParts(2026, 1, 6, 9, 30, 0, 0, engine::DateTimeKind::Utc);
    engine::WallClock::SetSource(
        [later] { return later + engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble()); });
    engine::Application::Boot();
    engine::Engine::SetHeadlessStep(true);
    vtest::StepHeadless(6.0);
}

// The archer's "Choose your path." is dismissed and the overlay has faded in.
bool ReadTheArchersLine() {
    for (int i = 0; i < 120 && !CharacterDialoguePanel::IsOpen(); ++i) vtest::StepHeadless(1.0 / 60.0);
    if (!CharacterDialoguePanel::IsOpen()) return false;
    vtest::StepHeadless(0.4);
    if (!UiTestDriver::Click(CharacterDialoguePanel::Instance->dismissButton->gameObject())) return false;
    vtest::StepHeadless(0.5);
    return EternalPathSelectionController::IsOpen();
}

std::vector<EternalRunModifierId> Offered() {
    std::vector<EternalRunModifierId> ids;
    if (EternalPathSelectionController* path = EternalPathSelectionController::Instance())
        for (const auto& card : path->cardViews()) ids.push_back(card.ModifierId);
    return ids;
}

struct EternalFlags {
    int boost, autoContinue, introPending, pausedByRevive, revivePromptUsed, revivesLeft, world;
    bool operator==(const EternalFlags&) const = default;
};

EternalFlags ReadEternalFlags() {
    return {RunSaves::IsPrestigeBoostActive.Get(),      RunSaves::AutoContinueAfterBoss.Get(),
            RunSaves::EternalWaveDummyIntroPending.Get(), RunSaves::PrestigePausedByRevive.Get(),
            RunSaves::EternalWaveRevivePromptUsed.Get(), EternalSaves::PrestigeRevivesLeft.Get(),
            RunSaves::WorldNumber.Get()};
}

TEST(EternalRunRestart, HomeRestoresTheNormalRunAndItsSoulsAndTheEternalFlagsSurviveARestart) {
    engine::testing::TempDir folder;
    vtest::PrepareSavedRun(folder.Path(), 11,
                           {{"save_WorldNumber", std::string("30")},
                            {"save_WaveInWorld", std::string("3")},
                            {"save_PrestigeSystemUnlocked", std::string("1")},
                            {"save_MilestoneManager_v3_IntroCompleted", std::string("1")}});
    engine::Application::Boot();
    engine::Engine::SetHeadlessStep(true);
    vtest::StepHeadless(6.0);
    ASSERT_TRUE(Spawner());
    ASSERT_EQ(Spawner()->WorldNumber(), 30);
    ASSERT_TRUE(SoulBank::Instance);
    SoulBank::Instance->SetTotal(7);
    const int normalSouls = SoulBank::Instance->Total;
    ASSERT_GT(normalSouls, 0);

    // Start from the event panel: the question, then the reload into a fresh eternal slot.
    ASSERT_TRUE(UiTestDriver::Click("EternalWaveButton"));
    ASSERT_TRUE(UiTestDriver::Click("EternalWaveStartButton"));
    vtest::StepHeadless(0.1);
    auto* dialog = engine::FindObjectOfType<ConfirmationPanel>(true);
    ASSERT_TRUE(dialog && dialog->gameObject()->activeInHierarchy());
    ASSERT_TRUE(UiTestDriver::Click(dialog->yesButton->gameObject()));
    ASSERT_TRUE(StepThroughReload());
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);

    // The run's modifier first: a reroll, then the program is killed mid-choice. Back in the
    // event the same cards wait, the reroll used.
    ASSERT_TRUE(ReadTheArchersLine());
    EternalPathSelectionController* path = EternalPathSelectionController::Instance();
    ASSERT_TRUE(UiTestDriver::Click(path->cardViews().at(1).RerollButton->gameObject()));
    vtest::StepHeadless(0.1);
    const std::vector<EternalRunModifierId> offered = Offered();
    BootAgain(folder.Path());
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    // The earnings of the time away come first: their panel covers the HUD's second column.
    if (engine::GameObject* away = engine::GameObject::Find("OfflineEarningsPanel"); away && away->activeInHierarchy()) {
        ASSERT_TRUE(OfflineEarningsManager::Instance && UiTestDriver::Click(OfflineEarningsManager::Instance->claimGoldButton->gameObject()));
    }
    vtest::StepHeadless(0.5);
    ASSERT_TRUE(UiTestDriver::Click("EternalWaveButton"));
    ASSERT_TRUE(UiTestDriver::Click("EternalWaveStartButton"));
    ASSERT_TRUE(StepThroughReload());
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    ASSERT_TRUE(ReadTheArchersLine());
    path = EternalPathSelectionController::Instance();
    EXPECT_EQ(Offered(), offered);
    EXPECT_EQ(path->cardViews().at(1).RerollCountText->text(), "0");
    EXPECT_EQ(path->cardViews().at(0).RerollCountText->text(), "1");
    engine::GameObject* card = path->cardViews().at(0).Root.get();
    ASSERT_TRUE(UiTestDriver::Click(card));
    vtest::StepHeadless(0.5);
    ASSERT_TRUE(UiTestDriver::Click(card));
    vtest::StepHeadless(0.5);
    ASSERT_EQ(EternalRunModifierService::GetSelectedModifierId(), offered[0]);

    // Play a little: Start Wave ends the preparation, a revive is spent.
    ASSERT_TRUE(UiTestDriver::Click("SpawnBossButton"));
    vtest::StepHeadless(1.0);
    ASSERT_EQ(RunSaves::EternalWaveDummyIntroPending.Get(), 0);
    ASSERT_TRUE(PrestigeManager::TryConsumePrestigeRevive());
    RunSaves::EternalWaveRevivePromptUsed.Set(true);
    MyGame::PPAdapter::Save();
    const EternalFlags before = ReadEternalFlags();
    EXPECT_EQ(before.boost, 1);

    // Killed mid-run: the next boot starts in the normal slot, its run and souls as they were.
    BootAgain(folder.Path());
    ASSERT_TRUE(Spawner());
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    EXPECT_EQ(Spawner()->WorldNumber(), 30);
    EXPECT_FALSE(Spawner()->IsPrestigeBoost());
    EXPECT_EQ(SoulBank::Instance->Total, normalSouls);

    // The session is still live: the button resumes it at once, flags as they were left.
    ASSERT_TRUE(EternalWaveSession::HasActiveSession());
    ASSERT_TRUE(UiTestDriver::Click("EternalWaveButton"));
    ASSERT_TRUE(UiTestDriver::Click("EternalWaveStartButton"));
    ASSERT_TRUE(StepThroughReload());
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_EQ(ReadEternalFlags(), before);
    EXPECT_TRUE(Spawner()->IsPrestigeBoost());
    EXPECT_FALSE(Spawner()->intro.Active()) << "the preparation was used up before the restart";

    // Home: the normal run and its soul total.
    ASSERT_TRUE(UiTestDriver::Click("ReturnToNormalButton"));
    ASSERT_TRUE(StepThroughReload());
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    EXPECT_EQ(Spawner()->WorldNumber(), 30);
    EXPECT_EQ(SoulBank::Instance->Total, normalSouls);
    EXPECT_EQ(RunSaves::IsPrestigeBoostActive.Get(), 0);
    vtest::EndHeadlessRun();
}

}  // namespace
