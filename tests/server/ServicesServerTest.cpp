/*
 * Runs real ServicesServer instances and checks what they answer, log and refuse, through an HTTP
 * client or, for malformed requests, a raw connection. The fixture supplies a temporary folder, a
 * fixed clock and a log sink that stores lines under a mutex. A test takes Config(), changes the
 * fields it is about, starts the server and only then asks for Port(), because configured port 0
 * lets the system choose one. Tests that use one data folder more than once stop or destroy the
 * earlier user first, since the store outlives a server.
 */
#include "server/ServicesServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/InProcessNetwork.h"
#include "server/Database.h"
#include "server/HttpDate.h"
#include "server/Services.h"
#include "tools/InProcessServices.h"
#include "server/ServerLog.h"
#include "../engine/data/TempDir.h"
#include "RawClient.h"

namespace {

// The exact Date strings expected below spell out this instant, so a change here must be made in
// them as well.
constexpr std::chrono::system_clock::time_point kNow{std::chrono::seconds(1798358400)};  // 2026-12-27 08:00:00 UTC

class ServicesServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture, so it must be replaced before the fixture is
        // destroyed; TearDown does that after the test's own servers have gone out of scope.
        services::ServerLog::SetSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            // The view is copied into a string because the text it points to need not outlast the
            // call.
            lines_.emplace_back(line);
        });
    }
    void TearDown() override { services::ServerLog::SetSink(nullptr); }

    // Each call returns a new config that names the same data folder, so two servers built from it
    // in one test share a store.
    services::ServicesConfig Config() {
        services::ServicesConfig c;
        c.port = 0;
        c.dataDir = dir_.Path() + "/data";
        // With a clock that never moves, the Date header can be compared exactly.
        c.clock = [] { return kNow; };
        return c;
    }
    // Returns a copy made under the lock, so callers can walk the lines while the sink goes on
    // adding to the original.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Counts lines, not occurrences: the comparison adds 0 or 1, so a line that holds the fragment
    // twice still counts once.
    int CountContaining(const std::string& fragment) {
        int n = 0;
        for (const auto& l : Lines()) n += l.find(fragment) != std::string::npos;
        return n;
    }

    engine::testing::TempDir dir_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(ServicesServerTest, RootAnswersHeadAndGetWithTheDate) {
    services::ServicesServer server(Config());
    ASSERT_TRUE(server.Start()) << server.LastError();
    EXPECT_GT(server.Port(), 0);
    httplib::Client client(services::ServicesServer::kHost, server.Port());
    auto head = client.Head("/");
    // A result without a response converts to false, so this must stop the test before the
    // response is dereferenced.
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Date"), "Sun, 27 Dec 2026 08:00:00 GMT");
    EXPECT_TRUE(head->body.empty());
    auto get = client.Get("/");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->get_header_value("Date"), "Sun, 27 Dec 2026 08:00:00 GMT");
}

TEST_F(ServicesServerTest, ProbeAnswers204WithoutContentAndUnknownRoutesGiveJson404) {
    services::ServicesServer server(Config());
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client client(services::ServicesServer::kHost, server.Port());
    auto probe = client.Get("/generate_204");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 204);
    EXPECT_TRUE(probe->body.empty());
    EXPECT_TRUE(probe->has_header("Date"));

    // The path starts with a known route but goes on past it, which shows that routes match whole
    // paths and not prefixes.
    auto missing = client.Get("/generate_204/extra");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, R"({"error":"not found"})");
    EXPECT_TRUE(missing->has_header("Date"));
}

TEST_F(ServicesServerTest, OversizedBodiesAreRefused) {
    auto config = Config();
    config.maxBodyBytes = 1024;
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client client(services::ServicesServer::kHost, server.Port());
    // 4096 bytes meet a limit of 1024. POST is not allowed on this path either, so the 413 also
    // shows that the size is judged before the method.
    auto r = client.Post("/", std::string(4096, 'x'), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(r->body, R"({"error":"body too large"})");
}

// One raw request with the status line and the complete body expected in reply; the body also
// labels the case in failure messages.
struct Refusal {
    std::string request;
    const char* statusLine;
    const char* body;
};

TEST_F(ServicesServerTest, RefusalsSayWhatWasWrongWithTheRequest) {
    auto config = Config();
    // The first request below carries four headers, A to D, one more than this allows.
    config.maxHeaderCount = 3;
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    // Ends with the blank line that closes the headers, so whatever a case appends is read as
    // chunk data.
    const std::string chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The second case declares a one-byte chunk but pads its size line with a 300-character
    // extension, so the line's length is at fault and not the chunk's. The third contradicts
    // itself about how the body is delimited.
    const Refusal refusals[] = {
        {"GET / HTTP/1.1\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large",
         R"({"error":"too many headers"})"},
        {chunked + "1;" + std::string(300, 'e') + "\r\nx\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request",
         R"({"error":"chunk size line too long"})"},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400 Bad Request",
         R"({"error":"both content length and chunked"})"},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501 Not Implemented",
         R"({"error":"unsupported transfer encoding"})"},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414 URI Too Long",
         R"({"error":"request line too long"})"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.body);
        // Each case gets its own connection, so a refusal that ends one cannot disturb the next.
        services::testing::RawClient c(server.Port());
        ASSERT_TRUE(c.Send(r.request));
        std::string response = c.ReadResponse(2000);
        // Including the line end pins the whole reason phrase, not just its beginning.
        EXPECT_TRUE(response.starts_with(std::string(r.statusLine) + "\r\n")) << response.substr(0, 80);
        // The blank line directly before the body proves that the body is exactly this text, with
        // nothing ahead of it or after it.
        EXPECT_TRUE(response.ends_with(std::string("\r\n\r\n") + r.body)) << response;
    }
}

