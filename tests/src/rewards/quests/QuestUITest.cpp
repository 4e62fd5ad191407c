/*
 * Drives the quest panel inside a loaded game scene and checks what a player would see: the slide,
 * tab choice, line texts, sorting, claims and the reward popup. The fixture finds the panel and
 * the currency book, and the tests then advance quests through the book, through a quest's
 * CheckProgress or by killing spawned enemies. Clicks go through UiTestDriver, and frames must
 * pass before a slide or fade can be judged. Labels are compared with the book's own counters, so
 * both sides of a claim have to agree. The last test needs no scene and checks the text builders
 * alone.
 */
#include "rewards/quests/QuestUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/pools/PoolManager.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyCatalog.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyQuests.h"
#include "economy/EconomySaveKeys.h"
#include "rewards/quests/CurrencyRewardPopup.h"
#include "rewards/quests/QuestLineUI.h"
#include "rewards/quests/QuestStackBlockManager.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/data/PrefStore.h"
#include "src/combat/QuietGameScene.h"
#include "src/combat/enemy/EnemyProbe.h"

using engine::UiTestDriver;

namespace {

class QuestPanel : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // This has to come before the base SetUp: the scene loads there, and it must find the
        // empty store rather than what an earlier test saved.
        engine::PrefStore::SetDefault(nullptr);  // every test starts from an empty save
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        ui = engine::FindObjectOfType<QuestUI>();
        book = CurrencyManager::Instance;
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests may use ui
        // and book without checking them again.
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(book, nullptr);
    }
    // Matches by the quest's address, not its name, so a line still bound to a replaced quest is
    // not found. The repeatable lines are searched before the daily ones, and nullptr means no
    // line shows the quest. The pointer returned is borrowed from the panel's own line.
    QuestLineUI* LineOf(const CurrencyManager::Quest* quest) {
        for (auto& list : {ui->repeatableQuestLineUIs, ui->dailyQuestLineUIs})
            for (auto& line : list)
                if (line && line->CurrentQuest() == quest) return line.get();
        return nullptr;
    }
    // Expects a closed panel, since the button toggles. It returns void because gtest's ASSERT
    // macros leave the function they stand in with a plain return.
    void Open() {
        ASSERT_TRUE(UiTestDriver::Click("QuestButton"));
        Frames(40);  // the slide
        ASSERT_TRUE(ui->isPanelVisible);
        ASSERT_FALSE(ui->isAnimating);
    }
    QuestUI* ui = nullptr;
    CurrencyManager* book = nullptr;
};

TEST_F(QuestPanel, TheButtonOpensThePanelOnceEvenWhenPressedTwiceDuringTheSlide) {
    EXPECT_FALSE(ui->isPanelVisible);
    EXPECT_FLOAT_EQ(ui->questsPanelCanvasGroup->alpha, 0);
    ASSERT_TRUE(UiTestDriver::Click("QuestButton"));
    // If this press counted, the panel would turn back and the checks after the 40 frames would
    // find it closed.
    ui->ToggleQuestsPanel();  // a second press while it slides
    Frames(40);
    EXPECT_TRUE(ui->isPanelVisible);
    EXPECT_FLOAT_EQ(ui->questsPanelCanvasGroup->alpha, 1);
    EXPECT_TRUE(ui->questsPanelCanvasGroup->interactable);
    // An exact comparison: the slide must land on the open position itself, not merely near it.
    EXPECT_EQ(ui->questsPanelRectTransform->anchoredPosition.x, ui->openPosition.x);

    ASSERT_TRUE(UiTestDriver::Click(ui->closeButton->gameObject()));
    Frames(40);
    EXPECT_FALSE(ui->isPanelVisible);
    EXPECT_FALSE(ui->questsPanelCanvasGroup->blocksRaycasts);
    EXPECT_EQ(ui->questsPanelRectTransform->anchoredPosition.x, ui->closedPosition.x);
}

