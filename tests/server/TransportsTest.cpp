// The one protocol over its two transports: the HTTP server on a free port of
// its own and the in-process network give the same answers, byte for byte.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../engine/data/TempDir.h"
#include "engine/core/MainThread.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "server/Database.h"
#include "server/ServerLog.h"
#include "server/ServicesServer.h"
#include "tools/InProcessServices.h"

namespace {

// Both transports are given this time, one through its config and the other through WallClock, so
// timestamps in bodies and Date headers can match.
constexpr std::chrono::system_clock::time_point kNow{std::chrono::seconds(1798358400)};  // 2026-12-27 08:00:00 UTC

// One request to be sent over both transports. signedIn asks for the token once there is one; the
// steps that clear it test the anonymous case.
struct Step {
    engine::HttpMethod method;
    std::string target;  // path and query
    std::string body;
    bool signedIn = true;
};

// Clock source, log sink and services handler are set through static functions, so they outlast a
// test unless TearDown puts them back.
class TransportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WallClock::SetSource([] { return engine::DateTime::FromSystemClock(kNow); });
        // Discards the log lines, as these tests compare answers only.
        services::ServerLog::SetSink([](std::string_view) {});
    }
    void TearDown() override {
        engine::InProcessNetwork::SetServicesHandler(nullptr);
        engine::WallClock::ResetSource();
        services::ServerLog::SetSink(nullptr);
    }
    engine::testing::TempDir dir_;
};

