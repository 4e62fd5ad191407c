#pragma once
// The milestone track: one goal current at a time, claimed for soul shards. A fixed
// intro list is walked once, then a loop list repeats (the first loop in list order,
// later loops shuffled, repeated milestones growing their targets).
//
// The same component opens the bottom bar's screens one by one, answers the quest
// gate and the free intro draws, leads the player with the guide pointer and shows
// the milestone panel. Its keys are global (shared by both save slots) but the track
// only moves in the normal slot. It lives on the game scene and is rebuilt with it.
//
// The class is split by concern over several sources:
//   MilestoneManager.cpp         the track: loading, loops, choice, activation, claims
//   MilestoneManagerHooks.cpp    the counting hooks, screen unlocks and onboarding queries
//   MilestoneManagerPointer.cpp  the guide pointer, the intro dialogue, the scroll hint
//   MilestoneManagerPanel.cpp    the panel
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/ui/GuidePointer.h"
#include "rewards/MilestoneDefinition.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class RectTransform;
class ScrollView;
class Slider;
class Transform;
}  // namespace engine
class ButtonHighlightManager;
struct Bow;
struct Armor;

// What the onboarding reads of the soul-card screen; the scene fills it (tests use fakes).
class MilestoneSoulCardScreenView {
public:
    virtual ~MilestoneSoulCardScreenView() = default;
    virtual bool IsScreenPresent() const = 0;
    virtual bool HasSelectedCard() const = 0;
    // The equipped slot of the selected inventory card; -1 when it is not equipped.
    virtual int SelectedCardEquippedSlot() const = 0;
    virtual bool IsCardViewVisible() const = 0;
    virtual bool IsInUpgradeMode() const = 0;
    virtual engine::Button* UpgradeButton() const = 0;
    virtual engine::Button* LvlUpButton() const = 0;
    virtual engine::Button* EquipButton() const = 0;
    virtual engine::RectTransform* FirstInventoryCardInViewport() const = 0;
    virtual int FirstOccupiedEquippedSlot() const = 0;  // -1 when none
    virtual bool IsEquippedSlotOccupied(int slot) const = 0;
    virtual engine::RectTransform* EquippedSlotRect(int slot) const = 0;
};

// What the onboarding reads of the pet screen.
class MilestonePetScreenView {
public:
    virtual ~MilestonePetScreenView() = default;
    virtual bool IsScreenActive() const = 0;
    virtual bool IsDetailVisible() const = 0;
    virtual engine::Button* EquipButton() const = 0;
    virtual engine::RectTransform* FirstOwnedPetCard() const = 0;
};

class MilestoneManager : public SingletonBehaviour<MilestoneManager> {
public:
    using PointDirection = GuidePointer::PointDirection;

    // What the track reads of rooms it does not own; empty reads as zero or false.
    struct Hooks {
        std::function<bool()> isPetSummoningOpen;  // empty: by the eternal unlock or the fallback world
        std::function<bool()> isPetEquipped;
        std::function<int()> equippedSoulCardCount;
        // The soul bank's intro top-up: fill the current charge when one charge is not held.
        std::function<void()> topUpIntroSoulCharge;
        // The run's first-boss pointer placement (anchor, offset, direction).
        std::function<bool(engine::RectTransform*&, engine::Vector2&, PointDirection&)> firstBossPointerPlacement;
        // A manual event runs.
        std::function<bool()> isManualEventActive;
        // The character dialogue: whether one is open, and showing an archer line.
        std::function<bool()> isDialogueOpen;
        std::function<bool(const std::string&, std::function<void()>)> showArcherLine;
        // The soul-card and pet screens as the onboarding reads them; null when absent.
        std::function<MilestoneSoulCardScreenView*()> soulCardScreen;
        std::function<MilestonePetScreenView*()> petScreen;
    };
    static inline Hooks hooks;

