// The program's seeded headless run repeats exactly inside one process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RunSummary.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/data/BigDouble.h"
#include "engine/data/PrefStore.h"
#include "engine/data/TempDir.h"
#include "engine/ui/UiTestDriver.h"
#include "support/HeadlessRun.h"

namespace {

class StateHash {
public:
    void Add(std::string_view text) {
        for (unsigned char ch : text) Byte(ch);
        Byte(0xff);
    }
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    void Add(float v) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }
    uint64_t value() const { return h_; }

private:
    void Byte(unsigned char b) {
        h_ ^= b;
        h_ *= 0x100000001b3ull;
    }
    uint64_t h_ = 0xcbf29ce484222325ull;
};

struct RunResult {
    uint64_t hash = 0;
    std::string summary;
    std::string scene;
    size_t objects = 0;
};

// Everything the run leaves behind: its summary, every saved value, every live
// object's name, activity and pose, and where the random source stands.
RunResult RunOnce(uint32_t seed, double seconds) {
    engine::testing::TempDir folder;
    vtest::BootHeadlessRun(folder.Path(), seed);
    vtest::StepHeadless(seconds);
    RunResult r;
    StateHash h;
    r.summary = engine::RunSummary::Line();
    h.Add(r.summary);
    auto& store = engine::PrefStore::Default();
    for (const auto& key : store.Keys()) {
        h.Add(key);
        h.Add(store.GetString(key, "?"));
        h.Add(static_cast<uint64_t>(store.GetInt(key, -7)));
        h.Add(store.GetFloat(key, -7.0f));
    }
    for (const auto& g : engine::World::Get().Objects()) {
        if (!g || !g->IsAlive() || g->IsTemplate()) continue;
        ++r.objects;
        h.Add(g->name());
        h.Add(static_cast<uint64_t>(g->activeInHierarchy()));
        const auto p = g->transform().position();
        h.Add(p.x);
        h.Add(p.y);
        h.Add(g->transform().rotationZ());
    }
    h.Add(engine::Random::value());
    r.hash = h.value();
    if (auto* scene = engine::SceneManager::GetActiveScene()) r.scene = scene->name();
    vtest::EndHeadlessRun();
    return r;
}

constexpr const char* kSeedSevenSummary = "arrows=499 world=1 wave=4 gold=498 kills=246";
constexpr uint64_t kSeedSevenStore = 0x8942548067c9cd82ull;

TEST(HeadlessRun, SameSeedGivesTheSameGameStateTwiceInOneProcess) {
    const RunResult first = RunOnce(42, 20.0);
    const RunResult second = RunOnce(42, 20.0);
    ASSERT_EQ(first.scene, "TD") << "the boot scene hands over to the game";
    EXPECT_NE(first.summary.find("kills="), std::string::npos) << first.summary;
    EXPECT_GT(first.objects, 100u);
    EXPECT_EQ(first.summary, second.summary);
    EXPECT_EQ(first.objects, second.objects);
    EXPECT_EQ(first.hash, second.hash);
}

// Seed 7 for ten simulated minutes, pinned across commits: a change that moves either value
// changes what a player sees or keeps. Update the two constants only in a commit that changes
// the game's behaviour on purpose, and say why there. Only the summary and the saved values
// count (not the poses of screen elements), so moving a control does not move the pin.
TEST(HeadlessRun, SeedSevenEndsWhereItAlwaysHas) {
    engine::testing::TempDir folder;
    vtest::BootHeadlessRun(folder.Path(), 7);
    vtest::StepHeadless(600.0);
    const std::string summary = engine::RunSummary::Line();
    StateHash store;
    auto& prefs = engine::PrefStore::Default();
    for (const auto& key : prefs.Keys()) {
        store.Add(key);
        store.Add(prefs.GetString(key, "?"));
    }
    vtest::EndHeadlessRun();
    std::printf("seed 7 after 600 s: %s store %016llx\n", summary.c_str(),
                static_cast<unsigned long long>(store.value()));
    EXPECT_EQ(summary, kSeedSevenSummary);
    EXPECT_EQ(store.value(), kSeedSevenStore);
}

}  // namespace

namespace {

// Kills and game seconds over a stretch of real time, with the speed button pressed or not.
struct Pace {
    double gameSeconds = 0;
    int kills = 0;
};

int Kills() {
    const std::string line = engine::RunSummary::Line();
    const size_t at = line.find("kills=");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 6);
}

Pace PlayFor(bool fast, double seconds) {
    engine::testing::TempDir folder;
    vtest::BootHeadlessRun(folder.Path(), 7);
    vtest::StepHeadless(6.0);  // the boot hands over and the first wave is under way
    if (fast) {
        engine::GameObject* button = engine::GameObject::Find("SpeedToggle");
        EXPECT_NE(button, nullptr);
        if (button) engine::UiTestDriver::Click(button);
    }
    const double start = engine::Time::timeAsDouble();
    const int killsBefore = Kills();
    vtest::StepHeadless(seconds);
    Pace p{engine::Time::timeAsDouble() - start, Kills() - killsBefore};
    vtest::EndHeadlessRun();
    return p;
}

