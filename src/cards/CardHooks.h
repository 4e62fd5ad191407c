#pragma once
// What the cards ask of rooms that fill the answer in later (the flask and the spells
// set these from their scene parts); an empty hook is skipped.
#include <cstdint>
#include <functional>
#include <string>

#include "cards/LegendaryPrefix.h"

class Item;
namespace engine {
class GameObject;
}

struct CardHooks {
    // The world eternal cards roll their values in (a fixed world in the eternal slot).
    static inline std::function<int(int fallbackWorld)> eternalStatWorldNumber;
    // The spells take a card's spell values in and out.
    static inline std::function<void(const Item&)> applySpellCardStats;
    static inline std::function<void(const Item&)> removeSpellCardStats;
    static inline std::function<void()> resetCardDerivedSpellStats;
    // A legendary affix of one wearer (SoulArmoryManagerBody::CardSource) switched on and off.
    static inline std::function<void(uint64_t wearer, LegendaryPrefix, float)> applyAffix;
    static inline std::function<void(uint64_t wearer, LegendaryPrefix, float)> removeAffix;
    // The milestones count equips and upgrades and hold the first-upgrade intro (their scene
    // part fills these).
    static inline std::function<void(int slot)> notifyCardEquipped;
    static inline std::function<void()> notifyCardUpgradeApplied;
    static inline std::function<bool()> isSoulEquipUpgradeIntroActive;
    // The flask's gold minutes for a card of a rarity (unset or negative: the armory's own table).
    static inline std::function<int(int rarity)> goldMinutesForRarity;
    // The soul bank: whether its current slider is full, and a refill by a share of it (0..1).
    static inline std::function<bool()> soulBankFull;
    static inline std::function<void(float share)> refillSoulBank;
    // The flask's eternal card view template (none without a flask).
    static inline std::function<engine::GameObject*()> flaskEternalCardTemplate;
    // "24h" style text of a gold duration in minutes.
    static inline std::function<std::string(int minutes)> formatGoldDuration;
};