TEST_F(ServicesServerTest, OtherMethodsOnAKnownPathAre405WithAllow) {
    services::ServicesServer server(Config());
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client client(services::ServicesServer::kHost, server.Port());
    for (const char* path : {"/", "/generate_204"}) {
        SCOPED_TRACE(path);
        httplib::Result results[] = {client.Post(path, "{}", "application/json"),
                                     client.Put(path, "{}", "application/json"), client.Delete(path),
                                     client.Patch(path, "{}", "application/json")};
        for (auto& result : results) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 405);
            EXPECT_EQ(result->get_header_value("Allow"), "GET, HEAD");
            EXPECT_EQ(result->body, R"({"error":"method not allowed"})");
            EXPECT_TRUE(result->has_header("Date"));
        }
    }
    // An unknown path gives 404 whatever the method, and without Allow, as there is no route whose
    // methods could be listed.
    auto unknown = client.Post("/nowhere", "{}", "application/json");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_FALSE(unknown->has_header("Allow"));
}

TEST_F(ServicesServerTest, LogsOneLinePerRequestWithControlBytesNeutralised) {
    services::ServicesServer server(Config());
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client client(services::ServicesServer::kHost, server.Port());
    client.Head("/");
    client.Get("/generate_204");
    client.Get("/a%0Dforged");  // decoded to a CR by the server before logging
    // Stopping first lets the server write its last line, which is counted below, before the log
    // is read.
    server.Stop();
    EXPECT_EQ(CountContaining("HEAD / 200"), 1);
    EXPECT_EQ(CountContaining("GET /generate_204 204 0B from 127.0.0.1"), 1);
    // The carriage return is logged as a question mark, so "/a%0Dforged" stays on one line and a
    // request cannot make up a log entry of its own.
    EXPECT_EQ(CountContaining("GET /a?forged 404"), 1);
    EXPECT_EQ(CountContaining("listening on http://127.0.0.1:"), 1);
    EXPECT_EQ(CountContaining("stopped"), 1);
}

TEST_F(ServicesServerTest, BindsLoopbackOnlyAndRefusesATakenPort) {
    services::ServicesServer first(Config());
    ASSERT_TRUE(first.Start());
    auto config = Config();
    // Takes the port the first server really got, since its config still says 0. The first must
    // stay running so that the port is taken.
    config.port = first.Port();
    services::ServicesServer second(config);
    EXPECT_FALSE(second.Start());
    EXPECT_NE(second.LastError().find("cannot bind 127.0.0.1:" + std::to_string(first.Port())), std::string::npos);
    EXPECT_FALSE(second.Running());
}

TEST_F(ServicesServerTest, StopsAndStartsAgainOnTheSameData) {
    auto config = Config();
    {
        // The inner scope destroys this server before another one opens the same folder.
        services::ServicesServer server(config);
        ASSERT_TRUE(server.Start());
        EXPECT_TRUE(server.Running());
        server.Stop();
        EXPECT_FALSE(server.Running());
        server.Stop();  // twice is fine
    }
    EXPECT_TRUE(std::filesystem::exists(config.dataDir + "/" + services::ServicesServer::kDatabaseFile));
    services::ServicesServer again(config);
    ASSERT_TRUE(again.Start()) << again.LastError();
    httplib::Client client(services::ServicesServer::kHost, again.Port());
    auto r = client.Get("/generate_204");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
}

TEST_F(ServicesServerTest, BadConfigurationIsReportedNotThrown) {
    auto noDir = Config();
    noDir.dataDir.clear();
    services::ServicesServer a(noDir);
    EXPECT_FALSE(a.Start());
    EXPECT_EQ(a.LastError(), "no data folder given");

    auto badPort = Config();
    // Port numbers end at 65535, so this one can never be bound.
    badPort.port = 70000;
    services::ServicesServer b(badPort);
    EXPECT_FALSE(b.Start());

    auto fileInTheWay = Config();
    std::filesystem::create_directories(dir_.Path());
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // server tries to make a folder of that name.
    std::ofstream(dir_.File("plain-file")) << "x";
    fileInTheWay.dataDir = dir_.File("plain-file");
    services::ServicesServer c(fileInTheWay);
    EXPECT_FALSE(c.Start());
    EXPECT_NE(c.LastError().find("cannot create data folder"), std::string::npos);
}

