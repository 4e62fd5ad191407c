// The services client's cloud and account calls against the game's own services
// in process: failures told apart, loads joined from pages, saves that survive
// a lost answer, and the browser sign-in.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/net/NetSettings.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/platform/UrlOpener.h"
#include "server/ServerLog.h"
#include "services/CloudPrefsBridgeBody.h"
#include "services/ServicesClient.h"
#include "src/app/save/SaveTestSupport.h"
#include "tools/InProcessServices.h"

namespace {

using nlohmann::json;

// Each test runs its own set of services over a folder inside its data folder. Nothing moves by
// itself: a task, a retry or a poll goes on only as the test steps frames, through Client, Await
// or Wait. A new test therefore has to wait for what it wants to see.
class ServicesClientCloudTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // An empty sink swallows the services' log lines; TearDown puts nullptr back.
        services::ServerLog::SetSink([](std::string_view) {});
        // Only the test finishes the sign-in page (a test of its own lets the services do it).
        engine::SettingsFile::SetCurrent(json{{"services_browser_sign_in", signIn_}});
        std::string error;
        // The services have to exist before the handler below is set, since it dereferences live_
        // for each request it passes on. When they don't start, the assert leaves SetUp here with
        // their error text and the test body is not run.
        live_ = vellisk::ServeServicesInProcess((DataDir() / "services").string(), 9, error, false);
        ASSERT_TRUE(live_) << error;
        // The routes through a door the test can shut: it drops the answers to the loads it names.
        engine::InProcessNetwork::SetServicesHandler(
            [this](const engine::HttpRequest& req, std::string_view path, std::string_view query) {
                // The order of the conditions matters: ++loads_ runs only for a GET on the items
                // path, so loads_ numbers the page requests of the whole test from 1. A request
                // whose number is in dropLoads_ gets a connection error and never reaches the
                // router.
                if (path == "/v1/cloud/items" && req.method == engine::HttpMethod::Get && dropLoads_.count(++loads_))
                    return engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "cut");
                return vellisk::AnswerInProcess(live_->router(), req, path, query);
            });
        // Stands in for the browser: the address is only noted down, and true is returned for it.
        engine::UrlOpener::SetLauncher([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Both callbacks capture this, so they go before the fixture does, and the handler goes
        // before live_, which it uses.
        engine::UrlOpener::SetLauncher(nullptr);
        engine::InProcessNetwork::SetServicesHandler(nullptr);
        live_.reset();
        services::ServerLog::SetSink(nullptr);
        SaveTest::TearDown();
    }
    // Gives the guest sign-in up to five frames. The check is not fatal, so the client comes back
    // even when it is still signed out.
    ServicesClient* Client() {
        ServicesClient* c = ServicesClient::EnsureInstance();
        for (int i = 0; i < 5 && !c->SignedIn(); ++i) Frame();
        EXPECT_TRUE(c->SignedIn());
        return c;
    }
    // Steps at most 200 frames of 0.02 s, four seconds, which leaves room for a call that waits
    // and tries again. It returns a copy of the result, and the tests go on reading task.Result()
    // afterwards.
    template <class T>
    static T Await(engine::Task<T>& task, int frames = 200) {
        for (int i = 0; i < frames && !task.IsCompleted(); ++i) Frame(0.02f);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    static void Wait(double seconds) {
        // 0.02f is a hair under 0.02, so 25 frames fall just short of half a second. The slack of
        // 1e-6 ends Wait(0.5) there instead of after a 26th frame.
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() + 1e-6 < end) Frame(0.02f);
    }
    // Finishes the opened sign-in page as a player would, with the form posted to the services.
    int PostPage(const std::string& name, const std::string& password) {
        EXPECT_FALSE(opened_.empty());
        const std::string url = opened_.back();
        // The id is all that follows "request=", which is 8 characters long, so request has to be
        // the last parameter of the address.
        const std::string id = url.substr(url.find("request=") + 8);
        services::Request page;
        page.method = "POST";
        page.path = "/accounts/sign-in";
        // The person at the game types the code the game shows beside the address.
        const std::string code = ServicesClient::Instance ? ServicesClient::Instance->AccountSignInCode() : "";
        // The values go in unescaped: name and password must not hold characters with a meaning in
        // a form, such as & or +.
        page.body = "request=" + id + "&code=" + code + "&name=" + name + "&password=" + password;
        // Goes straight to the router, past the handler set in SetUp, so the status is there
        // without a frame being stepped. The client knows nothing of it until it asks.
        return live_->router().Handle(std::move(page)).status;
    }
    // Items without a write lock, as for keys the caller has never saved or loaded.
    static std::vector<CloudSaveItem> Items(std::vector<std::pair<std::string, std::string>> list) {
        std::vector<CloudSaveItem> out;
        for (auto& [k, v] : list) out.push_back({k, v, std::nullopt});
        return out;
    }

    // SetUp reads this, so a derived fixture has to change it in its constructor; in its own
    // SetUp, after the base's, it would be too late.
    const char* signIn_ = "never";
    std::unique_ptr<services::Services> live_;
    std::set<int> dropLoads_;
    int loads_ = 0;
    // Oldest first, so back() is the page of the latest sign-in.
    std::vector<std::string> opened_;
};

