#pragma once
// Loose soul cards for the armory's tests: a stat card, a legendary one with its prefix,
// and an artifact stack (a soul refill unless the test changes it).
#include <memory>

#include "cards/SoulArmoryManagerBody.h"

namespace cardtest {

using ItemRef = SoulArmoryManagerBody::ItemRef;

inline ItemRef Stat(CardType type) {
    return std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(0.0), type, 1);
}
inline ItemRef Legendary(LegendaryPrefix prefix, float value) {
    ItemRef card = Stat(CardType::Bow);
    card->rarity = Rarity::Legendary;
    card->legendaryPrefix = prefix;
    card->legendaryPrefixValue = value;
    return card;
}
inline ItemRef Artifact(Rarity rarity, int stack, float value = 100, bool premium = false) {
    auto a = std::make_shared<Item>(0, 0, 0, 0, 0, rarity, engine::BigDouble(0.0), CardType::Artifact, 1);
    a->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
    a->artifactEffectValue = value;
    a->stackCount = stack;
    a->isPremiumArtifact = premium;
    return a;
}

}  // namespace cardtest
