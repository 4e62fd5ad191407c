#pragma once
// A loot chest on the field. A tap (or the tap collector) opens it once: a short bounce,
// the "Open" trigger, then one reward from its table, chosen by weight among the rows its
// tier may give whose daily caps are free. A gold chest multiplies the reward ×3, ×5 or ×10;
// a silver one may let the chest thief out instead of paying. Daily caps reset at 08:00 UTC.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/ICollectable.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Animator;
class GameObject;
class Light2D;
class SpriteRenderer;
}  // namespace engine

class LootBoxManager;

class LootBox : public engine::Behaviour<LootBox>,
                public ICollectable,
                public engine::IPointerDownHandler,
                public engine::IPointerEnterHandler,
                public engine::IPointerUpHandler {
public:
    enum class LootBoxTier { Silver = 0, Gold = 1 };
    enum class LootBoxRewardType { SoulPower = 0, SoulShards = 1, BondingStones = 2, AwakeningStones = 3, ArtifactCard = 4 };

    struct SlotRewardEntry {
        LootBoxRewardType rewardType = LootBoxRewardType::SoulPower;
        int weight = 1;
        int minAmount = 1, maxAmount = 1;
        int maxDailyClaims = 0;  // 0: no cap
        int maxDailyAmount = 0;  // 0: no cap
        bool silverChestEligible = true, goldChestEligible = true;
        bool appliesChestMultiplier = true;
        std::string icon;  // sprite name; empty: the chest's sprite for the kind
        std::string displayName;
        engine::Color textColor = engine::Color::White();
    };

    static constexpr std::string_view RewardDailyResetKey = "LootBoxSlotReward_LastResetUtc";
    static constexpr std::string_view RewardDailyCountPrefix = "LootBoxSlotReward_DailyCount_";
    static constexpr std::string_view RewardDailyAmountPrefix = "LootBoxSlotReward_DailyAmount_";
    static constexpr std::string_view GoldArtifactPityMissedOpensKey = "LootBoxGoldArtifactPity_MissedOpens";
    // Cleared on every release, over a chest or not: a press elsewhere must not open a chest
    // the pointer later merely passes over.
    static inline bool pointerIsDown = false;

    LootBoxTier chestTier = LootBoxTier::Silver;
    float goldRewardNormalMultiplier = 3, goldRewardBonusMultiplier = 5, goldRewardJackpotMultiplier = 10;
    float goldRewardBonusMultiplierChance = 0.45f, goldRewardJackpotMultiplierChance = 0.1f;
    bool enableGoldArtifactPity = true;
    int goldArtifactPityGuaranteedOpen = 12;
    float goldChestScaleMultiplier = 1.16f;
    engine::Ref<engine::SpriteRenderer> chestSpriteRenderer;
    engine::Color silverChestTint{0.86f, 0.92f, 1, 1}, goldChestTint{1, 0.78f, 0.22f, 1};
    engine::Ref<engine::Light2D> groundShineLight;
    bool tintGroundShineWithChestTier = true;
    engine::Color silverGroundShineColor{0.74f, 0.88f, 1, 0.55f}, goldGroundShineColor{1, 0.72f, 0.2f, 0.6f};
    int soulPowerAmount = 5;
    std::vector<SlotRewardEntry> slotRewards = DefaultRewards();
    engine::Ref<engine::GameObject> floatingTextPrefab, mainCanvas;
    std::string soulPowerSprite = "SoulPowerIcon", currencySprite = "SoulShardCurrency", bondingStoneSprite,
                awakeningStoneSprite, artifactCardSprite;
    engine::Color soulPowerTextColor = engine::Color::White(), currencyTextColor{0, 0, 1, 1};
    float rewardTextLifetime = 1.15f, rewardTextRiseDistance = 42;
    engine::Ref<engine::Animator> chestAnimator;
    float lootSpawnDelay = 0.45f;
    int rewardResetHourUtc = 8, rewardResetMinuteUtc = 0;
    bool enableEvilLootboxSteal = true;
    engine::Ref<engine::GameObject> specialEnemyPrefab;  // the run places the thief; none: no theft
    bool alreadyOpened = false;

    static std::vector<SlotRewardEntry> DefaultRewards();
    static SlotRewardEntry FallbackSoulPowerRow();
    static std::string_view KindName(LootBoxRewardType type);
    static std::string FormatBigNumber(const engine::BigDouble& number);

    void Initialize(LootBoxTier tier);
    LootBoxTier ChestTier() const { return chestTier; }
    void ApplyTierVisuals();

    void CollectBox() { TryOpen(); }
    void TryOpen();
    void OnCollectedByTouch() override { CollectBox(); }
    void OnPointerDown(engine::PointerEventData&) override;
    void OnPointerEnter(engine::PointerEventData&) override;
    void OnPointerUp(engine::PointerEventData&) override { pointerIsDown = false; }

    // --- the reward (public for the tests) ---
    std::vector<const SlotRewardEntry*> BuildEligibleRewardList();
    const SlotRewardEntry* ChooseGoldArtifactPityReward(const std::vector<const SlotRewardEntry*>& rewards) const;
    const SlotRewardEntry* ChooseWeightedReward(const std::vector<const SlotRewardEntry*>& rewards) const;
    int GetEffectiveRewardWeight(const SlotRewardEntry& reward) const;
    int RollChestRewardMultiplier(const SlotRewardEntry& reward) const;
    int RollGoldRewardMultiplier() const;
    int ClampSelectedRewardMultiplier(const SlotRewardEntry& reward, int amountMultiplier) const;
    bool GrantSelectedRewardOrFallback(const SlotRewardEntry& reward, int multiplier);
    bool GrantSlotReward(const SlotRewardEntry& reward, int amountMultiplier);
    void RecordGoldArtifactPityResult(const std::vector<const SlotRewardEntry*>& rewards,
                                      const SlotRewardEntry* selected, bool granted);
    engine::BigDouble CalculateSoulPowerAmount() const;
    static int RollIntAmount(const SlotRewardEntry& reward);

    void RefreshRewardDailyState();
    static bool IsRewardDailyCapAvailable(const SlotRewardEntry* reward);
    static bool IsRewardDailyAmountCapAvailable(const SlotRewardEntry* reward);
    static int GetRemainingDailyAmount(const SlotRewardEntry* reward);
    static int ClampRewardAmountToDailyCap(const SlotRewardEntry* reward, int amount);
    static void MarkRewardClaimed(const SlotRewardEntry& reward, int grantedAmount);
    engine::DateTime NextRewardReset(engine::DateTime utcNow) const;
    engine::DateTime GetCurrentUtc();

    // What the last opening paid: its row's kind and the counted amount (tests, the reward text).
    struct Payment {
        LootBoxRewardType kind = LootBoxRewardType::SoulPower;
        engine::BigDouble amount = 0;
        bool paid = false;
    };
    const Payment& lastPayment() const { return lastPayment_; }

    void Awake() override;
    void Start() override;

private:
    engine::Routine OpenSequence();
    engine::Routine OpenBoxCoroutine();
    bool PrepareAndTriggerSteal();
    void ShowRewardFloatingText(const std::string& text, const std::string& icon, engine::Color color);
    std::string ResolveRewardIcon(const SlotRewardEntry& reward) const;
    engine::Color ResolveRewardColor(const SlotRewardEntry& reward) const;
    std::string PityKey() const;

    engine::Vector3 originalScale_{1, 1, 1};
    engine::Vector3 tierBaseScale_{1, 1, 1};
    bool hasTierBaseScale_ = false;
    bool warnedMissingRewardTime_ = false;
    engine::Ref<LootBoxManager> lootBoxManager_;
    Payment lastPayment_;
};