TEST_F(ServicesClientCloudTest, FailuresAreToldApart) {
    ServicesClient* c = Client();
    auto first = c->SaveCloudItems(Items({{"save_a", "1"}}), CloudSaveWriteMode::Guarded);
    ASSERT_TRUE(Await(first).Succeeded());

    // save_a exists by now and is sent without its lock, so the guarded write is refused. The new
    // save_b comes first in the list to show that failure.key names the item at fault and not
    // simply the first one.
    auto conflict = c->SaveCloudItems(Items({{"save_b", "2"}, {"save_a", "3"}}), CloudSaveWriteMode::Guarded);
    EXPECT_EQ(Await(conflict).failure.kind, CloudFailureKind::WriteConflict);
    EXPECT_EQ(conflict.Result().failure.key, "save_a");

    auto missing = c->DeleteCloudItem("save_zz");
    EXPECT_EQ(Await(missing).failure.kind, CloudFailureKind::NotFound);

    // The space makes the key invalid. Sending the same request again could not help, so the
    // failure must not count as retryable.
    auto bad = c->SaveCloudItems(Items({{"save a", "1"}}), CloudSaveWriteMode::Guarded);
    EXPECT_EQ(Await(bad).failure.kind, CloudFailureKind::Other);
    EXPECT_EQ(bad.Result().failure.code, 1);
    EXPECT_FALSE(bad.Result().failure.Retryable());

    // The fault sits on this one route. The client gets no answer at all, which is what sets
    // Network apart from the refusals above, where the services did reply.
    services::Fault down;
    down.kind = services::Fault::Kind::DropBeforeHandler;
    down.times = 0;
    live_->router().SetFault("POST", "/v1/cloud/delete-all", down);
    auto cut = c->DeleteAllCloudData();
    EXPECT_EQ(Await(cut).failure.kind, CloudFailureKind::Network);
    EXPECT_TRUE(cut.Result().failure.Retryable());
    live_->router().ClearFaults();

    auto linked = c->LinkAccount();
    EXPECT_EQ(Await(linked).failure.message, ServicesClient::AccessTokenMissing) << "no account yet";
    // The same message for another lack: above, the guest had a session but no account token; here
    // the session itself is gone.
    c->SignOutSession(false);
    auto noSession = c->LoadCloudItems();
    EXPECT_EQ(Await(noSession).failure.message, ServicesClient::AccessTokenMissing);
    EXPECT_EQ(noSession.Result().failure.kind, CloudFailureKind::Other);
}

// Shows that a load is all or nothing: a caller never gets the pages that did arrive as if they
// were the whole set.
TEST_F(ServicesClientCloudTest, ALoadJoinsEveryPageAndFailsWholeWhenOneDoesNotCome) {
    ServicesClient* c = Client();
    const std::string big(300 * 1024, 'x');
    for (int i = 0; i < 5; ++i) {
        // ForceOverwrite needs no lock, so the saves do not depend on what is stored already.
        auto saved = c->SaveCloudItems(Items({{"save_big" + std::to_string(i), big}}), CloudSaveWriteMode::ForceOverwrite);
        ASSERT_TRUE(Await(saved).Succeeded());
    }
    auto all = c->LoadCloudItems();
    ASSERT_TRUE(Await(all).Succeeded());
    EXPECT_EQ(all.Result().value->size(), 5u);
    EXPECT_GE(loads_, 2) << "1.5 MB came in more than one page";

    // The second page is cut, and its retry too: nothing of the load comes back.
    const int before = loads_;
    // Requests are numbered across the test, so the next load starts at before + 1. With before at
    // 2, its first page is request 3 and goes through; requests 4 and 5, the second page and its
    // retry, are cut.
    dropLoads_ = {before + 2, before + 3};
    auto cut = c->LoadCloudItems();
    EXPECT_FALSE(Await(cut).Succeeded());
    EXPECT_TRUE(cut.Result().failure.Retryable());

    // dropLoads_ can stay as it is, because loads_ has already passed both numbers. A key that is
    // not stored is left out of the result and does not fail the load.
    auto chosen = c->LoadCloudItems({"save_big3", "save_none"});
    ASSERT_TRUE(Await(chosen).Succeeded());
    ASSERT_EQ(chosen.Result().value->size(), 1u);
    EXPECT_EQ(chosen.Result().value->front().key, "save_big3");
}

