/*
 * Plays the artifact offer panel inside the loaded game scene, from the press that empties the
 * flask to the panel's flight out and home. The fixture loads the scene in the eternal slot and
 * collects the flask, the soul bank, the armory and the offer. A test on it then fills the bank or
 * the inventory, presses through the UI driver or calls the panel, and steps frames by hand, so a
 * wait is a count of steps. The count template is checked at the end without a scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/save/SaveSlotManager.h"
#include "flask/ArtifactOfferPanelController.h"
#include "cards/Card.h"
#include "cards/SoulArmoryManagerBody.h"
#include "rewards/offline/OfflineEarningsManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "src/combat/QuietGameScene.h"
#include "eternal/PrestigeManager.h"

using engine::UiTestDriver;

namespace {

// The game scene in the eternal slot, with the offer beside the flask.
class ArtifactOffer : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        // The slot is chosen before the scene loads, so the scene's objects already start up in
        // the eternal slot; outside it the offer refuses to open.
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        engine::SceneManager::LoadSceneImmediate("TD");
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        // A visit without a live online session is sent home by the event's periodic check;
        // this test is about the offer, so the check stays off.
        if (PrestigeManager::Instance) PrestigeManager::Instance->SetEnabled(false);
        Frames(3);
        flask = FlaskManagerBody::Running();
        bank = SoulBank::Instance;
        armory = SoulArmoryManagerBody::Running();
        offer = engine::FindObjectOfType<ArtifactOfferPanelController>(true);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use these four
        // pointers without checking them again.
        ASSERT_TRUE(flask && bank && armory && offer);
        // A showing offline panel holds the offer back, so it is put away before a test begins.
        if (OfflineEarningsManager* offline = OfflineEarningsManager::Instance)
            if (offline->offlineEarningsPanel) offline->offlineEarningsPanel->SetActive(false);
        started = FlaskManagerBody::ManualCardSpawnStarted().Subscribe([this] { ++startedCount; });
        Frame();
    }
    void TearDown() override {
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        QuietGameScene::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Fills exactly n sliders and nothing over: after Charges(2) one draw leaves one charge, after
    // Charges(1) it leaves the bank empty.
    void Charges(int n) { bank->SetTotal(bank->CapacityPerSlider * n); }
    // Steps until at least s seconds have run, so the wait is rounded up to whole frames: 0.3 s at
    // the default step is about 18 of them.
    void Seconds(float s, float dt = 1.0f / 60) {
        for (float t = 0; t < s; t += dt) Frame(dt);
    }
    // Adds one inventory item whose stack is the count the offer shows. Its value of 50 is a
    // percentage of one slider, so using it on an empty bank gives half a charge.
    void AddArtifacts(int stack) {
        auto a = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, engine::BigDouble(0.0), CardType::Artifact, 1);
        a->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
        a->artifactEffectValue = 50;
        a->stackCount = stack;
        armory->AddItemToInventory(a, false);
    }
    // Deal a draw from the flask and keep its first card.
    void DrawAndKeepFirst() {
        Seconds(1.0f);
        ASSERT_FALSE(flask->openDraw.Cards().empty());
        // Keeping a card takes two presses: the first brings up its selection text, the second is
        // on that text.
        Card* card = flask->openDraw.Cards().front().get();
        ASSERT_TRUE(UiTestDriver::Click(card->gameObject()));
        Frame();
        ASSERT_TRUE(card->selectionText && card->selectionText->activeInHierarchy());
        ASSERT_TRUE(UiTestDriver::Click(card->selectionText.get()));
        Frame();
    }
    engine::Vector2 PanelPosition() const { return engine::RectTransform::Of(offer->gameObject())->anchoredPosition; }
    float Alpha() const { return offer->panelCanvasGroup->alpha; }
    void Shot(const std::string& name) {
        // Pictures are written only when the variable is set, so an ordinary run skips this. Each
        // size gets a frame of zero length, which applies the new size without moving the
        // animation on; a shot in mid-flight therefore leaves the flight where it was. The last
        // two lines put the 720 by 1280 screen back.
        const char* keep = std::getenv("VELLISK_SHOT_DIR");
        if (!keep) return;
        for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
            engine::Screen::SetSize(w, h);
            Frame(0);
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/offer-" + name + "-" + std::to_string(w) +
                                                           "x" + std::to_string(h) + ".png",
                                                       w, h, &err))
                << err;
        }
        engine::Screen::SetSize(720, 1280);
        Frame(0);
    }
    FlaskManagerBody* flask = nullptr;
    SoulBank* bank = nullptr;
    SoulArmoryManagerBody* armory = nullptr;
    ArtifactOfferPanelController* offer = nullptr;
    engine::Subscription started;
    int startedCount = 0;
};

TEST_F(ArtifactOffer, APressWithAChargeLeftOpensOnlyAfterItsDrawSettledAndTheFlaskIsEmpty) {
    AddArtifacts(3);
    // Two charges: the draw leaves one, so the offer stays shut.
    Charges(2);
    ASSERT_TRUE(UiTestDriver::Click(flask->SliderButton()->gameObject()));
    ASSERT_EQ(startedCount, 1);
    EXPECT_FALSE(offer->isOpen);
    DrawAndKeepFirst();
    // Far longer than the 0.42 s wait, so a panel still shut here is held by the remaining charge
    // and not by the delay.
    Seconds(3.0f);
    ASSERT_FALSE(offer->IsDrawInProgress());
    EXPECT_FALSE(offer->isOpen) << "a charge is left";

    // One charge: once the draw has settled, the offer waits 0.42 s and flies out.
    Charges(1);
    ASSERT_TRUE(UiTestDriver::Click(flask->SliderButton()->gameObject()));
    ASSERT_EQ(startedCount, 2);
    DrawAndKeepFirst();
    // Stays negative until the first frame on which the draw is over and its resolve signal has
    // come; that frame starts the measured wait. The loop gives up after 400 frames of 0.01 s, so
    // 4 s.
    double settledAt = -1;
    for (int f = 0; f < 400 && !offer->isOpen; ++f) {
        Frame(0.01f);
        if (settledAt < 0 && !offer->IsDrawInProgress() && offer->manualSpawnResolveSignalReceived)
            settledAt = engine::Time::unscaledTimeAsDouble();
    }
    ASSERT_TRUE(offer->isOpen);
    ASSERT_GE(settledAt, 0);
    // The tolerance is two and a half of the 0.01 s frames, since both ends of the wait are seen
    // only after a whole frame.
    EXPECT_NEAR(engine::Time::unscaledTimeAsDouble() - settledAt, 0.42, 0.025);

    // It starts at the flask, small and clear, and lands at its place.
    engine::Vector2 atFlask;
    ASSERT_TRUE(offer->TryGetFlaskPosition(atFlask));
    EXPECT_TRUE(offer->isAnimating);
    EXPECT_LT(std::abs(PanelPosition().x - atFlask.x), 40.0f) << PanelPosition().x << " vs " << atFlask.x;
    EXPECT_LT(Alpha(), 0.2f);
    EXPECT_LT(offer->transform().localScale().x, 0.5f);
    Frame(0.04f);
    Shot("flying");
    Seconds(0.3f);
    EXPECT_FALSE(offer->isAnimating);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_FLOAT_EQ(offer->transform().localScale().x, 1);
    EXPECT_EQ(offer->artifactChargesLeftText->text(), "3/3");
    EXPECT_TRUE(offer->useArtifactButton->interactable);
    Shot("open");

    // Using one refills half a charge and counts down; the close button flies it home.
    ASSERT_TRUE(UiTestDriver::Click(offer->useArtifactButton->gameObject()));
    EXPECT_EQ(bank->Total, bank->CapacityPerSlider / 2);
    EXPECT_EQ(offer->artifactChargesLeftText->text(), "2/2");
    ASSERT_TRUE(UiTestDriver::Click(offer->closePanelButton->gameObject()));
    EXPECT_FALSE(offer->isOpen);
    EXPECT_TRUE(offer->isAnimating);
    Seconds(0.3f);
    EXPECT_FALSE(offer->isAnimating);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_TRUE(offer->openHintObject->activeSelf()) << "the gem on the flask says the offer is there";
    Shot("hint");

    // A press on the empty flask opens it straight away.
    bank->SetTotal(0);
    // No frame runs between this press and the check, so the offer opens in the press itself,
    // without the 0.42 s wait.
    ASSERT_TRUE(UiTestDriver::Click(flask->SliderButton()->gameObject()));
    EXPECT_EQ(startedCount, 2) << "no draw without a charge";
    EXPECT_TRUE(offer->isOpen);
    EXPECT_FALSE(offer->openHintObject->activeSelf());
}

TEST_F(ArtifactOffer, TheInventorysArtifactUseOpensItWhateverTheCharges) {
    AddArtifacts(1);
    Charges(2);
    ASSERT_TRUE(flask->HasAvailableDrawCharge());
    offer->OpenFromFlaskTimerStart();
    EXPECT_FALSE(offer->isOpen) << "with a charge left the flask's own timer keeps it shut";
    armory->NavigateToArtifactPanelFromInventoryUse();
    EXPECT_TRUE(offer->isOpen);
    EXPECT_EQ(offer->artifactChargesLeftText->text(), "1/1");
}

TEST_F(ArtifactOffer, ItStaysShutOutsideTheEternalSlotAndWhileTheOfflinePanelShows) {
    AddArtifacts(2);
    bank->SetTotal(0);
    offer->ShowPanelFromFlask(true);
    Seconds(0.3f);
    ASSERT_TRUE(offer->isOpen);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // The panel notices the slot change on its next frame and skips the flight home, so its alpha
    // is 0 after a single frame.
    Frame();
    EXPECT_FALSE(offer->isOpen) << "leaving the eternal slot closes it at once";
    EXPECT_FLOAT_EQ(Alpha(), 0);
    offer->Refresh();
    EXPECT_FALSE(offer->useArtifactButton->interactable);
    armory->NavigateToArtifactPanelFromInventoryUse();
    EXPECT_FALSE(offer->isOpen);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    OfflineEarningsManager* offline = OfflineEarningsManager::Instance;
    ASSERT_TRUE(offline && offline->offlineEarningsPanel);
    offline->offlineEarningsPanel->SetActive(true);
    offer->ShowPanelFromFlask(true);
    EXPECT_FALSE(offer->isOpen) << "the offline panel comes first";
    offline->offlineEarningsPanel->SetActive(false);
}

// With startOpen and an empty flask the offer waits for the offline-earnings panel.
TEST_F(ArtifactOffer, StartOpenWaitsForTheOfflinePanelToClose) {
    OfflineEarningsManager* offline = OfflineEarningsManager::Instance;
    ASSERT_TRUE(offline && offline->offlineEarningsPanel);
    bank->SetTotal(0);
    offline->offlineEarningsPanel->SetActive(true);
    auto* canvas = engine::UiFactory::CreateCanvas("OfferCanvas");
    auto* holder = engine::UiFactory::CreateNode("Offer", &canvas->transform());
    // Built on an inactive holder, so both flags are set before the component starts; switching
    // the holder on then runs its start-up at once, and the pending flag can be read without a
    // frame.
    holder->gameObject()->SetActive(false);
    auto* early = holder->gameObject()->AddComponent<ArtifactOfferPanelController>();
    early->startOpen = true;
    early->animateFromFlask = false;
    holder->gameObject()->SetActive(true);
    EXPECT_FALSE(early->isOpen);
    EXPECT_TRUE(early->pendingOpenAfterOfflineRewardsClose);
    // Time alone must not open it; the next frame after the offline panel closes does.
    Seconds(0.5f);
    EXPECT_FALSE(early->isOpen);
    offline->offlineEarningsPanel->SetActive(false);
    Frame();
    EXPECT_TRUE(early->isOpen);
    EXPECT_FLOAT_EQ(early->panelCanvasGroup->alpha, 1);
}

TEST_F(ArtifactOffer, AnOutsidePressClosesItButNotOneOnThePanelOrTheFlask) {
    AddArtifacts(1);
    bank->SetTotal(0);
    offer->closeWhenClickingOutside = true;
    offer->ShowPanelFromFlask(false);
    Seconds(0.3f);
    ASSERT_TRUE(offer->isOpen && !offer->isAnimating);
    UiTestDriver::ClickAt(UiTestDriver::ScreenCenterOf(offer->artifactChargesLeftText->gameObject()));
    Frame();
    EXPECT_TRUE(offer->isOpen) << "a press on the panel";
    UiTestDriver::Click(flask->SliderButton()->gameObject());
    Frame();
    EXPECT_TRUE(offer->isOpen) << "a press on the flask";
    // This point has to lie clear of both the panel and the flask; a layout change that covers it
    // would break the check.
    UiTestDriver::ClickAt({150, engine::Screen::height() * 0.5f});
    Frame();
    EXPECT_FALSE(offer->isOpen) << "a press on the field closes it";
}

// The armory screen in the eternal slot: one loadout, so no tabs; the open filter row
// leaves room for the Auto-use switch.
TEST_F(ArtifactOffer, TheEternalArmoryShowsNoLoadoutTabs) {
    AddArtifacts(2);
    ASSERT_TRUE(UiTestDriver::Click("MainToggle3"));
    Frames(30);
    for (const char* tab : {"CardLoadoutTab0", "CardLoadoutTab1", "CardLoadoutTab2"})
        EXPECT_EQ(UiTestDriver::FindAny(tab), nullptr) << tab << " is hidden";
    ASSERT_TRUE(UiTestDriver::Click("FilterToggle"));
    Frames(40);
    engine::GameObject* bin = UiTestDriver::FindAny("DeletedCardsFilterButton");
    engine::GameObject* autoUse = UiTestDriver::FindAny("EternalAutoActivate");
    ASSERT_TRUE(bin && autoUse);
    // The bin's right edge must stay left of the switch's left edge, so the two cannot overlap
    // when the row is open.
    EXPECT_LT(engine::RectTransform::Of(bin)->ScreenRect().xMax(), engine::RectTransform::Of(autoUse)->ScreenRect().xMin());
    Shot("eternal-armory");
}

// A blank pattern, an index other than 0 or a lone brace gives the plain n/n form: "{0}/{5}" with
// 3 shows 3/3. A valid pattern may also use the count once, as "{0} left" does.
TEST(ArtifactOfferCount, TheTemplateTakesTheCountTwiceAndABadOneFallsBack) {
    struct Case {
        const char* pattern;
        int count;
        const char* shown;
    } cases[] = {{"{0}/{0}", 3, "3/3"}, {"", 2, "2/2"}, {"  ", 4, "4/4"}, {"{0} left", 1, "1 left"},
                 {"{0}/{5}", 3, "3/3"}, {"{", 7, "7/7"}};
    for (const Case& c : cases)
        EXPECT_EQ(ArtifactOfferPanelController::FormatCount(c.pattern, c.count), c.shown) << '"' << c.pattern << '"';
}

}  // namespace
