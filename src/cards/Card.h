#pragma once
// One soul card on screen: the flask's face-down draw, the armory's equipped slots and
// previews. It rolls a freshly drawn card (Card.cpp) and shows a bound one (CardView.cpp);
// what the roll is asked for is a record of its own (cards/CardRollInputs.h).
#include <memory>
#include <string>
#include <vector>

#include "app/pools/PoolManager.h"
#include "cards/CardRollInputs.h"
#include "cards/Item.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiMaterial.h"

namespace engine {
class Image;
class Label;
class RectTransform;
}  // namespace engine
class StatLineUI;

class Card : public engine::Behaviour<Card>,
             public CardRollInputs,
             public engine::IPointerClickHandler,
             public PoolManager::IPoolable {
public:
    static constexpr int MinNormalRunSoulPower = 10;
    static constexpr float DefaultStatLineHeight = 32;
    static constexpr float SpellUpgradeStatLineHeight = 58;
    static constexpr float ArtifactDescriptionStatLineHeight = 58;
    static constexpr engine::Color SpellUpgradeDetailColor{0.86f, 0.82f, 0.72f, 1};
    static constexpr engine::Color ArtifactEffectDetailColor{0.86f, 0.82f, 0.72f, 1};
    static constexpr engine::Color EternalMythicPrimaryColor{0.85f, 0.2f, 0.2f, 1};
    static constexpr engine::Color EternalMythicFrontColor{0.98f, 0.58f, 0.58f, 1};
    static constexpr const char* EternalSoulsStatLabel = "<sprite name=EternalSoulSymbol_0> Eternal Souls";
    static constexpr const char* GoldStatLabel = "<sprite name=\"goldcoin_0\"> Gold";

    // ---- roll outputs ----
    std::shared_ptr<Item> boundItem;
    // Mirrors of the bound item's stats; the flask builds the kept card from these.
    int attack = 0;
    int attackSpeed = 0;
    float critChance = 0, critDamage = 0, finalDamage = 0;
    int accuracy = 0;
    float attackDamagePercent = 0;
    engine::BigDouble flatHP;
    float maxHPPercent = 0;
    engine::BigDouble lifeRegenFlat;
    float lifeRegenPercent = 0;
    engine::BigDouble lifeOnHit;
    float thornsDamagePercent = 0, soulPowerChance = 0;
    float spellDamageGlobal = 0, abilityHaste = 0, spellPenetration = 0, singleSpellDamageValue = 0;
    std::string singleSpellName;
    bool singleSpellExtraCharge = false;
    std::string singleSpellExtraChargeName;
    int singleSpellExtraChargeCount = 0;
    engine::BigDouble soulPower;
    StatType lastEternalRolledPrimaryStat = StatType::None;

    // ---- view state ----
    bool isFlipping = false;
    bool hasFlipped = false;
    bool isSelected = false;
    bool suppressSoulPowerDisplay = false;
    float selectionScaleFactor = 1.1f;
    static inline Card* currentlySelectedCard = nullptr;

    // ---- template parts (all optional) ----
    engine::Ref<engine::Image> cardImage;
    std::string backSprite, frontSprite;
    engine::Ref<engine::Image> cardFrontFrameImage;
    std::string cardFrontFrameNormalSprite, cardFrontFrameLegendarySprite;
    // The legendary frame's material; its "_GlowColor" takes the primary colour.
    std::shared_ptr<engine::UiMaterial> cardFrontFrameGlowMaterial;
    engine::Ref<engine::Image> rarityImage;
    engine::Ref<engine::Image> typeIconImage;
    std::string bowIcon, armorIcon, spellIcon, artifactIcon;
    engine::Ref<engine::RectTransform> statsContainer;
    engine::Ref<engine::GameObject> statLineUIPrefab;
    engine::Ref<engine::GameObject> legendaryEffect;
    engine::Ref<engine::GameObject> upgradeFlashOverlay;
    engine::Ref<engine::Label> soulPowerTextTopRight;
    engine::Ref<engine::Label> cLvlText;
    engine::Ref<engine::GameObject> selectButtonObject;
    engine::Ref<engine::GameObject> selectionText;
    engine::Ref<engine::GameObject> lockSelectCircle, lockSelectIndicator, permanentLockIcon;

    // ---- the roll ----
    void AssignRandomStats();
    void SetEternalExcludedPrimaryStats(const std::vector<StatType>* stats);
    // The card level number a world shows: world × 10 + stage, i.e. n + 10; 0 below world 1.
    static int ComputeClvlFromWorldNumber(int worldNumber);
    // min + (max − min) × (floor + u^factor × (1 − floor)); min when the range is empty.
    float WeightedRoll(float min, float max, float factor) const;
    static float RarityValueFloor(Rarity rarity);
    static int RarityStatLineCount(Rarity rarity);
    static float RaritySoulPowerFactor(Rarity rarity);
    static float GradeValue(const std::string& grade);

    // The card the player keeps: a new card (fresh id and name, level 1) with this view's
    // base stats and the roll's grades, prefixes, effects and its kind's lines.
    std::shared_ptr<Item> KeptItem() const;

    // ---- the view ----
    void SetStatsFromItem(const std::shared_ptr<Item>& item);
    void ShowCardImmediately();
    void FlipCard(bool rerollStats = true);
    void RevealInstantly(bool rerollStats, bool playLegendarySound);
    void PlaySpawnAnimation();
    void SetGambleSoulPowerText(const engine::BigDouble& amount);
    void SetGoldRewardText(const std::string& durationLabel);
    void SetUpgradePreviewDifferences(const Item* oldItem, const Item* newItem);
    void SetUpgradeFlashVisible(bool visible);
    void PlayUpgradeFlash(float duration);
    void ResetUpgradeFlash();
    void ShowLockSelectCircle(bool show);
    void SetLockSelectIndicator(bool isLocked);
    void HideLockSelectOverlays();
    void SetPermanentLockIconVisible(bool isLocked);
    bool UsesPreRotatedFrontFace() const;
    int SpawnedStatLineCount() const { return static_cast<int>(spawnedStatLines.size()); }
    bool IsLegendarySpellOfferCard() const;
    bool UseLegendaryFrameVisual() const;
    bool IsMythicVisual() const;
    engine::Color PrimaryColor() const;
    engine::Color FrontColor() const;
    // The shown lines, in order.
    const std::vector<StatLineUI*>& StatLines() const { return spawnedStatLines; }

    // "+1.2K%", "+150%", "+12.50%".
    static std::string FormatPercent(float value);
    static engine::Color GradeColor(const std::string& grade);
    static std::string ShortenLineLabel(std::string label);

    // Builds a card with generated art (back, front, frame, badge, icon, lines); the
    // armory's slots and the flask's draw use copies of it.
    static engine::GameObject* CreateTemplate(const std::string& name, engine::Transform* parent);

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnSpawnedFromPool() override;
    void OnDespawnedToPool() override;
    void OnCloned(const engine::CloneMap& map) override;

    // One stat line on the bound item: rolled in the world's range, or the given value.
    void AssignStat(StatType stat, int world, const float* overrideValue);
    // The view's soul power from the grades of its values at the world.
    void CalculateSoulPower(int world);

private:
    // Roll steps.
    void ResetViewStats();
    std::string GetSingleSpellStatTargetName() const;
    bool RollLegendaryPrefix(LegendaryPrefix& prefix, float& value) const;
    void AssignRandomStatsEternal();
    void AssignArtifact(int world);
    void AssignForcedMythicEffectCard();
    bool TryAssignSpellUnlockCard();
    void ResetRollInputs();

    // View steps.
    void ShowFront(bool animateFrame, bool legendaryExtras, bool playLegendarySound);
    void BuildStatLines();
    void ClearStatLines();
    void AddLine(const std::string& label, const std::string& value, const std::string& grade,
                 engine::Color gradeColor, StatType stat, int variant);
    void AddSingleLine(const std::string& text, const std::string& grade, engine::Color gradeColor, StatType stat,
                       int variant);
    void AddHeadlineLine(const std::string& headline, const std::string& detail, engine::Color detailColor,
                         StatType stat, int variant, float height);
    void AddPrefixLine(LegendaryPrefix prefix, float value, const std::string& grade);
    StatLineUI* SpawnLine(float height);
    void ResetToBack();
    engine::Routine FlashRoutine(float duration);
    // The id of this card's turn tweens, so a turn stops only an earlier turn.
    std::string FlipTweenId() const { return "CardFlip#" + std::to_string(GetInstanceID()); }

    std::vector<StatLineUI*> spawnedStatLines;
    engine::RoutineHandle upgradeFlashRoutine;
    engine::Vector3 originalButtonScale{1, 1, 1};
    std::shared_ptr<engine::UiMaterial> cardFrontFrameDefaultMaterial;
};