TEST_F(ServicesClientCloudTest, ASaveWhoseAnswerWasLostIsAnsweredAsItsFirstTryNotAsAConflict) {
    ServicesClient* c = Client();
    services::Fault lost;
    // The handler runs and the item is stored; only the answer is lost. To the client this looks
    // the same as a request that never arrived, so it has to send it again.
    lost.kind = services::Fault::Kind::DropAfterHandler;
    live_->router().SetFault("POST", "/v1/cloud/items", lost);
    // A new key sent without a lock: written, answer lost; the retry carries the same request id.
    auto saved = c->SaveCloudItems(Items({{"save_a", "1"}}), CloudSaveWriteMode::Guarded);
    // Taken as a new request, the retry would be a guarded write without a lock to a key that now
    // exists, and that is a WriteConflict, as in FailuresAreToldApart.
    ASSERT_TRUE(Await(saved).Succeeded()) << saved.Result().failure.message;
    ASSERT_EQ(saved.Result().value->size(), 1u);
    auto loaded = c->LoadCloudItems();
    ASSERT_TRUE(Await(loaded).Succeeded());
    // A saved item comes back as a pair of key and lock. The lock has to be the one now stored, or
    // the next guarded save would be refused.
    EXPECT_EQ(loaded.Result().value->front().writeLock, saved.Result().value->front().second);

    // With its lock the next guarded save goes through.
    std::vector<CloudSaveItem> next{{"save_a", "2", saved.Result().value->front().second}};
    auto again = c->SaveCloudItems(next, CloudSaveWriteMode::Guarded);
    EXPECT_TRUE(Await(again).Succeeded());
}

TEST_F(ServicesClientCloudTest, TheBrowserSignInGivesTokensThatSignInAsTheAccountsPlayer) {
    ServicesClient* c = Client();
    // Kept to the end of the test, to show that the account leads back to this very player.
    const std::string guest = c->PlayerId();
    auto started = c->StartAccountSignIn();
    ASSERT_TRUE(Await(started).Succeeded());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(opened_[0].starts_with("http://127.0.0.1:28765/accounts/sign-in?request=")) << opened_[0];
    EXPECT_TRUE(c->AccountSignInPending());
    EXPECT_EQ(c->AccountSignInUrl(), opened_[0]);
    ASSERT_EQ(c->AccountSignInCode().size(), 6u);
    EXPECT_EQ(opened_[0].find(c->AccountSignInCode()), std::string::npos) << "the code never travels in the URL";
    std::string shown = opened_[0];
    // The prompt breaks the address before its question mark, so the expected text is built the
    // same way.
    shown.insert(shown.find('?'), "\n");
    EXPECT_EQ(CloudAccountFlows::SignInPrompt(c), "Enter the code " + c->AccountSignInCode() +
                                                         " on the sign-in page\nthat opened in your browser:\n" + shown);
    EXPECT_EQ(CloudAccountFlows::SignInPrompt(c, true), "Code " + c->AccountSignInCode() + " at\n" + shown);
    // Half a second with nobody at the page: polling alone must not sign anyone in.
    Wait(0.5);
    EXPECT_FALSE(c->AccountSignedIn());
    // The refusal does not use up the request, so the next post, with the same id and code, still
    // succeeds.
    ASSERT_EQ(PostPage("Ayla", "wrong"), 400);  // too short: refused on the page
    ASSERT_EQ(PostPage("Ayla", "a-good-password"), 200);
    // The page is finished on the services' side, and the client learns of it from a poll, which
    // has to come round within these 0.3 s.
    Wait(0.3);
    EXPECT_TRUE(c->AccountSignedIn());
    EXPECT_FALSE(c->AccountSignInPending());
    EXPECT_TRUE(c->AccountSignInCode().empty()) << "nothing left to show";
    EXPECT_EQ(CloudAccountFlows::SignInPrompt(c), "");
    EXPECT_EQ(c->AccountAccessToken().size(), 64u);

    // Ties the account to the guest now playing; the later SignInWithAccount depends on this link.
    auto linked = c->LinkAccount();
    ASSERT_TRUE(Await(linked).Succeeded());
    ASSERT_EQ(c->Identities().size(), 1u);
    EXPECT_EQ(c->Identities()[0].typeId, ServicesClient::AccountIdentityType);
    auto refreshed = c->RefreshAccountToken();
    EXPECT_TRUE(Await(refreshed).Succeeded());

    // Another guest on this device: the account signs it in as the account's player.
    c->SignOutSession(true);
    auto fresh = c->EnsureSignedIn();
    ASSERT_TRUE(Await(fresh));
    EXPECT_NE(c->PlayerId(), guest);
    // The account belongs to the first guest already, so it cannot be linked to this one. The way
    // back to the old player is SignInWithAccount, which swaps the player id.
    auto other = c->LinkAccount();
    EXPECT_EQ(Await(other).failure.kind, CloudFailureKind::AccountAlreadyLinked);
    auto asAccount = c->SignInWithAccount();
    ASSERT_TRUE(Await(asAccount).Succeeded());
    EXPECT_EQ(c->PlayerId(), guest);

    c->SignOutAccount();
    EXPECT_FALSE(c->AccountSignedIn());
    auto refused = c->RefreshAccountToken();
    EXPECT_FALSE(Await(refused).Succeeded());
}

