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

extern char** environ;

namespace {

#ifndef VELLISK_BINARY_DIR
#define VELLISK_BINARY_DIR "."
#endif

// Runs the program with --port 0 and reads the address it prints.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& dataDir) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = VELLISK_BINARY_DIR "/vellisk-services";
        std::string dataArg = dataDir;
        char* argv[] = {program.data(), const_cast<char*>("--port"), const_cast<char*>("0"),
                        const_cast<char*>("--data-dir"), dataArg.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (pid_ > 0) {
            FILE* f = fdopen(out[0], "r");
            char line[256] = {};
            if (f && fgets(line, sizeof line, f)) firstLine_ = line;
            if (f) fclose(f);
        } else {
            close(out[0]);
        }
    }
    ~ServerProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    int Port() const {
        auto colon = firstLine_.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(firstLine_.c_str() + colon + 1);
    }
    const std::string& FirstLine() const { return firstLine_; }
    pid_t Pid() const { return pid_; }
    // Waits up to the time for the exit; the wait status, or -1.
    int WaitExit(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string firstLine_;
};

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
