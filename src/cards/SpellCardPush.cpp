// The soul cards' spell values: each card's rows in the stat ledger (state/SpellStats.h),
// which the spell manager reads. The armory calls the card hooks, filled here once per process.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cards/CardHooks.h"
#include "cards/Item.h"
#include "engine/core/Startup.h"
#include "cards/CardLedgerSource.h"
#include "state/SpellStats.h"

namespace {

// A card's extra charges by spell: the list merged by name in first-seen order (empty names
// and counts below 1 skipped), else the card's single entry.
std::vector<std::pair<std::string, int>> ExtraCharges(const Item& item) {
    std::vector<std::pair<std::string, int>> merged;
    for (const SingleSpellExtraChargeEntry& e : item.singleSpellExtraCharges) {
        if (e.spellName.empty() || e.count < 1) continue;
        auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return m.first == e.spellName; });
        if (it != merged.end()) it->second += e.count;
        else merged.emplace_back(e.spellName, e.count);
    }
    if (!merged.empty()) return merged;
    int count = item.singleSpellExtraChargeCount;
    if (count < 1 && item.singleSpellExtraCharge) count = 1;
    if (!item.singleSpellExtraChargeName.empty() && count >= 1) merged.emplace_back(item.singleSpellExtraChargeName, count);
    return merged;
}

engine::StartupHook fill(engine::StartupPhase::SubsystemRegistration, "SpellCardPush", [] {
    CardHooks::applySpellCardStats = [](const Item& item) {
        SpellStats::ApplySpellCardStats(CardLedgerSource(&item), item.spellDamageGlobal, item.abilityHaste,
                                        item.spellPenetration, item.singleSpellName, item.singleSpellDamageValue,
                                        ExtraCharges(item));
    };
    CardHooks::removeSpellCardStats = [](const Item& item) {
        SpellStats::RemoveSpellCardStats(CardLedgerSource(&item));
    };
    CardHooks::resetCardDerivedSpellStats = [] { SpellStats::ResetCardDerivedSpellStats(); };
});

}  // namespace
