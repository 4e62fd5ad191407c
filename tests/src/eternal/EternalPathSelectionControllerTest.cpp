// The eternal run's "Choose your Path" overlay in the real game scene: the archer's line, the
// cards, taps that select, move and confirm, the free rerolls, and the badge by the gold.
#include "eternal/EternalPathSelectionController.h"

#include <gtest/gtest.h>

#include "app/boot/LoadingScreen.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiTestDriver.h"
#include "eternal/EternalPathCardClickForwarder.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveModifierView.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeManager.h"
#include "src/combat/QuietGameScene.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::UiTestDriver;
using Controller = EternalPathSelectionController;
using Service = EternalRunModifierService;
using Id = EternalRunModifierId;

class EternalPathScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        QuietGameScene::SetUp();
        // A stored session while offline: no clock or window can end it.
        engine::Reachability::SetSource([] { return false; });
        SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
        EternalWaveSession::StartNewSession();
        Reload();
    }
    void TearDown() override {
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        engine::Reachability::ResetSource();
        QuietGameScene::TearDown();
    }
    void Reload() {
        engine::SceneManager::LoadSceneImmediate("TD");
        spawner = EnemySpawner::Instance;
        ASSERT_TRUE(spawner);
        spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        // Offline the event's periodic check sends a chosen run home; this test stays.
        if (PrestigeManager::Instance) PrestigeManager::Instance->SetEnabled(false);
        Frames(3);
        controller = Controller::Instance();
        ASSERT_TRUE(controller);
    }
    // The run asks for the choice; the archer's line is read and dismissed.
    void OpenThroughTheIntro() {
        spawner->StartGame();
        Frames(20);
        ASSERT_TRUE(CharacterDialoguePanel::IsOpen());
        CharacterDialoguePanel* panel = CharacterDialoguePanel::Instance;
        EXPECT_EQ(panel->dialogueText->text(), "Choose your path.");
        EXPECT_FALSE(Controller::IsOpen()) << "the overlay waits for the line";
        ASSERT_TRUE(UiTestDriver::Click(panel->dismissButton->gameObject()));
        Frames(30);
        ASSERT_TRUE(Controller::IsOpen());
        ASSERT_FALSE(controller->isTransitioning());
    }
    const Controller::CardView& Card(int i) { return controller->cardViews().at(static_cast<size_t>(i)); }
    bool Tap(int i) { return UiTestDriver::Click(Card(i).Root.get()); }
    std::string Count(int i) { return Card(i).RerollCountText->text(); }

    EnemySpawner* spawner = nullptr;
    Controller* controller = nullptr;
};

TEST_F(EternalPathScene, TheArcherSpeaksFirstThenTapsSelectMoveAndConfirmAndTheBadgeShows) {
    EXPECT_TRUE(Service::IsSelectionPending());
    OpenThroughTheIntro();
    ASSERT_EQ(controller->cardViews().size(), 3u);
    const auto offers = Service::GetCurrentOfferDefinitions();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Card(i).TitleText->text(), offers[i]->DisplayName);
        EXPECT_EQ(Card(i).ModifierId, offers[i]->Id);
        EXPECT_TRUE(Card(i).IconImage->enabled());
        EXPECT_EQ(Count(i), "1");
    }
    ShotAtPhoneSizes("eternal-path-choice");

    // A reroll: that card's button goes inactive with "0", the others keep "1".
    ASSERT_TRUE(UiTestDriver::Click(Card(1).RerollButton->gameObject()));
    Frame();
    EXPECT_EQ(Count(0), "1");
    EXPECT_EQ(Count(1), "0");
    EXPECT_EQ(Count(2), "1");
    EXPECT_FALSE(Card(1).RerollButton->IsInteractable());
    EXPECT_NE(Card(1).ModifierId, offers[1]->Id);
    EXPECT_EQ(Card(1).TitleText->text(), Service::GetCurrentOfferDefinitions()[1]->DisplayName);

    // First tap selects (the card grows), a tap on another moves the selection.
    ASSERT_TRUE(Tap(0));
    Frames(40);
    EXPECT_EQ(controller->selectedCard(), &Card(0));
    EXPECT_NEAR(Card(0).Root->transform().localScale().x, 1.1f, 1e-3);
    ASSERT_TRUE(Tap(2));
    Frames(40);
    EXPECT_EQ(controller->selectedCard(), &Card(2));
    EXPECT_NEAR(Card(0).Root->transform().localScale().x, 1.0f, 1e-3);
    EXPECT_TRUE(Service::IsSelectionPending());

    // The secondary button presses nothing.
    const engine::Vector2 at = UiTestDriver::ScreenCenterOf(Card(1).Root.get());
    engine::Input::QueueMouseButton(1, true, at);
    Frame();
    engine::Input::QueueMouseButton(1, false, at);
    Frame();
    EXPECT_EQ(controller->selectedCard(), &Card(2));

    // A second tap on the selected card confirms; the overlay fades and the run starts.
    const Id chosen = Card(2).ModifierId;
    ASSERT_TRUE(Tap(2));
    Frames(30);
    EXPECT_FALSE(Controller::IsOpen());
    EXPECT_FALSE(Service::IsSelectionPending());
    EXPECT_EQ(Service::GetSelectedModifierId(), chosen);

    // The badge under the gold counter; its tap shows the bold name over the description.
    ASSERT_EQ(EternalWaveModifierView::Instances().size(), 1u);
    EternalWaveModifierView* badge = EternalWaveModifierView::Instances().front();
    ASSERT_TRUE(badge->gameObject()->activeInHierarchy());
    engine::GameObject* gold = engine::GameObject::Find("GoldText");
    ASSERT_TRUE(gold);
    EXPECT_LT(UiTestDriver::ScreenCenterOf(badge->gameObject()).y, UiTestDriver::ScreenCenterOf(gold).y)
        << "below the gold (screen y grows downward)";
    ShotAtPhoneSizes("eternal-path-badge");
    ASSERT_TRUE(UiTestDriver::Click(badge->gameObject()));
    Frame();
    ASSERT_TRUE(TooltipSystem::Instance && TooltipSystem::Instance->IsVisible());
    const EternalRunModifierDefinition& def = Service::GetDefinition(chosen);
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->text(), "<b>" + def.DisplayName + "</b>\n" + def.Description);
    ShotAtPhoneSizes("eternal-path-badge-tooltip");

    // Home: the badge hides.
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_FALSE(badge->gameObject()->activeSelf());
}