TEST_F(QuestPanel, AHiddenButtonClosesThePanelAndIgnoresPresses) {
    Open();
    bool unlocked = false;
    // The lambda captures the local by reference, so setting unlocked later changes the panel's
    // answer without installing a new function.
    CurrencyManager::QuestPanelUnlocked = [&] { return unlocked; };
    // One frame is enough here. Losing the button closes the panel at once with alpha 0, unlike
    // the close button, which is given 40 frames to slide.
    Frame();
    EXPECT_FALSE(ui->toggleQuestsPanelButton->gameObject()->activeSelf());
    EXPECT_FALSE(ui->isPanelVisible);
    EXPECT_FLOAT_EQ(ui->questsPanelCanvasGroup->alpha, 0);
    // With the button hidden even a direct call must start no slide, so the lock holds beyond the
    // button itself.
    ui->ToggleQuestsPanel();
    EXPECT_FALSE(ui->isAnimating);
    unlocked = true;
    Frame();
    EXPECT_TRUE(ui->toggleQuestsPanelButton->gameObject()->activeSelf());
}

TEST_F(QuestPanel, FiveFullBowStacksReadStacksFullInItalicsAndPayTwentyFive) {
    auto& bows = *book->spawnBowsQuest;
    // Five stacks of 50 make 250 steps, fed straight to this quest instead of through
    // BowSpawned().
    for (int i = 0; i < 5 * 50; ++i) bows.CheckProgress();
    ASSERT_EQ(bows.completedStacks, 5);
    Open();
    QuestLineUI* line = LineOf(&bows);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->questText->text(), "<i>Spawn Bows (Stacks Full)</i>");
    EXPECT_EQ(line->background->color, line->completedColor);
    ASSERT_EQ(line->stackBlockManager->stackBlocks.size(), 5u);
    for (auto& block : line->stackBlockManager->stackBlocks)
        EXPECT_EQ(block->color, line->stackBlockManager->fullColor);
    // plainText() leaves out the sprite tag, hence the trailing space. The label gives the reward
    // of one stack, +5, even when five are waiting.
    EXPECT_EQ(line->rewardAmountText->plainText(), "Reward: +5 ");
    EXPECT_EQ(line->transform().GetSiblingIndex(), 0) << "a waiting reward sorts first";

    const int before = book->soulShards;
    ASSERT_TRUE(UiTestDriver::Click(line->claimButton->gameObject()));
    // One press pays all the stacks: 5 stacks x 5 shards = 25. No frame runs between the click and
    // the checks up to the claim button's state, so the claim has to refresh the label, popup and
    // line by itself.
    EXPECT_EQ(book->soulShards, before + 25);
    EXPECT_EQ(UiTestDriver::Text("SoulShardsText"), std::to_string(before + 25));
    CurrencyRewardPopup* popup = nullptr;
    // Idle popups may turn up in this search as well, so only one active in the hierarchy is taken
    // for the claim's popup.
    for (auto* p : engine::FindObjectsOfType<CurrencyRewardPopup>())
        if (p->gameObject()->activeInHierarchy()) popup = p;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->amountLabel->text(), "+25");
    EXPECT_EQ(popup->icon->spriteName, "SoulShardCurrency");
    EXPECT_EQ(line->questText->text(), "Spawn Bows (0/50)");
    EXPECT_FALSE(line->claimButton->interactable);
    Frames(100);  // 1.5 s: the popup fades and goes back
    EXPECT_FALSE(popup->gameObject()->activeInHierarchy());
    // The popup is reused, not destroyed, so the pointer still holds after the fade and its parent
    // is the pool again.
    EXPECT_EQ(popup->gameObject()->transform().parent(), &PoolManager::Instance->transform());
}