    // --- the track (designer data) ---
    bool enableCustomIntro = true;
    std::vector<MilestoneDefinition> introMilestones;
    std::vector<MilestoneDefinition> milestones;
    int minimumInterveningMilestonesForCrossLoopRepeat = 2;
    int fallbackPetSummoningUnlockWorldNumber = 100;
    bool showFirstEquipGuide = true;

    // --- the track (state) ---
    std::vector<MilestoneDefinition> allMilestones;
    std::vector<MilestoneState> states;
    int introMilestoneCount = 0;
    bool introCompleted = false;
    int currentMilestoneIndex = -1;
    int currentLoopNumber = 1;
    std::vector<int> loopOrder;

    // --- screens (bottom bar indices) ---
    int firstEquipSpellPanelToggleIndex = 1;
    int armoryPanelToggleIndex = 2;
    int soulArmoryPanelToggleIndex = 3;
    int skillMasteryPanelToggleIndex = 4;
    int summonPanelToggleIndex = 5;
    bool keepSummonPanelToggleAlwaysUnlocked = true;
    bool skillMasteryUnlockedByBossEssence = false;
    bool spellPanelUnlockedBySpellSpawn = false;
    bool armoryPanelUnlockedByBowSpawn = false;
    bool armoryPanelUnlockedByArmorSpawn = false;
    bool soulArmoryPanelUnlockedBySoulRelease = false;
    bool soulArmoryPanelUnlockedBySoulEquip = false;

    // --- first-equip steps ---
    static constexpr const char* StandardBowName = "Standard Bow";
    static constexpr const char* StandardArmorName = "Standard Armor";
    static constexpr const char* FirstEquipSpellName = "Boomerang";
    bool firstEquipBowDone = false, firstEquipArmorDone = false, firstEquipSpellDone = false, firstEquipPetDone = false;
    bool soulEquipUpgradeGuideDone = false;
    int soulGuideLastEquippedSlotIndex = -1;
    // The new item the bow or armour walk-through leads to (memory only).
    std::shared_ptr<const Bow> pendingFirstEquipBowTarget;
    std::shared_ptr<const Armor> pendingFirstEquipArmorTarget;
    bool bowUpgradeAllStepDone = false, armorUpgradeAllStepDone = false, spellUpgradeAllStepDone = false;
    engine::Ref<engine::Button> trackedBowUpgradeAllButton, trackedArmorUpgradeAllButton, trackedSpellUpgradeAllButton;

    // --- first-equip and soul-card pointer rules (offset in the anchor, direction) ---
    engine::Vector2 armoryPanelTogglePointerOffset{0, 120};
    PointDirection armoryPanelTogglePointerDirection = PointDirection::Down;
    engine::Vector2 firstEquipSpellPanelToggleOffset{0, 120};
    PointDirection firstEquipSpellPanelToggleDirection = PointDirection::Down;
    engine::Vector2 armoryFirstEquipSelectionPointerOffset{0, 90};
    PointDirection armoryFirstEquipSelectionPointerDirection = PointDirection::Down;
    engine::Vector2 armoryFirstEquipUpgradeAllPointerOffset{0, 90};
    PointDirection armoryFirstEquipUpgradeAllPointerDirection = PointDirection::Down;
    engine::Vector2 armoryFirstEquipEquipButtonPointerOffset{0, 90};
    PointDirection armoryFirstEquipEquipButtonPointerDirection = PointDirection::Down;
    engine::Vector2 spellSelectionPointerOffset{0, 90};
    PointDirection spellSelectionPointerDirection = PointDirection::Down;
    engine::Vector2 spellUpgradeAllPointerOffset{0, 90};
    PointDirection spellUpgradeAllPointerDirection = PointDirection::Down;
    engine::Vector2 spellEquipPointerOffset{0, 90};
    PointDirection spellEquipPointerDirection = PointDirection::Down;
    engine::Vector2 firstEquipSelectionPointerOffset{0, 90};
    PointDirection firstEquipSelectionPointerDirection = PointDirection::Up;
    engine::Vector2 firstEquipActionPointerOffset{0, 90};
    PointDirection firstEquipActionPointerDirection = PointDirection::Up;
    bool enableSoulIntroInventoryPointerOffset = true;
    engine::Vector2 soulIntroInventoryPointerOffset{0, 90};
    PointDirection soulIntroInventoryPointerDirection = PointDirection::Down;
    engine::Vector2 soulIntroEquipPointerOffset{-90, 0};
    PointDirection soulIntroEquipPointerDirection = PointDirection::Right;
    engine::Vector2 soulIntroEquippedCardPointerOffset{0, 90};
    PointDirection soulIntroEquippedCardPointerDirection = PointDirection::Down;
    engine::Vector2 soulIntroUpgradeButtonPointerOffset{90, 0};
    PointDirection soulIntroUpgradeButtonPointerDirection = PointDirection::Left;
    engine::Vector2 soulIntroLvlUpButtonPointerOffset{90, 0};
    PointDirection soulIntroLvlUpButtonPointerDirection = PointDirection::Left;

