/*
 * Checks how a weekday board's scores are archived into versions when its 24-hour window ends, and
 * how each ranked player then receives a reward grant to claim. Two tests call the window and
 * reward rules directly; the others send requests through the router of services opened in a
 * temporary directory. Archiving is driven by requests, so a test sets scores, moves the clock
 * past the window's end and then asks for something, often the version list. Where a state cannot
 * be reached through requests, such as a server stopped halfway, the test writes to the store
 * itself.
 */
#include "server/BoardArchive.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fmt/format.h>

#include <memory>
#include <random>
#include <string>

#include "../engine/data/TempDir.h"
#include "server/Services.h"

namespace {

using nlohmann::json;
using services::BoardArchive;
using services::Request;
using services::Response;

// The LL suffix makes this and the day built on it 64-bit, so sums of several weeks cannot
// overflow an int.
constexpr int64_t kHour = 3600 * 1000LL;
constexpr int64_t kDay = 24 * kHour;
constexpr int64_t kSunday = 1798358400000;    // 2026-12-27 08:00:00 UTC
constexpr int64_t kTuesday = kSunday + 2 * kDay;  // 2026-12-29 08:00, the Tuesday window opens

// The clock starts at 09:00 on the Tuesday, one hour into the window, so scores sent at once count
// for EW_TUE. Tests move nowMs_ by hand.
class BoardVersionRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { Open(false); }

    // Reopening keeps the directory, so players, tokens and scores survive it. Tests use this both
    // to switch development commands on and to act out a restart.
    void Open(bool devCommands) {
        live_.reset();
        services::ServiceEnv env;
        env.nowMs = [this] { return nowMs_; };
        env.randomBytes = [this](unsigned char* out, size_t count) {
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(random_() >> 24);
        };
        env.devCommands = devCommands;
        std::string error;
        live_ = services::Services::Open(dir_.Path() + "/services", env, error);
        ASSERT_TRUE(live_) << error;
    }

    Response Send(std::string method, std::string path, std::string body = {}, const std::string& token = {},
                  services::Fields query = {}) {
        Request r;
        r.method = std::move(method);
        r.path = std::move(path);
        r.body = std::move(body);
        r.query = std::move(query);
        if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
        return live_->router().Handle(std::move(r));
    }
    // Makes a new guest on each call and returns only the token. The answer to the naming request
    // is not checked, so a refused name would first show in a later playerName.
    std::string SignIn(const std::string& name = {}) {
        const std::string token = json::parse(Send("POST", "/v1/players/anonymous").body).value("token", "");
        if (!name.empty()) Send("PUT", "/v1/players/me/name", json{{"name", name}}.dump(), token);
        return token;
    }
    // The ASSERT leaves only this helper; the calling test goes on after a failed score.
    void Score(const std::string& token, double score, const std::string& board = "EW_TUE") {
        Response r = Send("POST", "/v1/leaderboards/" + board + "/scores", json{{"score", score}}.dump(), token);
        ASSERT_EQ(r.status, 200) << r.body;
    }
    // Asking for the list is also how the tests set archiving off: once a window has ended, this
    // request moves its scores into a version before it answers.
    json Versions(const std::string& token, const std::string& board = "EW_TUE", services::Fields query = {}) {
        Response r = Send("GET", "/v1/leaderboards/" + board + "/versions", {}, token, std::move(query));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body, nullptr, false);
    }
    // Gives the first refused field, or the whole body when there is none, so that a mismatch
    // prints the server's answer.
    static std::string FieldOf(const Response& r) {
        auto body = json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("details")) return "(none) " + r.body;
        return body["details"][0].value("field", "");
    }

    engine::testing::TempDir dir_;
    std::unique_ptr<services::Services> live_;
    int64_t nowMs_ = kTuesday + kHour;
    std::mt19937 random_{11};
};

