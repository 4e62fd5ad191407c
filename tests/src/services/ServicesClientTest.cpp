/*
 * Checks when the client sends, repeats or gives up a request, and what it keeps on disk
 * meanwhile. A fake HTTP client holds prepared answers by address and records what was asked; the
 * tests step the clock in small frames and count those records. Answers and a saved session have
 * to be in place before Client() is called, because its first frame already sends. The fake
 * outlives a restart inside a test, so its counts run on across it, as do the session file and the
 * waiting scores in the save store.
 */
#include "services/ServicesClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/net/FakeHttpClient.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// The addresses below are built from this one at start-up, so it has to stay above them.
const std::string kBase = "http://127.0.0.1:28765/";
const std::string kSignIn = kBase + "v1/players/anonymous";
const std::string kScores = kBase + "v1/leaderboards/BetaLeaderboard/scores";
const std::string kToken(64, 'a');

// A failure with no status, as when nothing listens. The client keeps trying after this one,
// unlike after a 400.
engine::HttpResponse Down() { return engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "refused"); }

engine::HttpResponse Ok(std::string body) { return engine::HttpResponse::FromStatus(200, {}, std::move(body)); }

const char* kEntry =
    R"({"playerId":"p1","playerName":"Ada","rank":0,"score":12.0,"metadata":{"bw":12},"updatedTime":"2026-01-06T09:00:00.000Z"})";

class ServicesClientTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        fake_ = std::make_shared<engine::FakeHttpClient>();
        engine::Http::SetClient(fake_);
    }
    // A session from an earlier start, so no sign-in is needed.
    static void SavedSession() {
        // Has to be written before Client(), or the client finds no session and signs in first.
        engine::DataFolder::WriteAtomic(ServicesClient::SessionFileName,
                                        R"({"playerId":"p1","token":")" + kToken + R"(","playerName":"Ada"})");
    }
    // The one frame runs the client's Start, which is when a client without a session sends its
    // first sign-in.
    ServicesClient* Client() {
        ServicesClient* c = ServicesClient::EnsureInstance();
        Frame();  // Start
        return c;
    }
    // Real seconds pass in frames of 0.02 s.
    static void Wait(double seconds) {
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() + 1e-6 < end) Frame(0.02f);
    }
    // Takes a point on the clock, not a span, so the frames already used do not add up to a drift.
    // A point in the past gives a negative wait, and no frame is stepped.
    static void WaitUntil(double second) { Wait(second - engine::Time::realtimeSinceStartupAsDouble()); }
    // Counts exact matches of the whole address, POSTs only; each comparison adds 0 or 1.
    int Posts(const std::string& url) const {
        int n = 0;
        for (const auto& r : fake_->Requests()) n += r.url == url && r.method == engine::HttpMethod::Post;
        return n;
    }

    std::shared_ptr<engine::FakeHttpClient> fake_;
};

TEST_F(ServicesClientTest, AConnectionErrorIsTriedAgainAfter2Then4Then8Seconds) {
    // The one-time answers are used up before the standing one, so tries 1 to 3 fail and the
    // fourth signs in.
    for (int i = 0; i < 3; ++i) fake_->RespondOnce(kSignIn, Down());
    fake_->Respond(kSignIn, Ok(R"({"playerId":"p9","playerName":"","token":")" + kToken + "\"}"));
    ServicesClient* c = Client();
    EXPECT_EQ(Posts(kSignIn), 1);
    // Each try is due that long after the failed answer (which comes a frame after its ask).
    const struct {
        double at;
        int tries;
    } timeline[] = {{1.9, 1}, {2.2, 2}, {5.9, 2}, {6.3, 3}, {13.9, 3}, {14.3, 4}, {80, 4}};
    // The checks stand on both sides of each due time: 2, then 2 + 4 = 6, then 6 + 8 = 14. The one
    // at 80 s shows that success ends the tries.
    for (const auto& t : timeline) {
        WaitUntil(t.at);
        EXPECT_EQ(Posts(kSignIn), t.tries) << "at " << engine::Time::realtimeSinceStartupAsDouble() << " s";
    }
    EXPECT_TRUE(c->SignedIn());
    EXPECT_EQ(c->PlayerId(), "p9");
    auto saved = engine::DataFolder::ReadAll(ServicesClient::SessionFileName);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find(kToken), std::string::npos) << "the session lives in the data folder";
}

