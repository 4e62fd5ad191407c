#pragma once
// The castle as its scene part sets it up: its base values and fixed numbers, the run it
// reports to, the displays it drives, and the stat labels of the upgrade panel with their
// text rules. LifeManager inherits them, so they keep their names.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"

namespace engine {
class Label;
}  // namespace engine

class CastleHealthBar;
class HitFlashEffect;
class RunRequests;
class ThornsStackVisuals;

struct LifeManagerParts {
    static constexpr float DefaultInvulnerabilityDuration = 2;
    static constexpr float EternalBossRegenDebuffMaxPercent = 80;
    static constexpr int baseThornsCooldown = 15;
    engine::BigDouble baseMaxHealth = 75;  // before the gold upgrades
    float baseHealthRegenRate = 0.001f;
    engine::Ref<RunRequests> enemySpawner;
    int baseMaxThornsStacks = 30;
    // The armour's share of a hit it takes off.
    static float CalculateDamageReduction(int flatArmor);

    // --- displays ---
    engine::Ref<HitFlashEffect> hitFlash;
    static constexpr float RegenTickSeconds = 0.1f;
    engine::Ref<ThornsStackVisuals> thornsVisuals;
    engine::Ref<CastleHealthBar> healthBar;

    // --- stat labels of the upgrade panel (LifeManagerStatTexts.cpp) ---
    static constexpr float StatUpgradeDeltaVisibleSeconds = 0.85f;
    static constexpr const char* StatUpgradeDeltaColor = "#77F58B";
    engine::Ref<engine::Label> maxHealthText, healthRegenText;
    static std::string FormatUpgradeStatText(const engine::BigDouble& value, const engine::BigDouble& delta,
                                             float visibleUntil, std::string_view unit);
    static std::string GetUpgradeDeltaColor(float visibleUntil);
};
