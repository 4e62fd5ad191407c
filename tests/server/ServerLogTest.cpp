/*
 * Drives the process-wide logger through its static calls: one test swaps the output for a sink
 * that stalls, the other points it at a small file that has to roll over. Lines reach the output
 * through a queue and a writer, so both tests call Flush before they look at what came out. The
 * sink and file settings outlive a test, so each puts the default back once its lines are written.
 */
#include "server/ServerLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "../engine/data/TempDir.h"

namespace {

using services::ServerLog;
using namespace std::chrono_literals;

// A sink that holds the writer inside its first line until released, as a stalled pipe would.
class StalledSink {
public:
    ServerLog::Sink Sink() {
        return [this](std::string_view line) {
            std::unique_lock lock(mutex_);
            lines_.emplace_back(line);
            entered_ = true;
            changed_.notify_all();
            // The wait gives up mutex_ while it blocks, so WaitEntered, Release and Lines can
            // still take it. released_ stays true, so later lines pass straight through.
            changed_.wait(lock, [this] { return released_; });
        };
    }
    bool WaitEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return entered_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool entered_ = false;
    bool released_ = false;
};

TEST(ServerLog, AStalledOutputDropsAndCountsLinesInsteadOfBlocking) {
    StalledSink sink;
    ServerLog::SetSink(sink.Sink());
    ServerLog::Info("first");
    ASSERT_TRUE(sink.WaitEntered());
    const uint64_t droppedBefore = ServerLog::DroppedLines();

    // The writer is stuck; the queue takes its fill and the rest are counted, nobody waits.
    constexpr size_t kOver = 50;
    // Logged from another thread, so a blocking Info fails the ten-second wait instead of hanging
    // the test.
    auto logging = std::async(std::launch::async, [] {
        for (size_t i = 0; i < ServerLog::kQueueLines + kOver; ++i) ServerLog::Info("line " + std::to_string(i));
    });
    bool returned = logging.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(returned) << "logging blocked on a stalled output";
    EXPECT_EQ(ServerLog::DroppedLines() - droppedBefore, kOver);
    // Release comes before the wait below; the other way round, a blocked logger would wait on a
    // sink nobody frees.
    sink.Release();
    if (!returned) logging.wait();

    EXPECT_TRUE(ServerLog::Flush(10s));
    auto lines = sink.Lines();
    // The sink points at a local object, so it is taken out before the size assertion can leave
    // the function.
    ServerLog::SetSink(nullptr);
    ASSERT_EQ(lines.size(), 1 + ServerLog::kQueueLines + 1);
    EXPECT_NE(lines[1].find(" line 0"), std::string::npos);
    EXPECT_NE(lines[ServerLog::kQueueLines].find(" line " + std::to_string(ServerLog::kQueueLines - 1)),
              std::string::npos);
    EXPECT_NE(lines.back().find("warning: 50 log lines dropped"), std::string::npos) << lines.back();
}

TEST(ServerLog, TheLogFileIsRenamedAsideWhenItPassesItsSize) {
    engine::testing::TempDir dir;
    std::filesystem::create_directories(dir.Path());
    const std::string path = dir.File("server.log");
    std::ofstream(path) << "from an earlier run\n";
    std::string error;
    ASSERT_TRUE(ServerLog::SetFile(path, 4096, error)) << error;
    // The messages alone come to 11,690 bytes, nearly three times 4096, so the file is renamed at
    // least twice and the earlier run's text falls out of the ".1" file.
    for (int i = 0; i < 200; ++i) ServerLog::Info("request number " + std::to_string(i) + " " + std::string(40, 'x'));
    ASSERT_TRUE(ServerLog::Flush(10s));
    ASSERT_TRUE(ServerLog::SetFile("", 0, error));  // back to stderr

    auto read = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string current = read(path);
    const std::string older = read(path + ".1");
    EXPECT_LE(current.size(), 4096u);
    EXPECT_LE(older.size(), 4096u);
    EXPECT_GT(older.size(), 3000u);
    EXPECT_NE(current.find("request number 199 "), std::string::npos);
    EXPECT_EQ(older.find("from an earlier run"), std::string::npos) << "only one older file is kept";
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));

    EXPECT_FALSE(ServerLog::SetFile(dir.File("no/such/folder/server.log"), 4096, error));
    EXPECT_NE(error.find("cannot open the log file"), std::string::npos);
}

}  // namespace
