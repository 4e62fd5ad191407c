#pragma once
// The soul flask: the state and helpers behind the face in FlaskManager.h. Included
// only by the flask's own sources (and their tests).
//
// It sets the soul bank's bounds (souls per charge from expected play at the current
// world and flask level, charges from the level), shows the souls as one slider per
// charge with a glow, a flash and a force field, and answers the soul chance of a
// kill. The eternal slot's flask takes no souls from kills, bosses or time.
//
// Parts own their state; the body hands each the tuning (and itself as host) per call:
//   FlaskEternalRefill.h  the eternal slot's refill timer and its countdown over the flask
//   FlaskEternalPlan.h    the eternal batches' plans and their roll and offer counters
//   FlaskRarityRoll.h     the normal draw's rates and the legendary pity
//   FlaskGauge.h          the gauge's scene objects, the flash and the bright lock
//   FlaskOnboardingPointer.h  the older onboarding hand on the flask
//   FlaskCapacityRefresh.h    when the charge size is worked out again
//   FlaskSoulEventCarry.h     a soul event's fractions of a soul
//   FlaskDrawPanel.h      the draw screen around the cards: its objects, tabs, views, layouts, fades
//   FlaskLevel.h          the level, the draws towards the next and the charges it opened
//   FlaskOpenDraw.h       the open draw: dealing, the moth's hold, its cards, what it owes
//   FlaskSceneLinks.h     the tap target, the inventory button and the soul bank the scene hands
//   FlaskTuningRecord.h   the designer record and its repair as the flask wakes
//
// The rest of the class is split by concern over several sources:
//   FlaskManager.cpp     queries, pacing, souls in, the gauge, the eternal slot, the frame
//   FlaskCardDraw.cpp    the draw, keeping, the gamble card, the reroll, the moth's draw
//   FlaskScenePart.cpp, FlaskDrawScreen.cpp  the scene objects, wired and tuned
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/boot/InstanceClaim.h"
#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "flask/FlaskCapacityRefresh.h"
#include "flask/FlaskDrawPanel.h"
#include "flask/FlaskEternalPlan.h"
#include "flask/FlaskEternalRefill.h"
#include "flask/FlaskGauge.h"
#include "flask/FlaskLevel.h"
#include "flask/FlaskManager.h"
#include "flask/FlaskOnboardingPointer.h"
#include "flask/FlaskOpenDraw.h"
#include "flask/FlaskRarityRoll.h"
#include "flask/FlaskSceneLinks.h"
#include "flask/FlaskSoulEventCarry.h"
#include "flask/FlaskTuningRecord.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
class Slider;
class Toggle;
class Transform;
}  // namespace engine

class Card;
class SoulBank;
class SpellManager;

