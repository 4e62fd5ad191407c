/*
 * Gives the time tests a device clock and a monotonic clock that can be moved separately, so that
 * a changed wall clock can be told from time that really passes. A test calls AnswerDate first and
 * StartClock after it, because StartClock runs the frames in which the request is sent and
 * answered.
 */
#pragma once
// A fresh world with a fixed device clock, a hand-driven monotonic clock and a scripted
// trusted-time source.
#include <gtest/gtest.h>

#include <memory>

#include "app/time/NetworkTimeHelper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/net/Http.h"
#include "engine/net/NetSettings.h"
#include "support/EngineFixture.h"

namespace timetest {

inline constexpr const char* kTimeUrl = "https://time.example.test/";

// FromParts is dereferenced without a check, so the arguments must form a real date.
inline engine::DateTime Utc(int y, int mo, int d, int h, int mi, int s) {
    return *engine::DateTime::FromParts(y, mo, d, h, mi, s, 0, engine::DateTimeKind::Utc);
}

class TimeTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        device_ = Utc(2026, 3, 10, 7, 58, 0);
        // Both sources read the members at each call, so a test moves a clock simply by assigning
        // to device_ or boot_.
        engine::WallClock::SetSource([this] { return device_; });
        engine::Time::SetBootClock([this] { return boot_; });
        engine::NetSettings settings;
        settings.timeUrl = kTimeUrl;
        engine::NetSettings::SetCurrent(settings);
        fake_ = std::make_shared<engine::FakeHttpClient>();
        engine::Http::SetClient(fake_);
    }
    void TearDown() override {
        vtest::EngineTest::TearDown();
        // The sources capture this and must be gone before the fixture is destroyed. The base
        // teardown runs first, while they still answer.
        engine::WallClock::ResetSource();
        engine::Time::SetBootClock(nullptr);
    }

    void AnswerDate(const char* date) {
        fake_->Respond(kTimeUrl, engine::HttpResponse::FromStatus(200, {{"Date", date}}));
    }
    NetworkTimeHelper* StartClock(bool fetch = true) {
        auto* clock = engine::GameObject::Create("NetworkTimeHelper")->AddComponent<NetworkTimeHelper>();
        // Set before the first frame, as the flag has to be in place when the component starts.
        clock->fetchTimeAtStart = fetch;
        Frames(3);  // Start, the request, its answer
        return clock;
    }
    // Real time passes: the device clock and the monotonic clock move together.
    void Pass(double seconds) {
        boot_ += seconds;
        device_ += engine::TimeSpan::FromSeconds(seconds);
    }

    engine::DateTime device_;
    double boot_ = 1000.0;
    std::shared_ptr<engine::FakeHttpClient> fake_;
};

}  // namespace timetest
