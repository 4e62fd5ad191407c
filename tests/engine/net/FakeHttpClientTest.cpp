/*
 * Shows how the scripted HTTP client picks and delivers answers without a network. Tests register
 * answers by URL, send requests and run a frame before reading the tasks. Requests are also
 * recorded, so a test can check what was asked and how often. A held URL leaves its tasks open
 * until the test releases them.
 */
#include "engine/net/FakeHttpClient.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

using FakeHttpClientTest = vtest::EngineTest;

TEST_F(FakeHttpClientTest, OnceAnswersComeFirstThenTheStandingAnswerThenTheDefault) {
    FakeHttpClient fake;
    const std::string url = "http://127.0.0.1:28765/";
    // The standing answer is registered first but used last: the two one-time answers go out in
    // the order they were added, and the third request falls back to this one.
    fake.Respond(url, HttpResponse::FromStatus(200, {{"Date", "Sun, 27 Dec 2026 08:00:00 GMT"}}));
    fake.RespondOnce(url, HttpResponse::Failure(HttpResult::ConnectionError, "down"));
    fake.RespondOnce(url, HttpResponse::FromStatus(503));

    std::vector<Task<HttpResponse>> tasks;
    for (int i = 0; i < 3; ++i) tasks.push_back(fake.Send(HttpRequest::Head(url)));
    // No answer is set for this path, so it gets the default failure and does not count towards
    // url.
    tasks.push_back(fake.Send(HttpRequest::Head("http://127.0.0.1:28765/other")));
    for (auto& t : tasks) EXPECT_FALSE(t.IsCompleted());  // never inside Send
    Frame();
    EXPECT_EQ(tasks[0].Result().result, HttpResult::ConnectionError);
    EXPECT_EQ(tasks[1].Result().result, HttpResult::ProtocolError);
    EXPECT_EQ(tasks[1].Result().status, 503);
    EXPECT_EQ(tasks[2].Result().Header("date").value_or(""), "Sun, 27 Dec 2026 08:00:00 GMT");
    EXPECT_EQ(tasks[3].Result().error, "no scripted response");
    EXPECT_EQ(fake.CountFor(url), 3);
    EXPECT_EQ(fake.Requests().size(), 4u);
}

TEST_F(FakeHttpClientTest, HeldRequestsWaitUntilReleased) {
    FakeHttpClient fake;
    fake.Hold("http://127.0.0.1:28765/generate_204");
    Task<HttpResponse> t = fake.Send(HttpRequest::Head("http://127.0.0.1:28765/generate_204", 3));
    Frames(10);
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_EQ(fake.HeldCount(), 1);
    // Returns how many requests were released, here the single one held.
    EXPECT_EQ(fake.ReleaseHeld(HttpResponse::FromStatus(204)), 1);
    Frame();
    EXPECT_EQ(t.Result().status, 204);
    EXPECT_EQ(fake.Requests().front().timeoutSeconds, 3);
}

TEST_F(FakeHttpClientTest, InstalledFakeIsTheProcessClientUntilTheEngineResets) {
    auto fake = std::make_shared<FakeHttpClient>();
    Http::SetClient(fake);
    EXPECT_EQ(&Http::Client(), fake.get());
    // The engine reset also drops the installed client, so a fake cannot leak into the next test.
    Application::ResetForTests();
    EXPECT_NE(&Http::Client(), fake.get());
}

}  // namespace
