// The cloud store's requests over both transports: the HTTP server on a free
// port of its own and the in-process network answer one table alike, the
// 1 MiB cloud bodies included.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../engine/data/TempDir.h"
#include "RawClient.h"
#include "engine/core/MainThread.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "server/ServerLog.h"
#include "server/ServicesServer.h"
#include "tools/InProcessServices.h"

namespace {

constexpr std::chrono::system_clock::time_point kNow{std::chrono::seconds(1798358400)};  // 2026-12-27 08:00:00 UTC

// Process-wide hooks are redirected for each test and put back in TearDown, which runs even after
// a failed ASSERT. Leaving the handler, clock source or log sink in place would carry them into
// later tests of the same program.
class CloudTransportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WallClock::SetSource([] { return engine::DateTime::FromSystemClock(kNow); });
        services::ServerLog::SetSink([](std::string_view) {});
    }
    void TearDown() override {
        engine::InProcessNetwork::SetServicesHandler(nullptr);
        engine::WallClock::ResetSource();
        services::ServerLog::SetSink(nullptr);
    }
    engine::testing::TempDir dir_;
};

TEST_F(CloudTransportsTest, CloudRequestsAnswerAlikeOverHttpAndInProcess) {
    services::ServicesConfig config;
    config.port = 0;
    // The two transports keep separate data directories. In a shared one, the second to answer a
    // request would see the save the first had just made, and locks and delete results would
    // differ.
    config.dataDir = dir_.Path() + "/http";
    config.clock = [] { return kNow; };
    // Seeded with 5, like the in-process services below. One token, taken from the HTTP answer, is
    // sent to both sides, so both have to draw the same random bytes.
    config.randomBytes = vellisk::SeededServiceBytes(5);
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client http(services::ServicesServer::kHost, server.Port());
    http.set_read_timeout(5, 0);
    std::string error;
    auto local = vellisk::ServeServicesInProcess(dir_.Path() + "/local", 5, error, false);
    ASSERT_TRUE(local) << error;
    engine::InProcessNetwork net(engine::NetSettings::Resolve(nlohmann::json::object(), engine::LaunchOptions{}));

    // Builds a save body from key, value and lock triples. An empty lock leaves writeLock out of
    // the item, and a null requestId leaves that field out of the body.
    auto items = [](std::vector<std::tuple<std::string, std::string, std::string>> list, const char* mode = "guarded",
                    const char* requestId = nullptr) {
        nlohmann::json array = nlohmann::json::array();
        for (auto& [key, value, lock] : list) {
            nlohmann::json item{{"key", key}, {"value", value}};
            if (!lock.empty()) item["writeLock"] = lock;
            array.push_back(item);
        }
        nlohmann::json body{{"mode", mode}, {"items", array}};
        if (requestId) body["requestId"] = requestId;
        return body.dump();
    };
    struct Ask {
        bool post;
        std::string target;
        std::string body;
        int status;
        const char* field = nullptr;  // the field a refusal names
    };
    const std::string half(450 * 1024, 'v');  // two of them: nearly 1 MiB in one save
    // The rows run in order against state that earlier rows leave behind, so moving one changes
    // the statuses expected after it. The first save gives save_a lock 1; the second presents 1
    // and is taken; the third presents the now outdated 1 and gets 409. Repeating the first save
    // with its request id q1 still gets 200, although save_a now exists and no lock is sent. The
    // second delete-all gets 404 because the first left nothing to delete.
    const std::vector<Ask> table = {
        {true, "/v1/players/anonymous", "", 200},
        {true, "/v1/cloud/items", items({{"save_a", "1", ""}, {"save_b", half, ""}, {"save_d", half, ""}}, "guarded", "q1"), 200},
        {true, "/v1/cloud/items", items({{"save_a", "2", "1"}, {"save_c", "3", ""}}), 200},  // save_a's lock is 1
        {true, "/v1/cloud/items", items({{"save_c", "4", ""}, {"save_a", "5", "1"}}), 409, "key"},
        {true, "/v1/cloud/items", items({{"save_a", "1", ""}, {"save_b", half, ""}, {"save_d", half, ""}}, "guarded", "q1"), 200},
        {true, "/v1/cloud/items", items({{"save_a", "6", ""}}, "forced"), 200},
        {false, "/v1/cloud/items?keys=save_a,save_c", "", 200},
        {false, "/v1/cloud/items", "", 200},
        {true, "/v1/cloud/items", items({{"save a", "1", ""}}), 400, "key"},
        {true, "/v1/cloud/items", std::string(services::kCloudBodyBytes + 1, ' '), 413},
        {true, "/v1/promo/redeem", std::string(100 * 1024, ' '), 413},  // the big bodies are the cloud's alone
        {true, "/v1/cloud/items/delete", R"({"key":"save_zz"})", 404},
        {true, "/v1/cloud/items/delete", R"({"key":"save_c"})", 200},
        {true, "/v1/cloud/delete-all", "{}", 200},
        {true, "/v1/cloud/delete-all", "{}", 404},
        {false, "/v1/protected/items/ew_reward_grant_1", "", 404},
    };
    // Filled from the first 200 answer, which is the anonymous player row's; from then on each
    // request carries it as a bearer token on both transports.
    std::string token;
    for (const Ask& ask : table) {
        SCOPED_TRACE(ask.target + " " + ask.body.substr(0, 80));
        httplib::Headers headers;
        engine::HttpRequest req = ask.post ? engine::HttpRequest::Post("http://127.0.0.1:28765" + ask.target, ask.body)
                                           : engine::HttpRequest::Get("http://127.0.0.1:28765" + ask.target);
        if (!token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
            req.headers.emplace_back("Authorization", "Bearer " + token);
        }
        httplib::Result over = ask.post ? http.Post(ask.target, headers, ask.body, "application/json")
                                        : http.Get(ask.target, headers);
        engine::Task<engine::HttpResponse> task = net.Send(req);
        // Runs the work queued for the main thread, which nothing else pumps in this test; the
        // task has to be complete before Result is read.
        engine::MainThread::Drain();
        ASSERT_TRUE(task.IsCompleted());
        const engine::HttpResponse& in = task.Result();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->status, ask.status) << over->body.substr(0, 200) << " / in process " << in.status << " " << in.body.substr(0, 200);
        EXPECT_EQ(in.status, over->status);
        // Looking at the HTTP body is enough: rows that name a field aren't 413, so the comparison
        // below holds the in-process body to the same text.
        if (ask.field)
            EXPECT_NE(over->body.find("\"field\":\"" + std::string(ask.field) + "\""), std::string::npos) << over->body;
        // The framer answers an oversized request before the router does: the same status, its own words.
        if (ask.status != 413) EXPECT_EQ(in.body, over->body);
        if (token.empty() && over->status == 200) token = nlohmann::json::parse(over->body).value("token", "");
    }
    server.Stop();
}

