#pragma once
// What a soul card's roll is asked for: the kind and rarity, the gamble and eternal-wave
// rules, anything forced, and the shape of the value roll. The flask sets them before
// the reveal; Card inherits them, so they keep their names on the card.
#include <string>
#include <vector>

#include "cards/Item.h"

class FlaskManager;

struct CardRollInputs {
    CardType cardType = CardType::Bow;
    Rarity cardRarity = Rarity::Common;
    bool isGambleCard = false;
    bool useEternalWaveRules = false;
    float eternalRollMultiplier = 1.0f;
    bool forceEternalSpellOfferCard = false;
    std::string forcedEternalSpellName;
    bool forcedEternalSpellUpgrade = false;
    bool forceEternalMythicCard = false;
    EternalMythicEffect forcedEternalMythicEffect = EternalMythicEffect::None;
    std::vector<StatType> eternalExcludedPrimaryStats;
    FlaskManager* flaskManagerInstance = nullptr;

    // Exponent of the value roll: low values are likelier.
    float distributionFactor = 2.0f;
    float soulPowerRatingWeight = 4.0f;
};
