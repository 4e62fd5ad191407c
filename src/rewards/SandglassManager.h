#pragma once
// Rations the artifact cards the field hands out ("Chrono Artifact", a legendary soul card
// that refills the flask's current charge): at most five a day per save slot (08:00 UTC),
// none while the armory already holds ten. Gold loot chests pay their artifact cards
// through the direct grant. It also keeps the sandglasses lying on the field (saved per slot,
// at most five): a tapped one flies to the card inventory and adds one card. Survives scene loads.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "cards/SoulCardTypes.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/Component.h"
#include "engine/anim/Ease.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"
#include "engine/data/JsonRecord.h"
#include "engine/math/Vector.h"

class SoulArmoryManager;
class Item;
class SandglassPickup;

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class SandglassManager : public SingletonBehaviour<SandglassManager> {
public:
    static constexpr std::string_view PREF_SANDGLASS_DATA = EconomySaveKeys::SandglassData;
    static constexpr std::string_view DropAttemptsPrefKey = EconomySaveKeys::SandglassDailyAttempts;
    static constexpr std::string_view DropCountPrefKey = EconomySaveKeys::SandglassDailyArtifactDrops;
    static constexpr std::string_view DropLastResetUtcPrefKey = EconomySaveKeys::SandglassLastResetUtc;

    int dailyCurveSteps = 5;
    float firstDropChance = 1;
    float chanceStepDown = 0.2f;
    float floorDropChance = 0.01f;
    bool keepFloorAfterCurve = true;
    int resetHourUtc = 8, resetMinuteUtc = 0;
    int maxArtifactDropsPerDay = 5;
    int maxArtifactDropsPerDayWithOverflow = 5;
    int maxArtifactCardsPerRewardGrant = 1;
    int artifactInventorySoftCap = 10;
    float heldArtifactChanceMultiplierPerWeight = 0.85f;
    float premiumArtifactSaturationWeightMultiplier = 0.25f;
    float minimumSaturatedDropChance = 0.005f;
    std::string artifactCardName = "Chrono Artifact";
    Rarity artifactCardRarity = Rarity::Legendary;
    ArtifactEffectType artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
    float artifactEffectValue = 100;

    int dropAttemptsToday = 0;
    int artifactDropsToday = 0;
    engine::DateTime lastDropResetUtc = engine::DateTime::MinValue;  // MinValue: no stamp
    bool warnedMissingSecureTime = false;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;

    // --- grants, for the loot chests ---
    bool CanGrantArtifactCardRewardDirect(int cardCount);
    int GetGrantableArtifactCardRewardAmount(int requestedCards);
    bool TryGrantArtifactCardRewardDirect(int cardCount, int& grantedAmount);
    bool TryGrantArtifactCardRewardDirect(int cardCount) {
        int granted = 0;
        return TryGrantArtifactCardRewardDirect(cardCount, granted);
    }
    bool IsDailyArtifactDropCapReached() const { return GetGrantableArtifactCardRewardAmountInternal(1) <= 0; }
    bool CanStartArtifactCardRewardGrant() const { return GetGrantableArtifactCardRewardAmountInternal(1) > 0; }

    // --- the drop chance ---
    float GetDailyCurveChanceForAttempt(int attempt) const;
    float GetChanceForAttempt(int attempt) const;
    int GetGrantableArtifactCardRewardAmountInternal(int requested) const;
    int GetEffectiveDailyOverflowCap(int dailyCap) const;

    // What the armory holds: artifact cards (a stack counts its size) and their weight.
    static int GetArtifactCardCountInInventory(const SoulArmoryManager* armory);
    static float GetArtifactDropSaturationWeight(const SoulArmoryManager* armory, float premiumShare);
    bool CanHoldAdditionalArtifactCard(const SoulArmoryManager* armory) const;
    bool GrantArtifactCardToInventory();
    std::shared_ptr<Item> CreateArtifactRewardItem() const;

    void RefreshDropDayState();
    void LoadDropState();
    void SaveDropState();
    engine::DateTime NextReset(engine::DateTime stamp) const;
    engine::DateTime GetCurrentUtc();
    void ReloadFromActiveSaveSlot();
    bool CanWriteActiveSaveSlot(std::string_view reason) const;
    bool EnsureActiveSaveSlotLoadedForWrite(std::string_view reason);
    void ResetForPrestige();

    // --- sandglasses on the field ---
    struct SandglassData {
        float posX = 0, posY = 0, posZ = 0;
    };
    struct SandglassDataListWrapper {
        std::vector<SandglassData> items;
    };
    engine::Ref<engine::GameObject> sandglassPrefab;  // pooled, carries SandglassPickup
    int maxActiveSandglasses = 5;                     // 0 or less: no limit
    engine::Ref<engine::RectTransform> centerScreenAnchor;       // none: the canvas centre
    engine::Ref<engine::RectTransform> inventoryAnchorOverride;  // none: the flask's inventory button
    engine::Vector2 uiProxySize{180, 240};
    float toCenterDuration = 0.35f, centerHoldDuration = 0.08f, toInventoryDuration = 0.55f;
    engine::Ease toCenterEase = engine::Ease::OutCubic, toInventoryEase = engine::Ease::InOutQuad;
    float proxyCenterScale = 3, proxyFinalScale = 0.1f;
    bool punchInventoryTarget = true;
    engine::Vector3 punchScale{0.2f, 0.2f, 0};
    float punchDuration = 0.25f;
    std::vector<engine::Ref<SandglassPickup>> activePickups;  // oldest first
    std::vector<SandglassData> sandglassDataList;
    // Stored sandglasses that do not read, as stored: every save writes them back after the others.
    std::vector<engine::json::Json> keptSandglassEntries;
    std::string warnedSandglassText_;  // the stored list last read with its warnings
    engine::Ref<engine::GameObject> cachedMainCanvas;

    // One drop attempt: the chance falls with every attempt of the day and every artifact held.
    bool TrySpawnSandglassDrop(engine::Vector3 position);
    void SpawnSandglass(engine::Vector3 position);
    void RegisterPickup(SandglassPickup* pickup);
    void UnregisterPickup(SandglassPickup* pickup);
    void TryConsumePickup(SandglassPickup* pickup);
    // The scene's template; the saved sandglasses come back with it (the last scene's went with it).
    void SetSandglassTemplate(engine::GameObject* prefab);
    void LoadSandglassData();
    void SaveSandglassData();
    void SpawnAllSavedSandglasses();
    void DespawnActiveSandglasses();
    void RemoveSavedDataForPosition(engine::Vector3 position);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine FlyPickupToInventory(engine::Ref<SandglassPickup> pickup);

    engine::Subscription slotChanged_;
    bool duplicate_ = false;
};
