#pragma once
// The two rarity colour tables every card face and inventory cell use: the primary
// colour tints effects and accents, the front colour the type icon and the frame.
#include "cards/SoulCardTypes.h"
#include "engine/math/Color.h"

struct CardColorConfig {
    // White for a rarity outside the tables.
    static engine::Color RarityPrimaryColor(Rarity rarity) {
        switch (rarity) {
            case Rarity::Common: return {0.55f, 0.55f, 0.55f, 1.0f};
            case Rarity::Uncommon: return {0.38f, 0.62f, 0.43f, 1.0f};
            case Rarity::Rare: return {0.33f, 0.60f, 0.64f, 1.0f};
            case Rarity::Epic: return {0.55f, 0.42f, 0.68f, 1.0f};
            case Rarity::Legendary: return {0.91f, 0.74f, 0.36f, 1.0f};
        }
        return engine::Color::White();
    }
    static engine::Color RarityFrontColor(Rarity rarity) {
        switch (rarity) {
            case Rarity::Common: return {0.72f, 0.72f, 0.72f, 1.0f};
            case Rarity::Uncommon: return {0.56f, 0.82f, 0.60f, 1.0f};
            case Rarity::Rare: return {0.56f, 0.78f, 0.82f, 1.0f};
            case Rarity::Epic: return {0.71f, 0.58f, 0.83f, 1.0f};
            case Rarity::Legendary: return {0.97f, 0.85f, 0.55f, 1.0f};
        }
        return engine::Color::White();
    }
};