// Sends each step to two separate services that start empty with the same clock and the same seed,
// then compares status, body and Date. No status is written down, so a step that both refuse alike
// passes.
TEST_F(TransportsTest, TheSameRequestsGiveTheSameBodiesOverHttpAndInProcess) {
    services::ServicesConfig config;
    config.port = 0;
    // Each side has its own folder: in a shared store the second transport would meet what the
    // first had just written.
    config.dataDir = dir_.Path() + "/http";
    config.clock = [] { return kNow; };
    // The same seed as the in-process side below. Ids and tokens appear in the answers, so
    // differing random bytes would make the bodies differ.
    config.randomBytes = vellisk::SeededServiceBytes(42);
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client http(services::ServicesServer::kHost, server.Port());

    std::string error;
    auto local = vellisk::ServeServicesInProcess(dir_.Path() + "/local", 42, error, false);
    ASSERT_TRUE(local) << error;
    engine::NetSettings settings = engine::NetSettings::Resolve(nlohmann::json::object(), engine::LaunchOptions{});
    engine::InProcessNetwork net(settings);
    // The in-process network takes a full URL while the HTTP client takes only the target, so this
    // is put before each target for the former. The HTTP server's own port plays no part in it.
    const std::string base = "http://127.0.0.1:28765";

    const std::string fill(1000, 'm');
    // The order matters, because steps read what earlier ones wrote: scores/self is asked before
    // and after the score of 12 is posted. The rest probe edges such as a name with a space, NaN,
    // an escaped space in a board id, a limit of 101 and a body of 71680 blanks.
    const std::vector<Step> steps = {
        {engine::HttpMethod::Post, "/v1/players/anonymous", "", false},
        {engine::HttpMethod::Get, "/v1/players/me", ""},
        {engine::HttpMethod::Put, "/v1/players/me/name", R"({"name":"Twin_1"})"},
        {engine::HttpMethod::Put, "/v1/players/me/name", R"({"name":"no spaces"})"},
        {engine::HttpMethod::Get, "/v1/leaderboards/BetaLeaderboard/scores/self", ""},
        {engine::HttpMethod::Post, "/v1/leaderboards/BetaLeaderboard/scores", R"({"score":12,"metadata":{"bw":12,"bc":"c2:0,M,3"}})"},
        {engine::HttpMethod::Post, "/v1/leaderboards/BetaLeaderboard/scores", R"({"score":NaN})"},
        {engine::HttpMethod::Post, "/v1/leaderboards/BetaLeaderboard/scores", R"({"score":1,"metadata":{"k":")" + fill + "\"}}"},
        {engine::HttpMethod::Post, "/v1/leaderboards/Bad%20Id/scores", R"({"score":1})"},
        {engine::HttpMethod::Get, "/v1/leaderboards/BetaLeaderboard/scores/self", ""},
        {engine::HttpMethod::Get, "/v1/leaderboards/BetaLeaderboard/scores?offset=0&limit=100", ""},
        {engine::HttpMethod::Get, "/v1/leaderboards/BetaLeaderboard/scores?limit=101", ""},
        {engine::HttpMethod::Get, "/v1/players/me", "", false},
        {engine::HttpMethod::Get, "/v1/unknown", ""},
        {engine::HttpMethod::Put, "/v1/leaderboards/BetaLeaderboard/scores/self", "{}"},
        {engine::HttpMethod::Post, "/v1/leaderboards/BetaLeaderboard/scores", std::string(70 * 1024, ' ')},
    };
    std::string token;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(engine::ToString(step.method)) + " " + step.target);
        httplib::Headers headers;
        engine::HttpRequest req;
        req.method = step.method;
        req.url = base + step.target;
        req.body = step.body;
        // The first step finds no token yet, so nothing is attached even where signedIn is set.
        if (step.signedIn && !token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
            req.headers.emplace_back("Authorization", "Bearer " + token);
        }
        // Turns the method into the matching client call; anything other than Post, Put or Head
        // goes out as Get, so a step with a new method needs a case here.
        auto send = [&]() -> httplib::Result {
            switch (step.method) {
                case engine::HttpMethod::Post: return http.Post(step.target.c_str(), headers, step.body, "application/json");
                case engine::HttpMethod::Put: return http.Put(step.target.c_str(), headers, step.body, "application/json");
                case engine::HttpMethod::Head: return http.Head(step.target.c_str(), headers);
                default: return http.Get(step.target.c_str(), headers);
            }
        };
        httplib::Result over = send();
        ASSERT_TRUE(over);
        engine::Task<engine::HttpResponse> task = net.Send(req);
        // Runs the work queued for the main thread, without which the task could not be relied on
        // to be complete when its result is read.
        engine::MainThread::Drain();
        ASSERT_TRUE(task.IsCompleted());
        const engine::HttpResponse& in = task.Result();
        EXPECT_EQ(in.status, over->status);
        EXPECT_EQ(in.body, over->body);
        // A header missing on both sides counts as equal, since each then yields an empty string.
        EXPECT_EQ(in.Header("Date").value_or(""), over->get_header_value("Date"));
        // Keeps the token from the first 200 and uses it on both sides. It is valid in process
        // only because the equal seeds made both services issue the same one.
        if (token.empty() && over->status == 200) token = nlohmann::json::parse(over->body).value("token", "");
    }
    // Proves that the signed-in steps really carried a token; with an empty one the whole table
    // would have compared anonymous requests.
    EXPECT_EQ(token.size(), 64u);
    server.Stop();
}