class FlaskManagerBody final : public engine::Cloneable<FlaskManagerBody, FlaskManager>,
                               private FlaskEternalRefill::Host,
                               public FlaskOpenDraw::Host {
public:
    // Every flask is a FlaskManagerBody: the face has no other implementation.
    static FlaskManagerBody* Of(FlaskManager* flask) { return static_cast<FlaskManagerBody*>(flask); }
    static FlaskManagerBody* Running() { return Of(Instance); }
    // Empties the face's hooks (each scene fills them again).
    static void ResetHooks() { hooks_ = {}; }

    static constexpr float SoulParticleChancePerHauntingVelliskPoint = 0.01f;

    // The designer record (a part), read and assigned whole through the face.
    const FlaskTuning& Tuning() const override { return tuning_.Get(); }
    void SetTuning(const FlaskTuning& record) override { tuning_.Replace(record); }

    // The scene's tap target, the bottom bar's inventory button (both handed by the flask's
    // scene parts) and the soul bank.
    FlaskSceneLinks links;
    engine::Button* SliderButton() const override { return links.TapTarget(); }
    engine::RectTransform* InventoryButton() const override { return links.InventoryButton(); }

    // --- pacing and capacity ---
    FlaskLevel level;
    FlaskCapacityRefresh capacityRefresh;

    // --- soul events ---
    FlaskSoulEventCarry soulEventCarry;

    // --- the gauge (a part) ---
    FlaskGauge gauge;
    FlaskOnboardingPointer pointer;
    // The scene's buttons around the flask (its buff panel's opener).
    engine::SubscriptionSet sceneBindings;

    // --- the card draw (FlaskCardDraw.cpp) and the screen around it (a part) ---
    FlaskOpenDraw openDraw;
    FlaskDrawPanel drawPanel;

    // --- the eternal slot's flask: its refill and its draw plan are parts ---
    using EternalDrawPlan = FlaskEternalPlan::DrawPlan;
    FlaskEternalRefill refill;
    FlaskEternalPlan eternalPlan;

    // The world eternal cards roll their values at: a fixed world in the eternal slot.
    int GetEternalStatWorldNumber(int fallbackWorld) const;
    void GrantEternalCharges(int charges);
    void GrantEternalFullRefill();
    int GetEternalMaxSoulTotal() const;
    int GetEternalOpeningSoulTotal() const;
    bool IsEternalSoulBankFull() const;
    void SyncEternalRefillTimerWithChargeState();
    void TickEternalHourlyRefill();
    void TickEternalHourlyRefill(engine::DateTime now);
    int EternalLegendaryCount() const { return eternalPlan.LegendaryCount(); }
    bool TryGetTimeUntilEternalDrawChargesFull(int missingSouls, engine::TimeSpan& time, engine::DateTime now) const;
    void UpdateEternalRefillOverlay(engine::DateTime now);
    static engine::DateTime EternalNow();
    EternalDrawPlan BuildEternalDrawPlan() override;
    float GetEternalMythicChanceForLevel(int levelIndex) const;

    static const RaritySpawnChances& DefaultChances();
    int GetGoldMinutesForRarity(Rarity rarity) const override;

    // The rarity roll: the rates and the legendary pity are a part.
    FlaskRarityRoll rarityRoll;
    RaritySpawnChances GetRarityChancesForLevel(int levelIndex) const;
    float GetLegendaryBaseChanceForCurrentDraw() const;
    Rarity GetRandomRarityWithPityAndLevel();
    void ApplyLegendaryPityBonusIfNeeded(bool legendaryDrawn, float baseLegendaryForLevel);
    int CurrentLevelIndex() const;

    // The draw: the open draw runs it with the flask as its host.
    void SpawnCards() { openDraw.SpawnCards(*this); }
    void ShowSpawnPanel();
    void HideSpawnPanel() { drawPanel.Close(*this); }
    void ClearCardContainers() { openDraw.ClearCardContainers(*this); }
    void ShowNotEnoughSoulsTooltip() override;
    void CheckForLevelUp() override;
    bool IsSpawnPanelOpen() const { return drawPanel.IsOpen(); }
    bool IsDrawScreenShown() const override { return drawPanel.IsShown(); }
    engine::GameObject* CardStatsTemplate(bool eternal) const override {
        return eternal ? drawPanel.Bound().eternalCardStatsTemplate.get() : drawPanel.Bound().cardStatsTemplate.get();
    }
    // Each draw's number: steps of an earlier draw leave a later one's flags and cards alone.
    int DrawGeneration() const { return openDraw.Generation(); }
    void SaveSelectedCard() { openDraw.SaveSelectedCard(*this); }
    // A dealt draw's souls are owed back until its card is kept: settled with the keep, and
    // given back at the next start when the game died in between.
    void RefundUnkeptDraw();
    void OnRerollButtonClicked() { openDraw.OnRerollButtonClicked(*this); }
    engine::Routine RunSpiritMothAutoDrawSequence(float previewDurationOverride, float revealDelayOverride) override {
        return openDraw.RunSpiritMothAutoDrawSequence(*this, previewDurationOverride, revealDelayOverride);
    }


    // --- souls in ---
    void AddSoul() override;
    // The boss's souls at once.
    void AddSoulsFromBoss();
    engine::Routine AnimateAddSouls(int amount) override;
    void GrantFullDrawChargeReward() override;

    // --- the drop chance, boss souls, time away ---
    float GetBossSoulRewardPercent01ForWorld(int world) const;
    float GetBossSoulRewardPercentForCurrentWorld() const;
    int GetBossSoulRewardForCurrentWorld() override;
    float GetExpectedSoulIncomePerMinute(int world) const;
    double GetExpectedOfflineSoulIncomePerMinute(bool includeTemporarySoulChance) const;
    int CalculateOfflineSoulsForMinutes(double minutesAway, float efficiency,
                                        double temporarySoulChanceMinutes) override;
    bool TryGetTimeUntilDrawChargesFull(engine::TimeSpan& time) override;

    // --- charges, capacity, level ---
    bool CanAffordCardSpawn(int total) const override;
    bool HasAvailableDrawCharge() const override;
    bool IsGambleCardUnlocked() const override;
    static bool HasAscendedOnce();
    bool ShouldUseDynamicSoulChargeCapacity() const;
    float GetCurrentMinutesPerCharge() const;
    int GetMaxVisibleSoulBankSlots() const;
    void UnlockNextCharge();
    void ResetForPrestige() override;

    int GetPacingWorldNumber() const;
    int GetExpectedWaveEnemyKillCount(int world, int wave) const;
    float GetExpectedEnemyKillsPerMinute(int world) const;
    float GetMinutesPerChargeForLevelIndex(int index) const;
    int CalculateDynamicSoulChargeCapacity(int index) const;
    int RoundSoulChargeCapacity(double raw) const;
    int GetSoulChargeCapacityForLevelIndex(int index) const;
    void SetSoulChargeCapacity(int capacity, bool updateUi);
    void UpdateSliderMaxValueForLevel();
    void RefreshDynamicSoulCapacityIfNeeded(bool force);
    int GetTotalSlotsForLevel(int level) const;
    int GetEffectiveSoulBankMaxSlots(int baseSlots) const;
    void ApplyChargesForCurrentLevel(bool clampTotal, bool updateUi);

    // --- the gauge ---
    void ApplySliderMaxValues();
    void UpdateAllSliders(int total) override;
    void HandleSliderChanged(int total) { UpdateSoulPresentationForTotal(total, true); }
    void UpdateSoulPresentationForTotal(int total, bool updateButton);
    void UpdateGlobeSpawnEffect(int total);
    std::string GetSoulsTooltipText() const;
    void UpdateForceFieldState() override;
    void FlashSoulFeedback();
    void SetSliderButtonInteractable(bool interactable) override;
    void BeginSpiritMothAnimationLock() override;
    void EndSpiritMothAnimationLock() override;
    bool IsBusy() const override { return openDraw.Dealing() || openDraw.HeldByMoth(); }
    bool IsCardDrawLockedBySpiritMoth() const { return openDraw.HeldByMoth(); }
    bool IsManualCardSpawnInProgress() const override { return openDraw.TapStarted(); }
    bool IsPointerActive() const;
    engine::Routine DelayedUpdateSliders(float seconds) override;
    // A tap on the flask: a draw with a full charge, else the fill in percent (normal slot).
    void OnFlaskTapped();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    int GetCollectedSoulParticleGrant();
    void SubscribeToBank();
    void UnsubscribeFromBank();
    void ApplySpiritMothLockVisuals();
    void RefreshTooltip();
    void RemovePointer();
    engine::Transform* TooltipAnchor();

    void InitEternalFlaskOnCreate();
    bool RefillBankFull() const override { return IsEternalSoulBankFull(); }
    void GrantRefillCharges(int charges) override { GrantEternalCharges(charges); }
    int CurrentDragonEssences() const;

    const FlaskDrawPanel::Views& DrawViews() const { return drawPanel.Bound(); }
    // The draw screen's questions.
    const FlaskTuning& DrawTuning() const override { return Tuning(); }
    engine::Component& Owner() override { return *this; }
    int DrawLevel() const override { return level.Current(); }
    bool DrawBusy() const override { return IsBusy(); }
    const std::vector<engine::Ref<Card>>& DealtCards() const override { return openDraw.Cards(); }
    RaritySpawnChances ChancesForLevel(int levelIndex) const override { return GetRarityChancesForLevel(levelIndex); }
    float MythicChanceForLevel(int levelIndex) const override { return GetEternalMythicChanceForLevel(levelIndex); }
    int DragonEssences() const override { return CurrentDragonEssences(); }
    void RerollClicked() override { OnRerollButtonClicked(); }
    void ClearDealtCards() override { ClearCardContainers(); }
    // The open draw's questions.
    FlaskManager* Flask() override { return this; }
    SoulBank* Bank() const override { return links.Bank(); }
    FlaskDrawPanel& Panel() override { return drawPanel; }
    engine::Button* TapTarget() const override { return links.TapTarget(); }
    engine::RectTransform* KeptCardTarget() const override { return links.InventoryButton(); }
    void KeepRefillRunning() override;
    void ShowDrawScreen() override { ShowSpawnPanel(); }
    Rarity RollRarity() override { return GetRandomRarityWithPityAndLevel(); }
    void GrowPityAfterBatch(bool legendaryDealt) override;
    void CountSpellOffer(const EternalDrawPlan& plan) override { eternalPlan.CountSpellOffer(plan); }
    void CountDraw() override { level.CountDraw(); }
    int DrawsThisLevel() const override { return level.DrawsThisLevel(); }

    FlaskTuningRecord tuning_;
    engine::Subscription sliderSub_, presentationSub_, modifierSub_, clickSub_;
    // Lost when a second flask woke beside the first: it then leaves the game alone.
    InstanceClaim claim_;
};
