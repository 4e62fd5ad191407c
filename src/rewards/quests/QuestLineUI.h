#pragma once
// One line of the quest panel: the quest's name and progress, its reward, a claim button
// and, for repeatable quests, a row of five stack blocks.
#include <string>

#include "economy/CurrencyManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine
class QuestStackBlockManager;

class QuestLineUI : public engine::Behaviour<QuestLineUI> {
public:
    using Quest = CurrencyManager::Quest;
    using QuestRewardType = CurrencyManager::QuestRewardType;
    static constexpr const char* RewardTextPoolTag = "RewardText";

    engine::Ref<engine::Label> questText;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Label> rewardAmountText;
    engine::Ref<engine::Image> background;
    engine::Color completedColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color normalColor = engine::Color::White();
    engine::Ref<QuestStackBlockManager> stackBlockManager;
    engine::Ref<engine::GameObject> rewardTextPrefab;  // the popup itself comes from its pool

    Quest* CurrentQuest() const { return quest_; }
    void Setup(Quest* quest);
    void UpdateUI();
    std::string GetProgressText() const;
    static std::string GetBaseQuestName(const Quest* quest);
    static std::string BuildRewardLabel(const Quest* quest);
    void AnimateRewardText(int totalReward, QuestRewardType type);
    static std::string FormatRewardPopupText(int amount, QuestRewardType type);
    void OnCloned(const engine::CloneMap& map) override;

private:
    void Claim();
    Quest* quest_ = nullptr;
    engine::Subscription claimSub_;
};
