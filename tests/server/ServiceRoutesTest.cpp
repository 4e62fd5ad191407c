/*
 * Tests the HTTP routes by handing requests straight to the router, with no socket between, over a
 * real SQLite store in a temporary folder. Most tests sign in to get a token, send scores, names
 * or page requests with it, and check the status and JSON that come back. Time and random bytes
 * come from the fixture, so dates and tie order can be predicted exactly, and reopening the
 * services on the same folder stands for a restart. Some tests go below the routes: the rank index
 * is checked against a sorted vector, pages against SQL read from the file, and entry text against
 * a second writer.
 */
#include "server/Services.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <ctime>
#include <mutex>
#include <thread>
#include <memory>
#include <random>
#include <string>

#include <fmt/format.h>

#include "../engine/data/TempDir.h"
#include "server/RankIndex.h"
#include "server/RouteSupport.h"
#include "server/SqliteStore.h"

namespace {

using nlohmann::json;
using services::Request;
using services::Response;

constexpr int64_t kStartMs = 1798358400000;  // 2026-12-27 08:00:00 UTC

// The routes over a store in a temporary folder, with a clock and a random source the test owns.
class ServiceRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    // Called by SetUp and again by tests that want a restart. The old services are let go before
    // the new ones open the same folder, so two never hold the database at once. The clock and the
    // random source live in the fixture and carry on, so ids minted after a restart do not repeat
    // earlier ones.
    void Open() {
        live_.reset();
        services::ServiceEnv env;
        env.nowMs = [this] { return nowMs_; };
        env.randomBytes = [this](unsigned char* out, size_t count) {
            // The generator yields 32 bits at a time and the top eight are kept, one draw for each
            // byte.
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(random_() >> 24);
        };
        std::string error;
        live_ = services::Services::Open(dir_.Path() + "/services", env, error);
        ASSERT_TRUE(live_) << error;
    }

    Response Send(std::string method, std::string path, std::string body = {}, std::string token = {},
                  services::Fields query = {}) {
        Request r;
        r.method = std::move(method);
        r.path = std::move(path);
        r.body = std::move(body);
        r.query = std::move(query);
        // An empty token sends no Authorization header at all, which is how the tests ask as an
        // unknown caller.
        if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
        return live_->router().Handle(std::move(r));
    }
    std::string SignIn() {
        Response r = Send("POST", "/v1/players/anonymous");
        EXPECT_EQ(r.status, 200) << r.body;
        // A missing token gives an empty string here, so the caller's next request fails with 401
        // instead of throwing.
        return json::parse(r.body).value("token", "");
    }
    Response AddScore(const std::string& token, const std::string& body, const std::string& board = "BetaLeaderboard") {
        return Send("POST", "/v1/leaderboards/" + board + "/scores", body, token);
    }
    Response Self(const std::string& token, const std::string& board = "BetaLeaderboard") {
        return Send("GET", "/v1/leaderboards/" + board + "/scores/self", {}, token);
    }
    Response Page(const std::string& token, services::Fields query, const std::string& board = "BetaLeaderboard") {
        return Send("GET", "/v1/leaderboards/" + board + "/scores", {}, token, std::move(query));
    }
    // The field a 400 names.
    static std::string FieldOf(const Response& r) {
        // Parsing without exceptions turns a body that is not JSON into a value that is no object.
        // The fallback returns the body itself, so a failed comparison prints what the server
        // really said.
        auto body = json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("details")) return "(none) " + r.body;
        return body["details"][0].value("field", "");
    }

    // Declared before live_ and so destroyed after it: the database is closed before its folder
    // goes.
    engine::testing::TempDir dir_;
    std::unique_ptr<services::Services> live_;
    int64_t nowMs_ = kStartMs;
    // A fixed seed makes the ids and tokens the same on every run of a single-threaded test.
    std::mt19937 random_{7};
};

