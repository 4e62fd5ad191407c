/*
 * Draws one quest as a line with its progress, reward, stack row and claim button, and floats a
 * popup when a claim pays out. Setup binds the quest and the button; UpdateUI then redraws from
 * the quest's current flags and can be called again whenever they change. A press goes through
 * Claim to the CurrencyManager, and the amount it returns drives AnimateRewardText. The line keeps
 * a bare pointer to a quest it does not own, so it needs a new Setup when the book's quests are
 * replaced.
 */
#include "rewards/quests/QuestLineUI.h"

#include <fmt/format.h>

#include "app/pools/PoolManager.h"
#include "economy/CurrencyQuests.h"
#include "rewards/quests/CurrencyRewardPopup.h"
#include "rewards/quests/QuestStackBlockManager.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

using CM = CurrencyManager;

namespace {
constexpr float kPopupSeconds = 1.5f;
constexpr float kPopupRise = 80.0f;
}  // namespace

void QuestLineUI::Setup(Quest* quest) {
    quest_ = quest;
    // A null quest leaves an error text and a dead button. Returning here keeps any subscription
    // from an earlier Setup, but Claim checks quest_ and does nothing.
    if (!quest) {
        if (questText) questText->SetText("ERROR: QUEST DATA IS NULL");
        if (claimButton) claimButton->interactable = false;
        engine::Log::Error("QuestLineUI received a null quest during Setup. The UI will display an error.");
        return;
    }
    if (stackBlockManager) {
        stackBlockManager->gameObject()->SetActive(quest->isStackable);
        if (quest->isStackable) stackBlockManager->InitializeStackBlocks(quest->GetMaxStacks());
    }
    UpdateUI();
    // Dropped before subscribing again, so a line that is set up twice still claims once per
    // press.
    claimSub_.Reset();
    if (claimButton) claimSub_ = claimButton->onClick.Subscribe([this] { Claim(); });
}

void QuestLineUI::Claim() {
    CurrencyManager* book = CurrencyManager::Instance;
    if (!book || !quest_) return;
    Quest* quest = quest_;
    int amount = book->ClaimQuestReward(quest);
    // The popup shows what was really paid; a claim that returns 0 shows nothing. The line itself
    // is not redrawn here.
    if (amount > 0) AnimateRewardText(amount, quest->RewardType());
}

void QuestLineUI::UpdateUI() {
    if (!quest_) {
        if (questText) questText->SetText("ERROR: QUEST DATA LOST");
        if (claimButton) claimButton->interactable = false;
        return;
    }
    const Quest& q = *quest_;
    if (rewardAmountText) {
        rewardAmountText->richText = true;
        rewardAmountText->SetText(BuildRewardLabel(&q));
    }
    if (claimButton) claimButton->gameObject()->SetActive(true);
    const std::string name = GetBaseQuestName(&q);
    std::string text;
    bool greyed = false;
    // A stackable quest can be claimed before it is full: with 2 of 5 stacks done the button
    // already works and the progress still shows. The grey background of a full quest does not
    // block the button, which looks at completedStacks alone.
    if (q.isStackable) {
        if (stackBlockManager) stackBlockManager->UpdateStackBlocks(q.completedStacks);
        text = q.isCompleted ? "<i>" + name + " (Stacks Full)</i>" : name + " " + GetProgressText();
        if (claimButton) claimButton->interactable = q.completedStacks > 0;
        greyed = q.isCompleted;
    } else {
        if (stackBlockManager) stackBlockManager->gameObject()->SetActive(false);
        // Tested before hasReward, so a quest with both flags set reads as claimed, in step with
        // the button rule below.
        if (q.isClaimed) text = "<s>" + name + " (Claimed)</s>";
        else if (q.hasReward) text = "Claim Reward: " + name;
        else text = name + " " + GetProgressText();
        if (claimButton) claimButton->interactable = q.hasReward && !q.isClaimed;
        greyed = q.isClaimed || (q.isCompleted && !q.hasReward);
    }
    if (questText) {
        questText->richText = true;
        // This runs for the whole list on a refresh, so a label whose text has not changed is left
        // alone.
        if (questText->text() != text) questText->SetText(std::move(text));
    }
    if (background) background->color = greyed ? completedColor : normalColor;
}

// The quest's type picks the name, and a repeatable quest and its daily counterpart share one.
// questName is used just for types not matched here, so a new quest type shows its own questName
// until it gets a case.
std::string QuestLineUI::GetBaseQuestName(const Quest* quest) {
    if (!quest) return "Invalid Quest";
    if (dynamic_cast<const CM::KillEnemiesQuest*>(quest) || dynamic_cast<const CM::DailyKillEnemiesQuest*>(quest))
        return "Kill Enemies";
    if (dynamic_cast<const CM::FindGoblinsQuest*>(quest)) return "Find Goblins";
    if (dynamic_cast<const CM::DailySpawnSigilsQuest*>(quest)) return "Release Souls";
    if (dynamic_cast<const CM::ExtractCardsQuest*>(quest) || dynamic_cast<const CM::DailyExtractCardsQuest*>(quest))
        return "Extract Cards";
    if (dynamic_cast<const CM::SpawnBowsQuest*>(quest) || dynamic_cast<const CM::DailySpawnBowsQuest*>(quest))
        return "Spawn Bows";
    if (dynamic_cast<const CM::SpawnCapesQuest*>(quest) || dynamic_cast<const CM::DailySpawnCapesQuest*>(quest))
        return "Spawn Capes";
    if (dynamic_cast<const CM::SpawnSpellsQuest*>(quest) || dynamic_cast<const CM::DailySpawnSpellsQuest*>(quest))
        return "Spawn Spells";
    if (dynamic_cast<const CM::SpawnPetsQuest*>(quest)) return "Spawn Pets";
    if (dynamic_cast<const CM::DailyCompleteAllQuest*>(quest)) return "Complete Daily Quests";
    return quest->questName;
}