TEST_F(ServicesClientTest, TheWaitBetweenTriesDoublesToAMinute) {
    fake_->Respond(kSignIn, Down());
    Client();
    // Tries at about 0, 2, 6, 14, 30, 62, then a minute apart (plus a frame or two each).
    WaitUntil(62.5);
    EXPECT_EQ(Posts(kSignIn), 6);
    WaitUntil(121.5);
    EXPECT_EQ(Posts(kSignIn), 6) << "60 s, not 64";
    // The seventh try is due at about 62 + 60 = 122. Had the wait gone on doubling to 64 s, it
    // would come at 126 and be missing here.
    WaitUntil(123);
    EXPECT_EQ(Posts(kSignIn), 7);
    WaitUntil(184);
    EXPECT_EQ(Posts(kSignIn), 8);
}

TEST_F(ServicesClientTest, AScoreAddedWhileTheServicesAreDownIsSentOnceWhenTheyAnswer) {
    SavedSession();
    fake_->Respond(kScores, Down());
    ServicesClient* c = Client();
    auto added = c->AddScore("BetaLeaderboard", 12, R"({"bw":12})");
    // One frame for the ask and one for its answer. The task ends with this first failure, marked
    // queued, and does not wait for a later try to succeed.
    Frame();
    Frame();
    ASSERT_TRUE(added.IsCompleted());
    EXPECT_FALSE(added.Result().Succeeded());
    EXPECT_TRUE(added.Result().queued);
    EXPECT_EQ(c->PendingScoreCount(), 1u);
    EXPECT_NE(ServicesClient::PendingScoresKey.Get().find("\"bw\":12"), std::string::npos) << "kept in the save store";

    // A restart while they are still down keeps it; the next game sends it.
    Wait(3);
    // The tries so far depend on the retry timing, so the checks below count from here and not
    // from a fixed number.
    const int triedBefore = Posts(kScores);
    Restart();
    // The new run needs the fake set again. It still holds its old requests, which is why the
    // count goes on from triedBefore.
    engine::Http::SetClient(fake_);
    fake_->Respond(kScores, Ok(kEntry));
    c = Client();
    Wait(1);
    EXPECT_EQ(Posts(kScores), triedBefore + 1);
    EXPECT_EQ(c->PendingScoreCount(), 0u);
    const auto& sent = fake_->Requests().back();
    // Compared as text, so the order of the keys and the score written as 12.0 both matter.
    EXPECT_EQ(sent.body, R"({"metadata":{"bw":12},"score":12.0})");
    bool bearer = false;
    for (const auto& [k, v] : sent.headers) bearer |= k == "Authorization" && v == "Bearer " + kToken;
    EXPECT_TRUE(bearer) << "the token says who calls";
    // Far longer than the one-minute limit between tries, so a copy still waiting would have been
    // sent by now.
    Wait(200);
    EXPECT_EQ(Posts(kScores), triedBefore + 1) << "sent once";
}

TEST_F(ServicesClientTest, AnAnsweredScoreReportsItsEntryAndARefusedOneIsNotSentAgain) {
    SavedSession();
    ServicesClient* c = Client();
    fake_->RespondOnce(kScores, Ok(kEntry));
    // One-time answers for one address are given out in the order they were added: the first score
    // gets the entry, the second the refusal.
    fake_->RespondOnce(kScores, engine::HttpResponse::FromStatus(
                                    400, {}, R"({"error":"metadata is 1025 bytes; at most 1024","reason":"invalid argument","code":1,"details":[{"field":"metadata","messages":["too big"]}]})"));
    auto first = c->AddScore("BetaLeaderboard", 12);
    auto second = c->AddScore("BetaLeaderboard", 13, R"({"k":"v"})");
    Wait(1);
    ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
    ASSERT_TRUE(first.Result().Succeeded());
    EXPECT_EQ(first.Result().value->rank, 0);
    EXPECT_EQ(first.Result().value->metadata, R"({"bw":12})");
    EXPECT_EQ(first.Result().value->updated.Year(), 2026);
    const ServiceFailure& f = second.Result().failure;
    // The services did answer, and the same score would be refused again, so it is reported at
    // once and not kept for later.
    EXPECT_FALSE(second.Result().queued);
    EXPECT_EQ(f.status, 400);
    EXPECT_EQ(f.reason, "invalid argument");
    EXPECT_EQ(f.code, 1);
    ASSERT_EQ(f.details.size(), 1u);
    EXPECT_EQ(f.details[0].first, "metadata");
    // Two minutes, twice the longest wait between tries.
    Wait(120);
    EXPECT_EQ(Posts(kScores), 2);
    EXPECT_EQ(c->PendingScoreCount(), 0u);
}