// Weekdays count from 1 for Monday to 7 for Sunday. A time inside a window gives that window and
// any other time gives the next one. The end is not part of it: Wednesday 08:00 already belongs to
// the Tuesday six days ahead.
TEST(BoardArchiveRules, WindowsAreTheBoardsWeekdayFromEightUtc) {
    struct Case {
        int weekday;
        int64_t at;
        int64_t start;
    } cases[] = {
        {2, kTuesday, kTuesday},                           // opens on the dot
        {2, kTuesday + 23 * kHour, kTuesday},              // inside
        {2, kTuesday - 1, kTuesday},                       // Tuesday 07:59: the window ahead
        {2, kTuesday + kDay, kTuesday + 7 * kDay},         // Wednesday 08:00: next week's
        {7, kSunday + kHour, kSunday},                     // Sunday's own board
        {1, kTuesday, kTuesday + 6 * kDay},                // Monday's next window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const services::WindowMs w = BoardArchive::WindowOf(c.weekday, c.at);
        EXPECT_EQ(w.startMs, c.start);
        EXPECT_EQ(w.endMs, c.start + kDay);
    }
    // The weekday comes from the id itself, and an id without one yields no value, which is what
    // keeps such a board from being archived.
    EXPECT_EQ(BoardArchive::WeekdayOf("EW_THU"), 4);
    EXPECT_FALSE(BoardArchive::WeekdayOf("BetaLeaderboard"));
    EXPECT_FALSE(BoardArchive::WeekdayOf("ew_thu")) << "ids compare exactly";
}

// Ranks here start at 1. The first three have tiers of their own; the fourth tier goes to later
// ranks within a tenth of the total, rounded up. Of 45 entries that is 5, so ranks 4 and 5 get 50
// and rank 6 nothing; of 30 it is 3, so rank 4 gets nothing, while 31 gives 4. A rank below 1 is
// paid as the first, and an empty board pays nothing.
TEST(BoardArchiveRules, RewardsByRankAndTheTopTenPercent) {
    const services::RewardTiers tiers;
    struct Case {
        int rank;
        int64_t total;
        int reward;
    } cases[] = {{1, 45, 300}, {2, 45, 200}, {3, 45, 100}, {4, 45, 50}, {5, 45, 50}, {6, 45, 0},
                 {3, 3, 100},  {4, 30, 0},   {4, 35, 50},  {4, 31, 50}, {5, 35, 0},  {4, 3, 0},
                 {0, 1, 300},  {7, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BoardArchive::Reward(tiers, c.rank, c.total), c.reward) << c.rank << " of " << c.total;
    EXPECT_EQ(BoardArchive::Reward({-5, 200, 100, -1}, 1, 10), 0) << "a negative tier pays nothing";
}

TEST_F(BoardVersionRoutesTest, AWindowsEndArchivesItsEntriesAndTheBoardStartsEmpty) {
    const std::string a = SignIn("Ayla"), b = SignIn("Bram"), c = SignIn("Cato");
    Score(a, 12);
    Score(b, 30);
    Score(c, 7);
    Score(a, 4, "BetaLeaderboard");
    // The last millisecond of the window: asking now must not archive anything.
    nowMs_ = kTuesday + kDay - 1;
    EXPECT_TRUE(Versions(a)["results"].empty()) << "still inside the window";

    nowMs_ = kTuesday + kDay + 5 * 60 * 1000;  // Wednesday 08:05: the first request archives
    json versions = Versions(a)["results"];
    ASSERT_EQ(versions.size(), 1u);
    const std::string id = versions[0]["id"];
    // The id is made of the board, the day the window started and a number.
    EXPECT_EQ(id, "EW_TUE_20261229_1");
    EXPECT_EQ(versions[0]["leaderboardId"], "EW_TUE");
    EXPECT_EQ(versions[0]["start"], "2026-12-29T08:00:00.000Z");
    EXPECT_EQ(versions[0]["end"], "2026-12-30T08:00:00.000Z");
    EXPECT_EQ(versions[0]["total"], 3);

    json live = json::parse(Send("GET", "/v1/leaderboards/EW_TUE/scores", {}, a).body);
    EXPECT_EQ(live["total"], 0);
    // Archiving moves the entries away, so even a player who had a score is missing from the live
    // board.
    EXPECT_EQ(Send("GET", "/v1/leaderboards/EW_TUE/scores/self", {}, a).status, 404);
    EXPECT_EQ(json::parse(Send("GET", "/v1/leaderboards/BetaLeaderboard/scores", {}, a).body)["total"], 1)
        << "other boards never archive";

    // Best first, the order is Bram 30, Ayla 12, Cato 7. Offset 1 skips Bram, so two results
    // remain although the limit is 5, while the total still counts all three.
    json page = json::parse(Send("GET", "/v1/leaderboards/EW_TUE/versions/" + id + "/scores", {}, a, {{"offset", "1"}, {"limit", "5"}}).body);
    EXPECT_EQ(page["versionId"], id);
    EXPECT_EQ(page["total"], 3);
    ASSERT_EQ(page["results"].size(), 2u);
    EXPECT_EQ(page["results"][0]["playerName"], "Ayla");
    // Ranks in score lists count from 0 and across the whole version, not within the page: Ayla is
    // second and has rank 1. The grants count from 1 instead.
    EXPECT_EQ(page["results"][0]["rank"], 1);
    EXPECT_EQ(page["results"][1]["playerName"], "Cato");

    Response own = Send("GET", "/v1/leaderboards/EW_TUE/versions/" + id + "/scores/self", {}, c);
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(json::parse(own.body)["rank"], 2);
    EXPECT_EQ(json::parse(own.body)["score"], 7);

    const std::string newcomer = SignIn();
    Response none = Send("GET", "/v1/leaderboards/EW_TUE/versions/" + id + "/scores/self", {}, newcomer);
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(json::parse(none.body)["reason"], "entry not found");
    // One version id does not exist and the other belongs to a different board. Both answer not
    // found, which differs from the entry not found of a version that is there.
    for (const std::string& path : {std::string("/v1/leaderboards/EW_TUE/versions/EW_TUE_20261229_9/scores/self"),
                                    "/v1/leaderboards/EW_THU/versions/" + id + "/scores"}) {
        Response missing = Send("GET", path, {}, a);
        EXPECT_EQ(missing.status, 404) << path;
        EXPECT_EQ(json::parse(missing.body)["reason"], "not found") << path;
    }

    // The next window's scores start a fresh board.
    nowMs_ = kTuesday + 7 * kDay + kHour;
    // Only this score is counted below, so nothing from the archived week has come back.
    Score(newcomer, 3);
    EXPECT_EQ(json::parse(Send("GET", "/v1/leaderboards/EW_TUE/scores", {}, a).body)["total"], 1);
}

TEST_F(BoardVersionRoutesTest, VersionsListNewestFirstAndABoardLeftForWeeksSplitsByWindow) {
    const std::string a = SignIn(), b = SignIn();
    Score(a, 5);
    nowMs_ += 7 * kDay;  // next Tuesday, with nothing asked in between
    // Sending a score sets archiving off as well. If it ran after the insert instead of before it,
    // the 9 would fall into last week's version.
    Score(b, 9);         // archives last week's window first
    nowMs_ += 7 * kDay;
    Score(a, 2);
    // Moves past the third window too, so the list request below archives that one and finds three
    // versions.
    nowMs_ += 7 * kDay;

    json all = Versions(a)["results"];
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["start"], "2027-01-12T08:00:00.000Z");
    EXPECT_EQ(all[1]["start"], "2027-01-05T08:00:00.000Z");
    EXPECT_EQ(all[2]["start"], "2026-12-29T08:00:00.000Z");
    // One entry each shows that the second score of a went into its own week and did not merge
    // with the first.
    for (const json& v : all) EXPECT_EQ(v["total"], 1);
    EXPECT_EQ(Versions(a, "EW_TUE", {{"limit", "2"}})["results"].size(), 2u);
    EXPECT_TRUE(Versions(a, "EW_THU")["results"].empty());
    // An unknown board gives an empty list with status 200, not a 404; Versions checks that status
    // itself.
    EXPECT_TRUE(Versions(a, "NoSuchBoard")["results"].empty());
}