    // --- guide pointer ---
    engine::Ref<engine::GameObject> guidePointerPrefab;
    bool guidePointersOnlyFirstLoop = true;
    float introSpawnThreeCardsPointerDelayAfterDialogue = 0.15f;
    engine::Ref<ButtonHighlightManager> buttonHighlightManager;
    engine::Vector2 summonPanelTogglePointerOffset{0, 60};
    PointDirection summonPanelTogglePointerDirection = PointDirection::Down;
    bool showClaimReadyPanelPointerFirstLoop = true;
    engine::Vector2 claimReadyPanelPointerOffset{0, 90};
    PointDirection claimReadyPanelPointerDirection = PointDirection::Up;
    int claimReadyMainPanelToggleIndex = 0;
    engine::Vector2 claimReadyMainPanelTogglePointerOffset{0, 60};
    PointDirection claimReadyMainPanelTogglePointerDirection = PointDirection::Down;
    bool suppressCompleteEventPortalPointerDuringActiveEvent = true;
    static constexpr const char* IntroSpawnThreeCardsLine = "Use souls to summon cards.";
    engine::Ref<engine::GameObject> activeGuidePointerInstance;
    engine::Ref<engine::GameObject> activeGuidePointerPrefab;
    int activeGuidePointerMilestoneIndex = -1;

    // --- event-portal scroll hint ---
    bool showCompleteEventPortalScrollHint = true;
    engine::Ref<engine::ScrollView> completeEventPortalScrollRect;
    engine::Vector2 completeEventPortalOffscreenInset{90, 180};
    PointDirection completeEventPortalOffscreenPointerDirection = PointDirection::Down;
    float completeEventPortalViewportMargin = 12;
    bool enableCompleteEventPortalAutoScrollOnHintTap = true;
    float completeEventPortalAutoScrollDuration = 0.55f;
    float completeEventPortalAutoScrollTimeout = 1.5f;
    bool completeEventPortalAutoScrollCancelOnUserInput = true;
    float completeEventPortalAutoScrollFinalVisibilityMargin = 16;
    bool isCompleteEventPortalOffscreenHintActive = false;

    // --- panel ---
    engine::Ref<engine::RectTransform> panelRoot;
    engine::Ref<engine::Label> milestoneTitleText, milestoneProgressText, rewardValueText, rewardPopupText;
    engine::Ref<engine::Slider> milestoneProgressSlider;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::PanelGroup> claimButtonCanvasGroup;
    engine::Ref<engine::Image> claimStateImage;
    engine::Ref<engine::GameObject> claimableAnimationGO;
    engine::Color claimStateColorNormal{1, 1, 1, 1};
    engine::Color claimStateColorReady{0.35f, 0.85f, 0.35f, 1};
    float claimReadyPulseDuration = 0.4f;
    int claimReadyPulseCycles = 2;
    float panelRevealScale = 1.04f;
    float panelRevealDuration = 0.35f;
    engine::Vector2 rewardPopupDrift{0, 80};
    float rewardPopupDuration = 1.3f;
    bool claimReadyActive = false;

