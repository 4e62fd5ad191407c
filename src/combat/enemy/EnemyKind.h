#pragma once
// What an enemy is: the role flags a kind in the catalogue sets together. The
// run loop and the special roles change single flags of a live spawn
// (isBigEnemy, isPortal, isEventEnemy); the catalogue assigns the record whole.
#include "combat/enemy/LiveFlag.h"

struct EnemyKind {
    enum class EliteDropType { None = 0, LootBox = 1, Sandglass = 2 };

    LiveFlag isBoss = false;
    bool isElite = false;
    bool isBigEnemy = false;  // cleared every spawn; the run loop marks big enemies
    LiveFlag isPortal = false;
    bool isEventEnemy = false;
    bool isPassiveEventEnemy = false;
    bool isSpecialEnemy = false;
    bool canSplit = false;
    bool isDragonBoss = false;
    bool enableInvincibilityBuff = false;
    bool isEternalBoss = false;
    bool isRanged = false;
    bool isSuicideRunner = false;
    EliteDropType eliteDropType = EliteDropType::LootBox;
};
