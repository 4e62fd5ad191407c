// The shipped server program: starts, answers, and stops cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "../engine/data/TempDir.h"
#include "ServerProcess.h"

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

}  // namespace
