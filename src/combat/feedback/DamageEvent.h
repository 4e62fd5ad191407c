/*
 * Carries one hit's source name, amount and optional rarity; a present rarity makes the meter
 * colour the source by spell lookup, not by name.
 */
#pragma once
// One hit as the damage meter receives it.
#include <optional>
#include <string>

#include "engine/data/BigDouble.h"
#include "armory/SpellRarity.h"

struct DamageEvent {
    DamageEvent(std::string sourceId, engine::BigDouble amount, std::optional<SpellRarity> rarity)
        : SourceId(std::move(sourceId)), Amount(amount), Rarity(rarity) {}

    std::string SourceId;
    engine::BigDouble Amount;
    std::optional<SpellRarity> Rarity;
};
