#pragma once
// The pooled popup that rises from a claim button with the amount paid.
#include <string>

#include "app/pools/PoolManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class CurrencyRewardPopup : public engine::Behaviour<CurrencyRewardPopup>, public PoolManager::IPoolable {
public:
    using QuestRewardType = CurrencyManager::QuestRewardType;

    engine::Ref<engine::Label> amountLabel;
    engine::Ref<engine::Image> icon;
    std::string soulShardSprite;  // sprite names; empty keeps the icon's own
    std::string ticketSprite;
    QuestRewardType currentType = QuestRewardType::SoulShard;

    void Configure(QuestRewardType type, int amount);
    static std::string BuildAmountText(int amount, QuestRewardType type);
    void OnCloned(const engine::CloneMap& map) override;

    void OnSpawnedFromPool() override {}
    void OnDespawnedToPool() override;
};
