/*
 * Checks that a data folder admits one holder at a time, first within one process and then between
 * real game processes. StartGame spawns the built program and ReadText polls the files it leaves
 * behind. The process test depends on its order: the first game must be seen holding the lock
 * before the second starts, and must be dead and reaped before the third starts.
 */
#include "engine/data/DataFolderLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

#ifndef VELLISK_BINARY_DIR
#define VELLISK_BINARY_DIR "."
#endif

TEST(DataFolderLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    engine::testing::TempDir dir;
    auto first = engine::DataFolderLock::Acquire(dir.Path());
    ASSERT_TRUE(first);
    std::string why;
    EXPECT_FALSE(engine::DataFolderLock::Acquire(dir.Path(), &why));
    EXPECT_NE(why.find("another Vellisk is already running on the data folder " + dir.Path()), std::string::npos) << why;
    EXPECT_NE(why.find("process " + std::to_string(getpid())), std::string::npos) << why;
    first.reset();
    EXPECT_TRUE(engine::DataFolderLock::Acquire(dir.Path()));
}

TEST(DataFolderLock, MissingFolderIsReportedNotThrown) {
    std::string why;
    EXPECT_FALSE(engine::DataFolderLock::Acquire("/nonexistent/vellisk-folder", &why));
    EXPECT_NE(why.find("cannot open"), std::string::npos);
}

// Returns the child's process id, or -1 if the spawn failed. argv holds pointers into the strings
// of args, so args must not change between filling argv and the spawn.
pid_t StartGame(const std::string& dataDir, const std::string& seconds, const std::string& errPath) {
    std::string program = VELLISK_BINARY_DIR "/vellisk";
    std::vector<std::string> args = {program, "--headless", "--seconds", seconds, "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DataFolderLock, TwoGamesCannotShareAFolderAndAKilledOneFreesIt) {
    engine::testing::TempDir dir;
    const std::string data = dir.Path() + "/data";
    pid_t first = StartGame(data, "100000", dir.Path() + "/first.err");
    ASSERT_GT(first, 0);
    // Running once its process id is in the lock file.
    const std::string lockFile = data + "/" + engine::DataFolderLock::kFileName;
    // Waits up to about 10 seconds, 1000 tries 10 ms apart. A lock file that does not exist yet
    // reads as empty text, so the loop simply goes on.
    for (int i = 0; i < 1000 && ReadText(lockFile).find(std::to_string(first)) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(ReadText(lockFile).find(std::to_string(first)), std::string::npos);

    pid_t second = StartGame(data, "1", dir.Path() + "/second.err");
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_NE(ReadText(dir.Path() + "/second.err").find("another Vellisk is already running"), std::string::npos);

    // SIGKILL cannot be caught, so the first game runs no cleanup and its lock has to end with the
    // process. The waitpid makes sure it is gone before the third game tries the folder.
    kill(first, SIGKILL);
    waitpid(first, &status, 0);
    pid_t third = StartGame(data, "1", dir.Path() + "/third.err");
    ASSERT_EQ(waitpid(third, &status, 0), third);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(dir.Path() + "/third.err");
}

}  // namespace
