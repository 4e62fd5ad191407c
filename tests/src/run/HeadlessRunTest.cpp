// The program's seeded headless run repeats exactly inside one process.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RunSummary.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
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

}  // namespace