TEST_F(ServiceRoutesTest, SignInMintsAnIdAndATokenAndTheTokenSaysWhoCalls) {
    Response first = Send("POST", "/v1/players/anonymous");
    ASSERT_EQ(first.status, 200);
    json a = json::parse(first.body);
    EXPECT_EQ(a["playerId"].get<std::string>().size(), 24u);
    EXPECT_EQ(a["token"].get<std::string>().size(), 64u);
    EXPECT_EQ(a["playerName"], "");
    json b = json::parse(Send("POST", "/v1/players/anonymous").body);
    EXPECT_NE(a["playerId"], b["playerId"]);

    // The body carries the second player's id and the header the first player's token; the answer
    // has to follow the token.
    Response me = Send("GET", "/v1/players/me", R"({"playerId":")" + b["playerId"].get<std::string>() + "\"}",
                       a["token"].get<std::string>());
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(json::parse(me.body)["playerId"], a["playerId"]) << "the body never says who calls";

    // The store keeps only the token's hash.
    auto s = live_->sqlite().database().Prepare("SELECT COUNT(*) FROM players WHERE token_hash = ?;");
    // The token itself is looked up where its hash belongs. Zero rows means the plain text was not
    // stored in that column.
    s.Bind(1, std::string_view(a["token"].get<std::string>()));
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Int(0), 0);
}

TEST_F(ServiceRoutesTest, UnknownMissingOrMalformedTokensGet401) {
    const std::string real = SignIn();
    std::string unknown = real;
    // Changes one character and keeps the length, so this token has the right form and fails only
    // because no player has it. The list below adds an empty one, one too short, one a character
    // too long and one of 64 letters Z.
    unknown[0] = unknown[0] == 'a' ? 'b' : 'a';
    for (const std::string& token : {std::string(), unknown, std::string("short"), real + "0",
                                     std::string(64, 'Z')}) {
        SCOPED_TRACE(token);
        // The score body is valid, so a 401 here can come only from the token and not from a
        // refused argument.
        for (const Response& r : {Send("GET", "/v1/players/me", {}, token), Self(token),
                                  AddScore(token, R"({"score":1})"), Page(token, {})}) {
            EXPECT_EQ(r.status, 401) << r.body;
            EXPECT_EQ(json::parse(r.body)["reason"], "unauthorized");
        }
    }
    EXPECT_EQ(Send("GET", "/v1/players/me", {}, real).status, 200);
}

TEST_F(ServiceRoutesTest, NamesAreOneToTwelveLettersDigitsDashesAndUnderscores) {
    const std::string token = SignIn();
    struct Case {
        std::string body;
        int status;
    };
    const Case cases[] = {
        {R"({"name":"Ayla_7-x"})", 200},
        {R"({"name":"abcdefghijkl"})", 200},
        {R"({"name":"abcdefghijklm"})", 400},
        {R"({"name":""})", 400},
        {R"({"name":"two words"})", 400},
        {R"({"name":"<b>x</b>"})", 400},
        {R"({"name":"J\u00f6rg"})", 400},
        {R"({"name":12})", 400},
        {R"({})", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Response r = Send("PUT", "/v1/players/me/name", c.body, token);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 400) EXPECT_EQ(FieldOf(r), "name");
    }
    // The last accepted name is still there, so none of the refused requests after it wrote
    // anything.
    EXPECT_EQ(json::parse(Send("GET", "/v1/players/me", {}, token).body)["playerName"], "abcdefghijkl");
}

TEST_F(ServiceRoutesTest, HigherReplacesEqualRefreshesLowerChangesNothing) {
    const std::string token = SignIn();
    ASSERT_EQ(AddScore(token, R"({"score":10})").status, 200);
    // The clock moves one second before each write, so updatedTime tells which write last touched
    // the entry: 08:00:01 is the raise, 08:00:02 and 08:00:03 the two refreshes.
    nowMs_ += 1000;
    Response raised = AddScore(token, R"({"score":12,"metadata":{"bw":"12"}})");
    ASSERT_EQ(raised.status, 200);
    json e = json::parse(raised.body);
    EXPECT_EQ(e["score"], 12.0);
    // Ranks count from zero, so the best entry on a board has rank 0.
    EXPECT_EQ(e["rank"], 0);
    EXPECT_EQ(e["metadata"], json({{"bw", "12"}}));
    EXPECT_EQ(e["updatedTime"], "2026-12-27T08:00:01.000Z");

    nowMs_ += 1000;
    e = json::parse(AddScore(token, R"({"score":12,"metadata":{"bw":"12","cmv":1}})").body);
    EXPECT_EQ(e["metadata"], json({{"bw", "12"}, {"cmv", 1}})) << "equal refreshes the metadata";
    EXPECT_EQ(e["updatedTime"], "2026-12-27T08:00:02.000Z") << "and the time";

    nowMs_ += 1000;
    e = json::parse(AddScore(token, R"({"score":12})").body);
    EXPECT_EQ(e["metadata"], json({{"bw", "12"}, {"cmv", 1}})) << "a score without metadata keeps the build it had";
    EXPECT_EQ(e["updatedTime"], "2026-12-27T08:00:03.000Z");

    nowMs_ += 1000;
    e = json::parse(AddScore(token, R"({"score":11,"metadata":{"bw":"11"}})").body);
    EXPECT_EQ(e["score"], 12.0);
    EXPECT_EQ(e["metadata"], json({{"bw", "12"}, {"cmv", 1}}));
    EXPECT_EQ(e["updatedTime"], "2026-12-27T08:00:03.000Z") << "lower changes nothing";
    // The answer to a kept score is the standing entry, so it must equal what a separate read
    // gives.
    EXPECT_EQ(json::parse(Self(token).body), e);
}