TEST_F(BoardVersionRoutesTest, ScoresOfTwoWindowsWaitingTogetherBecomeOneVersionEach) {
    // A server that was down across a window's end finds both windows' scores on the board.
    const std::string a = SignIn(), b = SignIn();
    Score(a, 5);
    // Straight into the store, as a stopped server never saw the window end.
    const int64_t nextWeek = kTuesday + 7 * kDay + kHour;
    // The score of 40 is higher than the 5 of the first week on purpose: if the windows were
    // mixed, it would show up in the earlier version.
    std::vector<services::FakeEntry> late = {{"latecomer000000000000001", "Late", 40}};
    ASSERT_TRUE(live_->store().AddFakeEntries("EW_TUE", late, nextWeek));
    // Both windows are over by now, so the single request that follows has to split the board in
    // two.
    nowMs_ = nextWeek + kDay;
    json all = Versions(b)["results"];
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["start"], "2027-01-05T08:00:00.000Z");
    EXPECT_EQ(all[1]["start"], "2026-12-29T08:00:00.000Z");
    json first = json::parse(Send("GET", "/v1/leaderboards/EW_TUE/versions/" + all[1]["id"].get<std::string>() + "/scores", {}, b).body);
    ASSERT_EQ(first["results"].size(), 1u);
    EXPECT_EQ(first["results"][0]["score"], 5) << "the later window's better score stays out of the earlier one";
}

