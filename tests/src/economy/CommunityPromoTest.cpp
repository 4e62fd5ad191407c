/*
 * Checks how a link text becomes an open target, and the one-time community promo built on it. The
 * promo's button appears from world 10, by the saved world at its start or by a later call, and
 * opens a panel with a yes and a no. Either answer is saved as final; yes also pays Soul Shards
 * and opens the link. A launcher set by the fixture records what would be opened, so no browser or
 * mail program starts.
 */
#include "economy/DiscordPromoUI.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "economy/CurrencyManager.h"
#include "economy/LinkOpener.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UiFactory.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

TEST(LinkOpener, BuildsMailLinksForAddressesAndKeepsEverythingElse) {
    LinkOpener opener;
    // Subject and body are percent-encoded as UTF-8, so the umlaut becomes two bytes, %C3%84, and
    // a literal & or ? cannot be taken for a separator. The first part present follows a question
    // mark and the next an ampersand; a blank subject is left out, and the body then takes the
    // question mark. The mail scheme is recognised in capitals too.
    struct Case {
        const char* raw;
        const char* subject;
        const char* body;
        const char* target;
    } cases[] = {
        {"help@x.io", "Support", "", "mailto:help@x.io?subject=Support"},
        {"  help@x.io ", "Support", "Hi there", "mailto:help@x.io?subject=Support&body=Hi%20there"},
        {"help@x.io", "", "", "mailto:help@x.io"},
        {"help@x.io", " ", "Ä&?", "mailto:help@x.io?body=%C3%84%26%3F"},
        {"a@b c", "Support", "", "a@b c"},                      // a space: not an address, opened as it is
        {"a@b/c", "Support", "", "a@b/c"},
        {"MAILTO:help@x.io", "Support", "", "MAILTO:help@x.io"},  // already a mail link
        {"https://chat.example/invite", "Support", "", "https://chat.example/invite"},
        {"   ", "Support", "", ""},
    };
    for (const Case& c : cases) {
        // One opener serves all the cases, so both fields are set each time and nothing is carried
        // over.
        opener.emailSubject = c.subject;
        opener.emailBody = c.body;
        EXPECT_EQ(opener.BuildOpenTarget(c.raw), c.target) << c.raw;
    }
}

class CommunityPromoTest : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // Returns true so the caller sees a successful launch.
        engine::UrlOpener::SetLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        book = MakeBook();
    }
    DiscordPromoUI* Build(const std::string& url) {
        auto* holder = engine::GameObject::Create("Promo");
        // Kept inactive until the link, the button and the panel are wired up, so the promo never
        // starts half built. The frame after activation lets it run its start.
        holder->SetActive(false);
        auto* opener = holder->AddComponent<LinkOpener>();
        opener->url = url;
        auto* promo = holder->AddComponent<DiscordPromoUI>();
        promo->promoButton = engine::GameObject::Create("Button", &holder->transform());
        promo->promoPanel = engine::GameObject::Create("Panel", &holder->transform());
        promo->linkOpener = opener;
        holder->SetActive(true);
        Frame();
        return promo;
    }
    std::vector<std::string> opened;
    CurrencyManager* book = nullptr;
};

TEST_F(CommunityPromoTest, FromWorldTenYesPaysFortyOnceAndOpensTheLinkAndNeitherChoiceReturns) {
    MyGame::PPAdapter::SetInt("WorldNumber", 9);
    DiscordPromoUI* promo = Build("help@x.io");
    EXPECT_FALSE(promo->promoButton->activeSelf()) << "world 9: not yet";
    // Reaching the world during play goes through this call; the saved number is still 9.
    promo->TryShowButton(10);
    EXPECT_TRUE(promo->promoButton->activeSelf());
    promo->OnPromoButtonClicked();
    EXPECT_TRUE(promo->promoPanel->activeSelf());
    promo->OnYesClicked();
    EXPECT_EQ(book->soulShards, 40);
    // Build sets only the address, so the subject in the target is the opener's default.
    EXPECT_EQ(opened, std::vector<std::string>{"mailto:help@x.io?subject=Support"});
    EXPECT_FALSE(promo->promoButton->activeSelf());
    EXPECT_FALSE(promo->promoPanel->activeSelf());
    EXPECT_FALSE(promo->enabled());
    promo->TryShowButton(20);
    EXPECT_FALSE(promo->promoButton->activeSelf()) << "done for good";

    // A later start past world 10: nothing returns.
    MyGame::PPAdapter::SetInt("WorldNumber", 25);
    DiscordPromoUI* again = Build("");
    EXPECT_FALSE(again->promoButton->activeSelf());
    EXPECT_EQ(DiscordPromoUI::PromoDoneKey.Get(), 1);
}

TEST_F(CommunityPromoTest, APlayerPastWorldTenSeesItAtOnceAndNoPaysNothing) {
    // The world is saved before Build, so the start itself shows the button and no later call is
    // needed.
    MyGame::PPAdapter::SetInt("WorldNumber", 12);
    engine::LogCapture logs;
    DiscordPromoUI* promo = Build("");
    EXPECT_TRUE(promo->promoButton->activeSelf());
    promo->OnNoClicked();
    EXPECT_EQ(book->soulShards, 0);
    EXPECT_TRUE(opened.empty());
    // A no is stored just like a yes, which is why the offer does not come back.
    EXPECT_EQ(DiscordPromoUI::PromoDoneKey.Get(), 1);

    // Called directly, because the no above does not touch the link.
    promo->linkOpener->OpenLink();  // a blank target is only logged
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "[LinkOpener] URL/E-Mail ist leer oder ungueltig."));
}

}  // namespace
