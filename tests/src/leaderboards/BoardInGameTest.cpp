// The board client in the whole game: a headless run with the services in process, as
// `vellisk --headless` plays it.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/save/PPAdapter.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/net/InProcessNetwork.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "run/EnemySpawnerBody.h"
#include "services/ServicesClient.h"
#include "support/HeadlessRun.h"
#include "tools/InProcessServices.h"

namespace {

// Runs the whole game against services that live in the same process. dir_ holds the services'
// data and is handed to the headless run, so a second Boot within one test finds what the first
// one left; live_ owns the running services.
class BoardInGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side out of each other's
        // folders.
        dir_ = (std::filesystem::temp_directory_path() / ("vellisk-board-game-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // The game ends before the services it talks to, and the folder goes last because both work
    // from it.
    void TearDown() override {
        vtest::EndHeadlessRun();
        live_.reset();
        std::filesystem::remove_all(dir_);
    }
    void Boot() {
        vtest::PrepareHeadlessRun(dir_, 11);
        std::string error;
        live_ = vellisk::ServeServicesInProcess(dir_ + "/services", 11, error, false);
        ASSERT_TRUE(live_) << error;
        // The in-process client is installed before the application boots, so requests made during
        // startup already go through it.
        engine::Http::SetClient(std::make_shared<engine::InProcessNetwork>());
        engine::Application::Boot();
        engine::Engine::SetHeadlessStep(true);
        vtest::StepHeadless(5);
    }
    // Wins the current world's boss at `world`, killing it as soon as it can be hit.
    static void WinBoss(int world) {
        EnemySpawnerBody* run = EnemySpawnerBody::Running();
        ASSERT_NE(run, nullptr);
        run->runPosition.SetWorld(world);
        run->flow.SetBattleBoss(false);
        run->runPosition.SetWave(4);
        run->StartBossFightFromCurrentState();
        // Ends when the win moves the run on to another world, or after 1800 steps of 1/60 s,
        // which is 30 seconds of game time, so a boss that never falls cannot hang the test.
        for (int i = 0; i < 60 * 30 && run->WorldNumber() == world; ++i) {
            engine::Engine::Step(1.0f / 60.0f);
            std::vector<EnemyMovement*> live;
            run->GetActiveEnemies(&live);
            for (EnemyMovement* e : live)
                if (EnemyBody* body = EnemyBody::Of(e); body && body->IsTargetable()) body->Die();
        }
        vtest::StepHeadless(2);
    }
    template <class T>
    static T Await(engine::Task<T> task) {
        // The task moves on as the engine steps, so waiting means stepping: at most 200 frames, a
        // little over 3 seconds of game time.
        for (int i = 0; i < 200 && !task.IsCompleted(); ++i) engine::Engine::Step(1.0f / 60.0f);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    std::string dir_;
    std::unique_ptr<services::Services> live_;
};

TEST_F(BoardInGame, AWonBossWaveReachesTheLocalServicesAndOneTheyMissedGoesAtTheNextStart) {
    Boot();
    ASSERT_NE(LeaderboardManagerBody::Instance, nullptr) << "the game scene places the board client";
    ASSERT_TRUE(LeaderboardManagerBody::Running()->IsOnline());
    WinBoss(3);
    auto own = Await(ServicesClient::Instance->OwnEntry("BetaLeaderboard"));
    ASSERT_TRUE(own.Succeeded());
    EXPECT_EQ(own.value->score, 3);
    ASSERT_TRUE(LeaderboardManagerBody::Running()->bossBuild().lastBossCardMetadata());
    EXPECT_EQ(LeaderboardManagerBody::Running()->bossBuild().lastBossCardMetadata()->bossWorldNumber, 3);

    // World 4 won while the services were down, and the game closed: the next start sends it.
    engine::InProcessNetwork::SetServicesHandler(
        [](const engine::HttpRequest&, std::string_view, std::string_view) { return engine::HttpResponse::FromStatus(503); });
    live_.reset();
    WinBoss(4);
    // The unsent win has to be saved before the run ends, because the next Boot can learn of it
    // only from what was stored.
    MyGame::PPAdapter::Save();
    vtest::EndHeadlessRun();
    Boot();
    vtest::StepHeadless(3);
    own = Await(ServicesClient::Instance->OwnEntry("BetaLeaderboard"));
    ASSERT_TRUE(own.Succeeded());
    // The board held 3 before the outage, so a 4 shows that the missed win was sent by the new
    // start.
    EXPECT_EQ(own.value->score, 4);
}

}  // namespace