// Each case has one bad value. Version v1 does not exist, yet its cases answer 400 and not 404, so
// the input is checked before the version is looked up.
TEST_F(BoardVersionRoutesTest, BadInputIsRefusedNamingTheField) {
    const std::string a = SignIn();
    struct Case {
        std::string path;
        services::Fields query;
        std::string field;
    } cases[] = {
        {"/v1/leaderboards/EW_TUE/versions", {{"limit", "0"}}, "limit"},
        {"/v1/leaderboards/EW_TUE/versions", {{"limit", "101"}}, "limit"},
        {"/v1/leaderboards/EW_TUE/versions", {{"limit", "-1"}}, "limit"},
        {"/v1/leaderboards/" + std::string(65, 'B') + "/versions", {}, "boardId"},
        {"/v1/leaderboards/EW;TUE/versions", {}, "boardId"},
        {"/v1/leaderboards/EW_TUE/versions/a'b/scores", {}, "versionId"},
        {"/v1/leaderboards/EW_TUE/versions/" + std::string(97, 'v') + "/scores/self", {}, "versionId"},
        {"/v1/leaderboards/EW_TUE/versions/v1/scores", {{"offset", "x"}}, "offset"},
        {"/v1/leaderboards/EW_TUE/versions/v1/scores", {{"limit", "500"}}, "limit"},
    };
    for (const Case& c : cases) {
        Response r = Send("GET", c.path, {}, a, c.query);
        EXPECT_EQ(r.status, 400) << c.path << " " << r.body;
        EXPECT_EQ(FieldOf(r), c.field) << c.path;
    }
    EXPECT_EQ(Send("GET", "/v1/leaderboards/EW_TUE/versions", {}, "").status, 401);
}

TEST_F(BoardVersionRoutesTest, DevelopmentCommandsArchiveNowAndSeedOnlyWithTheirSwitch) {
    const std::string a = SignIn();
    // Without the switch the commands answer 404, just as a path that does not exist would.
    EXPECT_EQ(Send("POST", "/v1/dev/leaderboards/EW_TUE/archive", "{}", a).status, 404);
    EXPECT_EQ(Send("POST", "/v1/dev/leaderboards/EW_TUE/seed", R"({"count":3})", a).status, 404);

    Open(true);
    // The token from before the reopening still works, because the player is kept in the
    // directory.
    Score(a, 8);
    Response seeded = Send("POST", "/v1/dev/leaderboards/EW_TUE/seed", R"({"count":40,"maxScore":50})", a);
    ASSERT_EQ(seeded.status, 200) << seeded.body;
    EXPECT_EQ(json::parse(seeded.body)["added"], 40);
    EXPECT_EQ(json::parse(Send("GET", "/v1/leaderboards/EW_TUE/scores", {}, a).body)["total"], 41);

    // The window is still open here, so only the command can have archived the board. The 41
    // entries are the 40 seeded ones and the score of a.
    Response archived = Send("POST", "/v1/dev/leaderboards/EW_TUE/archive", "{}", a);
    ASSERT_EQ(archived.status, 200) << archived.body;
    json made = json::parse(archived.body)["versions"];
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]["total"], 41);
    EXPECT_EQ(made[0]["start"], "2026-12-29T08:00:00.000Z") << "the window the scores were made in, though still open";
    EXPECT_EQ(json::parse(Send("GET", "/v1/leaderboards/EW_TUE/scores", {}, a).body)["total"], 0);

    // Covers a count below and above its range, a number sent as text, which is not converted, and
    // a highest score of zero. The first pair spells out the type so that the others can be plain
    // braces.
    for (auto [body, field] : {std::pair{R"({"count":0})", "count"}, {R"({"count":10001})", "count"},
                               {R"({"count":"5"})", "count"}, {R"({"count":5,"maxScore":0})", "maxScore"}}) {
        Response r = Send("POST", "/v1/dev/leaderboards/EW_TUE/seed", body, a);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_EQ(FieldOf(r), field) << body;
    }
    // This board has no weekday and so no window to archive into; the refusal names the board even
    // though commands are switched on.
    EXPECT_EQ(FieldOf(Send("POST", "/v1/dev/leaderboards/BetaLeaderboard/archive", "{}", a)), "boardId");
}

