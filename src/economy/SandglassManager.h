#pragma once
// Rations the artifact cards the field hands out ("Chrono Artifact", a legendary soul card
// that refills the flask's current charge): at most five a day per save slot (08:00 UTC),
// none while the armory already holds ten. Gold loot chests pay their artifact cards
// through the direct grant; a collected sandglass adds one card. Survives scene loads.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "cards/SoulCardTypes.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/DateTime.h"

class SoulArmoryManager;
class Item;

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

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription slotChanged_;
    bool duplicate_ = false;
};
