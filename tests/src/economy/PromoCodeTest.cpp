/*
 * Drives the promo code manager, and the shop field on top of it, against scripted answers from a
 * fake HTTP client at one redeem address. A code is put down as pending, sent, and then settled as
 * paid, refused or unchecked; an unchecked one stays pending and is asked again later, even by a
 * manager made after a restart. The fixture's frames move both the requests and the retry timer,
 * so a test sets the answer first, then calls Redeem or clicks, then runs frames before it looks
 * at the soul shards, the callback or the labels.
 */
#include "economy/PromoCodeManager.h"

#include <gtest/gtest.h>

#include "economy/CurrencyManager.h"
#include "economy/PromoCodeUI.h"
#include "engine/data/Files.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"
#include "services/ServicesClient.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

const std::string kRedeem = "http://127.0.0.1:28765/v1/promo/redeem";

// A failure of the connection itself, with no status or body. The manager reports it as Unchecked,
// while an HTTP refusal settles the code for good.
engine::HttpResponse Down() { return engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "refused"); }
// The code in the body is fixed, so tests using this answer redeem SPRING24. singleUse decides
// whether the manager remembers the code afterwards.
engine::HttpResponse Paid(int shards, bool singleUse = true) {
    return engine::HttpResponse::FromStatus(
        200, {}, "{\"code\":\"SPRING24\",\"shards\":" + std::to_string(shards) + ",\"singleUse\":" + (singleUse ? "true" : "false") + "}");
}
engine::HttpResponse Refused(int status, const char* reason, int code) {
    return engine::HttpResponse::FromStatus(
        status, {}, std::string("{\"error\":\"no\",\"reason\":\"") + reason + "\",\"code\":" + std::to_string(code) + "}");
}

class PromoCodeTest : public economytest::EconomyTest {
protected:
    // The session file stands before the manager's first frame, so the tests need to script the
    // redeem address alone and no sign-in answer.
    void SetUp() override {
        EconomyTest::SetUp();
        UseServices();
        engine::DataFolder::WriteAtomic(ServicesClient::SessionFileName,
                                        R"({"playerId":"p1","token":")" + std::string(64, 'a') + R"(","playerName":""})");
        book_ = MakeBook();
        manager_ = engine::GameObject::Create("PromoCodeManager")->AddComponent<PromoCodeManager>();
        Frame();
    }
    // Changes the address in a copy of the current settings and puts the whole copy back, leaving
    // the other settings as they were. Called again after Restart.
    static void UseServices() {
        engine::NetSettings settings = engine::NetSettings::Current();
        settings.servicesUrl = "http://127.0.0.1:28765/";
        engine::NetSettings::SetCurrent(settings);
    }
    int Asks() const {
        int n = 0;
        // The comparison adds 0 or 1, so requests to other addresses do not count.
        for (const auto& r : fake_->Requests()) n += r.url == kRedeem;
        return n;
    }
    std::string LastBody() const {
        // Searches from the newest request back; an empty string means the address has not been
        // asked yet.
        for (auto it = fake_->Requests().rbegin(); it != fake_->Requests().rend(); ++it)
            if (it->url == kRedeem) return it->body;
        return {};
    }
    // Real seconds in frames of 0.05 s.
    static void Wait(double seconds) {
        // The sum of 0.05 steps is not exact, so a wait may run one frame more than the division
        // suggests. Checks that follow a Wait therefore keep some distance from the moment a timer
        // ends.
        for (double t = 0; t < seconds; t += 0.05) Frame(0.05f);
    }
    CurrencyManager* book_ = nullptr;
    PromoCodeManager* manager_ = nullptr;
};

TEST_F(PromoCodeTest, TheServicesAnswerMapsOntoPaidRefusedOrWaiting) {
    // One row for each kind of answer. remembered is what IsRedeemed must say afterwards: true
    // just for a paid single-use code, false for a paid reusable code and for the refusals.
    struct Case {
        engine::HttpResponse answer;
        PromoCodeManager::Outcome outcome;
        int shards;
        bool remembered;
    } cases[] = {
        {Paid(25), PromoCodeManager::Outcome::Redeemed, 25, true},
        {Paid(5, false), PromoCodeManager::Outcome::Redeemed, 5, false},  // every time: not remembered
        {Refused(409, "already redeemed", 7), PromoCodeManager::Outcome::Refused, 0, false},
        {Refused(410, "expired", 8), PromoCodeManager::Outcome::Refused, 0, false},
        {Refused(404, "not found", 3), PromoCodeManager::Outcome::Refused, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.body);
        fake_->RespondOnce(kRedeem, c.answer);
        // The balance carries over from row to row, 25 after the first and 30 after the second, so
        // each row checks the difference.
        const int before = book_->soulShards;
        std::optional<PromoCodeManager::Outcome> heard;
        // Spaces and lower case are given on purpose: IsRedeemed and the request body must both
        // show SPRING24.
        manager_->Redeem(" spring24 ", [&](PromoCodeManager::Outcome o) { heard = o; });
        EXPECT_EQ(manager_->PendingCount(), 1u) << "saved before it is sent";
        Frame();
        Frame();
        ASSERT_TRUE(heard);
        EXPECT_EQ(*heard, c.outcome);
        EXPECT_EQ(book_->soulShards - before, c.shards);
        EXPECT_EQ(manager_->PendingCount(), 0u);
        EXPECT_EQ(manager_->IsRedeemed("SPRING24"), c.remembered);
        // Wipes the remembered code before the next manager is made. Otherwise the first row's
        // SPRING24 would still be remembered in the rows that expect false.
        PromoCodeManager::RedeemedKey.Set("");
        engine::Destroy(manager_->gameObject());
        // Lets the destruction run its course before a second manager is created.
        Frame();
        manager_ = engine::GameObject::Create("PromoCodeManager")->AddComponent<PromoCodeManager>();
        Frame();
    }
    EXPECT_NE(LastBody().find("\"code\":\"SPRING24\""), std::string::npos) << "the code goes normalised";
}