TEST_F(ServiceRoutesTest, RefusalsNameTheField) {
    const std::string token = SignIn();
    // Metadata of exactly 1024 bytes as JSON is taken; one more byte is not.
    const std::string fill1024(1024 - std::string(R"({"k":""})").size(), 'x');
    ASSERT_EQ(AddScore(token, R"({"score":1,"metadata":{"k":")" + fill1024 + "\"}}").status, 200);
    struct Case {
        const char* what;
        std::string body;
        std::string board;
        std::string field;
    };
    // Each case breaks one thing and leaves the rest valid, so the field named in the answer shows
    // which check refused it. The metadata cases all carry a good score, for example, and the
    // board id cases a good body.
    const Case cases[] = {
        {"1025 bytes of metadata", R"({"score":1,"metadata":{"k":")" + fill1024 + "x\"}}", "B", "metadata"},
        {"metadata not a map", R"({"score":1,"metadata":["a"]})", "B", "metadata"},
        {"metadata nested too deep", R"({"score":1,"metadata":{"a":)" + std::string(20, '[') + std::string(20, ']') + "}}",
         "B", "metadata"},
        {"metadata with a broken value", R"({"score":1,"metadata":{"a":tru}})", "B", "metadata"},
        {"NaN", R"({"score":NaN})", "B", "score"},
        {"NaN as a JSON writer gives it", R"({"score":null})", "B", "score"},
        {"NaN as text", R"({"score":"NaN"})", "B", "score"},
        {"infinite", R"({"score":1e999})", "B", "score"},
        {"negative infinite", R"({"score":-1e999})", "B", "score"},
        {"no score", R"({"metadata":{}})", "B", "score"},
        {"not JSON", "score=1", "B", "body"},
        {"not an object", "[1]", "B", "body"},
        {"bad board id", R"({"score":1})", "Beta%20Board", "boardId"},
        {"board id too long", R"({"score":1})", std::string(65, 'b'), "boardId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Response r = AddScore(token, c.body, c.board);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(FieldOf(r), c.field) << r.body;
        EXPECT_EQ(json::parse(r.body)["reason"], "invalid argument");
        EXPECT_EQ(json::parse(r.body)["code"], 1);
    }
    // The limit is taken from 1 to 100, so 0 and 101 sit just outside. An offset must be plain
    // digits: "1e3" is refused although it is a number, and eleven digits are too many.
    EXPECT_EQ(Page(token, {{"limit", "101"}}).status, 400);
    EXPECT_EQ(FieldOf(Page(token, {{"limit", "101"}})), "limit");
    EXPECT_EQ(FieldOf(Page(token, {{"limit", "0"}})), "limit");
    EXPECT_EQ(FieldOf(Page(token, {{"offset", "-1"}})), "offset");
    EXPECT_EQ(FieldOf(Page(token, {{"offset", "1e3"}})), "offset");
    EXPECT_EQ(FieldOf(Page(token, {{"offset", "99999999999"}})), "offset");
    EXPECT_EQ(Page(token, {{"limit", "100"}}).status, 200);
}