    // ===================== the track =====================
    static int GetTargetValue(const MilestoneDefinition& d, const MilestoneState& s);
    static std::string BuildDefaultTitle(const MilestoneDefinition& d, const MilestoneState& s);
    static std::string FormatWorldStage(int linearWorldNumber);
    std::string GetTitle(int index) const;
    void BuildCombinedList();
    void LoadState();
    void RefreshCurrentMilestone(bool animateIfChanged);
    void EvaluateActiveMilestoneProgress(bool updateUI);
    void OnClaimButtonPressed();
    bool IsClaimAllowedByFirstEquipLock(int index) const;
    // The track may read, count, save and claim: the normal slot, no switch, writes allowed.
    static bool IsTrackingAllowed();
    bool IsAvailable(int index) const;
    bool IsLoopCandidate(int index) const;
    std::vector<int> CollectLoopCandidates() const;
    void BuildLoopOrder(int previousMilestoneIndex);
    bool IsLoopOrderValid(const std::vector<int>& order) const;
    static bool TryParseLoopOrder(std::string_view text, std::vector<int>& order);
    void AdvanceToNextLoop();
    void ApplyIntroCompletionRule();
    bool IsIntroIndex(int index) const { return index >= 0 && index < introMilestoneCount; }
    const MilestoneDefinition* Current() const;
    MilestoneState* CurrentState();
    int RunWorldNumber() const;
    bool IsPetSummoningOpen() const;

    // ===================== hooks =====================
    void NotifyBowSpawned(int amount);
    void NotifyArmorSpawned(int amount);
    void NotifySpellSpawned(int amount);
    void NotifyPetSpawned(int amount);
    void NotifyEventPortalCompleted();
    void NotifySoulsReleased(int amount);
    void NotifyEnemyKilled(int amount);
    void NotifyBossAttempted(int attemptedWorldNumber);
    void NotifyBossDefeated(int defeatedWorldNumber) { NotifyBossAttempted(defeatedWorldNumber); }
    void NotifySoulCardEquipped(int amount);
    void NotifySoulCardEquippedSlot(int slotIndex);
    void NotifySoulCardUpgradeApplied();
    void NotifyUpgradeLevelChange(int upgradeType, int newLevel);

    // ===================== screens and onboarding queries =====================
    bool IsMainPanelToggleUnlocked(int toggleIndex);
    bool TryGetMainPanelToggleUnlockRequirement(int toggleIndex, std::string& requirementText) const;
    bool IsQuestPanelButtonUnlocked() const;
    bool IsIntroGuidedSummonFree(const engine::Transform* buttonTransform, MilestoneType summonType) const;
    bool IsSoulEquipUpgradeIntroActive() const;
    bool IsFirstCompleteEventPortalMilestoneActiveForFreeEntry() const;
    // The first intro milestone that asks for one soul release (three cards); -1 when none.
    int GetIntroSpawnThreeCardsIndex() const;
    // Marks the first-equip steps done that the player already did; true when any changed.
    bool UpdateFirstEquipSteps();

    // ===================== guide pointer =====================
    void UpdateGuidePointer(bool forceRecreate);
    void HideGuidePointer();
    bool TryShowIntroSpawnThreeCardsDialogue(std::function<void()> onContinue);
    bool IsIntroSpawnThreeCardsPointerDelayed() const;
    void StopCompleteEventPortalAutoScroll();
    void OnCompleteEventPortalOffscreenPointerClicked();

