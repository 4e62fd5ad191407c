#pragma once
// A loot chest on the field. A tap (or the tap collector) opens it once: a short bounce,
// the "Open" trigger, then one reward from its table, chosen by weight among the rows its
// tier may give whose daily caps are free. A gold chest first spins a small slot reel over
// itself that lands on the reward already chosen, then pays it ×3, ×5 or ×10; a silver one
// may let the chest thief out instead of paying. Daily caps reset at 08:00 UTC.
// Its reward rows and designer numbers are one record (rewards/LootBoxTuning.h).
#include <array>
#include <memory>
#include <optional>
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
#include "rewards/LootBoxTuning.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class Image;
class Label;
class Light2D;
class PanelGroup;
class RectTransform;
class Sequence;
class SpriteRenderer;
}  // namespace engine

class LootBoxManager;
class LootBoxSlotReelFollower;

class LootBox : public engine::Behaviour<LootBox>,
                public LootBoxTuning,
                public ICollectable,
                public engine::IPointerDownHandler,
                public engine::IPointerEnterHandler,
                public engine::IPointerUpHandler {
public:
    static constexpr std::string_view RewardDailyResetKey = "LootBoxSlotReward_LastResetUtc";
    static constexpr std::string_view RewardDailyCountPrefix = "LootBoxSlotReward_DailyCount_";
    static constexpr std::string_view RewardDailyAmountPrefix = "LootBoxSlotReward_DailyAmount_";
    static constexpr std::string_view GoldArtifactPityMissedOpensKey = "LootBoxGoldArtifactPity_MissedOpens";
    // Cleared on every release, over a chest or not: a press elsewhere must not open a chest
    // the pointer later merely passes over.
    static inline bool pointerIsDown = false;

    LootBoxTier chestTier = LootBoxTier::Silver;
    engine::Ref<engine::SpriteRenderer> chestSpriteRenderer;
    engine::Ref<engine::Light2D> groundShineLight;
    std::vector<SlotRewardEntry> slotRewards = DefaultRewards();
    engine::Ref<engine::GameObject> floatingTextPrefab, mainCanvas;
    engine::Ref<engine::Animator> chestAnimator;
    engine::Ref<engine::GameObject> specialEnemyPrefab;  // the thief's template; none: no theft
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

    // The theft decision carried through one silver opening.
    struct EvilLootboxStealState {
        bool shouldSpawn = false, attempted = false, spawned = false;
        int streakSnapshot = 0;  // the open streak before the decision
    };
    std::optional<EvilLootboxStealState> PrepareEvilLootboxSteal();
    // Lets the thief out once; a thief the run cannot place gives its theft back.
    bool TryTriggerEvilLootboxSteal(EvilLootboxStealState* state);
    bool SpawnSpecialEnemy(int spawnSnapshot);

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

    // --- the gold chest's slot reel (pure show: the reward is chosen before it spins) ---
    struct SlotReelView {
        engine::Ref<engine::GameObject> rootObject;
        engine::Ref<engine::RectTransform> root, reel;
        engine::Ref<engine::PanelGroup> group;
        engine::Ref<LootBoxSlotReelFollower> follower;
        engine::Ref<engine::Image> background;
        std::array<engine::Ref<engine::Image>, SlotReelRowCount> icons;
        std::array<engine::Ref<engine::Label>, SlotReelRowCount> multiplierLabels;  // gold reels with badges
        std::array<SlotSpinItem, SlotReelRowCount> shown;  // what each row shows now (after suppression)
    };

    std::shared_ptr<engine::AudioClip> lootboxRollingSound;
    engine::Ref<engine::AudioSource> rollingAudioSource;

    engine::Routine PlaySlotAnimation(SlotRewardEntry finalReward, std::vector<const SlotRewardEntry*> eligibleRewards,
                                      int rewardMultiplier, EvilLootboxStealState* evilSteal);
    engine::Routine PlayFinalSlotHesitation(SlotReelView* view, float rollDirection, float duration,
                                            EvilLootboxStealState* evilSteal);
    bool CreateSlotReelView(SlotReelView& view);
    engine::RectTransform* ResolveSlotFxLayer();
    void CreateSlotBackground(SlotReelView& view);
    void CreateSlotRow(SlotReelView& view, int rowIndex);
    engine::Vector2 GetSlotReelSize() const;
    engine::Vector2 WorldToCanvasPosition(engine::Vector3 worldPos, engine::RectTransform* targetParent) const;
    std::vector<SlotSpinItem> BuildSlotSpinSequence(const SlotRewardEntry& finalReward,
                                                    const std::vector<const SlotRewardEntry*>& reelRewards, int steps,
                                                    int finalMultiplier) const;
    SlotRewardEntry GetRandomReelRewardExcluding(const std::vector<const SlotRewardEntry*>& reelRewards,
                                                 const std::vector<const SlotRewardEntry*>& excludedRewards) const;
    SlotRewardEntry GetRandomReelReward(const std::vector<const SlotRewardEntry*>& reelRewards) const;
    SlotSpinItem GetRandomReelItem(const std::vector<const SlotRewardEntry*>& reelRewards) const;
    int RollSlotDisplayMultiplier(const SlotRewardEntry& reward) const;
    void ApplySlotRowRewards(SlotReelView& view, const SlotSpinItem& topBuffer, const SlotSpinItem& topVisible,
                             const SlotSpinItem& centerVisible, const SlotSpinItem& bottomVisible,
                             const SlotSpinItem& bottomBuffer);
    void SuppressAdjacentSlotMultipliers(std::array<SlotSpinItem, SlotReelRowCount>& rowItems) const;
    void SetSlotRowItem(SlotReelView& view, int rowIndex, const SlotSpinItem& item);
    static std::string FormatMultiplierLabel(int multiplier);
    float GetSlotRowAlpha(int rowIndex) const;
    void SetSlotRowAlphas(SlotReelView& view);
    void SetSlotViewAlpha(SlotReelView& view, float alphaScale);
    void JoinSlotViewFade(engine::Sequence& sequence, SlotReelView& view, float alphaScale, float duration);
    void JoinSlotFinalAlphas(engine::Sequence& sequence, SlotReelView& view, float duration);
    void AnimateSlotRowAlpha(engine::Sequence& sequence, SlotReelView& view, int rowIndex, float targetAlpha,
                             float duration);
    void PlayRollingSound();
    void StopRollingSound();
    void DespawnStolenLootBox(SlotReelView& view);
    // The step's length: from the fast to the slow duration along t²; a gold reel's last step longer.
    float GetSlotStepDuration(int step, int steps) const;
    bool ShowsSlotBadges() const { return chestTier == LootBoxTier::Gold && showGoldMultiplierBadge; }
    // The step lengths of the last reel played (tests).
    std::vector<float> lastSlotStepDurations;

    // What the last opening paid: its row's kind and the counted amount (tests, the reward text).
    struct Payment {
        LootBoxRewardType kind = LootBoxRewardType::SoulPower;
        engine::BigDouble amount = 0;
        bool paid = false;
    };
    const Payment& lastPayment() const { return lastPayment_; }

    void Awake() override;
    void Start() override;
    void OnDisable() override { StopRollingSound(); }
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Routine OpenSequence();
    engine::Routine OpenBoxCoroutine();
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
