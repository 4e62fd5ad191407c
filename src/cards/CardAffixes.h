#pragma once
// A card's legendary prefixes as they count: the older single prefix joins the list once,
// and each prefix counts once, with its highest value, at the place it first appeared.
// Included only by the soul cards' own sources (and their tests).
#include <vector>

#include "cards/Item.h"

namespace CardAffixes {
void EnsureListFromLegacy(Item& item);
std::vector<AppliedLegendaryAffix> Applied(Item* item);
}  // namespace CardAffixes
