#pragma once
// A card's instance among the stat sources: its id, so a card read again from the save is
// the same source; a card without an id (a growth delta) has its own Item::ledger. Every
// card's instance carries CardFamily, so the armory can clear all its cards' rows. Included
// only by the soul cards' own sources.
#include <cstdint>
#include <functional>
#include <string>

#include "cards/Item.h"

inline constexpr uint64_t CardFamily = 1ull << 63;

inline uint64_t CardLedgerSource(const Item* card) {
    if (!card) return 0;
    if (card->itemId.empty()) return card->ledger.Value() | CardFamily;
    return static_cast<uint64_t>(std::hash<std::string>{}(card->itemId)) | CardFamily;
}