TEST_F(ServiceRoutesTest, BodiesOverTheirCapsAre413) {
    const std::string token = SignIn();
    // The body is only spaces, which is not JSON either. Getting 413 and not 400 shows that the
    // size is checked before the body is parsed.
    EXPECT_EQ(AddScore(token, std::string(64 * 1024 + 1, ' ')).status, 413) << "over the front door's 64 KiB";
    EXPECT_EQ(AddScore(token, std::string(64 * 1024 + 1, ' ')).body, R"({"error":"body too large"})");
    // At 9011 bytes this is well under 64 KiB, so the front door lets it in and the route's
    // smaller cap has to stop it.
    EXPECT_EQ(AddScore(token, R"({"score":1})" + std::string(9000, ' ')).status, 413) << "over the score's own cap";
    EXPECT_EQ(Send("PUT", "/v1/players/me/name", std::string(2000, ' '), token).status, 413);
    EXPECT_EQ(Send("POST", "/v1/players/anonymous", std::string(2000, ' ')).status, 413);
}

TEST_F(ServiceRoutesTest, MissingEntriesSayWhy) {
    const std::string a = SignIn();
    const std::string b = SignIn();
    Response none = Self(a);
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(json::parse(none.body)["reason"], "score submission required") << "the board does not exist yet";
    // The other player's score creates the board. After that the first player's 404 changes its
    // reason, because the board now exists and only the entry is missing.
    ASSERT_EQ(AddScore(b, R"({"score":3})").status, 200);
    Response missing = Self(a);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(json::parse(missing.body)["reason"], "entry not found");
    EXPECT_EQ(json::parse(missing.body)["code"], 4);
    // Reading a page of an unknown board is no error: it answers 200 with a total of 0, unlike the
    // read of one's own entry.
    Response empty = Page(a, {}, "Nobody");
    ASSERT_EQ(empty.status, 200);
    EXPECT_EQ(json::parse(empty.body)["total"], 0);
    EXPECT_EQ(Send("GET", "/v1/nothing").status, 404);
    // Sent without a token and still answered 405, so the method is matched before the caller is
    // checked. The Allow text is compared as a whole, order included.
    Response wrongMethod = Send("DELETE", "/v1/leaderboards/B/scores");
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_EQ(wrongMethod.Header("Allow"), "POST, GET, HEAD");
}

TEST_F(ServiceRoutesTest, PagesCountFromTheTopAndTiesGoToTheEarlierScore) {
    std::vector<std::string> tokens;
    for (int i = 0; i < 250; ++i) {
        tokens.push_back(SignIn());
        // Without this step two players with equal scores would also share a time, and the tie
        // would no longer show that the earlier one wins. Integer division pairs them up: players
        // 0 and 1 get 1000, players 100 and 101 get 950, player 249 gets 876. Player i therefore
        // has rank i.
        nowMs_ += 10;
        // Two players share each score; the one who got there first ranks higher.
        ASSERT_EQ(AddScore(tokens.back(), fmt::format(R"({{"score":{}}})", 1000 - i / 2)).status, 200);
    }
    json page = json::parse(Page(tokens[0], {{"offset", "100"}, {"limit", "100"}}).body);
    EXPECT_EQ(page["total"], 250);
    ASSERT_EQ(page["results"].size(), 100u);
    EXPECT_EQ(page["results"][0]["rank"], 100);
    EXPECT_EQ(page["results"][0]["score"], 950.0);
    EXPECT_EQ(page["results"][99]["rank"], 199);
    // Only 50 entries lie past offset 200, so the page comes back short; an offset equal to the
    // total gives an empty page, not a refusal.
    json last = json::parse(Page(tokens[0], {{"offset", "200"}, {"limit", "100"}}).body);
    EXPECT_EQ(last["results"].size(), 50u);
    EXPECT_EQ(json::parse(Page(tokens[0], {{"offset", "250"}}).body)["results"].size(), 0u);

    for (int i : {0, 1, 137, 249}) {
        json self = json::parse(Self(tokens[i]).body);
        EXPECT_EQ(self["rank"], i) << "own rank agrees with the page order";
    }
    // A raise moves the player up, and everyone between down by one.
    nowMs_ += 10;
    ASSERT_EQ(AddScore(tokens[249], R"({"score":5000})").status, 200);
    // Player 249 goes from last to first, so player 0 drops to rank 1 and player 248 takes the
    // last rank, 249.
    EXPECT_EQ(json::parse(Self(tokens[249]).body)["rank"], 0);
    EXPECT_EQ(json::parse(Self(tokens[0]).body)["rank"], 1);
    EXPECT_EQ(json::parse(Self(tokens[248]).body)["rank"], 249);
}