TEST(HttpDate, FormatsGmtWithEnglishNames) {
    EXPECT_EQ(services::FormatHttpDate(kNow), "Sun, 27 Dec 2026 08:00:00 GMT");
    // The last second of a leap day: an error of one second or a missed leap year would change the
    // date.
    EXPECT_EQ(services::FormatHttpDate(std::chrono::system_clock::time_point{std::chrono::seconds(951868799)}),
              "Tue, 29 Feb 2000 23:59:59 GMT");
}

}  // namespace

namespace {

class ServicesServerTrustTest : public ServicesServerTest {};

// A headless run's store got its ids and tokens from a generator anyone with the seed
// repeats: served over a socket, those tokens open nothing.
TEST_F(ServicesServerTrustTest, AStoreWithSeededCredentialsEndsThemBeforeServingASocket) {
    // Must equal the dataDir from Config(), or the socket server would open an empty store and the
    // test would prove nothing.
    const std::string folder = dir_.Path() + "/data";
    std::string token;
    {
        std::string error;
        auto local = vellisk::ServeServicesInProcess(folder, 7, error, false);
        ASSERT_TRUE(local) << error;
        services::Request r;
        r.method = "POST";
        r.path = "/v1/players/anonymous";
        // Calls the router directly, without a network, so the token comes from the generator
        // seeded with 7.
        token = nlohmann::json::parse(local->router().Handle(r).body).value("token", "");
        engine::InProcessNetwork::SetServicesHandler({});
    }
    // Guards the 401 below: an empty token would be refused for the wrong reason.
    ASSERT_EQ(token.size(), 64u);
    // Round 0 sees the seeded token refused at the first socket start; round 1 sees that it is
    // still refused after restarts and another headless run.
    for (int round = 0; round < 2; ++round) {
        services::ServicesServer server(Config());
        ASSERT_TRUE(server.Start()) << server.LastError();
        httplib::Client client(services::ServicesServer::kHost, server.Port());
        auto me = client.Get("/v1/players/me", {{"Authorization", "Bearer " + token}});
        ASSERT_TRUE(me);
        EXPECT_EQ(me->status, 401) << "round " << round;
        auto fresh = client.Post("/v1/players/anonymous", "", "application/json");
        ASSERT_TRUE(fresh);
        const std::string mine = nlohmann::json::parse(fresh->body).value("token", "");
        // The in-process run below opens the same store, so this server has to let go of it first.
        server.Stop();
        if (round == 0) {
            EXPECT_EQ(CountContaining("credentials of a seeded (headless) run"), 1);
            // A headless run that mints nothing (it kept its session) marks nothing: a token the
            // socket server minted itself stays good across its restarts and such a run.
            {
                std::string error;
                auto quiet = vellisk::ServeServicesInProcess(folder, 7, error, false);
                ASSERT_TRUE(quiet) << error;
                engine::InProcessNetwork::SetServicesHandler({});
            }
            services::ServicesServer again(Config());
            ASSERT_TRUE(again.Start()) << again.LastError();
            httplib::Client c2(services::ServicesServer::kHost, again.Port());
            auto ok = c2.Get("/v1/players/me", {{"Authorization", "Bearer " + mine}});
            ASSERT_TRUE(ok);
            EXPECT_EQ(ok->status, 200);
        }
    }
}

TEST_F(ServicesServerTrustTest, TheStatusRouteProvesItsKeyOnlyToAChallenge) {
    services::ServicesConfig config = Config();
    config.proofKey = "0123456789abcdef0123456789abcdef";
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client client(services::ServicesServer::kHost, server.Port());
    // 32 characters are enough to get a proof, while the five of "short" further down get an
    // answer without one.
    const std::string challenge(32, 'c');
    auto proved = client.Get("/?challenge=" + challenge);
    ASSERT_TRUE(proved);
    EXPECT_EQ(nlohmann::json::parse(proved->body).value("proof", ""), services::ProofOf(config.proofKey, challenge));
    // Shows that the proof depends on the key; otherwise the comparison above would hold for a
    // server with another key.
    EXPECT_NE(services::ProofOf(config.proofKey, challenge), services::ProofOf("another key", challenge));
    auto plain = client.Get("/");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "{\"service\":\"vellisk-services\"}") << "the key itself never goes out";
    EXPECT_FALSE(nlohmann::json::parse(client.Get("/?challenge=short")->body).contains("proof"));
}

}  // namespace