TEST_F(PromoCodeTest, ACodeTheServicesDidNotAnswerPaysOnceWhenTheyAreBackEvenAfterARestart) {
    // This answer holds until another is set, so the first request and its retry both fail.
    fake_->Respond(kRedeem, Down());
    std::optional<PromoCodeManager::Outcome> heard;
    manager_->Redeem("SPRING24", [&](PromoCodeManager::Outcome o) { heard = o; });
    Frame();
    Frame();
    ASSERT_TRUE(heard);
    // The callback hears Unchecked although the code is still pending; the payment itself comes
    // later through onLateRedeemed.
    EXPECT_EQ(*heard, PromoCodeManager::Outcome::Unchecked);
    Wait(2.5);
    EXPECT_EQ(Asks(), 2) << "asked again after 2 s";
    // Kept for comparison with the body sent after the restart. Equal bodies mean the request id
    // was stored with the pending code and not made anew.
    const std::string firstBody = LastBody();

    Restart();  // the game is closed while the services are still down
    // The restart leaves the old pointers and settings behind, so address, currency book and
    // manager are all set up again, and the session file is written before the first frame runs.
    UseServices();
    book_ = MakeBook();
    manager_ = engine::GameObject::Create("PromoCodeManager")->AddComponent<PromoCodeManager>();
    engine::DataFolder::WriteAtomic(ServicesClient::SessionFileName,
                                    R"({"playerId":"p1","token":")" + std::string(64, 'a') + R"(","playerName":""})");
    fake_->Respond(kRedeem, Paid(25));
    int late = 0;
    // The callback passed to Redeem belonged to the earlier run, so a code paid after the restart
    // is announced through this event.
    auto sub = manager_->onLateRedeemed.Subscribe([&](int shards) { late += shards; });
    Frame();
    Wait(0.5);
    EXPECT_EQ(book_->soulShards, 25);
    EXPECT_EQ(late, 25);
    EXPECT_EQ(manager_->PendingCount(), 0u);
    EXPECT_EQ(LastBody(), firstBody) << "the same request id: the services pay it once";
    EXPECT_EQ(std::string(PromoCodeManager::RedeemedKey.Get()), "SPRING24");
    // Runs well past the 2 s retry delay: a code left pending would be sent again and paid a
    // second time.
    Wait(5);
    EXPECT_EQ(book_->soulShards, 25);
}

TEST_F(PromoCodeTest, TheShopFieldShowsItsLabelsForASecondAndFadesThem) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas", 0, {0, 0});
    auto* box = engine::UiFactory::CreateNode("Promo", &canvas->transform());
    // The box stays off while its fields are filled in, so PromoCodeUI becomes active with its
    // input, button and labels already wired.
    box->gameObject()->SetActive(false);
    auto* ui = box->gameObject()->AddComponent<PromoCodeUI>();
    ui->input = engine::UiFactory::CreateInputField("Code", &box->transform(), "Promo code");
    ui->redeemButton = engine::UiFactory::CreateButton("Redeem", &box->transform(), "Redeem");
    // Moves the button away from the input field under the same parent.
    ui->redeemButton->GetComponent<engine::RectTransform>()->anchoredPosition = {0, -200};
    ui->successText = engine::UiFactory::CreateLabel("Success", &box->transform(), "Code redeemed!");
    ui->errorText = engine::UiFactory::CreateLabel("Error", &box->transform(), "Invalid or used code.");
    box->gameObject()->SetActive(true);
    Frame();
    engine::Label* error = ui->errorText.get();
    EXPECT_FALSE(error->gameObject()->activeSelf());

    ui->input->SetText("   ");
    ASSERT_TRUE(engine::UiTestDriver::Click("Canvas/Promo/Redeem"));
    EXPECT_TRUE(error->gameObject()->activeSelf()) << "a blank field shows the error label";
    EXPECT_EQ(ui->input->text(), "   ") << "and keeps its text";
    // Still inside the full second at which the label stands opaque.
    Wait(0.9);
    EXPECT_FLOAT_EQ(error->color.a, 1);
    // About 1.5 s after the press the fade is under way. The second click then has a half-faded
    // label to bring back to full alpha.
    Wait(0.6);
    EXPECT_LT(error->color.a, 0.6f);
    ASSERT_TRUE(engine::UiTestDriver::Click("Canvas/Promo/Redeem"));
    EXPECT_FLOAT_EQ(error->color.a, 1) << "a second press starts the fade again";
    // Counted from the second press: one second shown plus the fade fit into 2.2 s, and the
    // label's object is switched off at the end.
    Wait(2.2);
    EXPECT_FALSE(error->gameObject()->activeSelf());

    fake_->Respond(kRedeem, Down());
    ui->input->SetText("SPRING24");
    engine::UiTestDriver::Click("Canvas/Promo/Redeem");
    Frame();
    Frame();
    // The same label serves both cases; its text tells an unanswered request from an invalid code.
    EXPECT_EQ(error->text(), PromoCodeUI::kUncheckedText);
    EXPECT_EQ(ui->input->text(), "SPRING24") << "the code stays for the player to see";
    fake_->Respond(kRedeem, Paid(25));
    // Long enough for the retry after 2 s, short enough that the success label, then about half a
    // second old, is still showing.
    Wait(2.5);
    EXPECT_TRUE(ui->successText->gameObject()->activeSelf()) << "paid once the services answer";
    EXPECT_EQ(book_->soulShards, 25);
}

}  // namespace