TEST_F(ServiceRoutesTest, TokenNameAndScoresSurviveARestart) {
    const std::string token = SignIn();
    ASSERT_EQ(Send("PUT", "/v1/players/me/name", R"({"name":"Keeper"})", token).status, 200);
    ASSERT_EQ(AddScore(token, R"({"score":7,"metadata":{"bw":"7"}})").status, 200);
    // A second player scores higher, so the first stands at rank 1 before the restart. A rank lost
    // or reset to 0 on reopening would show.
    ASSERT_EQ(AddScore(SignIn(), R"({"score":9})").status, 200);
    const std::string before = Self(token).body;
    Open();
    EXPECT_EQ(Self(token).body, before);
    EXPECT_EQ(json::parse(Send("GET", "/v1/players/me", {}, token).body)["playerName"], "Keeper");
    EXPECT_EQ(json::parse(Self(token).body)["rank"], 1);
}

TEST(RankIndex, KeepsRanksThroughInsertsAndErasesAcrossBlocks) {
    services::RankIndex index;
    std::vector<services::RankKey> keys;
    // 7919 shares no factor with 1000, so each score from 0 to 999 turns up exactly three times,
    // in scattered order. The two i values keep keys with equal scores distinct.
    for (int i = 0; i < 3000; ++i) keys.push_back({static_cast<double>((i * 7919) % 1000), i, i});
    index.Build(keys);
    // This sorted copy is the reference: every change made to the index is made here too, and a
    // rank must equal the position in this vector.
    std::vector<services::RankKey> sorted = keys;
    std::sort(sorted.begin(), sorted.end(), services::RanksBefore);
    for (int i : {0, 1, 511, 512, 1500, 2999}) EXPECT_EQ(index.RankOf(sorted[i]), i);
    // Many inserts at the top split blocks; erasing empties some.
    for (int i = 0; i < 2000; ++i) {
        // Each new score beats everything before it, so its place in the reference is the front.
        services::RankKey k{5000.0 + i, 0, 10000 + i};
        index.Insert(k);
        sorted.insert(sorted.begin(), k);
    }
    // Position 1000 is erased 1200 times: first the 1000 remaining new keys, then the best 200 old
    // ones. That leaves 1000 new keys followed by 2800 old ones.
    for (int i = 0; i < 1200; ++i) {
        ASSERT_TRUE(index.Erase(sorted[1000]));
        sorted.erase(sorted.begin() + 1000);
    }
    // A key that was not put in is reported as absent, and the size check after it shows that
    // nothing was removed.
    EXPECT_FALSE(index.Erase({-1, 0, 0}));
    EXPECT_EQ(index.Size(), static_cast<int64_t>(sorted.size()));
    for (size_t i = 0; i < sorted.size(); i += 97) EXPECT_EQ(index.RankOf(sorted[i]), static_cast<int64_t>(i));
    std::vector<services::RankKey> slice;
    // Positions 995 to 1004 straddle the seam the erases left: five new keys, then five old ones.
    index.Slice(995, 10, slice);
    ASSERT_EQ(slice.size(), 10u);
    for (size_t i = 0; i < slice.size(); ++i) EXPECT_EQ(slice[i], sorted[995 + i]);
}

}  // namespace

