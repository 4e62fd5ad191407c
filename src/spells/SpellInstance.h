#pragma once
// The player's copy of one spell. The inventory owns it; the active slots and every
// stored loadout point at the same object, and its recharge is keyed by it.
#include <memory>

#include "spells/Spell.h"

struct SpellInstance {
    SpellRef spell;
    float currentCooldown = 0;  // seconds until the next charge
    bool isPendingCast = false;
    int level = 0;  // 0: known, not owned
    int progress = 0;
    int maxProgress = 4;
    bool isNewlyAcquired = false;
    int maxCharges = 1;
    int currentCharges = 1;
    float castLockTimer = 0;
    float castLockDuration = 1;

    SpellInstance() = default;
    // A copy not owned yet (level 0).
    explicit SpellInstance(SpellRef s);
    SpellInstance(SpellRef s, int progress, int level, int maxProgress);

    const std::string& Name() const;
    // The charges the spell holds at a level (the skill tree's extra Fire Trap charges included).
    static int ChargesAtLevel(const Spell* spell, int level);
};

using SpellInstanceRef = std::shared_ptr<SpellInstance>;
