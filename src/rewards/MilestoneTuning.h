/*
 * Gathers the milestone track's settings as plain public values. A default-built record is usable
 * at once except that both milestone lists start empty. The scene part makes one, lets a tuning
 * table overwrite a few fields from the data file, fills the lists, and then swaps some pointer
 * and colour values for ones taken from the live scene before handing it over.
 */
#pragma once
// The milestone track's designer numbers: the intro and loop lists of data/milestones.json,
// the bottom bar's screen indices, where the guide pointer stands for each step, the
// event-portal scroll hint and the panel's look. One record, assigned whole before the
// track wakes (MilestoneManager::SetTuning); the code carries the defaults below.
#include <vector>

#include "app/ui/GuidePointer.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "rewards/MilestoneDefinition.h"

struct MilestoneTuning {
    using PointDirection = GuidePointer::PointDirection;

    // --- the track ---
    bool enableCustomIntro = true;
    // Both lists have no code default. The scene part reads them in file order and then resolves
    // each entry's anchor name to a widget, so they are ready for the track only after that second
    // pass.
    std::vector<MilestoneDefinition> introMilestones;
    std::vector<MilestoneDefinition> milestones;
    // The scene part's table gives this the range 0 to 1000.
    int minimumInterveningMilestonesForCrossLoopRepeat = 2;
    // The table's range starts at 1 here, so world 0 is not an accepted setting.
    int fallbackPetSummoningUnlockWorldNumber = 100;
    bool showFirstEquipGuide = true;

    // --- screens (bottom bar indices) ---
    int firstEquipSpellPanelToggleIndex = 1;
    // These indices count from zero: claimReadyMainPanelToggleIndex below is 0 and means the first
    // screen. The scene part does not read them from the data file, so a new order of the bottom
    // bar has to be matched here.
    int armoryPanelToggleIndex = 2;
    int soulArmoryPanelToggleIndex = 3;
    int skillMasteryPanelToggleIndex = 4;
    int summonPanelToggleIndex = 5;
    bool keepSummonPanelToggleAlwaysUnlocked = true;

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
    // Offset and direction work as a pair. At {-90, 0} the hand stands left of its target and
    // points Right, back at it; the two upgrade hands below mirror this with {90, 0} and Left.
    // Change one and the other must follow.
    engine::Vector2 soulIntroEquipPointerOffset{-90, 0};
    PointDirection soulIntroEquipPointerDirection = PointDirection::Right;
    engine::Vector2 soulIntroEquippedCardPointerOffset{0, 90};
    PointDirection soulIntroEquippedCardPointerDirection = PointDirection::Down;
    engine::Vector2 soulIntroUpgradeButtonPointerOffset{90, 0};
    PointDirection soulIntroUpgradeButtonPointerDirection = PointDirection::Left;
    engine::Vector2 soulIntroLvlUpButtonPointerOffset{90, 0};
    PointDirection soulIntroLvlUpButtonPointerDirection = PointDirection::Left;

    // --- guide pointer ---
    bool guidePointersOnlyFirstLoop = true;
    float introSpawnThreeCardsPointerDelayAfterDialogue = 0.15f;
    // Used only when the scene has no bottom bar; otherwise the scene part copies the bar's own
    // pointer offset and direction over this pair.
    engine::Vector2 summonPanelTogglePointerOffset{0, 60};
    PointDirection summonPanelTogglePointerDirection = PointDirection::Down;
    bool showClaimReadyPanelPointerFirstLoop = true;
    // Replaced by a position under the claim button, worked out from the button's and the hand's
    // heights, once both exist.
    engine::Vector2 claimReadyPanelPointerOffset{0, 90};
    PointDirection claimReadyPanelPointerDirection = PointDirection::Up;
    int claimReadyMainPanelToggleIndex = 0;
    // Takes the same bar values as the summon toggle's pair.
    engine::Vector2 claimReadyMainPanelTogglePointerOffset{0, 60};
    PointDirection claimReadyMainPanelTogglePointerDirection = PointDirection::Down;
    bool suppressCompleteEventPortalPointerDuringActiveEvent = true;

    // --- event-portal scroll hint ---
    bool showCompleteEventPortalScrollHint = true;
    engine::Vector2 completeEventPortalOffscreenInset{90, 180};
    PointDirection completeEventPortalOffscreenPointerDirection = PointDirection::Down;
    float completeEventPortalViewportMargin = 12;
    bool enableCompleteEventPortalAutoScrollOnHintTap = true;
    float completeEventPortalAutoScrollDuration = 0.55f;
    float completeEventPortalAutoScrollTimeout = 1.5f;
    bool completeEventPortalAutoScrollCancelOnUserInput = true;
    float completeEventPortalAutoScrollFinalVisibilityMargin = 16;

    // --- panel ---
    engine::Color claimStateColorNormal{1, 1, 1, 1};
    engine::Color claimStateColorReady{0.35f, 0.85f, 0.35f, 1};
    float claimReadyPulseDuration = 0.4f;
    int claimReadyPulseCycles = 2;
    float panelRevealScale = 1.04f;
    float panelRevealDuration = 0.35f;
    // A positive y carries the popup upward.
    engine::Vector2 rewardPopupDrift{0, 80};
    float rewardPopupDuration = 1.3f;
};
