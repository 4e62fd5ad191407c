#pragma once
// What the castle keeps while it plays: its health and shield, the totals SyncStats
// derives, the thorns and the Thorned Bulwark, the increases the upgrade panel shows, and
// counts of what it did (for tests). LifeManager inherits it, so these keep their names.
#include "engine/core/Component.h"
#include "engine/data/BigDouble.h"

struct LifeManagerState {
    engine::BigDouble maxHealth = 75;
    engine::BigDouble currentHealth = 75;
    engine::BigDouble currentShield = 0;
    engine::BigDouble maxShield = 0;
    bool isInvulnerable = false;
    // Totals, derived again by SyncStats.
    float finalRegenPercentPerTick = 0;
    engine::BigDouble totalArmorFlatRegenPerSec = 0;
    engine::BigDouble flaskMaxHealthBuffMultiplier = 1;
    float armorDr = 0;
    float finalDamageMultiplier = 1;
    int maxThornsStacks = 30;
    int currentThornsStacks = 0;
    float eternalBossRegenDebuffPercent = 0;

    // --- thorns (LifeManagerThorns.cpp) ---
    int bonusThornsStacksFromLegendary = 0;
    bool thornsActive = false;  // as the ledger last said
    engine::RoutineHandle thornsRoutine;
    bool thornedBulwarkEquipped = false;
    float thornedBulwarkBonusPercent = 0;
    bool thornedBulwarkWindowActive = false;
    int thornedBulwarkConsumedStacks = 0;

    // --- stat labels of the upgrade panel (LifeManagerStatTexts.cpp) ---
    engine::BigDouble maxHealthUpgradeDelta = engine::BigDouble::Zero;
    engine::BigDouble healthRegenUpgradeDelta = engine::BigDouble::Zero;
    float maxHealthUpgradeDeltaUntil = -1, healthRegenUpgradeDeltaUntil = -1;  // unscaled seconds
    // What the labels were last formatted from while no increase was showing:
    // a regeneration tick changes neither, so it formats nothing.
    bool statTextsSteady_ = false;
    engine::BigDouble shownMaxHealth_, shownHealthRegen_;

    // How often each hook ran.
    int bulwarkReflectionsTried = 0;
    int thornsTriggersTried = 0;
    int hitFlashesPlayed = 0;
    int deathsHandled = 0;
    int uiRefreshes = 0;
};
