#pragma once
// When two cards are the same card: the same id, or the same object while either has none
// (a card read again from the save is a new object with the old id). Included only by the
// soul cards' own sources.
#include "app/data/TextTrim.h"
#include "cards/Item.h"

inline bool IsSameCard(const Item* a, const Item* b) {
    if (!a || !b) return false;
    if (MyGame::text::IsBlank(a->itemId) || MyGame::text::IsBlank(b->itemId)) return a == b;
    return a->itemId == b->itemId;
}