TEST_F(EternalPathScene, ASecondOpenOnlyRefreshesInputAndABusyDialogueOpensNothing) {
    // Another line on screen: nothing opens, and the run is told it went well.
    ASSERT_TRUE(CharacterDialoguePanel::ShowArcherLine("Something else.", {}));
    Frames(20);
    EXPECT_TRUE(Controller::ShowSelectionWithIntro({}));
    Frames(20);
    EXPECT_FALSE(Controller::IsOpen());
    ASSERT_TRUE(UiTestDriver::Click(CharacterDialoguePanel::Instance->dismissButton->gameObject()));
    Frames(20);

    ASSERT_TRUE(Controller::ShowSelection({}));
    Frames(30);
    ASSERT_TRUE(Controller::IsOpen());
    ASSERT_TRUE(Tap(1));
    Frames(5);
    const Id before = Card(0).ModifierId;
    ASSERT_TRUE(Controller::ShowSelection({}));
    EXPECT_EQ(controller->selectedCard(), &Card(1)) << "the cards are not bound again";
    EXPECT_EQ(Card(0).ModifierId, before);

    // The choice and its rerolls are the run's: a reload shows the same cards.
    ASSERT_TRUE(UiTestDriver::Click(Card(2).RerollButton->gameObject()));
    Frame();
    const std::vector<Id> shown{Card(0).ModifierId, Card(1).ModifierId, Card(2).ModifierId};
    Reload();
    ASSERT_TRUE(Controller::ShowSelection({}));
    Frames(30);
    EXPECT_EQ((std::vector<Id>{Card(0).ModifierId, Card(1).ModifierId, Card(2).ModifierId}), shown);
    EXPECT_EQ(Count(2), "0");
    EXPECT_EQ(Count(0), "1");
}

// --- the card template on its own ---

class PathCardTemplate : public vtest::EngineTest {
protected:
    static engine::GameObject* Node(const char* name, engine::GameObject* parent) {
        engine::GameObject* g = engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
        g->AddComponent<engine::RectTransform>();
        return g;
    }
    static engine::Label* Text(const char* name, engine::GameObject* parent) {
        return Node(name, parent)->AddComponent<engine::Label>();
    }
};

TEST_F(PathCardTemplate, ItsPartsAreFoundByNameAndOnlyAChildButtonGetsAForwarder) {
    // The card's button on a child: a tap anywhere on the card presses it.
    engine::GameObject* root = Node("Card", nullptr);
    auto* button = Node("card", root)->AddComponent<engine::Button>();
    auto* reroll = Node("RerollButton", root)->AddComponent<engine::Button>();
    Text("RerollCount", reroll->gameObject());
    Text("ModifierName", root);
    Text("BodyText", root);
    Controller::CardView card;
    ASSERT_TRUE(Controller::TryBindPrefabCard(root, card));
    EXPECT_EQ(card.Button.get(), button);
    EXPECT_EQ(card.RerollButton.get(), reroll);
    EXPECT_EQ(card.TitleText->gameObject()->name(), "ModifierName");
    EXPECT_EQ(card.DescriptionText->gameObject()->name(), "BodyText");
    auto* forwarder = root->GetComponent<EternalPathCardClickForwarder>();
    ASSERT_TRUE(forwarder);
    EXPECT_EQ(forwarder->targetButton.get(), button);

    // The only card button on the root: no forwarder is added.
    engine::GameObject* plain = Node("Card2", nullptr);
    plain->AddComponent<engine::Button>();
    auto* reroll2 = Node("Reroll", plain)->AddComponent<engine::Button>();
    Text("RerollCount", reroll2->gameObject());
    Text("Title", plain);
    Text("Description", plain);
    Controller::CardView card2;
    ASSERT_TRUE(Controller::TryBindPrefabCard(plain, card2));
    EXPECT_EQ(card2.Button->gameObject(), plain);
    EXPECT_FALSE(plain->GetComponent<EternalPathCardClickForwarder>());

    // No reroll count: not a card.
    engine::GameObject* broken = Node("Card3", nullptr);
    Node("card", broken)->AddComponent<engine::Button>();
    Node("Reroll", broken)->AddComponent<engine::Button>();
    Text("Title", broken);
    Text("Description", broken);
    Controller::CardView card3;
    EXPECT_FALSE(Controller::TryBindPrefabCard(broken, card3));
}

}  // namespace
