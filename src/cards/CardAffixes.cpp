/*
 * Merges an item's older single prefix into its affix list, then reads that list down to one entry
 * per prefix. Applied changes the item itself through the merge, while the reduced list it returns
 * is a separate copy.
 */
#include "cards/CardAffixes.h"

#include <algorithm>

namespace CardAffixes {

void EnsureListFromLegacy(Item& item) {
    if (item.legendaryPrefix == LegendaryPrefix::None) return;
    // An entry with the same prefix ends the merge, so repeated calls add nothing, even where the
    // two values differ.
    for (const AppliedLegendaryAffix& a : item.legendaryAffixes)
        if (a.prefix == item.legendaryPrefix) return;
    item.legendaryAffixes.push_back({item.legendaryPrefix, item.legendaryPrefixValue,
                                     item.ratingLegendaryPrefix.empty() ? "SS" : item.ratingLegendaryPrefix});
}

std::vector<AppliedLegendaryAffix> Applied(Item* item) {
    std::vector<AppliedLegendaryAffix> kept;
    if (!item) return kept;
    EnsureListFromLegacy(*item);
    for (const AppliedLegendaryAffix& a : item->legendaryAffixes) {
        if (a.prefix == LegendaryPrefix::None) continue;
        // Entries A 5, B 3, A 8 come out as A 8, B 3.
        auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.prefix == a.prefix; });
        if (it == kept.end())
            kept.push_back(a);
        else if (a.value > it->value)
            *it = a;  // keeps the place where the prefix first appeared
    }
    return kept;
}

}  // namespace CardAffixes