// Promo codes and the fault switch through both transports: one table of requests,
// each answered alike; a lost answer is no answer on both.
TEST_F(TransportsTest, PromoRedemptionsAndScriptedFaultsAnswerAlikeOverHttpAndInProcess) {
    const std::string codes = dir_.File("promoCodes.json");
    // The stream is a temporary, so the file is complete before either service is started with it.
    // WINTER23 expired in 2023, well before the fixed clock.
    std::ofstream(codes) << R"({"codes":[{"code":"SPRING24","shards":25},{"code":"WELCOME5","shards":5,"singleUse":false},)"
                            R"({"code":"WINTER23","shards":25,"expiresUtc":"2023-12-31T23:59:59Z"}]})";
    services::ServicesConfig config;
    config.port = 0;
    config.dataDir = dir_.Path() + "/http";
    config.clock = [] { return kNow; };
    config.randomBytes = vellisk::SeededServiceBytes(7);
    config.promoCodesFile = codes;
    services::ServicesServer server(config);
    ASSERT_TRUE(server.Start()) << server.LastError();
    httplib::Client http(services::ServicesServer::kHost, server.Port());
    // Bounds the wait for the answer that is dropped on purpose, so that row ends after at most
    // about two seconds of silence.
    http.set_read_timeout(2, 0);
    std::string error;
    auto local = vellisk::ServeServicesInProcess(dir_.Path() + "/local", 7, error, false, codes);
    ASSERT_TRUE(local) << error;
    engine::InProcessNetwork net(engine::NetSettings::Resolve(nlohmann::json::object(), engine::LaunchOptions{}));

    // One request with the status both transports must give, and optionally a fault to set just
    // before it is sent.
    struct Ask {
        int player;  // whose token: 0, 1, or -1 for a token nobody holds
        const char* target;
        std::string body;
        int status;  // 0: no answer
        std::optional<services::Fault> fault = std::nullopt;
    };
    services::Fault lost;
    // The handler runs and its effects stay, but the caller hears nothing: the case in which a
    // client has to ask again without being paid twice.
    lost.kind = services::Fault::Kind::DropAfterHandler;
    // Here the request is answered with 503 and the handler does not run, so the same request id
    // is still unused afterwards.
    services::Fault refused;
    refused.status = 503;
    refused.message = "maintenance";
    const char* redeem = "/v1/promo/redeem";
    // Rows depend on those above them: the two sign-ins fill the tokens, and a1, w1 and w2 come
    // back later. The first redemption also shows that blanks around a code and its letter case
    // are ignored.
    const std::vector<Ask> table = {
        {0, "/v1/players/anonymous", "", 200},
        {1, "/v1/players/anonymous", "", 200},
        {0, redeem, R"({"code":" spring24 ","requestId":"a1"})", 200},
        {0, redeem, R"({"code":"SPRING24","requestId":"a2"})", 409},  // twice: already redeemed
        {0, redeem, R"({"code":"SPRING24","requestId":"a1"})", 200},  // its first id again: the first answer
        {0, redeem, R"({"code":"WELCOME5","requestId":"a1"})", 409},  // that id with another code: no repeat, no pay
        {1, redeem, R"({"code":"Spring24"})", 200},                    // another player redeems it too
        {0, redeem, R"({"code":"WINTER23"})", 410},
        {0, redeem, R"({"code":"NOPE"})", 404},
        {0, redeem, R"({"requestId":"a3"})", 400},
        {0, redeem, R"({"code":"   "})", 400},
        {0, redeem, R"({"code":")" + std::string(65, 'X') + "\"}", 400},
        {0, redeem, R"({"code":"WELCOME5","requestId":"bad id"})", 400},
        {0, redeem, R"({"code":"WELCOME5","pad":")" + std::string(2048, 'p') + "\"}", 413},
        {-1, redeem, R"({"code":"WELCOME5"})", 401},
        {0, redeem, R"({"code":"WELCOME5","requestId":"w1"})", 0, lost},  // paid, answer lost
        {0, redeem, R"({"code":"WELCOME5","requestId":"w1"})", 200},        // asked again: paid once
        {0, redeem, R"({"code":"WELCOME5","requestId":"w2"})", 503, refused},
        {0, redeem, R"({"code":"WELCOME5","requestId":"w2"})", 200},        // the refusal ran nothing
    };
    // Indexed by player and empty until that player's sign-in has been answered, which is why the
    // sign-ins are sent without a token.
    std::string tokens[2];
    for (const Ask& ask : table) {
        SCOPED_TRACE(std::string(ask.target) + " " + ask.body.substr(0, 60));
        if (ask.fault) {
            // Set on both routers, as each transport has its own. A fault serves one request: the
            // row after each faulted one sends the same body and gets 200.
            server.router()->SetFault("POST", redeem, *ask.fault);
            local->router().SetFault("POST", redeem, *ask.fault);
        }
        // As long as a real token but never issued, so the 401 is about an unknown token and not a
        // malformed one.
        const std::string token = ask.player < 0 ? std::string(64, 'f') : tokens[ask.player];
        httplib::Headers headers;
        engine::HttpRequest req = engine::HttpRequest::Post("http://127.0.0.1:28765" + std::string(ask.target), ask.body);
        if (!token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
            req.headers.emplace_back("Authorization", "Bearer " + token);
        }
        httplib::Result over = http.Post(ask.target, headers, ask.body, "application/json");
        engine::Task<engine::HttpResponse> task = net.Send(req);
        engine::MainThread::Drain();
        ASSERT_TRUE(task.IsCompleted());
        const engine::HttpResponse& in = task.Result();
        // No answer looks different on each side: an empty result from the HTTP client, a
        // ConnectionError in process. The loop must go on to the next row here, since there is no
        // response to read below.
        if (ask.status == 0) {
            EXPECT_FALSE(over) << "no answer over HTTP";
            EXPECT_EQ(in.result, engine::HttpResult::ConnectionError);
            continue;
        }
        ASSERT_TRUE(over);
        EXPECT_EQ(over->status, ask.status) << over->body;
        EXPECT_EQ(in.status, over->status);
        EXPECT_EQ(in.body, over->body);
        // The HTTP answer supplies the token for both sides, which works because both were seeded
        // with 7.
        if (ask.status == 200 && std::string(ask.target) == "/v1/players/anonymous")
            tokens[ask.player] = nlohmann::json::parse(over->body).value("token", "");
        if (ask.status == 200 && std::string(ask.target) == redeem) {
            const auto answer = nlohmann::json::parse(over->body);
            EXPECT_TRUE(answer.value("shards", 0) == 25 || answer.value("shards", 0) == 5) << over->body;
        }
        // The only such row reuses a1, first spent on SPRING24, for another code. WELCOME5 may be
        // redeemed repeatedly, so the conflict can come only from the id.
        if (ask.status == 409 && ask.body.find("WELCOME5") != std::string::npos)
            EXPECT_NE(over->body.find("\"reason\":\"request mismatch\""), std::string::npos) << over->body;
        // A 400 names the field at fault: requestId for the row with "bad id", code for the
        // others, including the row that leaves the code out.
        if (ask.status == 400) EXPECT_NE(over->body.find("\"field\":\"" + std::string(ask.body.find("requestId\":\"bad") != std::string::npos ? "requestId" : "code") + "\""), std::string::npos) << over->body;
    }
    server.Stop();

    // What was paid, as the file keeps it: SPRING24 once for each player, WELCOME5 twice (w1, w2).
    auto db = services::Database::Open(dir_.Path() + "/local/services.db", error);
    ASSERT_TRUE(db) << error;
    // Reads the in-process store directly, so payments are counted from the rows and not from what
    // the answers claimed.
    services::Statement rows = db->Prepare("SELECT code, COUNT(*), SUM(shards) FROM promo_redemptions GROUP BY code ORDER BY code;");
    std::vector<std::string> paid;
    while (rows.Step()) paid.push_back(rows.Text(0) + " " + std::to_string(rows.Int(1)) + " " + std::to_string(rows.Int(2)));
    // Two rows of 25 make 50 and two of 5 make 10. Had the retry of w1 paid again, the second
    // entry would read "WELCOME5 3 15".
    EXPECT_EQ(paid, (std::vector<std::string>{"SPRING24 2 50", "WELCOME5 2 10"}));
}

}  // namespace

