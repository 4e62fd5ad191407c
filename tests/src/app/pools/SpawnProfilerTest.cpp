/*
 * Checks the counters of SpawnProfiler and the exact text of its dump. Counts are static and grow
 * only while the profiler is enabled; a dump lists total spawns first and newly created copies
 * second. The second argument of RecordSpawn tells a pooled spawn (true) from a new copy (false).
 */
#include "app/pools/SpawnProfiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

class SpawnProfilerTest : public ::testing::Test {
protected:
    // The counters outlive a test, so they are reset on both sides: earlier tests cannot leak in
    // and these cannot leak out.
    void SetUp() override { SpawnProfiler::Reset(); }
    void TearDown() override { SpawnProfiler::Reset(); }

    // Keeps only the texts, in order, so a whole dump can be compared at once and an extra or
    // missing line fails too.
    static std::vector<std::string> Texts(const engine::LogCapture& log) {
        std::vector<std::string> out;
        for (const auto& line : log.Lines()) out.push_back(line.text);
        return out;
    }
};

TEST_F(SpawnProfilerTest, CountsOnlyWhileOnAndDumpsSpawnsWithTheirFallbacks) {
    engine::LogCapture log;
    // While disabled, a dump writes just the hint and no headings.
    SpawnProfiler::DumpTopToLog(5);
    EXPECT_EQ(Texts(log), std::vector<std::string>{"[SpawnProfiler] Enable first with F9."});

    SpawnProfiler::RecordSpawn("arrow", true);  // off: not counted
    SpawnProfiler::SetEnabled(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[SpawnProfiler] Enabled. Press F10 to dump top spawns."));
    for (int i = 0; i < 5; ++i) SpawnProfiler::RecordSpawn("arrow", true);
    SpawnProfiler::RecordSpawn("arrow", false);
    SpawnProfiler::RecordSpawn("arrow", false);
    SpawnProfiler::RecordSpawn("  ", false);  // blank keys are ignored
    SpawnProfiler::RecordDespawn("arrow", true);
    SpawnProfiler::SetEnabled(false);
    SpawnProfiler::RecordSpawn("arrow", true);
    SpawnProfiler::SetEnabled(true);  // counts already held are kept

    // Drops the messages logged so far, leaving the dump alone in the capture. The expected 7 is
    // five pooled plus two new copies; the spawns made while disabled are absent.
    log.Clear();
    SpawnProfiler::DumpTopToLog(5);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              "[SpawnProfiler] Top Spawns:",
                              "  1. arrow -> 7 (fallback Instantiate: 2)",
                              "[SpawnProfiler] Top Fallback Instantiates:",
                              "  1. arrow -> 2",
                          }));
    EXPECT_EQ(SpawnProfiler::Get("arrow").despawns, 1);
}

TEST_F(SpawnProfilerTest, DumpKeepsTheTopCountHighestFirstAndTiesInFirstSeenOrder) {
    SpawnProfiler::SetEnabled(true);
    SpawnProfiler::RecordSpawn("puff", true);
    SpawnProfiler::RecordSpawn("coin", false);
    SpawnProfiler::RecordSpawn("orc", false);
    SpawnProfiler::RecordSpawn("orc", false);
    SpawnProfiler::RecordSpawn("bat", true);
    SpawnProfiler::RecordDespawn("ghost", true);  // despawned only: no spawn line

    engine::LogCapture log;
    // Orc leads with 2; puff, coin and bat tie at 1 and keep the order they were first recorded.
    // The limit of 3 cuts bat, and puff is missing from the second list because it had no new
    // copy.
    SpawnProfiler::DumpTopToLog(3);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              "[SpawnProfiler] Top Spawns:",
                              "  1. orc -> 2 (fallback Instantiate: 2)",
                              "  2. puff -> 1 (fallback Instantiate: 0)",
                              "  3. coin -> 1 (fallback Instantiate: 1)",
                              "[SpawnProfiler] Top Fallback Instantiates:",
                              "  1. orc -> 2",
                              "  2. coin -> 1",
                          }));
    log.Clear();
    // A limit of zero still prints both headings, with no entries below them.
    SpawnProfiler::DumpTopToLog(0);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"[SpawnProfiler] Top Spawns:",
                                                    "[SpawnProfiler] Top Fallback Instantiates:"}));
}

}  // namespace
