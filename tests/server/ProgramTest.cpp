// The shipped server program: starts, answers, and stops cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../engine/data/TempDir.h"
#include "ServerProcess.h"
#include "server/SqliteStore.h"

namespace {

using services::testing::ServerProcess;

TEST(ServicesProgram, ServesOnTheAddressItPrintsAndExitsCleanlyOnSigterm) {
    engine::testing::TempDir dir;
    ServerProcess server(dir.Path() + "/data");
    ASSERT_GT(server.Pid(), 0);
    ASSERT_GT(server.Port(), 0) << "first line: " << server.FirstLine();
    EXPECT_EQ(server.FirstLine(), "http://127.0.0.1:" + std::to_string(server.Port()) + "/\n");

    httplib::Client client("127.0.0.1", server.Port());
    auto probe = client.Get("/generate_204");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 204);
    client.stop();

    ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
    int status = server.WaitExit(10);
    ASSERT_NE(status, -1) << "did not exit after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/data/services.db"));
}

// Scores commit in groups: a server killed mid-stream has every score it answered 200 in its
// file. Each player only ever raises, so the file holds the last answered score or a later one
// that committed before its answer went out.
TEST(ServicesProgram, AGroupCommitThatIsKilledKeepsEveryAnsweredWrite) {
    engine::testing::TempDir dir;
    auto server = std::make_unique<ServerProcess>(dir.Path() + "/data");
    ASSERT_GT(server->Port(), 0) << "first line: " << server->FirstLine();
    constexpr int kPlayers = 12;
    constexpr int kAnsweredBeforeKill = 600;
    struct Player {
        std::string id, token;
        double answered = -1;  // the last score answered 200
    };
    std::vector<Player> players(kPlayers);
    for (Player& p : players) {
        httplib::Client client("127.0.0.1", server->Port());
        auto r = client.Post("/v1/players/anonymous", "", "application/json");
        ASSERT_TRUE(r && r->status == 200);
        auto body = nlohmann::json::parse(r->body);
        p.id = body["playerId"];
        p.token = body["token"];
    }
    std::mutex mutex;
    std::condition_variable enough;
    int answered = 0;
    int stopped = 0;  // threads that met an error before the kill
    std::vector<std::thread> threads;
    for (Player& p : players) {
        threads.emplace_back([&, port = server->Port()] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(5, 0);
            httplib::Headers auth = {{"Authorization", "Bearer " + p.token}};
            for (int score = 1;; ++score) {
                auto r = client.Post("/v1/leaderboards/Main/scores", auth, "{\"score\":" + std::to_string(score) + "}",
                                     "application/json");
                std::lock_guard lock(mutex);
                if (!r || r->status != 200) {  // the server is gone (or refused: the check below fails)
                    ++stopped;
                    enough.notify_all();
                    return;
                }
                p.answered = score;
                if (++answered >= kAnsweredBeforeKill) enough.notify_all();
            }
        });
    }
    bool failedEarly = false;
    {
        std::unique_lock lock(mutex);
        enough.wait(lock, [&] { return answered >= kAnsweredBeforeKill || stopped > 0; });
        failedEarly = stopped > 0;
    }
    // Mid-stream: the submits still running are cut off, answered or not.
    const bool killed = kill(server->Pid(), SIGKILL) == 0;
    for (auto& t : threads) t.join();
    server.reset();
    ASSERT_TRUE(killed);
    ASSERT_FALSE(failedEarly) << "a submit failed before the kill";

    std::string error;
    auto store = services::SqliteStore::Open(dir.Path() + "/data/services.db", 0, error);
    ASSERT_TRUE(store) << error;
    for (const Player& p : players) {
        ASSERT_GT(p.answered, 0) << p.id << " was never answered";
        services::EntryRecord entry;
        ASSERT_EQ(store->OwnEntry("Main", p.id, entry), services::Lookup::Found) << p.id;
        EXPECT_GE(entry.score, p.answered) << p.id << ": an answered score was lost";
    }
}

}  // namespace
