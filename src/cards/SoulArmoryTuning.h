#pragma once
// The soul armory's designer numbers: the eternal slot's starter cards, the inventory
// grid's look, the level-up flash timings, the deleted-card window and the screen's
// texts. One record, assigned whole before the armory wakes (SoulArmoryManager::SetTuning);
// the code carries the defaults below.
#include <string>

#include "engine/math/Color.h"

struct SoulArmoryTuning {
    static constexpr const char* DefaultNotEnoughSoulPowerTooltip =
        "Extract Cards to gain <sprite name=\"SoulPowerIcon\"> Soul Power.";

    // --- the eternal slot's starter cards ---
    int eternalStarterBowAttack = 100;
    int eternalStarterArmorFlatHp = 100;
    float eternalStarterSpellDamagePercent = 100;

    // --- the inventory grid and the detail view ---
    bool disableInventoryCardsWhenPanelInactive = true;
    bool showInventoryLoadoutSectionHeaders = true;
    engine::Color inventoryLoadoutHeaderColor{0.88f, 0.83f, 0.68f, 0.96f};
    engine::Color inventoryNormalHeaderColor{0.7f, 0.72f, 0.72f, 0.88f};
    float cardViewFadeInDuration = 0.18f;
    std::string lockedExtractTooltipText = "Card is locked";
    // A Legendary extraction's flourish waits this long.
    float legendaryExtractEffectDelay = 0.15f;

    // --- Lvl Up ---
    float upgradeAnimationDelay = 0.52f;
    // The card view's animators: the trigger of the level-up flash and the state they are
    // put back to before it.
    std::string upgradeFxTriggerName = "UpgradeFX";
    std::string upgradeFxIdleStateName = "CardExtract";
    float rapidUpgradeFxWindow = 0.2f;
    float rapidUpgradeFxDelay = 0.08f;
    bool playPendingSuppressedUpgradeFxOnRelease = true;
    float releaseReplayFxDelay = 0.045f;
    std::string notEnoughSoulPowerTooltipText = DefaultNotEnoughSoulPowerTooltip;

    // --- the deleted-card history ---
    int deletedCardRestoreDays = 2;
    std::string deletedCardRestoreInsufficientSoulPowerText = "Not enough Soul Power to restore this card.";
    std::string deletedCardRestoreInsufficientGoldText = "Not enough gold to restore this card.";

    // --- filters ---
    engine::Color activeFilterColor{255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1};
    engine::Color inactiveFilterColor{1, 1, 1, 1};
    std::string deletedCardsIconResourcePath = "UI/Icons/soul_armory_trash_white";
};