TEST_F(BoardVersionRoutesTest, TheGrantJobWritesEachRankedPlayersRewardIntoTheirProtectedData) {
    std::vector<std::string> players;
    // Scores run from 1000 down to 995, so the position in players is also the order on the board.
    for (int i = 0; i < 6; ++i) {
        players.push_back(SignIn());
        Score(players.back(), 1000 - i);
    }
    std::vector<services::FakeEntry> crowd;
    // The crowd scores 10 to 48, below all six players, and brings the total to 45. A tenth of
    // that, rounded up, is 5, so rank 5 is still paid and rank 6 is not.
    for (int i = 0; i < 39; ++i) crowd.push_back({fmt::format("crowd{:019}", i), "Crowd", static_cast<double>(10 + i)});
    ASSERT_TRUE(live_->store().AddFakeEntries("EW_TUE", crowd, nowMs_));
    // Exactly the end of the window, which already counts as over. The list request that follows
    // archives the board, and the grants are there right after it.
    nowMs_ = kTuesday + kDay;
    const std::string version = Versions(players[0])["results"][0]["id"];
    const int rewards[] = {300, 200, 100, 50, 50, 0};
    for (int i = 0; i < 6; ++i) {
        Response r = Send("GET", "/v1/protected/items/ew_reward_grant_" + version, {}, players[i]);
        // The sixth player earns 0 but has a grant all the same, so the item must exist for every
        // one of the six.
        ASSERT_EQ(r.status, 200) << r.body;
        // The item's value is JSON kept as text, so the answer is parsed once for the item and
        // once more for the grant.
        const json grant = json::parse(json::parse(r.body)["value"].get<std::string>());
        EXPECT_EQ(grant["rank"], i + 1);
        EXPECT_EQ(grant["totalScores"], 45);
        EXPECT_EQ(grant["reward"], rewards[i]) << "rank " << i + 1;
        EXPECT_EQ(grant["topPercentCutoff"], 5);
        EXPECT_EQ(grant["currencyId"], "BONDING_STONES");
        EXPECT_EQ(grant["economyPaid"], true);
        EXPECT_EQ(grant["leaderboardId"], "EW_TUE");
        EXPECT_EQ(grant["leaderboardVersionId"], version);
        EXPECT_EQ(grant["windowId"], "20261229-TUE");
    }
    const std::string outsider = SignIn();
    EXPECT_EQ(Send("GET", "/v1/protected/items/ew_reward_grant_" + version, {}, outsider).status, 404);
    std::vector<services::VersionRecord> pending;
    // A version stays in this list until its grants are written; an empty list means that no later
    // pass will take it up again.
    ASSERT_TRUE(live_->store().UngrantedVersions(pending));
    EXPECT_TRUE(pending.empty());
}

TEST_F(BoardVersionRoutesTest, AVersionLeftWithoutItsGrantsIsGrantedAfterARestart) {
    const std::string a = SignIn();
    Score(a, 9);
    // A server stopped between the archive and its grants.
    services::VersionRecord made;
    // Archives through the store alone, which writes the version but no grants. The clock is still
    // inside the window at this point.
    ASSERT_EQ(live_->store().ArchiveBoard("EW_TUE", kTuesday + kDay, kTuesday, kTuesday + kDay, nowMs_, made),
              services::Lookup::Found);
    Open(false);
    nowMs_ = kTuesday + kDay;
    // One version and not two: the board was already emptied, so the window's end adds nothing to
    // the version made earlier.
    ASSERT_EQ(Versions(a)["results"].size(), 1u);
    Response r = Send("GET", "/v1/protected/items/ew_reward_grant_" + made.id, {}, a);
    ASSERT_EQ(r.status, 200) << r.body;
    // As the only entry, the player is first and gets the full first tier.
    EXPECT_EQ(json::parse(json::parse(r.body)["value"].get<std::string>())["reward"], 300);
}

}  // namespace