TEST_F(QuestPanel, DailyLinesReadTheirStateAndFinishedOnesSortLast) {
    // Three dailies are completed before the panel opens: spells stay unclaimed, extraction is
    // claimed through the book, and bows only add to the total. The lines must therefore pick up
    // their state on opening, not from a click.
    book->SpellSpawned();  // claimable
    book->CardExtracted();
    book->ClaimQuestReward(book->dailyExtractCardsQuest.get());
    book->BowSpawned();
    Open();
    QuestLineUI* spells = LineOf(book->dailySpawnSpellsQuest.get());
    QuestLineUI* extract = LineOf(book->dailyExtractCardsQuest.get());
    QuestLineUI* kills = LineOf(book->dailyKillEnemiesQuest.get());
    QuestLineUI* all = LineOf(book->dailyCompleteAllQuest.get());
    EXPECT_EQ(spells->questText->text(), "Claim Reward: Spawn Spells");
    EXPECT_TRUE(spells->claimButton->interactable);
    EXPECT_EQ(extract->questText->text(), "<s>Extract Cards (Claimed)</s>");
    EXPECT_FALSE(extract->claimButton->interactable);
    EXPECT_EQ(kills->questText->text(), "Kill Enemies (0/50)");
    // Spells, extraction and bows give 3 of 6. The claimed extraction still counts as complete.
    EXPECT_EQ(all->questText->text(), "Complete Daily Quests (3/6)");
    EXPECT_EQ(all->rewardAmountText->text(), "Reward: +1 <sprite name=\"TicketSymbol\"/>");
    const int last = static_cast<int>(ui->dailyQuestLineUIs.size()) - 1;
    EXPECT_EQ(extract->transform().GetSiblingIndex(), last);
    // The order has three ranks: waiting rewards, then quests in progress such as 0/50 kills, then
    // claimed ones at the end.
    EXPECT_LT(spells->transform().GetSiblingIndex(), kills->transform().GetSiblingIndex());
}

TEST_F(QuestPanel, OpeningShowsTheTabWithAWaitingRewardElseTheStoredOne) {
    EXPECT_EQ(ui->activeTab(), QuestUI::QuestTab::Daily) << "a fresh save shows the dailies";
    EXPECT_EQ(EconomySaveKeys::QuestUIShowDaily.Get(), 1) << "the declared default says the same";
    ui->SetActiveTab(QuestUI::QuestTab::Repeatable);
    // The fallback of -1 tells a stored 0 from a missing key, so this proves that changing the tab
    // wrote to the save.
    EXPECT_EQ(MyGame::PPAdapter::GetInt(EconomySaveKeys::QuestUIShowDaily, -1), 0);
    Open();
    EXPECT_EQ(ui->activeTab(), QuestUI::QuestTab::Repeatable) << "nothing waits: the stored tab";
    EXPECT_FLOAT_EQ(ui->repeatableQuestsCanvasGroup->alpha, 1);
    EXPECT_FLOAT_EQ(ui->dailyQuestsCanvasGroup->alpha, 0);
    ui->ToggleQuestsPanel();
    Frames(40);

    book->BowSpawned();  // the daily bow reward now waits
    // Fifty steps fill one bow stack, so rewards now wait on both tabs. The stored tab is still
    // Repeatable, so landing on Daily shows that a waiting daily reward overrides it and goes
    // before a repeatable one.
    for (int i = 0; i < 50; ++i) book->spawnBowsQuest->CheckProgress();
    Open();
    EXPECT_EQ(ui->activeTab(), QuestUI::QuestTab::Daily);
    EXPECT_EQ(ui->dailyToggleBackground->color, ui->activeToggleColor);
    EXPECT_EQ(ui->repeatableToggleBackground->color, ui->inactiveToggleColor);
}

TEST_F(QuestPanel, TheKillLineCountsWalkersAndItsClaimRaisesTheSoulShardLabel) {
    Open();
    QuestLineUI* line = LineOf(book->killEnemiesQuest.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->questText->text(), "Kill Enemies (0/20)");
    // One kill more than a stack of 20: the stack becomes claimable and the 21st kill carries over
    // as 1/20.
    for (int i = 0; i < 21; ++i) {
        EnemyMovement* walker = EnemyCatalog::Spawn("walker", {2.0f, 1.5f, 0});
        ASSERT_NE(walker, nullptr);
        // A frame runs before and after each death, so every walker lives through an update and
        // its kill is handled before the next one spawns.
        Frame();
        enemyprobe::Die(walker);
        Frame();
    }
    EXPECT_EQ(line->questText->text(), "Kill Enemies (1/20)");
    EXPECT_TRUE(line->claimButton->interactable);
    // The panel opened on the dailies, as a fresh save does, so the repeatable tab is brought up
    // before its claim button is pressed.
    ASSERT_TRUE(UiTestDriver::Click(ui->repeatableQuestToggle->gameObject()));
    EXPECT_EQ(ui->activeTab(), QuestUI::QuestTab::Repeatable);
    const std::string before = UiTestDriver::Text("SoulShardsText");
    ASSERT_TRUE(UiTestDriver::Click(line->claimButton->gameObject()));
    EXPECT_EQ(UiTestDriver::Text("SoulShardsText"), std::to_string(std::stoi(before) + 3));
}