TEST_F(ServicesClientTest, AnUnknownSessionSignsInAgainOnce) {
    SavedSession();
    const std::string self = kBase + "v1/leaderboards/EW_MON/scores/self";
    fake_->RespondOnce(self, engine::HttpResponse::FromStatus(401, {}, R"({"error":"unknown session token","reason":"unauthorized","code":2})"));
    // Stands for every ask after the 401. Reaching this code 4 proves that the client asked again
    // after its new sign-in.
    fake_->Respond(self, engine::HttpResponse::FromStatus(404, {}, R"({"error":"x","reason":"entry not found","code":4})"));
    fake_->Respond(kSignIn, Ok(R"({"playerId":"p2","playerName":"","token":")" + std::string(64, 'b') + "\"}"));
    ServicesClient* c = Client();
    auto entry = c->OwnEntry("EW_MON");
    Wait(1);
    ASSERT_TRUE(entry.IsCompleted());
    EXPECT_TRUE(entry.Result().failure.MissingEntry());
    EXPECT_EQ(entry.Result().failure.code, 4);
    EXPECT_EQ(c->PlayerId(), "p2");
    // The saved session spares the first sign-in, so this single POST is the one the 401 caused.
    EXPECT_EQ(Posts(kSignIn), 1);
}

TEST_F(ServicesClientTest, ReadsGiveUpAfterThreeTriesAndPagesReadTheirTotal) {
    SavedSession();
    const std::string page = kBase + "v1/leaderboards/BetaLeaderboard/scores?offset=100&limit=100";
    fake_->Respond(page, engine::HttpResponse::FromStatus(503));
    ServicesClient* c = Client();
    auto failed = c->Page("BetaLeaderboard", 100, 500);
    // The tries fall at about 0, 2 and 6 s. A completed task at 10 s shows that a read does not go
    // on like the sign-in does.
    Wait(10);
    ASSERT_TRUE(failed.IsCompleted());
    EXPECT_EQ(failed.Result().failure.status, 503);
    EXPECT_EQ(fake_->CountFor(page), 3) << "2 s and 4 s apart; a limit over 100 asks for 100";

    fake_->Respond(page, Ok(std::string(R"({"offset":100,"limit":100,"total":250,"results":[)") + kEntry + "]}"));
    auto read = c->Page("BetaLeaderboard", 100, 100);
    Wait(0.5);
    ASSERT_TRUE(read.IsCompleted() && read.Result().Succeeded());
    // total counts the whole board, not the page: 250 here with a single entry in the results.
    EXPECT_EQ(read.Result().value->total, 250);
    ASSERT_EQ(read.Result().value->entries.size(), 1u);
    EXPECT_EQ(read.Result().value->entries[0].playerName, "Ada");
}

TEST_F(ServicesClientTest, ABrokenSessionFileOrWaitingListStartsAfreshWithoutLosingTheRest) {
    engine::LogCapture logs;
    // Must not stop the client: it signs in as a new player, p3, as if there were no file.
    engine::DataFolder::WriteAtomic(ServicesClient::SessionFileName, "{not json");
    // Entries of the wrong kind, or with fields of the wrong kind, as an edit or a bad copy leaves them.
    ServicesClient::PendingScoresKey.Set(
        R"([{"id":3,"board":"B","score":5},"junk",{"id":4},{"id":"x","board":7,"score":1},{"id":[],"board":"B","score":"9"}])");
    fake_->Respond(kSignIn, Ok(R"({"playerId":"p3","playerName":"","token":")" + kToken + "\"}"));
    fake_->Respond(kBase + "v1/leaderboards/B/scores", Ok(kEntry));
    ServicesClient* c = Client();
    Wait(1);
    EXPECT_EQ(c->PlayerId(), "p3");
    // Of the five entries only the first has a board and a score of the right kind. The others are
    // a bare string, an object with nothing but an id, a number as board, and a list as id with
    // its score in quotes.
    EXPECT_EQ(Posts(kBase + "v1/leaderboards/B/scores"), 1) << "the readable score is sent";
    EXPECT_EQ(c->PendingScoreCount(), 0u) << "unreadable entries are dropped, not retried for ever";
    EXPECT_FALSE(logs.Contains(engine::LogLevel::Error, "Exception")) << "nothing escapes the reader";
}

}  // namespace
