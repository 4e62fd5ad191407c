// The Shop tab's promo field as the game scene builds it, against the services in process.
#include <gtest/gtest.h>

#include <memory>

#include "engine/data/TempDir.h"
#include "app/boot/LoadingScreen.h"
#include "app/ui/ButtonHighlightManager.h"
#include "economy/CurrencyManager.h"
#include "economy/PromoCodeManager.h"
#include "engine/data/PrefStore.h"
#include "engine/net/Http.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiTestDriver.h"
#include "server/ServerLog.h"
#include "src/combat/QuietGameScene.h"
#include "state/RunView.h"
#include "tools/InProcessServices.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Runs the whole game scene with the real services code answering in the same process, so a click
// passes through field, manager, request and server and comes back as a payment. The codes come
// from the project's own promoCodes.json.
class PromoScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        // Swallows the server's log lines during the test; TearDown puts the default sink back.
        services::ServerLog::SetSink([](std::string_view) {});
        QuietGameScene::SetUp();
        std::string error;  // after the engine's reset, which clears the in-process handler
        live_ = vellisk::ServeServicesInProcess(dir_.Path() + "/services", 3, error, false,
                                                VELLISK_SOURCE_DIR "/data/promoCodes.json");
        ASSERT_TRUE(live_) << error;
        engine::NetSettings settings = engine::NetSettings::Current();
        settings.servicesUrl = "http://127.0.0.1:28765/";
        engine::NetSettings::SetCurrent(settings);
        // The client is built from the settings, so the address has to be set before this line.
        engine::Http::SetClient(std::make_shared<engine::InProcessNetwork>(settings));
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(2);
    }
    // The handler goes first, so nothing the scene sends while closing can reach the services.
    // They are destroyed after the scene, and the log sink is restored last to keep their shutdown
    // quiet.
    void TearDown() override {
        engine::InProcessNetwork::SetServicesHandler(nullptr);
        QuietGameScene::TearDown();
        live_.reset();
        services::ServerLog::SetSink(nullptr);
    }
    // Declared before live_ and so destroyed after it: the folder outlives the services that keep
    // their files in it.
    engine::testing::TempDir dir_;
    std::unique_ptr<services::Services> live_;
};

TEST_F(PromoScene, ANewPlayerRedeemsSpring24OnTheShopTabOnce) {
    auto* bar = ButtonHighlightManager::Instance;
    CurrencyManager* book = CurrencyManager::Instance;
    ASSERT_TRUE(bar && book && PromoCodeManager::Instance);
    bar->OnMainToggleClicked(6);
    // Gives the Shop tab time to open before its field is looked up and clicked.
    Frames(70);
    auto* field = engine::UiTestDriver::Get<engine::InputField>("CodeInput");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(engine::UiTestDriver::Click(field->gameObject()));
    EXPECT_TRUE(field->focused()) << "the bottom bar keeps its tab selected; the field has its own focus";
    engine::UiTestDriver::Type("SPRING24");
    ShotAtPhoneSizes("promo-typed");
    const int before = book->soulShards;
    ASSERT_TRUE(engine::UiTestDriver::Click("Redeem"));
    Frames(10);  // signs in, then redeems: each answer a frame later
    EXPECT_EQ(book->soulShards, before + 25);
    EXPECT_EQ(engine::UiTestDriver::Text("SuccessText"), "Code redeemed!");
    // A paid code empties the field, which also lets the second attempt below type into a blank
    // one.
    EXPECT_EQ(field->text(), "");
    ShotAtPhoneSizes("promo-redeemed");

    Frames(130);  // the label has faded
    EXPECT_EQ(engine::UiTestDriver::FindAny("SuccessText"), nullptr);
    engine::UiTestDriver::Click(field->gameObject());
    // The same code in lower case must count as the one already used, so the balance stays at 25
    // above the start and one entry is remembered.
    engine::UiTestDriver::Type("spring24");
    engine::UiTestDriver::Click("Redeem");
    Frames(10);
    EXPECT_EQ(engine::UiTestDriver::Text("ErrorText"), "Invalid or used code.");
    EXPECT_EQ(book->soulShards, before + 25);
    EXPECT_EQ(std::string(PromoCodeManager::RedeemedKey.Get()), "SPRING24");
}

}  // namespace

namespace {

// Follows the community offer from hidden button to paid reward, without playing up to world ten.
TEST_F(PromoScene, TheCommunityButtonShowsTwoFramesAfterTheRunReachesWorldTen) {
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(engine::GameObject::Find("CommunityPromo"), nullptr);
    EXPECT_EQ(engine::UiTestDriver::FindAny("CommunityButton"), nullptr) << "world 1: hidden";
    spawnerprobe::SetWorldNumber(spawner, 10);
    // The probe sets the spawner's number and the event is then raised by hand with the same
    // value, so whoever listens and whoever asks the spawner agree.
    RunView::OnWorldNumberChanged().Raise(10);
    Frames(1);
    // One frame after the event the button must still be hidden; two more frames bring it out.
    EXPECT_EQ(engine::UiTestDriver::FindAny("CommunityButton"), nullptr);
    Frames(2);
    ASSERT_TRUE(engine::UiTestDriver::Click("CommunityButton"));
    ShotAtPhoneSizes("community-panel");
    CurrencyManager* book = CurrencyManager::Instance;
    const int before = book->soulShards;
    ASSERT_TRUE(engine::UiTestDriver::Click("Yes"));
    // No frame runs between the click and these checks: the 40 shards are paid, and the panel and
    // button closed, within the click itself.
    EXPECT_EQ(book->soulShards, before + 40);
    EXPECT_EQ(engine::UiTestDriver::FindAny("CommunityButton"), nullptr);
    EXPECT_EQ(engine::UiTestDriver::FindAny("CommunityPanel"), nullptr);
}

}  // namespace
