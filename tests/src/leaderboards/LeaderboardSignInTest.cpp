// The board client's sign-in: the stored name as start-up reads it, the session's id, the one
// client among two, and a client started while the services were down coming online later.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "leaderboards/LeaderboardSignIn.h"
#include "services/ServicesClient.h"
#include "src/leaderboards/BoardServicesFixture.h"

namespace {

TEST(LeaderboardSignIn, TheStoredNameIsTrimmedGuestReadsAsNoneAndTwelveCharactersAtMost) {
    // Trimming comes before the cut: "  Abcdefghijklm  " loses its blanks and then its 13th
    // letter, whereas cutting first would leave only ten letters. "guests" stays, because the
    // whole name has to match.
    const struct {
        const char* stored;
        const char* name;
    } cases[] = {
        {"", ""},           {" guest ", ""},      {"GuEsT", ""},    {"guests", "guests"},
        {" Ada ", "Ada"},   {"Abcdefghijklmnopqrst", "Abcdefghijkl"}, {"Abcdefghijkl", "Abcdefghijkl"},
        {"  Abcdefghijklm  ", "Abcdefghijkl"},
    };
    for (const auto& c : cases) EXPECT_EQ(LeaderboardSignIn::CleanStoredName(c.stored), c.name) << '"' << c.stored << '"';
}

class LeaderboardSignInServices : public boardtest::BoardServicesTest {};

TEST_F(LeaderboardSignInServices, StartUpTakesTheSessionsIdAndASecondClientStaysSilent) {
    LeaderboardManagerBody* lb = Boot();
    ASSERT_TRUE(lb->signIn().initialised());
    ASSERT_TRUE(lb->signIn().playerId());
    EXPECT_EQ(*lb->signIn().playerId(), ServicesClient::Instance->PlayerId());
    EXPECT_FALSE(lb->signIn().duplicate());

    // Taken once the first client has started, so its own start-up posts are not counted against
    // the second.
    const int posts = gate_->scorePosts;
    // Held by a checked reference: the second client may take itself away.
    engine::Ref<LeaderboardManagerBody> second =
        engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->signIn().duplicate());
    EXPECT_FALSE(second->signIn().initialised()) << "a second client never starts";
    second->SubmitScore(5, true);
    // Gives a wrongly accepted score time to go out before the posts are compared.
    Run(2);
    if (second) {
        EXPECT_FALSE(second->signIn().initialised());
    }
    EXPECT_EQ(gate_->scorePosts, posts) << "nor sends anything";
    EXPECT_EQ(LeaderboardManager::Instance, lb);
}

TEST_F(LeaderboardSignInServices, AClientStartedWhileTheServicesAreDownComesOnlineWhenTheyAnswer) {
    // Down before Boot, so the client never gets a session during start-up. The 16 seconds outlast
    // its wait of 15.
    gate_->down = true;
    LeaderboardManagerBody* lb = Boot(16);
    ASSERT_TRUE(lb->signIn().initialised()) << "start-up gives up waiting after 15 s";
    EXPECT_FALSE(lb->IsOnline());
    EXPECT_FALSE(lb->signIn().playerId());

    gate_->down = false;
    // The moment of the next sign-in attempt is not fixed, so this polls in steps of 1, at most
    // 120 times, and stops as soon as the client is online.
    for (int i = 0; i < 120 && !lb->IsOnline(); ++i) Run(1);
    ASSERT_TRUE(lb->IsOnline()) << "the services client signs in by itself";
    // The client can be online before it has taken over the player id, hence one more step.
    Run(1);
    ASSERT_TRUE(lb->signIn().playerId()) << "the boards follow it in";
    EXPECT_EQ(*lb->signIn().playerId(), ServicesClient::Instance->PlayerId());
}

}  // namespace
