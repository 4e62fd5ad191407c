#pragma once
// One spell the player owns: the catalogue entry, its level and the cooldown left.
#include "spells/Spell.h"

struct SpellInstance {
    Spell spell;
    int level = 1;
    float remainingCooldown = 0;  // seconds
};