namespace {

TEST_F(BoardVersionRoutesTest, AClaimIsKeptInTheGrantOnceAndARepeatAnswersTheFirstClaim) {
    const std::string a = SignIn();
    Score(a, 9);
    // The clock stands at the window's end, so the claim below is stamped with Wednesday 08:00.
    nowMs_ = kTuesday + kDay;
    const std::string version = Versions(a)["results"][0]["id"];
    const std::string claimPath = "/v1/leaderboards/EW_TUE/versions/" + version + "/reward/claim";

    Response first = Send("POST", claimPath, "{}", a);
    ASSERT_EQ(first.status, 200) << first.body;
    const std::string claimedAt = json::parse(first.body)["claimedAt"];
    EXPECT_EQ(claimedAt, "2026-12-30T08:00:00.000Z");
    EXPECT_EQ(json::parse(first.body)["key"], "ew_reward_grant_" + version);

    // An hour passes so that a second claim, if it were recorded, would carry 09:00 and differ
    // from the first.
    nowMs_ += kHour;
    Response again = Send("POST", claimPath, "{}", a);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(json::parse(again.body)["claimedAt"], claimedAt) << "a queued confirmation sent twice claims once";

    Response item = Send("GET", "/v1/protected/items/ew_reward_grant_" + version, {}, a);
    // Reads the stored grant and not the claim's answer, to show that the time was written into
    // the item beside the fields it already had.
    const json grant = json::parse(json::parse(item.body)["value"].get<std::string>());
    EXPECT_EQ(grant["claimedAt"], claimedAt);
    EXPECT_EQ(grant["reward"], 300) << "the rest of the grant stays as written";

    const std::string outsider = SignIn();
    // A player who was not on the board has no grant to claim, so this is a 404 and not a refusal
    // of rights.
    EXPECT_EQ(Send("POST", claimPath, "{}", outsider).status, 404);
    EXPECT_EQ(Send("POST", "/v1/leaderboards/EW_WED/versions/" + version + "/reward/claim", "{}", a).status, 404)
        << "a grant claims only on its own board";
    EXPECT_EQ(Send("POST", claimPath, "{}").status, 401);

    // The last case is valid JSON but not an object, so it is the body as a whole that gets named.
    struct Bad {
        std::string path, body, field;
    } bad[] = {
        {"/v1/leaderboards/EW_TUE/versions/v%20x/reward/claim", "{}", "versionId"},
        {"/v1/leaderboards/" + std::string(65, 'B') + "/versions/" + version + "/reward/claim", "{}", "boardId"},
        {claimPath, "[1]", "body"},
    };
    for (const Bad& b : bad) {
        Response r = Send("POST", b.path, b.body, a);
        EXPECT_EQ(r.status, 400) << b.path;
        EXPECT_EQ(FieldOf(r), b.field) << b.path;
    }
    // The padding makes the body too large, which is answered with 413 although the claim itself
    // would be fine.
    EXPECT_EQ(Send("POST", claimPath, "{\"pad\":\"" + std::string(2000, 'x') + "\"}", a).status, 413);
}

TEST_F(BoardVersionRoutesTest, GrantsGoInOneTransactionAndAGrantHeldAlreadyIsKept) {
    const std::string a = SignIn();
    const std::string me = json::parse(Send("GET", "/v1/players/me", {}, a).body)["playerId"];
    // The reference is good only while live_ stays open, so this test must not call Open after
    // taking it.
    services::Store& store = live_->store();
    ASSERT_TRUE(store.AddProtectedItems({{me, "ew_reward_grant_v1", R"({"reward":300,"claimedAt":"then"})"}}, nowMs_));
    // The batch holds one key that is stored already and one that is new. It succeeds as a whole:
    // the first is left alone and the second is added.
    ASSERT_TRUE(store.AddProtectedItems({{me, "ew_reward_grant_v1", R"({"reward":300})"}, {me, "ew_reward_grant_v2", "{}"}},
                                        nowMs_));
    services::PlayerItem kept;
    ASSERT_EQ(store.ProtectedItem(me, "ew_reward_grant_v1", kept), services::Lookup::Found);
    EXPECT_EQ(kept.value, R"({"reward":300,"claimedAt":"then"})") << "a grant written again changes nothing";
    EXPECT_EQ(store.ProtectedItem(me, "ew_reward_grant_v2", kept), services::Lookup::Found);

    // A slice with a player the store does not know writes none of its grants.
    EXPECT_FALSE(store.AddProtectedItems({{me, "ew_reward_grant_v3", "{}"}, {"nobody", "ew_reward_grant_v3", "{}"}}, nowMs_));
    EXPECT_EQ(store.ProtectedItem(me, "ew_reward_grant_v3", kept), services::Lookup::Missing);
}

}  // namespace
