#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/CloneCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/DateTime.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/net/Http.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"

namespace {

// The in-process network for whatever hosts the settings of the moment name,
// so a test that only changes NetSettings still gets answers without a socket.
class TestNetwork final : public engine::IHttpClient {
public:
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        return engine::InProcessNetwork(engine::NetSettings::Current()).Send(std::move(request));
    }
    engine::Task<engine::HttpResponse> Probe(std::string_view url, int timeoutSeconds) override {
        return engine::InProcessNetwork(engine::NetSettings::Current()).Probe(url, timeoutSeconds);
    }
};

// No test reaches a real host or the developer's settings file, whatever runs
// beside it: after every engine reset the network is the in-process one. A test
// that wants other answers installs its own client after its reset.
void InstallTestNetwork() {
    engine::SettingsFile::SetCurrent(nlohmann::json::object());
    engine::Http::SetClient(std::make_shared<TestNetwork>());
}

// Nor the machine's clocks: each test starts with the wall and boot clocks on
// simulated time from a fixed morning; a test that wants another day sets its
// own (which then outlives any engine reset inside the test, as before).
// Nor the save an earlier test left: each test starts on an empty in-memory store.
// Not an engine reset hook, because tests reset the engine mid-test to stand for a
// relaunch on the same save.
class TestClocksAndSave final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::PrefStore::SetDefault(nullptr);
        static const engine::DateTime start =
            *engine::DateTime::FromParts(2026, 1, 6, 9, 0, 0, 0, engine::DateTimeKind::Utc);
        engine::WallClock::SetSource(
            [] { return start + engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble()); });
        engine::Time::SetBootClock([] { return 1000.0 + engine::Time::realtimeSinceStartupAsDouble(); });
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable; tests that care capture lines themselves.
    engine::Log::SetEchoToStderr(false);
    // A copy left pointing at its template is a fault wherever a test happens to clone.
    engine::SetCloneCheckReport([](std::string_view message) {
        engine::Log::Error(message);
        ADD_FAILURE() << message;
    });
    // Added last, so it runs after the engine's own resets have dropped the client.
    engine::Engine::AddResetHook("tests.TestNetwork", InstallTestNetwork);
    InstallTestNetwork();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestClocksAndSave);
    return RUN_ALL_TESTS();
}