TEST_F(QuestPanel, ARebuiltBookRebindsTheLines) {
    Open();
    // Going to the other slot and back replaces the quest objects while the panel is open. Lines
    // that kept their old pointers would fail the comparison below, which also expects the book's
    // order.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);  // the book is built anew
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    Frame();
    ASSERT_EQ(ui->repeatableQuestLineUIs.size(), book->repeatableQuests.size());
    for (size_t i = 0; i < ui->repeatableQuestLineUIs.size(); ++i)
        EXPECT_EQ(ui->repeatableQuestLineUIs[i]->CurrentQuest(), book->repeatableQuests[i]);
    // Equal pointers are not enough: a new kill must also reach the text of the rebound line.
    book->EnemyDefeated();
    EXPECT_EQ(LineOf(book->killEnemiesQuest.get())->questText->text(), "Kill Enemies (1/20)");
}

// The same walk through the drawing code at two screen sizes; with VELLISK_SHOT_DIR set the
// frames are kept there as PNGs for a look.
TEST_F(QuestPanel, ThePanelDrawsItsLinesAtPhoneSizes) {
    // Null when the variable is unset. The whole walk still runs then, only without writing
    // pictures.
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frame();
        // On the second size the panel is already open and the tab already chosen; another press
        // of the button would close the panel.
        if (!ui->isPanelVisible) Open();
        if (ui->activeTab() != QuestUI::QuestTab::Repeatable) {
            ASSERT_TRUE(UiTestDriver::Click(ui->repeatableQuestToggle->gameObject()));
        }
        QuestLineUI* line = LineOf(book->killEnemiesQuest.get());
        // Twenty kills fill exactly one stack, worth 3 shards. The claim empties it, so the second
        // size starts again from zero and expects the same +3.
        for (int i = 0; i < 20; ++i) {
            EnemyMovement* walker = EnemyCatalog::Spawn("walker", {2.0f, 1.5f, 0});
            Frame();
            enemyprobe::Die(walker);
        }
        Frames(5);
        std::string tag = std::to_string(w) + "x" + std::to_string(h);
        std::string err;
        if (keep) {
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/quests-" + tag + "-ready.png", w, h, &err))
                << err;
        }
        const int before = book->soulShards;
        ASSERT_TRUE(UiTestDriver::Click(line->claimButton->gameObject())) << tag;
        EXPECT_EQ(UiTestDriver::Text("SoulShardsText"), std::to_string(before + 3)) << tag;
        Frames(20);
        if (keep) {
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/quests-" + tag + "-claimed.png", w, h, &err))
                << err;
        }
        EXPECT_FALSE(line->questText->isOverflowing()) << tag;
    }
}

TEST(CurrencyRewardPopupText, SaysTicketOrTicketsAndNeverANegativeAmount) {
    using T = CurrencyManager::QuestRewardType;
    // Tickets are named and take a plural from 2, shards show the number alone, and a negative
    // amount is held at zero, so -3 reads "+0".
    struct Case {
        int amount;
        T type;
        const char* text;
    } cases[] = {{1, T::SpinTicket, "+1 Ticket"}, {2, T::SpinTicket, "+2 Tickets"}, {25, T::SoulShard, "+25"},
                 {-3, T::SoulShard, "+0"}};
    for (auto c : cases) EXPECT_EQ(CurrencyRewardPopup::BuildAmountText(c.amount, c.type), c.text) << c.amount;
    // The quest line's own formatter marks tickets with a sprite where the popup spells out the
    // word. The two null cases below must give a fallback text instead of reading the quest.
    EXPECT_EQ(QuestLineUI::FormatRewardPopupText(2, T::SpinTicket), "+2 <sprite name=\"TicketSymbol\"/>");
    EXPECT_EQ(QuestLineUI::GetBaseQuestName(nullptr), "Invalid Quest");
    EXPECT_EQ(QuestLineUI::BuildRewardLabel(nullptr), "Reward: -");
}

}  // namespace