namespace {

// Gives 500 different scores in turn, so a large seed has many ties: 100,000 entries put 200 on
// each score.
double TestSeedScore(int64_t n) { return static_cast<double>(n % 500); }

// Route workers call at once: reads beside the writer never fail and never see a row
// its order does not hold.
TEST_F(ServiceRoutesTest, ConcurrentCallersAllGetAnswers) {
    // The 2000 seeded entries mean that any offset drawn below 2000 lands on a page that has rows.
    ASSERT_TRUE(live_->sqlite().Seed("BetaLeaderboard", 0, 2000, TestSeedScore, kStartMs));
    std::vector<std::string> tokens;
    for (int i = 0; i < 16; ++i) tokens.push_back(SignIn());
    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<int64_t> clock{kStartMs};
    std::vector<std::thread> threads;
    for (int w = 0; w < 8; ++w) {
        threads.emplace_back([&, w] {
            // Each worker has its own generator, seeded by its number. The requests are the same
            // on every run, though the way they interleave is not.
            std::mt19937 rng(static_cast<unsigned>(w));
            for (int i = 0; i < 150; ++i) {
                // Workers start at different players and step through all 16, so the same player
                // is written by several workers over time.
                const std::string& token = tokens[static_cast<size_t>((w + i) % 16)];
                Request add;
                add.method = "POST";
                add.path = "/v1/leaderboards/BetaLeaderboard/scores";
                add.headers.emplace_back("Authorization", "Bearer " + token);
                add.body = fmt::format(R"({{"score":{}}})", rng() % 1000);
                Request self = add;
                self.method = "GET";
                self.path += "/self";
                self.body.clear();
                Request page = self;
                page.path = "/v1/leaderboards/BetaLeaderboard/scores";
                page.query = {{"offset", std::to_string(rng() % 2000)}};
                Request in;
                in.method = "POST";
                in.path = "/v1/players/anonymous";
                // The score goes first, so the player is sure to have an entry when its own rank
                // is read; the other way round, a first read could rightly answer 404.
                for (Request* r : {&add, &self, &page, &in}) {
                    clock.fetch_add(1);
                    Response res = live_->router().Handle(*r);
                    if (res.status != 200) {
                        std::lock_guard lock(mutex);
                        failures.push_back(r->method + " " + r->path + ": " + std::to_string(res.status) + " " + res.body);
                    }
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();
    // Every order still agrees with the rows.
    for (const std::string& token : tokens) {
        json self = json::parse(Self(token).body);
        // Uses the player's own rank as the offset of a one-row page. Rank and page order must
        // lead to the same player; the threads have finished, so nothing moves between the two
        // reads.
        json at = json::parse(Page(token, {{"offset", std::to_string(self["rank"].get<int64_t>())}, {"limit", "1"}}).body);
        EXPECT_EQ(at["results"][0]["playerId"], self["playerId"]);
    }
}

// The fault switch counts off its requests on its route only; a delay and a lost answer
// still run the route, a refusal or an answer lost before it never does.
TEST_F(ServiceRoutesTest, ScriptedFaultsApplyToTheirRouteForTheirCount) {
    const std::string token = SignIn();
    services::Router& router = live_->router();
    // No kind is set, so this is the default one: a refusal with the given status and reason, for
    // two requests.
    services::Fault refuse;
    refuse.status = 502;
    refuse.reason = "bad gateway";
    refuse.code = 9;
    refuse.times = 2;
    router.SetFault("PUT", "/v1/players/me/name", refuse);
    const std::string rename = R"({"name":"Ayla"})";
    for (int i = 0; i < 2; ++i) {
        Response r = Send("PUT", "/v1/players/me/name", rename, token);
        EXPECT_EQ(r.status, 502);
        EXPECT_EQ(json::parse(r.body).value("reason", ""), "bad gateway");
    }
    // Read through another method and path, which the fault on the rename does not cover.
    EXPECT_EQ(Send("GET", "/v1/players/me", {}, token).body.find("Ayla"), std::string::npos) << "the route never ran";
    EXPECT_EQ(Send("PUT", "/v1/players/me/name", rename, token).status, 200) << "two, then served again";

    services::Fault slow;
    slow.kind = services::Fault::Kind::Delay;
    slow.delayMs = 1500;
    router.SetFault("GET", "/v1/players/me", slow);
    EXPECT_EQ(Send("POST", "/v1/players/anonymous").delayMs, 0) << "other routes are untouched";
    // The delay is read from the response as a number, and the 200 shows that the route ran all
    // the same.
    Response late = Send("GET", "/v1/players/me", {}, token);
    EXPECT_EQ(late.delayMs, 1500);
    EXPECT_EQ(late.status, 200);

    services::Fault before;
    before.kind = services::Fault::Kind::DropBeforeHandler;
    before.times = 0;  // until cleared
    router.SetFault("PUT", "/v1/players/me/name", before);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Send("PUT", "/v1/players/me/name", R"({"name":"Zed"})", token).dropped);
    router.ClearFaults();
    // The name from before the three dropped requests is still there, so "Zed" was not stored.
    EXPECT_NE(Send("GET", "/v1/players/me", {}, token).body.find("Ayla"), std::string::npos);
}

}  // namespace

namespace {

// The board's order as the file says it, read with SQL: what every page must slice.
std::vector<services::EntryRecord> FileOrder(const std::string& path, const std::string& board) {
    std::string error;
    auto db = services::Database::OpenReadOnly(path, error);
    EXPECT_TRUE(db) << error;
    std::vector<services::EntryRecord> out;
    // An empty list makes the caller's size check fail, instead of using a database that did not
    // open.
    if (!db) return out;
    // Higher score first, then the earlier time, then the lower player number. The last column
    // settles entries with equal score and time, which the seeded rows have in plenty.
    services::Statement s = db->Prepare(
        "SELECT p.id, p.name, s.score, s.metadata, s.updated_ms FROM scores s JOIN players p ON p.player_no = s.player_no"
        " JOIN boards b ON b.board_no = s.board_no WHERE b.id = ? ORDER BY s.score DESC, s.updated_ms, s.player_no;");
    s.Bind(1, std::string_view(board));
    while (s.Step()) {
        services::EntryRecord e;
        e.playerId = s.Text(0);
        e.playerName = s.Text(1);
        e.score = s.Real(2);
        // A row without metadata holds NULL in the file and an empty string in the record, so both
        // sides compare alike.
        e.metadata = s.IsNull(3) ? std::string() : s.Text(3);
        e.updatedMs = s.Int(4);
        // Taken before the row is added, so the first row gets rank 0.
        e.rank = static_cast<int64_t>(out.size());
        out.push_back(std::move(e));
    }
    return out;
}

bool SameEntry(const services::EntryRecord& a, const services::EntryRecord& b) {
    // Scores are compared exactly, with no tolerance: both sides should hold the very same double.
    return a.playerId == b.playerId && a.playerName == b.playerName && a.rank == b.rank && a.score == b.score &&
           a.metadata == b.metadata && a.updatedMs == b.updatedMs;
}

// Pages come from the board held in memory; they must be the file's order and rows, at
// every offset, after every kind of write, and again after a restart reads the file back.
TEST_F(ServiceRoutesTest, PagesFromMemoryAreTheFilesOrderAtEveryOffset) {
    constexpr int64_t kEntries = 100'000;
    ASSERT_TRUE(live_->sqlite().Seed("BetaLeaderboard", 0, kEntries, TestSeedScore, kStartMs));
    // Live writes on top: new entries with and without metadata, a raise, a refresh without
    // metadata (keeps the old), a lower score (changes nothing), a rename.
    std::vector<std::string> tokens;
    for (int i = 0; i < 6; ++i) tokens.push_back(SignIn());
    nowMs_ += 1000;
    ASSERT_EQ(AddScore(tokens[0], R"({"score":250,"metadata":{"w":"1"}})").status, 200);
    ASSERT_EQ(AddScore(tokens[1], R"({"score":499})").status, 200);
    ASSERT_EQ(AddScore(tokens[2], R"({"score":3,"metadata":{"a":[1,2]}})").status, 200);
    nowMs_ += 1000;
    // Moves this entry from near the bottom to above every seeded score, since those end at 499,
    // and it must bring its old metadata along.
    ASSERT_EQ(AddScore(tokens[2], R"({"score":600})").status, 200);
    ASSERT_EQ(AddScore(tokens[0], R"({"score":250})").status, 200);
    ASSERT_EQ(AddScore(tokens[1], R"({"score":10,"metadata":{"lower":true}})").status, 200);
    // The name is part of each page row, so a board held in memory has to pick up the rename too.
    ASSERT_EQ(Send("PUT", "/v1/players/me/name", R"({"name":"Renamed_One"})", tokens[0]).status, 200);

    const std::string file = dir_.Path() + "/services/" + services::Services::kDatabaseFile;
    for (int pass = 0; pass < 2; ++pass) {
        const auto order = FileOrder(file, "BetaLeaderboard");
        // Six players signed in but three of them sent scores, so three rows join the seeded ones.
        ASSERT_EQ(order.size(), static_cast<size_t>(kEntries + 3));
        // One record is used for every call, so Page has to replace its contents; rows left from
        // the call before would break the size check.
        services::PageRecord page;
        // Every offset, with short pages between full ones at every hundredth.
        for (int64_t offset = 0; offset < static_cast<int64_t>(order.size()) + 1; ++offset) {
            // Offset 100 asks for 100 rows, 101 for 4 and 102 for 5. The last offset equals the
            // row count and expects none.
            const int64_t limit = offset % 100 == 0 ? 100 : 1 + offset % 7;
            ASSERT_TRUE(live_->sqlite().Page("BetaLeaderboard", offset, limit, page)) << offset;
            ASSERT_EQ(page.total, static_cast<int64_t>(order.size()));
            const size_t expected = std::min<size_t>(static_cast<size_t>(limit), order.size() - static_cast<size_t>(offset));
            ASSERT_EQ(page.entries.size(), expected) << "offset " << offset;
            for (size_t i = 0; i < expected; ++i) {
                const auto& want = order[static_cast<size_t>(offset) + i];
                ASSERT_TRUE(SameEntry(page.entries[i], want))
                    << "pass " << pass << " offset " << offset << " row " << i << ": " << services::EntryJson(page.entries[i])
                    << " where the file has " << services::EntryJson(want);
            }
        }
        Open();  // a restart: the board is read back from the file
    }
}

// The page route writes what the general JSON writer wrote before it: the same numbers,
// the same fixed-width dates, escapes where a name needs them.
TEST(EntryJson, WritesTheSameTextAsTheGeneralWriter) {
    const auto reference = [](const services::EntryRecord& e) {
        // Bytes that are not valid UTF-8 are replaced while dumping; the writer's default would
        // throw on them.
        nlohmann::ordered_json id = e.playerId, name = e.playerName;
        std::string out = "{\"playerId\":" + id.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                          ",\"playerName\":" + name.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                          ",\"rank\":" + std::to_string(e.rank) + ",\"score\":" + nlohmann::ordered_json(e.score).dump();
        // Metadata is already JSON text, so it goes in as it stands and is left out when empty.
        if (!e.metadata.empty()) out += ",\"metadata\":" + e.metadata;
        const int64_t ms = e.updatedMs;
        // Rounds down for times before 1970 as well, where plain division rounds toward zero. For
        // -1 ms it gives day -1, which leaves 86,399,999 ms of that day, or 23:59:59.999.
        const int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
        const std::time_t t = static_cast<std::time_t>(days * 86400);
        std::tm tm{};
        gmtime_r(&t, &tm);
        const int64_t msOfDay = ms - days * 86400000;
        out += fmt::format(",\"updatedTime\":\"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z\"}}", tm.tm_year + 1900,
                           tm.tm_mon + 1, tm.tm_mday, msOfDay / 3600000, msOfDay / 60000 % 60, msOfDay / 1000 % 60,
                           msOfDay % 1000);
        return out;
    };
    // The scores cover negative zero, very large values and the smallest positive double. The
    // names cover quotes, a tab, valid and broken UTF-8, and a zero byte, which survives because
    // the length is passed along.
    const struct {
        double score;
        int64_t ms;
        std::string name;
        std::string metadata;
    } cases[] = {
        {12, kStartMs, "", ""},
        {0.1, kStartMs + 59'999, "Ann", R"({"w":"3"})"},
        {-0.0, 0, "quote \" and \\ slash", ""},
        {1e20, 951'782'400'000, "tab\there", ""},            // 2000-02-29
        {1.5e300, 253'402'300'799'999, "\xc3\xa9t\xc3\xa9", ""},  // 9999-12-31T23:59:59.999Z
        {123456789.125, -1, "bad \xff utf8", ""},             // 1969-12-31T23:59:59.999Z
        {4.9e-324, 1'700'000'000'123, std::string("nul\0in", 6), "{}"},
    };
    for (const auto& c : cases) {
        services::EntryRecord e{"0123456789abcdef01234567", c.name, 41, c.score, c.metadata, c.ms};
        EXPECT_EQ(services::EntryJson(e), reference(e)) << c.score;
    }
}

}  // namespace