TEST_F(ServicesClientCloudTest, ACancelledOrEndedSignInStopsWaitingAtOnce) {
    ServicesClient* c = Client();
    auto started = c->StartAccountSignIn();
    ASSERT_TRUE(Await(started).Succeeded());
    c->CancelAccountSignIn();
    EXPECT_FALSE(c->AccountSignInPending());
    EXPECT_TRUE(c->AccountSignInCancelled());
    EXPECT_EQ(CloudAccountFlows::SignInPrompt(c), "");

    // Three wrong codes on the page end the request: the poll hears it and stops.
    auto again = c->StartAccountSignIn();
    ASSERT_TRUE(Await(again).Succeeded());
    EXPECT_FALSE(c->AccountSignInCancelled());
    const std::string url = opened_.back();
    for (int i = 0; i < 3; ++i) {
        services::Request page;
        page.method = "POST";
        page.path = "/accounts/sign-in";
        // PostPage is not used here, because it fills in the right code. The password is long
        // enough, so the code alone is wrong and the status is 403, not the 400 of a bad password.
        page.body = "request=" + url.substr(url.find("request=") + 8) + "&code=WRONG0&name=mallory&password=long-enough-1";
        EXPECT_EQ(live_->router().Handle(std::move(page)).status, 403);
    }
    Wait(0.5);
    EXPECT_FALSE(c->AccountSignInPending());
    EXPECT_FALSE(c->AccountSignedIn());
    // A request ended by the services is not reported as cancelled; that mark is kept for
    // CancelAccountSignIn.
    EXPECT_FALSE(c->AccountSignInCancelled());
}

TEST_F(ServicesClientCloudTest, ASignInNobodyFinishesStopsPollingAfter90Seconds) {
    ServicesClient* c = Client();
    auto started = c->StartAccountSignIn();
    ASSERT_TRUE(Await(started).Succeeded());
    // The checks stand at about 89 and 91 s, one second to each side of the limit. That leaves
    // room for the few frames Await has already used.
    Wait(89);
    EXPECT_TRUE(c->AccountSignInPending());
    Wait(2);
    EXPECT_FALSE(c->AccountSignInPending());
    EXPECT_FALSE(c->AccountSignedIn());
}

// Headless, with no browser: the in-process services finish the sign-in by themselves.
class ServicesClientHeadlessSignInTest : public ServicesClientCloudTest {
protected:
    // The constructor runs before SetUp, which writes signIn_ into the settings.
    ServicesClientHeadlessSignInTest() { signIn_ = "auto"; }
};

TEST_F(ServicesClientHeadlessSignInTest, ThePendingSignInCompletesAfterTheSettingsDelay) {
    ServicesClient* c = Client();
    auto started = c->StartAccountSignIn();
    ASSERT_TRUE(Await(started).Succeeded());
    // No page is posted in this test. The two waits place the finish between 2.5 and 3.5 s after
    // the start, and the link afterwards shows that the account can really be used.
    Wait(2.5);
    EXPECT_FALSE(c->AccountSignedIn());
    Wait(1);
    EXPECT_TRUE(c->AccountSignedIn());
    auto linked = c->LinkAccount();
    EXPECT_TRUE(Await(linked).Succeeded());
}

}  // namespace