    // ===================== panel =====================
    void UpdateUI(bool animatePanelIfNeeded);
    void PlayClaimReadyAnimation();
    void StopClaimReadyAnimation();
    void PlayRewardPopup(int reward);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Placement {
        engine::RectTransform* anchor = nullptr;
        engine::Vector2 offset{};
        PointDirection direction = PointDirection::Up;
    };
    void SaveMilestoneState(int index);
    void SaveLoopState();
    void ActivateMilestone(int index);
    void HandleSpawnProgress(MilestoneType expected, int amount);
    bool SetUnlockFlag(bool& flag, std::string_view suffix);
    void BackFillUnlockFlags();
    void LoadFirstEquipFlags();
    void MarkStepDone(bool& flag, std::string_view suffix);
    bool HasAnyClaim() const;
    bool TableUnlocked(int toggleIndex) const;
    bool ShouldShowGuidePointer();
    engine::GameObject* ChooseTemplate() const;
    bool IsFirstIntroMilestoneCurrent() const;
    bool ResolvePlacement(Placement& p);
    bool TogglePlacement(int index, engine::Vector2 offset, PointDirection direction, Placement& p) const;
    bool TryGetScrollHintPlacement(Placement& p);
    // The walk-throughs (MilestoneManagerOnboarding.cpp).
    bool TryGetSoulCardOnboardingPlacement(Placement& p);
    bool TryGetFirstEquipPlacement(Placement& p);
    bool TryGetArmoryItemPlacement(bool bow, Placement& p);
    bool TryGetSpellPlacement(Placement& p);
    bool TryGetPetPlacement(Placement& p);
    void TrackUpgradeAllButton(int kind, engine::Button* button);
    void ForgetFirstEquipKind(int kind);
    void ResetFirstEquipGuideState();
    void MarkFirstEquipKindDone(int kind);
    bool TryGetRememberedEquippedSlot(const MilestoneSoulCardScreenView& screen, engine::RectTransform*& slotRect);
    void RememberSoulGuideSlot(int slot);
    void ConfigurePointerTap();
    void ClearPointerTap();
    engine::Routine CompleteEventPortalAutoScroll();
    engine::Routine DeferredRefresh();
    void ShowEmptyPanel(const char* text);
    void PlayReveal();
    ButtonHighlightManager* Bar() const;

    int threeCardsDialogueShownIndex_ = -1, threeCardsDialogueShownTimesClaimed_ = -1;
    int threeCardsDelayIndex_ = -1, threeCardsDelayTimesClaimed_ = -1;
    double threeCardsPointerReadyTime_ = -1;
    // GetIntroSpawnThreeCardsIndex is asked several times a frame: its answer is kept for
    // the frame while the list it searched stays the same.
    struct ThreeCardsAnswer {
        int frame = -1;
        const MilestoneDefinition* list = nullptr;
        size_t size = 0;
        int introCount = -1;
        int index = -1;
    };
    mutable ThreeCardsAnswer threeCards_;
    engine::Ref<engine::ScrollView> hintScroll_;
    engine::Ref<engine::RectTransform> hintTarget_;
    engine::Ref<engine::Button> pointerTapButton_;
    engine::Ref<engine::GameObject> pointerWithoutButton_;
    size_t pointerWithoutButtonComponents_ = 0;
    engine::Subscription pointerTapSub_, autoScrollCancelSub_, claimSub_, worldSub_, upgradeSub_;
    engine::Subscription upgradeAllSubs_[3];
    engine::RoutineHandle autoScroll_;
    bool autoScrollCancelled_ = false;
    engine::Tween claimPulse_, rewardPopupTween_, revealTween_;
    engine::Vector3 panelBaseScale_{1, 1, 1};
    engine::Color rewardPopupBaseColor_ = engine::Color::White();
    engine::Vector2 rewardPopupBasePosition_{};
    bool rewardPopupConfigured_ = false;
    bool started_ = false;
    bool holdsPointerGate_ = false;
};