// Slow senders of 1 MiB cloud bodies: only 32 connections at once may hold more than the
// usual cap; the next is refused at once rather than growing the server's memory.
TEST_F(CloudTransportsTest, OnlyAFewConnectionsAtOnceMayHoldALargeCloudBody) {
    services::ServicesConfig config;
    config.port = 0;
    config.dataDir = dir_.Path() + "/http";
    // Twenty seconds, well beyond the pauses below (32 times 5 ms, then 200 ms), so that the held
    // connections aren't dropped by the deadline before the test is done with them.
    config.readDeadlineMs = 20000;
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    // Announces 1,000,000 bytes, of which only 153,600 follow at first, so the server has to keep
    // each connection open and wait for the rest.
    const std::string head = "POST /v1/cloud/items HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n";
    const std::string part(150 * 1024, ' ');
    std::vector<std::unique_ptr<services::testing::RawClient>> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(std::make_unique<services::testing::RawClient>(server.Port()));
        ASSERT_TRUE(held.back()->Ok());
        ASSERT_TRUE(held.back()->Send(head + part));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& c : held) EXPECT_FALSE(c->Readable(0)) << "still reading its body";
    services::testing::RawClient next(server.Port());
    ASSERT_TRUE(next.Send(head + part));
    const std::string answer = next.ReadResponse(3000);
    EXPECT_NE(answer.find("503"), std::string::npos) << answer.substr(0, 200);
    EXPECT_NE(answer.find("too many large requests at once"), std::string::npos);
    // One of the first finishes its body: answered as any request (401: no session).
    ASSERT_TRUE(held[0]->Send(std::string(1000000 - part.size(), ' ')));
    // The send above supplied the missing 846,400 bytes. Getting 401 rather than 503 shows that
    // refusing the 33rd connection left this earlier one working.
    EXPECT_NE(held[0]->ReadResponse(5000).find("401"), std::string::npos);
    held.clear();
    server.Stop();
}

}  // namespace