std::string QuestLineUI::GetProgressText() const {
    if (!quest_) return {};
    // The "complete all" quest has its progress counted here from the other daily quests, leaving
    // itself out. With four others, two of them completed, it reads "(2/4)"; completion counts,
    // whether or not the reward was claimed.
    if (dynamic_cast<const CM::DailyCompleteAllQuest*>(quest_)) {
        CurrencyManager* book = CurrencyManager::Instance;
        if (!book) return {};
        int others = 0, done = 0;
        for (const Quest* q : book->dailyQuests) {
            if (!q || q == quest_) continue;
            ++others;
            if (q->isCompleted) ++done;
        }
        return others == 0 ? std::string() : fmt::format("({}/{})", done, others);
    }
    int current = 0, required = 0;
    if (!quest_->TryGetProgress(current, required)) return {};
    return fmt::format("({}/{})", current, required);
}

std::string QuestLineUI::BuildRewardLabel(const Quest* quest) {
    if (!quest) return "Reward: -";
    if (quest->RewardType() == QuestRewardType::SpinTicket)
        return fmt::format("Reward: +{} <sprite name=\"TicketSymbol\"/>", quest->Reward());
    return fmt::format("Reward: +{} <sprite name=\"SoulShardCurrency\"/>", quest->Reward());
}

std::string QuestLineUI::FormatRewardPopupText(int amount, QuestRewardType type) {
    if (type == QuestRewardType::SpinTicket) return fmt::format("+{} <sprite name=\"TicketSymbol\"/>", amount);
    return fmt::format("+{} <sprite name=\"SoulShardCurrency\"/>", amount);
}

void QuestLineUI::AnimateRewardText(int totalReward, QuestRewardType type) {
    PoolManager* pools = PoolManager::Instance;
    if (totalReward < 1 || !pools) return;
    engine::Transform* from = claimButton ? &claimButton->transform() : &transform();
    engine::GameObject* popup = pools->SpawnFromPool(RewardTextPoolTag, from->position(), 0.0f);
    if (!popup) {
        engine::Log::Error("Fehler beim Spawnen von 'RewardText' aus dem Pool. Ist der PoolManager korrekt konfiguriert?");
        return;
    }
    // The popup moves from the line to the canvas. SetParent with false does not keep its world
    // position, so the button's centre is converted into the new parent's local space below.
    engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
    engine::Transform* parent = canvas ? &canvas->transform() : &transform();
    popup->transform().SetParent(parent, false);
    auto* rect = popup->GetComponent<engine::RectTransform>();
    auto* fromRect = from->gameObject()->GetComponent<engine::RectTransform>();
    auto* parentRect = parent->gameObject()->GetComponent<engine::RectTransform>();
    engine::Vector2 at;
    if (rect && fromRect && parentRect && parentRect->ScreenPointToLocalPoint(fromRect->ScreenCenter(), at))
        rect->anchoredPosition = at;
    // A popup with its own component formats itself and sets its icon; otherwise the first child's
    // label gets the text with an inline sprite.
    if (auto* configured = popup->GetComponent<CurrencyRewardPopup>()) {
        configured->Configure(type, totalReward);
    } else if (popup->transform().childCount() > 0) {
        if (auto* label = popup->transform().GetChild(0)->gameObject()->GetComponent<engine::Label>())
            label->SetText(FormatRewardPopupText(totalReward, type));
    }
    auto* group = popup->GetComponent<engine::PanelGroup>();
    if (!group) group = popup->AddComponent<engine::PanelGroup>();
    // The last use faded this pooled object to 0, so it must be made opaque again before the new
    // fade.
    group->alpha = 1;
    // The popup can be destroyed during the fade, for example with its canvas, so the callback
    // holds a checked reference and not the bare pointer.
    engine::Ref<engine::GameObject> done(popup);
    engine::Tweens::Fade(*group, 0.0f, kPopupSeconds).SetEase(engine::Ease::InQuad).OnComplete([done] {
        if (done && PoolManager::Instance) PoolManager::Instance->ReturnToPool(done.get());
    });
    // Rise and fade run together for 1.5 seconds. Halfway, the rise has covered 60 of its 80 units
    // while alpha is still 0.75, so the amount stays readable for most of the way.
    if (rect)
        engine::Tweens::AnchorPosY(*rect, rect->anchoredPosition.y + kPopupRise, kPopupSeconds)
            .SetEase(engine::Ease::OutQuad);
}

void QuestLineUI::OnCloned(const engine::CloneMap& map) {
    questText = map.Map(questText);
    claimButton = map.Map(claimButton);
    rewardAmountText = map.Map(rewardAmountText);
    background = map.Map(background);
    stackBlockManager = map.Map(stackBlockManager);
    // A clone starts without a quest and needs its own Setup; its references now point into the
    // copied hierarchy.
    quest_ = nullptr;
}