namespace {

#ifndef VELLISK_BINARY_DIR
// Without a directory from the build, the program is looked for in the current one.
#define VELLISK_BINARY_DIR "."
#endif

// Runs the game through the shell and returns the raw result of std::system, 0 meaning success.
// The output goes to a file beside the data folder, because the shell opens it before the program
// starts and the folder may not exist yet.
int RunHeadless(const std::string& dataDir, int seed) {
    // No developer settings file: the run answers its services in process.
    const std::string command = "env XDG_CONFIG_HOME=" + dataDir + " " + std::string(VELLISK_BINARY_DIR) +
                                "/vellisk --headless --seconds 5 --seed " +
                                std::to_string(seed) + " --data-dir " + dataDir + " > " + dataDir + ".out 2>&1";
    return std::system(command.c_str());
}

// Every row of the services' tables, in a fixed order.
std::string DumpStore(const std::string& dataDir) {
    std::string error;
    auto db = services::Database::Open(dataDir + "/services/services.db", error);
    // The error becomes the dump, so a store that cannot be opened fails the comparisons with its
    // reason in view.
    if (!db) return "cannot open: " + error;
    std::string out;
    // Each query joins its columns into one text value and sorts the rows, so equal stores give
    // equal dumps. IFNULL is needed because joining with a null would turn the whole row into
    // null.
    for (const char* sql : {"SELECT key || '=' || value FROM server_info ORDER BY key;",
                            "SELECT id || ' ' || token_hash || ' ' || name || ' ' || created_ms FROM players ORDER BY player_no;",
                            "SELECT id || ' ' || created_ms FROM boards ORDER BY board_no;",
                            "SELECT board_no || ' ' || player_no || ' ' || score || ' ' || IFNULL(metadata, '-') || ' ' || "
                            "updated_ms FROM scores ORDER BY board_no, player_no;"}) {
        auto s = db->Prepare(sql);
        while (s.Step()) out += s.Text(0) + "\n";
        out += "--\n";
    }
    return out;
}

// Returns the whole file, or an empty string if it cannot be opened.
std::string Session(const std::string& dataDir) {
    std::ifstream in(dataDir + "/services_session.json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GameProgram, TwoHeadlessRunsWithOneSeedLeaveTheSameSessionAndStore) {
    engine::testing::TempDir dir;
    const std::string a = dir.Path() + "/a";
    const std::string b = dir.Path() + "/b";
    ASSERT_EQ(RunHeadless(a, 7), 0);
    ASSERT_EQ(RunHeadless(b, 7), 0);
    const std::string session = Session(a);
    // Checked before the two sessions are compared, as two missing files would also be equal.
    EXPECT_NE(session.find("\"token\":\""), std::string::npos) << "the game signed in at start-up: " << session;
    EXPECT_EQ(Session(b), session);
    const std::string store = DumpStore(a);
    // created_utc, the seeded mark, one player, the standard board with the install's initial
    // score 1, four ends.
    EXPECT_EQ(std::count(store.begin(), store.end(), '\n'), 9) << store;
    EXPECT_NE(store.find("seeded_credentials=1\n"), std::string::npos) << "a socket server ends these tokens first";
    EXPECT_NE(store.find("BetaLeaderboard "), std::string::npos) << store;
    // Board 1, player 1, score 1.0 and no metadata, followed by the update time. The leading line
    // break ties the match to the start of a row.
    EXPECT_NE(store.find("\n1 1 1.0 - "), std::string::npos) << store;
    // The dump includes creation and update times, so the runs must agree on those too, although
    // one started after the other.
    EXPECT_EQ(DumpStore(b), store);

    // A restart keeps the session: no second player, the same token.
    ASSERT_EQ(RunHeadless(a, 8), 0);
    // The restart used seed 8, so a newly made token would not be expected to match; an equal
    // session means the stored one was kept.
    EXPECT_EQ(Session(a), session);
    EXPECT_EQ(DumpStore(a), store);
}

}  // namespace