TEST(HeadlessRun, TheSpeedButtonDoublesThePaceOfTheField) {
    const Pace normal = PlayFor(false, 60.0);
    const Pace fast = PlayFor(true, 60.0);
    EXPECT_NEAR(normal.gameSeconds, 60.0, 0.1);
    EXPECT_NEAR(fast.gameSeconds, 120.0, 0.1);
    EXPECT_GT(normal.kills, 0);
    // The field runs twice as fast; the archer keeps up, so the kills come about twice as often.
    EXPECT_GT(fast.kills, normal.kills * 3 / 2) << "x1 " << normal.kills << " kills, x2 " << fast.kills;
    std::printf("speed: x1 %d kills / %.1f game s, x2 %d kills / %.1f game s in 60 s\n", normal.kills,
                normal.gameSeconds, fast.kills, fast.gameSeconds);
}

// --- the program, run as a child and stopped as a shell or a session manager stops it --------

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Program {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

// `vellisk --headless` on the folder, for `seconds` (0: until stopped).
Program StartProgram(const std::string& folder, const char* seconds) {
    // No developer settings file: the run answers its services in process. The child's
    // environment is made before the fork (the child only dups and execs).
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + folder);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        close(fds[0]);
        close(fds[1]);
        execle(VELLISK_BINARY_DIR "/vellisk", "vellisk", "--headless", "--seconds", seconds, "--seed", "5",
               "--data-dir", folder.c_str(), static_cast<char*>(nullptr), envp.data());
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Its whole output once it ends, and how it ended.
std::string Finish(Program& p, int& status) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(p.out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(p.out);
    waitpid(p.pid, &status, 0);
    return text;
}

// Waits (in real time, for the child) until the run is in its field.
bool WaitForField(const std::string& folder) {
    for (int i = 0; i < 2400; ++i) {
        if (ReadAll(folder + "/vellisk.log").find("Target scene activated") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// SIGTERM and SIGINT once skipped the last flush: up to a second of real time (hundreds of
// simulated seconds) of gold was lost. Now the run stops as a closed window does, exits 0,
// and the store holds exactly the gold its summary reports.
TEST(HeadlessProgram, StopSignalsEndTheRunWithEverythingSaved) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        engine::testing::TempDir folder;
        Program p = StartProgram(folder.Path(), "0");
        ASSERT_GT(p.pid, 0);
        ASSERT_TRUE(WaitForField(folder.Path()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a good while of play past a commit
        kill(p.pid, sig);
        int status = 0;
        const std::string out = Finish(p, status);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::smatch gold;
        ASSERT_TRUE(std::regex_search(out, gold, std::regex("gold=(\\S+)"))) << out;

        engine::PrefStore store;
        ASSERT_TRUE(store.Open(folder.File("prefs.db")));
        // A run stopped before its first paid kill has no gold key: its gold is the default.
        const std::string text = store.GetString("save_CurrentGold", "0");
        const auto saved = engine::BigDouble::Parse(text);
        ASSERT_TRUE(saved) << text;
        EXPECT_EQ(NumberFormatter::FormatCurrency(*saved), gold[1].str());
        EXPECT_TRUE(ReadAll(folder.File("vellisk.log")).find("saves flushed") != std::string::npos);
    }
}

// The start-up figure: one line, once the first whole frame of the game scene has run.
TEST(HeadlessProgram, TheLogSaysOnceHowLongAfterMainTheFirstGameFrameEnded) {
    engine::testing::TempDir folder;
    int status = 0;
    Program p = StartProgram(folder.Path(), "3");
    Finish(p, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string log = ReadAll(folder.File("vellisk.log"));
    const std::regex line("\\[boot\\] first frame of \"TD\" done ([0-9.]+) ms after main \\(main thread busy ([0-9.]+) ms\\)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, line)) << log;
    EXPECT_GT(std::stod(m[1].str()), 0.0);
    // One thread's CPU time since main cannot exceed the wall time since main.
    EXPECT_GT(std::stod(m[2].str()), 0.0);
    EXPECT_LE(std::stod(m[2].str()), std::stod(m[1].str()) + 0.1);
    EXPECT_LT(log.find("Target scene activated"), static_cast<size_t>(m.position(0)));
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()), 1);
}

// A store truncated to nothing after the game has run in the folder is told as a damaged
// save and kept aside; the first start in an empty folder says nothing of the kind.
TEST(HeadlessProgram, ATruncatedStoreIsNoticedAndAFirstStartIsNot) {
    engine::testing::TempDir folder;
    int status = 0;
    Program first = StartProgram(folder.Path(), "5");
    Finish(first, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(folder.File("vellisk.log")).find("PrefStore"), std::string::npos);

    std::filesystem::resize_file(folder.File("prefs.db"), 0);
    std::filesystem::remove(folder.File("prefs.db-wal"));
    Program second = StartProgram(folder.Path(), "1");
    Finish(second, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(ReadAll(folder.File("vellisk.log")).find("the store file is empty (0 bytes)"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.File("prefs.db.corrupt.1")));
}

}  // namespace
