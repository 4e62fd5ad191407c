/*
 * Adds up three mythic effect totals over the equipped cards, keeps them as members and pushes two
 * of them, damage and health, into static stat holders. Restate runs the whole path of cleaning,
 * summing and pushing. Sum alone changes only the members, so the archer and castle keep their
 * earlier figures until the next Restate.
 */
#include "cards/EternalMythicBonuses.h"

#include <algorithm>

#include "cards/CardRecords.h"
#include "cards/Item.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"

void EternalMythicBonuses::Sum(const Loadout& equipped, bool eternal) {
    float souls = 0, damage = 0, health = 0;
    if (eternal) {
        // Values of 20 and 5 for one effect give 25; a value of -10 adds 0 instead of lowering the
        // total.
        auto add = [&](EternalMythicEffect effect, float value) {
            value = std::max(0.0f, value);
            switch (effect) {
                case EternalMythicEffect::DoubleHealth: health += value; break;
                case EternalMythicEffect::DoubleDamage: damage += value; break;
                case EternalMythicEffect::FutureEternalSouls: souls += value; break;
                default: break;
            }
        };
        for (const std::shared_ptr<Item>& card : equipped) {
            if (!card) continue;
            if (card->isMythicEffectCard) add(card->mythicEffect, card->mythicEffectValue);
            for (const AppliedMythicEffect& e : card->appliedMythicEffects) add(e.effect, e.value);
        }
    }
    futureSouls_ = souls;
    damage_ = damage;
    health_ = health;
}

float EternalMythicBonuses::FutureSoulsMultiplier() const { return 1.0f + std::max(0.0f, futureSouls_) / 100.0f; }

void EternalMythicBonuses::Restate(const Loadout& equipped, bool eternal) {
    // Older saves' mythic amounts are cleaned before they count.
    if (eternal)
        for (const std::shared_ptr<Item>& card : equipped)
            if (card) CardRecords::SanitizeLegacyEternalMythicData(*card);
    // Outside the eternal slot this yields zeros, which are still pushed below and replace the
    // earlier bonuses.
    Sum(equipped, eternal);
    ArcherStats::SetExternalMythicDamagePercent(DamagePercent());
    CastleStats::SetExternalMythicMaxHealthPercent(HealthPercent());
}
