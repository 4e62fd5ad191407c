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

struct SignedIn {
    std::string id, token;
};

std::vector<SignedIn> SignIn(int port, int count) {
    std::vector<SignedIn> players;
    for (int i = 0; i < count; ++i) {
        httplib::Client client("127.0.0.1", port);
        auto r = client.Post("/v1/players/anonymous", "", "application/json");
        if (!r || r->status != 200) return {};
        auto body = nlohmann::json::parse(r->body);
        players.push_back({body["playerId"], body["token"]});
    }
    return players;
}

// One thread per player calls write(player, client, headers) until it fails (the server is
// gone); once `answeredBeforeKill` writes were answered the server is killed mid-stream.
// write says whether it was answered and records what was (each player's record is touched
// by its own thread only). False when not killed, or a write failed before the kill.
template <class Write>
bool KillMidStream(std::unique_ptr<ServerProcess>& server, const std::vector<SignedIn>& players, int answeredBeforeKill,
                   Write write) {
    std::mutex mutex;
    std::condition_variable enough;
    int answered = 0;
    int stopped = 0;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < players.size(); ++i) {
        threads.emplace_back([&, i, port = server->Port()] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(5, 0);
            const httplib::Headers auth = {{"Authorization", "Bearer " + players[i].token}};
            for (;;) {
                const bool ok = write(i, client, auth);
                std::lock_guard lock(mutex);
                if (!ok) {  // the server is gone (or refused: the caller's check fails)
                    ++stopped;
                    enough.notify_all();
                    return;
                }
                if (++answered >= answeredBeforeKill) enough.notify_all();
            }
        });
    }
    bool failedEarly = false;
    {
        std::unique_lock lock(mutex);
        enough.wait(lock, [&] { return answered >= answeredBeforeKill || stopped > 0; });
        failedEarly = stopped > 0;
    }
    // Mid-stream: the writes still running are cut off, answered or not.
    const bool killed = kill(server->Pid(), SIGKILL) == 0;
    for (auto& t : threads) t.join();
    server.reset();
    return killed && !failedEarly;
}

// Scores commit in groups: a server killed mid-stream has every score it answered 200 in its
// file. Each player only ever raises, so the file holds the last answered score or a later one
// that committed before its answer went out.
TEST(ServicesProgram, AGroupCommitThatIsKilledKeepsEveryAnsweredWrite) {
    engine::testing::TempDir dir;
    auto server = std::make_unique<ServerProcess>(dir.Path() + "/data");
    ASSERT_GT(server->Port(), 0) << "first line: " << server->FirstLine();
    const std::vector<SignedIn> players = SignIn(server->Port(), 12);
    ASSERT_EQ(players.size(), 12u);
    std::vector<double> answered(players.size(), -1);  // the last score answered 200
    ASSERT_TRUE(KillMidStream(server, players, 600, [&](size_t p, httplib::Client& client, const httplib::Headers& auth) {
        const double score = answered[p] < 0 ? 1 : answered[p] + 1;
        auto r = client.Post("/v1/leaderboards/Main/scores", auth, "{\"score\":" + std::to_string(score) + "}",
                             "application/json");
        if (!r || r->status != 200) return false;
        answered[p] = score;
        return true;
    })) << "not killed, or a submit failed before the kill";

    std::string error;
    auto store = services::SqliteStore::Open(dir.Path() + "/data/services.db", 0, error);
    ASSERT_TRUE(store) << error;
    for (size_t p = 0; p < players.size(); ++p) {
        ASSERT_GT(answered[p], 0) << players[p].id << " was never answered";
        services::EntryRecord entry;
        ASSERT_EQ(store->OwnEntry("Main", players[p].id, entry), services::Lookup::Found) << players[p].id;
        EXPECT_GE(entry.score, answered[p]) << players[p].id << ": an answered score was lost";
    }
}

// Cloud uploads queue to the same writer: a server killed while many players upload has every
// upload it answered current in its file, each whole (every key of one upload, never a mix).
TEST(ServicesProgram, AGroupCommitThatIsKilledKeepsEveryAnsweredCloudUpload) {
    engine::testing::TempDir dir;
    auto server = std::make_unique<ServerProcess>(dir.Path() + "/data");
    ASSERT_GT(server->Port(), 0) << "first line: " << server->FirstLine();
    constexpr int kBatches = 3;  // two staged, then the commit
    const std::vector<SignedIn> players = SignIn(server->Port(), 8);
    ASSERT_EQ(players.size(), 8u);
    std::vector<int> answered(players.size(), 0);  // the last upload whose commit was answered 200
    ASSERT_TRUE(KillMidStream(server, players, 60, [&](size_t p, httplib::Client& client, const httplib::Headers& auth) {
        const int upload = answered[p] + 1;
        for (int batch = 1; batch <= kBatches; ++batch) {
            nlohmann::json items = nlohmann::json::array();
            for (int k = 0; k < 4; ++k)
                items.push_back({{"key", "k" + std::to_string(batch) + "_" + std::to_string(k)}, {"value", "u" + std::to_string(upload)}});
            nlohmann::json body{{"mode", "forced"}, {"items", items}, {"uploadId", "u" + std::to_string(upload)},
                                {"batch", batch}, {"commit", batch == kBatches}};
            auto r = client.Post("/v1/cloud/items", auth, body.dump(), "application/json");
            if (!r || r->status != 200) return false;
        }
        answered[p] = upload;
        return true;
    })) << "not killed, or an upload failed before the kill";

    std::string error;
    auto store = services::SqliteStore::Open(dir.Path() + "/data/services.db", 0, error);
    ASSERT_TRUE(store) << error;
    for (size_t p = 0; p < players.size(); ++p) {
        ASSERT_GT(answered[p], 0) << players[p].id << " was never answered";
        services::CloudPage page;
        ASSERT_TRUE(store->LoadCloudItems(players[p].id, {}, "", 1 << 20, page));
        ASSERT_EQ(page.items.size(), static_cast<size_t>(kBatches * 4)) << players[p].id;
        const std::string current = page.items.front().value;
        for (const services::PlayerItem& item : page.items) EXPECT_EQ(item.value, current) << players[p].id << ": a mixed upload";
        EXPECT_GE(std::stoi(current.substr(1)), answered[p]) << players[p].id << ": an answered upload was lost";
    }
}

}  // namespace
